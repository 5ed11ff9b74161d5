// The page header: back, the icon with its editor, the name with its share button, the subtitle
// and badge, and the actions.
import { useEffect, useRef, useState } from 'react';

import { formatRelativeTime } from '../../i18n/formatRelativeTime';
import { useI18n } from '../../i18n/useI18n';
import { Button } from '../../kit/Button';
import { ArrowLeftIcon } from '../../kit/glyphs';
import { IconButton } from '../../kit/IconButton';
import { useSkillIcon } from '../../skills/useSkillIcon';
import type { SkillDetailPageProps } from './detailProps';
import { CloudTargets, SkillDetailActions } from './SkillDetailActions';
import { SkillDetailIcon } from './SkillDetailIcon';
import type { SkillDetail } from '../../skills/detail/skillDetail';
import { SkillIconEditor } from './SkillIconEditor';

type Props = SkillDetailPageProps & { detail: SkillDetail };

function HeaderBadge({ detail }: { detail: SkillDetail }) {
  const { t } = useI18n();
  if (detail.skill.cloudMissing) return <span className="badge badge--danger">{t('skillDetail.cloudMissing')}</span>;
  if (detail.skill.sourceBadge === null) return null;
  return <span className="badge">{t(detail.skill.sourceBadge === 'personal' ? 'nav.personalSkills' : 'nav.teamSkills')}</span>;
}

export function SkillDetailHeader(props: Props) {
  const { detail, context } = props;
  const { skill, manifest } = detail;
  const { t, locale } = useI18n();
  const iconRef = useRef<HTMLButtonElement>(null);
  const [editorOpen, setEditorOpen] = useState(false);
  const [preview, setPreview] = useState<string | null>(null);
  const [reload, setReload] = useState(0);
  const resolved = useSkillIcon(
    skill.icon,
    {
      rootPath: context === 'device' ? manifest.rootPath : null,
      fileReader: context === 'cloud' ? props.fileReader : undefined,
      manifest,
      workspaceId: props.iconWorkspaceId ?? (context === 'cloud' ? props.workspaceId : null) ?? null,
      skillId: props.iconSkillId ?? (context === 'cloud' ? skill.id : null),
    },
    reload,
  );

  // A new detail closes the editor and drops its preview.
  useEffect(() => {
    setEditorOpen(false);
    setPreview(null);
  }, [detail]);

  const editable = props.onIconSaved !== undefined && (context === 'cloud' || Boolean(props.record?.library));
  const closeEditor = () => {
    setEditorOpen(false);
    setPreview(null);
  };
  const saved = async (icon: string, reference: string) => {
    setEditorOpen(false);
    setReload((value) => value + 1);
    try {
      await props.onIconSaved?.(icon, reference);
    } catch {
      setPreview(null);
    }
  };

  return (
    <header className="skill-detail__header">
      <IconButton className="skill-detail__back" label={t('skillDetail.back')} icon={<ArrowLeftIcon />} onClick={props.onClose} />
      <SkillDetailIcon
        ref={iconRef}
        name={skill.name}
        url={preview ?? resolved}
        editable={editable}
        editorOpen={editorOpen}
        onToggleEditor={() => (editorOpen ? closeEditor() : setEditorOpen(true))}
      />
      {editorOpen && (
        <SkillIconEditor
          currentIcon={skill.icon}
          anchorRef={iconRef}
          onClose={closeEditor}
          onSaved={saved}
          onSelectionChange={(_reference, url) => setPreview(url)}
        />
      )}
      <div className="skill-detail__heading">
        <div className="skill-detail__title-row">
          <h1 className="skill-detail__title">{skill.name}</h1>
          {context === 'cloud' && props.onShare && (
            <Button className="skill-detail__share" size="small" onClick={props.onShare}>
              {t('deviceSkills.share')}
            </Button>
          )}
          {context === 'device' && <HeaderBadge detail={detail} />}
        </div>
        {context === 'device' && skill.modifiedAt !== null && (
          <div className="skill-detail__subtitle">
            {t('deviceSkills.lastModified', { time: formatRelativeTime({ value: skill.modifiedAt, locale, justNowLabel: t('common.justNow') }) })}
          </div>
        )}
        <CloudTargets {...props} />
      </div>
      <SkillDetailActions {...props} />
    </header>
  );
}
