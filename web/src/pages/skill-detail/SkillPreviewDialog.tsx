// A small dialog with only the skill's rendered SKILL.md, for previews before a skill is added.
import { useEffect, useState } from 'react';

import { Dialog } from '../../kit/Dialog';
import { stripFrontMatter } from '../../skills/frontMatter';
import { SkillMarkdown } from '../../skills/SkillMarkdown';
import { useSkillIcon } from '../../skills/useSkillIcon';
import { failureMessage, readDetailFile } from './readDetailFile';
import { skillDocumentPath } from '../../skills/detail/skillDetail';
import type { FileReader, SkillDetail } from '../../skills/detail/skillDetail';
import { ReadState } from './SkillOverview';

export interface SkillPreviewDialogProps {
  detail: SkillDetail | null;
  fileReader?: FileReader;
  iconWorkspaceId?: string | null;
  iconSkillId?: string | null;
  onClose: () => void;
}

interface Reading {
  detail: SkillDetail | null;
  text: string | null;
  loading: boolean;
  error: string | null;
}

export function SkillPreviewDialog({ detail, fileReader, iconWorkspaceId, iconSkillId, onClose }: SkillPreviewDialogProps) {
  const [reading, setReading] = useState<Reading>({ detail: null, text: null, loading: false, error: null });
  const iconUrl = useSkillIcon(detail?.skill.icon ?? null, {
    rootPath: fileReader ? null : detail?.manifest.rootPath,
    fileReader,
    manifest: detail?.manifest,
    workspaceId: iconWorkspaceId,
    skillId: iconSkillId,
  });

  useEffect(() => {
    if (detail === null) return undefined;
    const path = skillDocumentPath(detail.manifest);
    let live = true;
    setReading({ detail, text: null, loading: path !== null, error: null });
    if (path !== null) {
      readDetailFile(detail.manifest, path, fileReader).then(
        (text) => live && setReading({ detail, text, loading: false, error: null }),
        (failure) => live && setReading({ detail, text: null, loading: false, error: failureMessage(failure) }),
      );
    }
    return () => {
      live = false;
    };
  }, [detail, fileReader]);

  if (detail === null) return null;
  const current = reading.detail === detail ? reading : { text: null, loading: true, error: null };
  return (
    <Dialog
      open
      className="skill-detail-dialog"
      title={
        <span className="skill-detail-dialog__title">
          {iconUrl && <img className="skill-detail-dialog__icon" src={iconUrl} alt="" />}
          {detail.skill.name}
        </span>
      }
      onClose={onClose}
    >
      <ReadState loading={current.loading} error={current.error} />
      {current.text !== null && <SkillMarkdown text={stripFrontMatter(current.text)} />}
    </Dialog>
  );
}
