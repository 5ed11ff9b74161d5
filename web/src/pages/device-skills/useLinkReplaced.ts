// Settling a tool installation whose link was replaced by a real folder or file: which one the
// card stands for in its scope, the choice (the library version first), and the command with its
// refresh, rescan and one toast. A failure keeps the question open.
import { useCallback, useRef, useState } from 'react';

import { sanitizeError } from '../../app/sanitizeError';
import { resolveLibraryLinkReplaced } from '../../host/deploymentCommands';
import type { DeploymentRecord, LinkReplacedAction, LinkReplacedResolution } from '../../host/records/libraryRecords';
import type { TextKey } from '../../i18n/dictionaries';
import type { TranslateFn } from '../../i18n/useI18n';
import type { ToastKind } from '../../kit/toastContext';
import type { DeviceSkillRecord } from '../../skills/deviceRecords';
import { replacedLinkOf } from './cardRules';
import { useSingleRun } from './useSingleRun';

const resultText: Record<LinkReplacedAction, TextKey> = {
  use_library: 'deviceSkills.linkReplacedUsedLibrary',
  keep_target: 'deviceSkills.linkReplacedKeptTarget',
  keep_both: 'deviceSkills.linkReplacedKeptBoth',
};

// The toast of a resolution; where the replacement was kept beside the new link, its place too.
export function resolutionMessage(t: TranslateFn, name: string, result: LinkReplacedResolution): string {
  const done = t(resultText[result.action], { name });
  return result.action === 'keep_both' && result.preservedPath ? `${done} ${result.preservedPath}` : done;
}

export interface LinkReplacedContext {
  scope: { project: string | null; agent: string | null };
  t: TranslateFn;
  showToast: (message: string, kind?: ToastKind) => number;
  refresh: () => Promise<void>;
  rescan: () => Promise<unknown>;
}

export interface PendingLinkReplaced {
  record: DeviceSkillRecord;
  deployment: DeploymentRecord;
  action: LinkReplacedAction;
}

export function useLinkReplaced(ctx: LinkReplacedContext) {
  const latest = useRef(ctx);
  latest.current = ctx;
  const { busy, run } = useSingleRun();
  const [pending, setPending] = useState<PendingLinkReplaced | null>(null);

  const start = useCallback((record: DeviceSkillRecord) => {
    const deployment = replacedLinkOf(record, latest.current.scope);
    if (deployment !== null) setPending({ record, deployment, action: 'use_library' });
  }, []);

  const choose = useCallback((action: LinkReplacedAction) => setPending((state) => (state === null ? null : { ...state, action })), []);

  const close = useCallback(() => {
    if (!busy) setPending(null);
  }, [busy]);

  const confirm = useCallback(
    () =>
      run(async () => {
        if (pending === null) return;
        const { record, deployment, action } = pending;
        const { t, showToast } = latest.current;
        try {
          const result = await resolveLibraryLinkReplaced({ librarySkillId: deployment.librarySkillId, deploymentId: deployment.id, action });
          await latest.current.refresh();
          await latest.current.rescan().catch(() => undefined);
          setPending(null);
          showToast(resolutionMessage(t, record.skill.name, result), 'success');
        } catch (failure) {
          showToast(sanitizeError(failure, t('deviceSkills.linkReplacedResolveFailed'), t), 'error');
        }
      }),
    [run, pending],
  );

  // What the question shows, ready for the dialog.
  const dialog = {
    pending: pending === null ? null : { name: pending.record.skill.name, targetPath: pending.deployment.targetPath, action: pending.action },
    busy,
    onChoose: choose,
    onClose: close,
    onConfirm: () => void confirm(),
  };

  return { pending, busy, start, choose, close, confirm, dialog };
}

export type LinkReplacedFlow = ReturnType<typeof useLinkReplaced>;
