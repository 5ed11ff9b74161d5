// The skill's picture in the page header: a lettered tile under the picture, which fades in once
// loaded (at once when it was loaded before), and, where the icon can change, a button with a
// pencil badge that opens the icon editor.
import { forwardRef, useState } from 'react';

import { useI18n } from '../../i18n/useI18n';
import { classNames } from '../../kit/classNames';
import { PencilIcon } from '../../kit/glyphs';
import { Tooltip } from '../../kit/Tooltip';
import { initialOf } from '../../skills/avatarColors';
import { iconToneOf, isIconDecoded, rememberDecodedIcon } from '../../skills/iconTone';

export interface SkillDetailIconProps {
  name: string;
  url: string | undefined;
  editable: boolean;
  editorOpen: boolean;
  onToggleEditor: () => void;
}

function IconPicture({ name, url }: { name: string; url: string | undefined }) {
  const [loadedUrl, setLoadedUrl] = useState<string | null>(null);
  const loaded = url !== undefined && (loadedUrl === url || isIconDecoded(url));
  return (
    <span className="skill-detail__icon-frame">
      <span className="skill-detail__icon-tile" data-skill-icon-tone={iconToneOf(name)} data-loaded={loaded || undefined} aria-hidden="true">
        {initialOf(name)}
      </span>
      {url !== undefined && (
        <img
          key={url}
          className={classNames('skill-detail__icon-image', loaded && 'skill-detail__icon-image--loaded')}
          src={url}
          alt=""
          onLoad={() => {
            rememberDecodedIcon(url);
            setLoadedUrl(url);
          }}
        />
      )}
    </span>
  );
}

export const SkillDetailIcon = forwardRef<HTMLButtonElement, SkillDetailIconProps>(function SkillDetailIcon(props, ref) {
  const { name, url, editable, editorOpen, onToggleEditor } = props;
  const { t } = useI18n();
  if (!editable) return <IconPicture name={name} url={url} />;
  return (
    <Tooltip content={t('deviceSkills.changeIcon')}>
      <button
        ref={ref}
        type="button"
        className="skill-detail__icon-button"
        aria-label={t('deviceSkills.changeIcon')}
        aria-haspopup="dialog"
        aria-expanded={editorOpen}
        onClick={onToggleEditor}
      >
        <IconPicture name={name} url={url} />
        <span className="skill-detail__icon-badge" aria-hidden="true">
          <PencilIcon size={12} />
        </span>
      </button>
    </Tooltip>
  );
});
