// "Share" on a device card: an install link of the skill's latest cloud version in the personal
// space, copied with its text, and a toast saying how it went.
import { useCallback } from 'react';

import { type InstallLinkShareOutcome, useInstallLinkShare } from '../../cloud/useInstallLinkShare';
import type { TextKey } from '../../i18n/dictionaries';
import type { TranslateFn } from '../../i18n/useI18n';
import type { ToastKind } from '../../kit/toastContext';

export function shareToastOf(outcome: InstallLinkShareOutcome): { key: TextKey; kind: ToastKind } {
  if (outcome.kind === 'unavailable') {
    return outcome.reason === 'claim_required'
      ? { key: 'deviceSkills.shareInstallRequiredClaim', kind: 'warning' }
      : { key: 'deviceSkills.installPromptUnavailable', kind: 'warning' };
  }
  if (outcome.result.ok) return { key: 'deviceSkills.installPromptShared', kind: 'success' };
  return outcome.result.stage === 'create'
    ? { key: 'deviceSkills.installPromptShareFailed', kind: 'error' }
    : { key: 'deviceSkills.installPromptCopyFailed', kind: 'error' };
}

export function useDeviceShare(
  personalSpaceId: string | null,
  t: TranslateFn,
  showToast: (message: string, kind: ToastKind) => void,
) {
  const onOutcome = useCallback(
    (outcome: InstallLinkShareOutcome) => {
      const toast = shareToastOf(outcome);
      showToast(t(toast.key), toast.kind);
    },
    [t, showToast],
  );
  return useInstallLinkShare(personalSpaceId, onOutcome).share;
}
