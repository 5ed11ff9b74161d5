// Asks which local skills to link with the cloud skills they resemble, grouped by space.
import { useEffect, useMemo, useState } from 'react';

import type { ClaimConflict } from '../../host/records/cloudRecords';
import { useI18n } from '../../i18n/useI18n';
import { Button } from '../../kit/Button';
import { Dialog } from '../../kit/Dialog';
import { ToggleGroup } from '../../kit/ToggleGroup';
import { ReclaimCard } from './ReclaimCard';
import { groupCandidates } from './reclaimGroups';

export interface CloudReclaimDialogProps {
  open: boolean;
  candidates: ClaimConflict[];
  workspaceLabels: ReadonlyMap<string, string>;
  cloudMissingCount: number;
  conflictCount: number;
  errorCount: number;
  busy: boolean;
  onClose: () => void;
  onConfirm: (selected: ReadonlySet<string>) => void;
}

export function CloudReclaimDialog(props: CloudReclaimDialogProps) {
  const { open, candidates, workspaceLabels, busy, onClose, onConfirm } = props;
  const { t } = useI18n();
  const groups = useMemo(() => groupCandidates(candidates, workspaceLabels), [candidates, workspaceLabels]);
  const [selected, setSelected] = useState<ReadonlySet<string>>(new Set());
  const [activeId, setActiveId] = useState<string | null>(null);

  useEffect(() => {
    if (open) setSelected(new Set());
  }, [open, candidates]);

  const active = groups.find((group) => group.workspaceId === activeId) ?? groups[0];
  const toggle = (relPath: string) =>
    setSelected((previous) => {
      const next = new Set(previous);
      if (!next.delete(relPath)) next.add(relPath);
      return next;
    });
  const close = () => {
    if (!busy) onClose();
  };
  const hints = [
    props.cloudMissingCount > 0 && t('deviceSkills.cloudReclaimMissingHint', { count: props.cloudMissingCount }),
    props.conflictCount > 0 && t('deviceSkills.cloudReclaimConflictHint', { count: props.conflictCount }),
    props.errorCount > 0 && t('deviceSkills.cloudReclaimErrorHint', { count: props.errorCount }),
  ].filter((hint): hint is string => typeof hint === 'string');

  return (
    <Dialog
      open={open}
      className="cloud-reclaim-dialog ui-dialog--form"
      title={t('deviceSkills.cloudReclaimTitle')}
      description={t('deviceSkills.cloudReclaimDescription')}
      onClose={close}
      closeOnEscape={!busy}
      actions={
        <>
          <Button disabled={busy} onClick={close}>
            {t('deviceSkills.cancel')}
          </Button>
          <Button variant="primary" busy={busy} disabled={selected.size === 0} onClick={() => onConfirm(selected)}>
            {t('deviceSkills.cloudReclaimConfirm')}
          </Button>
        </>
      }
    >
      {hints.map((hint) => (
        <p key={hint} className="cloud-reclaim-dialog__hint">
          {hint}
        </p>
      ))}
      <ToggleGroup
        block="ui-filter-tabs"
        label={t('deviceSkills.cloudReclaimTitle')}
        value={active?.workspaceId ?? ''}
        options={groups.map((group) => ({ value: group.workspaceId, label: `${group.label} (${group.candidates.length})` }))}
        onChange={setActiveId}
        disabled={busy}
      />
      <div className="cloud-reclaim-dialog__grid">
        {active?.candidates.map((candidate) => (
          <ReclaimCard
            key={candidate.relPath}
            candidate={candidate}
            selected={selected.has(candidate.relPath)}
            disabled={busy}
            onToggle={() => toggle(candidate.relPath)}
          />
        ))}
      </div>
    </Dialog>
  );
}
