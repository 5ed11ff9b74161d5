// The popover of the two skill icon editors: the icon templates and an upload tile for PNG, JPEG
// and WebP pictures, placed at a fixed position beside its trigger, with the templates loaded
// while it is shown.
import { useCallback, useEffect, useState } from 'react';
import type { CSSProperties, RefObject } from 'react';
import { createPortal } from 'react-dom';

import { useI18n } from '../i18n/useI18n';
import { Button } from '../kit/Button';
import type { PopoverPosition } from '../kit/placePopover';
import { iconUploadTypes, templateChoices } from './iconChoice';
import { loadIconTemplates } from './iconTemplates';
import type { IconTemplate } from './iconTemplates';
import { ImageChoicePopover } from './ImageChoicePopover';

export interface IconTemplatesLoad {
  templates: IconTemplate[];
  // The last load failed (the templates are fetched from the cloud once per device).
  failed: boolean;
  retry: () => void;
}

export function useIconTemplates(): IconTemplatesLoad {
  const [state, setState] = useState<{ templates: IconTemplate[]; failed: boolean }>({ templates: [], failed: false });
  const [attempt, setAttempt] = useState(0);
  useEffect(() => {
    let live = true;
    loadIconTemplates().then(
      (list) => live && setState({ templates: list, failed: false }),
      () => live && setState((current) => ({ ...current, failed: true })),
    );
    return () => {
      live = false;
    };
  }, [attempt]);
  const retry = useCallback(() => {
    setState((current) => ({ ...current, failed: false }));
    setAttempt((value) => value + 1);
  }, []);
  return { ...state, retry };
}

const unplaced: CSSProperties = { top: 0, left: 0, visibility: 'hidden' };

export interface SkillIconPopoverProps {
  popoverRef: RefObject<HTMLDivElement | null>;
  className: string;
  position: PopoverPosition | null;
  templates: readonly IconTemplate[];
  // Set when the templates could not be loaded: the popover says so and offers another try.
  templatesFailed?: boolean;
  onRetryTemplates?: () => void;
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
        footer={
          props.templatesFailed ? (
            <div className="skill-icon-popover__failure" role="alert">
              <span>{t('errors.network')}</span>
              <Button size="small" onClick={props.onRetryTemplates}>
                {t('deviceSkills.retry')}
              </Button>
            </div>
          ) : undefined
        }
      />
    </div>,
    document.body,
  );
}
