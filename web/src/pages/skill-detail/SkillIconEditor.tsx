// The header's icon editor: templates and an upload tile beside the icon. A press outside keeps a
// new choice (a custom picture is staged on this device first); Escape drops it.
import { useLayoutEffect, useRef, useState } from 'react';
import type { RefObject } from 'react';

import { saveStagedSkillIcon } from '../../host/iconCommands';
import { useI18n } from '../../i18n/useI18n';
import { usePopoverDismiss } from '../../kit/usePopoverDismiss';
import { usePopoverPosition } from '../../kit/usePopoverPosition';
import { useToast } from '../../kit/toastContext';
import { imageFailureKey } from '../../skills/iconChoice';
import { findIconTemplateByBlobRef } from '../../skills/iconTemplates';
import { objectUrlOfBytes } from '../../skills/objectUrl';
import { processSkillIconImage } from '../../skills/processImage';
import { SkillIconPopover, useIconTemplates } from '../../skills/SkillIconPopover';

export const customUploadMarker = 'custom-upload';

export interface SkillIconEditorProps {
  currentIcon: string | null;
  anchorRef: RefObject<HTMLElement | null>;
  onClose: () => void;
  onSaved: (icon: string, reference: string) => Promise<void> | void;
  onSelectionChange: (reference: string | null, previewUrl: string | null) => void;
}

export function SkillIconEditor({ currentIcon, anchorRef, onClose, onSaved, onSelectionChange }: SkillIconEditorProps) {
  const { t } = useI18n();
  const { showToast } = useToast();
  const popoverRef = useRef<HTMLDivElement>(null);
  const iconTemplates = useIconTemplates();
  const templates = iconTemplates.templates;
  const [selection, setSelection] = useState<string | null>(currentIcon);
  const [custom, setCustom] = useState<{ bytes: Uint8Array; url: string } | null>(null);
  const committing = useRef(false);
  const position = usePopoverPosition(anchorRef, popoverRef, true, templates.length);

  // Keyboard users start inside the popover once it is placed.
  const placed = position !== null;
  useLayoutEffect(() => {
    if (placed) popoverRef.current?.querySelector<HTMLElement>('button:not([disabled])')?.focus({ preventScroll: true });
  }, [placed]);

  const commit = async () => {
    if (committing.current) return;
    committing.current = true;
    try {
      if (custom !== null) {
        const reference = await saveStagedSkillIcon(custom.bytes);
        await onSaved(reference, reference);
        return;
      }
      const template =
        (await findIconTemplateByBlobRef(selection ?? '')) ?? templates.find((item) => item.blobRef === selection);
      if (template === undefined) throw new Error(t('deviceSkills.iconSaveFailed'));
      await onSaved(template.key, template.blobRef);
    } catch (failure) {
      const message = typeof failure === 'string' ? failure : failure instanceof Error ? failure.message : '';
      showToast(message || t('deviceSkills.iconSaveFailed'), 'error');
    } finally {
      committing.current = false;
    }
  };

  const pressedOutside = () => {
    if (custom !== null || (selection !== null && selection !== currentIcon)) void commit();
    else onClose();
  };
  usePopoverDismiss(true, [popoverRef, anchorRef], pressedOutside, anchorRef, onClose);

  const chooseTemplate = (blobRef: string) => {
    setSelection(blobRef);
    setCustom(null);
    onSelectionChange(blobRef, templates.find((item) => item.blobRef === blobRef)?.url ?? null);
  };

  const upload = async (file: File): Promise<string | null> => {
    try {
      const processed = await processSkillIconImage(file);
      const url = objectUrlOfBytes(processed.bytes, processed.mimeType);
      setCustom({ bytes: processed.bytes, url });
      setSelection(customUploadMarker);
      onSelectionChange(customUploadMarker, url);
      return url;
    } catch (failure) {
      showToast(t(imageFailureKey(failure)), 'error');
      return null;
    }
  };

  return (
    <SkillIconPopover
      popoverRef={popoverRef}
      className="skill-icon-editor"
      position={position}
      templates={templates}
      templatesFailed={iconTemplates.failed}
      onRetryTemplates={iconTemplates.retry}
      selectedKey={selection}
      customPreviewUrl={custom?.url ?? null}
      onSelect={chooseTemplate}
      onUpload={upload}
    />
  );
}
