// Content review: every request that creates or changes published content takes the next queued
// outcome meant for its route (approval when none is queued).
import { ServiceError } from '../http.ts';
import type { Model, Review, ReviewOutcome, Skill, Version } from '../model.ts';

// An outcome may be kept for one route and for one space (tests sharing a stand-in keep to their
// own spaces).
export function takeOutcome(model: Model, route: string, workspaceId: string): ReviewOutcome {
  const index = model.reviewOutcomes.findIndex(
    (outcome) =>
      (outcome.route === undefined || outcome.route === route) &&
      (outcome.workspaceId === undefined || outcome.workspaceId === workspaceId),
  );
  if (index < 0) return { decision: 'approve' };
  return model.reviewOutcomes.splice(index, 1)[0] as ReviewOutcome;
}

// Refusals end the request with 422; a pending outcome is for the caller to handle.
export function refuseIfRejected(outcome: ReviewOutcome): void {
  if (outcome.decision !== 'reject') return;
  const extra: Record<string, unknown> = { labels: outcome.labels ?? [], files: outcome.files ?? [] };
  if (outcome.riskLevel !== undefined) extra.riskLevel = outcome.riskLevel;
  throw new ServiceError(422, 'MODERATION_REJECTED', 'content failed review', extra);
}

export function refuseIfPending(outcome: ReviewOutcome): void {
  if (outcome.decision === 'pending') {
    throw new ServiceError(422, 'MODERATION_PENDING', 'content is under review');
  }
}

export function reviewFor(outcome: ReviewOutcome): Review {
  if (outcome.decision === 'pending') {
    const finalStatus = outcome.finalStatus ?? 'approved';
    return {
      status: 'pending',
      labels: [],
      pollsLeft: outcome.polls ?? 0,
      finalStatus,
      finalLabels: outcome.labels ?? [],
      retryAfterSeconds: outcome.retryAfterSeconds ?? 3,
    };
  }
  return { status: 'approved', labels: [], pollsLeft: 0, finalStatus: 'approved', finalLabels: [], retryAfterSeconds: 0 };
}

// Settles a review: an approved version becomes its skill's latest version.
export function settleReview(version: Version, skill: Skill, status: 'approved' | 'rejected', labels: string[]): void {
  version.review.status = status;
  version.review.labels = status === 'rejected' ? labels : [];
  if (status === 'approved') {
    skill.latestVersionId = version.id;
    skill.updatedAt = new Date().toISOString();
  }
}

// One poll of a review: pending polls count down, then the final status takes over.
export function pollReview(version: Version, skill: Skill): Review {
  const review = version.review;
  if (review.status === 'pending') {
    if (review.pollsLeft > 0) review.pollsLeft -= 1;
    else settleReview(version, skill, review.finalStatus === 'rejected' ? 'rejected' : 'approved', review.finalLabels);
  }
  return review;
}
