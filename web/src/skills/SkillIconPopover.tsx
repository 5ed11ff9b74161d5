// The popover of the two skill icon editors: the icon templates and an upload tile for PNG, JPEG
// and WebP pictures, placed at a fixed position beside its trigger, with the templates loaded
// while it is shown.
import { useEffect, useState } from 'react';
import type { CSSProperties, RefObject } from 'react';
import { createPortal } from 'react-dom';

import { useI18n } from '../i18n/useI18n';
import type { PopoverPosition } from '../kit/placePopover';
import { iconUploadTypes, templateChoices } from './iconChoice';
import { loadIconTemplates } from './iconTemplates';
import type { IconTemplate } from './iconTemplates';
import { ImageChoicePopover } from './ImageChoicePopover';

export function useIconTemplates(): IconTemplate[] {
  const [templates, setTemplates] = useState<IconTemplate[]>([]);
  useEffect(() => {
    let live = true;
    loadIconTemplates().then((list) => live && setTemplates(list), () => undefined);
    return () => {
      live = false;
    };
  }, []);
  return templates;
}

const unplaced: CSSProperties = { top: 0, left: 0, visibility: 'hidden' };

export interface SkillIconPopoverProps {
  popoverRef: RefObject<HTMLDivElement | null>;
  className: string;
  position: PopoverPosition | null;
  templates: readonly IconTemplate[];
  selectedKey: string | null;
  customPreviewUrl: string | null;
  uploading?: boolean;
  onSelect: (blobRef: string) => void;
  onUpload: (file: File) => Promise<string | null>;
}

export function SkillIconPopover(props: SkillIconPopoverProps) {
  const { t } = useI18n();
  return createPortal(
    <div ref={props.popoverRef} className={props.className} role="dialog" aria-label={t('deviceSkills.changeIcon')} style={props.position ?? unplaced}>
      <ImageChoicePopover
        title={t('deviceSkills.changeIcon')}
        items={templateChoices(props.templates)}
        selectedKey={props.selectedKey}
        customPreviewUrl={props.customPreviewUrl}
        onSelect={props.onSelect}
        onUpload={props.onUpload}
        uploading={props.uploading}
        uploadLabel={t('common.imageChoiceUpload')}
        replaceLabel={t('common.imageChoiceReplace')}
        accept={iconUploadTypes}
      />
    </div>,
    document.body,
  );
}
