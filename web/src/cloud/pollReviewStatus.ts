// Follows the content review of a new version until it is approved, rejected or the attempts are
// used up. Polls run on after the page that started them has gone; only cancelling ends them.
import { getVersionReview } from './skillEndpoints';

export const kDefaultReviewAttempts = 40;
const kDefaultWaitSeconds = 5;

export interface ReviewPollRequest {
  workspaceId: string;
  skillId: string;
  versionId: string;
  retryAfterSeconds?: number | null;
  maxAttempts?: number;
  onApproved: () => void;
  onRejected: (labels: string[]) => void;
  onExhausted?: () => void;
}

// clamp(seconds, 3, 15), 5 when the answer gives no usable number.
export function reviewWaitSeconds(retryAfterSeconds: unknown): number {
  if (typeof retryAfterSeconds !== 'number' || Number.isNaN(retryAfterSeconds)) return kDefaultWaitSeconds;
  return Math.min(15, Math.max(3, retryAfterSeconds));
}

const sleep = (seconds: number) => new Promise<void>((resolve) => setTimeout(resolve, seconds * 1000));

async function poll(request: ReviewPollRequest, cancelled: () => boolean): Promise<void> {
  let wait = reviewWaitSeconds(request.retryAfterSeconds);
  const attempts = request.maxAttempts ?? kDefaultReviewAttempts;
  for (let attempt = 0; attempt < attempts; attempt += 1) {
    await sleep(wait);
    if (cancelled()) return;
    let review;
    try {
      review = await getVersionReview(request.workspaceId, request.skillId, request.versionId);
    } catch {
      // A failed request keeps the previous wait and counts as an attempt.
      if (cancelled()) return;
      continue;
    }
    if (cancelled()) return;
    if (review.status === 'approved') return request.onApproved();
    if (review.status === 'rejected') return request.onRejected(Array.isArray(review.labels) ? review.labels : []);
    wait = reviewWaitSeconds(review.retryAfterSeconds);
  }
  if (!cancelled()) request.onExhausted?.();
}

// Returns at once with the cancel function, which only sets the flag the loop checks after each
// wait and each answer.
export function pollReviewStatus(request: ReviewPollRequest): () => void {
  let cancelled = false;
  void poll(request, () => cancelled);
  return () => {
    cancelled = true;
  };
}
