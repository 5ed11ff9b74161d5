// The toasts of a publication, by target kind: team spaces and circles ("creator" spaces).
import type { TextKey } from '../i18n/dictionaries';

export type PublishTargetKind = 'team' | 'circle';

export interface PublishTextKeys {
  published: TextKey;
  reviewPending: TextKey;
  approved: TextKey;
  rejected: TextKey;
  failed: TextKey;
}

export const publishTextKeys: Record<PublishTargetKind, PublishTextKeys> = {
  team: {
    published: 'teamSkills.publishSuccess',
    reviewPending: 'teamSkills.reviewPending',
    approved: 'teamSkills.reviewApproved',
    rejected: 'teamSkills.reviewRejected',
    failed: 'teamSkills.publishFailed',
  },
  circle: {
    published: 'teamSkills.publishSuccessCircle',
    reviewPending: 'teamSkills.reviewPendingCircle',
    approved: 'teamSkills.reviewApprovedCircle',
    rejected: 'teamSkills.reviewRejectedCircle',
    failed: 'teamSkills.publishFailedCircle',
  },
};
