// A grid of pictures to choose from, led by a tile that uploads the user's own picture and, once
// there is one, shows it.
import { useRef, useState } from 'react';
import type { ChangeEvent, ReactNode } from 'react';

import { classNames } from '../kit/classNames';
import { PlusIcon } from '../kit/glyphs';

export interface ImageChoiceItem {
  key: string;
  url: string;
  label?: string;
}

export interface ImageChoicePopoverProps {
  title: string;
  items: readonly ImageChoiceItem[];
  selectedKey: string | null;
  customPreviewUrl: string | null;
  onSelect: (key: string) => void;
  onUpload: (file: File) => Promise<string | null>;
  showUpload?: boolean;
  uploading?: boolean;
  uploadLabel: string;
  replaceLabel: string;
  accept?: string;
  footer?: ReactNode;
  className?: string;
}

export function ImageChoicePopover(props: ImageChoicePopoverProps) {
  const { title, items, selectedKey, customPreviewUrl, onSelect, onUpload } = props;
  const { showUpload = true, uploading = false, uploadLabel, replaceLabel, accept = 'image/*' } = props;
  const inputRef = useRef<HTMLInputElement>(null);
  const [uploadedUrl, setUploadedUrl] = useState<string | null>(null);
  const preview = customPreviewUrl ?? uploadedUrl;

  const onFile = async (event: ChangeEvent<HTMLInputElement>) => {
    const file = event.target.files?.[0];
    // Reset at once, so picking the same file again starts another upload.
    event.target.value = '';
    if (file === undefined) return;
    const url = await onUpload(file);
    if (url) setUploadedUrl(url);
  };

  return (
    <div className={classNames('image-choice-popover', props.className)}>
      <div className="image-choice-popover__title">{title}</div>
      <div className="image-choice-popover__grid">
        {showUpload && (
          <>
            <input
              ref={inputRef}
              type="file"
              accept={accept}
              hidden
              tabIndex={-1}
              aria-hidden="true"
              onChange={(event) => void onFile(event)}
            />
            <button
              type="button"
              className={classNames('image-choice-popover__upload-tile', preview && 'image-choice-popover__upload-tile--preview')}
              disabled={uploading}
              aria-busy={uploading || undefined}
              aria-label={preview ? replaceLabel : uploadLabel}
              onClick={() => inputRef.current?.click()}
            >
              {preview ? (
                <>
                  <img className="image-choice-popover__preview" src={preview} alt="" />
                  <span className="image-choice-popover__replace" aria-hidden="true">
                    {replaceLabel}
                  </span>
                </>
              ) : (
                <PlusIcon size={20} />
              )}
            </button>
          </>
        )}
        {items.map((item) => {
          const selected = item.key === selectedKey && !preview;
          return (
            <button
              key={item.key}
              type="button"
              className={classNames('image-choice-popover__item', selected && 'image-choice-popover__item--selected')}
              aria-pressed={selected}
              aria-label={item.label ?? item.key}
              onClick={() => {
                setUploadedUrl(null);
                onSelect(item.key);
              }}
            >
              <img src={item.url} alt="" />
            </button>
          );
        })}
      </div>
      {props.footer !== undefined && <div className="image-choice-popover__footer">{props.footer}</div>}
    </div>
  );
}
