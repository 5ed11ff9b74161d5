// The icon of one ingest row: its picture (staged, template or a lettered placeholder) with a
// pencil badge, opening a popover of templates and an upload tile.
import { useEffect, useRef, useState } from 'react';

import { saveStagedSkillIcon } from '../../host/iconCommands';
import { useI18n } from '../../i18n/useI18n';
import { PencilIcon } from '../../kit/glyphs';
import { useToast } from '../../kit/toastContext';
import { usePopoverDismiss } from '../../kit/usePopoverDismiss';
import { usePopoverPosition } from '../../kit/usePopoverPosition';
import { colorFromSeed, initialOf } from '../../skills/avatarColors';
import { parseIconReference } from '../../skills/iconReference';
import { imageFailureKey } from '../../skills/iconChoice';
import type { IconTemplate } from '../../skills/iconTemplates';
import { processSkillIconImage } from '../../skills/processImage';
import { SkillIconPopover, useIconTemplates } from '../../skills/SkillIconPopover';
import { stagedIconUrl } from '../../skills/stagedIcons';

export interface SkillIconFieldProps {
  icon: string | null;
  iconBlobRef: string | null;
  displayName: string;
  onChange: (icon: string, iconBlobRef: string) => void;
}

function useFieldPicture(icon: string | null, iconBlobRef: string | null, templates: readonly IconTemplate[]) {
  const [staged, setStaged] = useState<{ reference: string; url: string } | null>(null);
  const reference = parseIconReference(icon);
  useEffect(() => {
    if (reference?.kind !== 'local') return undefined;
    let live = true;
    stagedIconUrl(reference.text).then((url) => live && setStaged({ reference: reference.text, url }), () => undefined);
    return () => {
      live = false;
    };
  }, [reference?.kind, reference?.text]);
  if (reference?.kind === 'local') return staged?.reference === reference.text ? staged.url : undefined;
  return templates.find((template) => template.key === icon || (iconBlobRef !== null && template.blobRef === iconBlobRef) || template.blobRef === icon)?.url;
}

export function SkillIconField({ icon, iconBlobRef, displayName, onChange }: SkillIconFieldProps) {
  const { t } = useI18n();
  const { showToast } = useToast();
  const triggerRef = useRef<HTMLButtonElement>(null);
  const popoverRef = useRef<HTMLDivElement>(null);
  const [open, setOpen] = useState(false);
  const [uploading, setUploading] = useState(false);
  const iconTemplates = useIconTemplates();
  const templates = iconTemplates.templates;
  const position = usePopoverPosition(triggerRef, popoverRef, open, templates.length);
  usePopoverDismiss(open, [triggerRef, popoverRef], () => setOpen(false), triggerRef);
  const picture = useFieldPicture(icon, iconBlobRef, templates);

  const choose = (blobRef: string) => {
    const template = templates.find((item) => item.blobRef === blobRef);
    if (template === undefined) return;
    onChange(template.key, template.blobRef);
    setOpen(false);
  };

  const upload = async (file: File): Promise<string | null> => {
    setUploading(true);
    try {
      const processed = await processSkillIconImage(file);
      const reference = await saveStagedSkillIcon(processed.bytes);
      onChange(reference, reference);
      setOpen(false);
      triggerRef.current?.focus();
      return null;
    } catch (failure) {
      const own = typeof failure === 'string' ? failure : failure instanceof Error && failure.name !== 'ImageProcessingError' ? failure.message : '';
      showToast(own || t(imageFailureKey(failure)), 'error');
      return null;
    } finally {
      setUploading(false);
    }
  };

  const selected = templates.some((template) => template.blobRef === iconBlobRef) ? iconBlobRef : null;
  return (
    <>
      <button
        ref={triggerRef}
        type="button"
        className="skill-icon-field"
        aria-label={t('deviceSkills.ingestIcon')}
        aria-haspopup="dialog"
        aria-expanded={open}
        onClick={() => setOpen((value) => !value)}
      >
        {picture !== undefined ? (
          <img className="skill-icon-field__image" src={picture} alt="" />
        ) : (
          <span className="skill-icon-field__placeholder" style={{ background: colorFromSeed(displayName) }} aria-hidden="true">
            {initialOf(displayName)}
          </span>
        )}
        <span className="skill-icon-field__badge" aria-hidden="true">
          <PencilIcon size={12} />
        </span>
      </button>
      {open && (
        <SkillIconPopover
          popoverRef={popoverRef}
          className="skill-icon-field__popover"
          position={position}
          templates={templates}
          templatesFailed={iconTemplates.failed}
          onRetryTemplates={iconTemplates.retry}
          selectedKey={selected}
          customPreviewUrl={null}
          uploading={uploading}
          onSelect={choose}
          onUpload={upload}
        />
      )}
    </>
  );
}
