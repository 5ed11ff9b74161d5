// Publishing a page's skill into team spaces or circles: one publication at a time per page,
// with a choice of spaces when there are several, toasts for every outcome and the review
// follow-up of held-back versions.
import { useRef, useState } from 'react';

import { sanitizeError } from '../app/sanitizeError';
import { useI18n } from '../i18n/useI18n';
import { useToast } from '../kit/toastContext';
import { pollReviewStatus } from './pollReviewStatus';
import { publishToSpaces } from './publishToSpaces';
import type { PublishableSkill, PublishContext, PublishTarget } from './publishToSpaces';
import { publishTextKeys } from './publishTexts';
import type { PublishTargetKind } from './publishTexts';
import type { CloudSkill } from './records';
import { useAuthStore } from './useAuthStore';

export interface PublishToSpaceOptions<R> {
  source: PublishableSkill['source'];
  targetKind?: PublishTargetKind;
  targets: readonly PublishTarget[];
  publishableOf: (record: R) => PublishableSkill | null;
  onPublished?: (skill: CloudSkill) => void;
  onApproved?: () => void;
}

export interface PublishToSpace<R> {
  pendingRecord: R | null;
  busy: boolean;
  open: (record: R) => Promise<boolean>;
  confirm: (chosen: readonly PublishTarget[]) => Promise<boolean>;
  close: () => void;
  publish: (targets: readonly PublishTarget[], skill: PublishableSkill) => Promise<boolean>;
}

export function usePublishToSpace<R>(options: PublishToSpaceOptions<R>): PublishToSpace<R> {
  const { t } = useI18n();
  const { showToast } = useToast();
  const ownerUserId = useAuthStore((state) => state.session?.user.id ?? null);
  const [pendingRecord, setPendingRecord] = useState<R | null>(null);
  const [busy, setBusy] = useState(false);
  const running = useRef(false);
  const kind = options.targetKind ?? 'team';
  const keys = publishTextKeys[kind];

  const publish = async (targets: readonly PublishTarget[], skill: PublishableSkill): Promise<boolean> => {
    if (running.current || ownerUserId === null || targets.length === 0) return false;
    running.current = true;
    setBusy(true);
    const name = skill.name;
    const context: PublishContext = {
      ownerUserId,
      workspaceType: kind === 'circle' ? 'creator' : 'team',
      deviceName: t('teamSkills.currentDevice'),
      failure: () => new Error(t(keys.failed)),
      onPublished: options.onPublished,
      followReview: (spaceId, outcome) => {
        showToast(t(keys.reviewPending, { name }), 'info');
        pollReviewStatus({
          workspaceId: spaceId,
          skillId: outcome.skillId,
          versionId: outcome.versionId,
          retryAfterSeconds: outcome.retryAfterSeconds,
          onApproved: () => {
            showToast(t(keys.approved, { name }), 'success');
            options.onApproved?.();
          },
          onRejected: () => showToast(t(keys.rejected, { name }), 'error'),
        });
      },
    };
    try {
      const counted = await publishToSpaces(targets, skill, context);
      if (counted > 0) showToast(t(keys.published, { name }), 'success');
      return true;
    } catch (failure) {
      // Native failures arrive as plain texts and read as the failed text.
      showToast(sanitizeError(failure, t(keys.failed), t), 'error');
      return false;
    } finally {
      running.current = false;
      setBusy(false);
    }
  };

  const open = async (record: R): Promise<boolean> => {
    const skill = options.publishableOf(record);
    if (options.targets.length === 0 || skill === null) return false;
    if (options.targets.length > 1) {
      setPendingRecord(record);
      return true;
    }
    return publish(options.targets, skill);
  };

  const confirm = async (chosen: readonly PublishTarget[]): Promise<boolean> => {
    const skill = pendingRecord === null ? null : options.publishableOf(pendingRecord);
    if (skill === null || chosen.length === 0) return false;
    const published = await publish(chosen, skill);
    if (published) setPendingRecord(null);
    return published;
  };

  const close = () => {
    if (!running.current) setPendingRecord(null);
  };

  return { pendingRecord, busy, open, confirm, close, publish };
}
