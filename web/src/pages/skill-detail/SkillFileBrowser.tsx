// One folder level of a skill's files at a time: folders first, sizes and change marks, a header
// with the way back up and the number of files or the folder path.
import { useMemo, useState } from 'react';
import type { ReactNode } from 'react';

import type { ManifestFile } from '../../host/records/manifestRecords';
import { ArrowLeftIcon, FileIcon, FolderIcon } from '../../kit/glyphs';
import { IconButton } from '../../kit/IconButton';
import { fileMark, folderEntries, folderMark } from '../../skills/fileBrowserEntries';
import type { FileMark } from '../../skills/fileBrowserEntries';
import { changeCount } from '../../skills/fileChanges';
import type { FileChanges } from '../../skills/fileChanges';
import { formatFileSize } from '../../skills/fileSize';
import { useI18n } from '../../i18n/useI18n';

export interface SkillFileBrowserLabels {
  fileCount: (count: number) => string;
  changeSummary: (count: number) => string;
  back: string;
  listLabel: string;
  changeKind: Record<FileMark, string>;
}

export interface SkillFileBrowserProps {
  files: readonly ManifestFile[];
  labels: SkillFileBrowserLabels;
  selectedFile: string | null;
  onSelectFile: (path: string, deleted: boolean) => void;
  path?: string;
  onPathChange?: (path: string) => void;
  changes?: FileChanges | null;
  headerExtra?: ReactNode;
}

function ChangeBadge({ mark, labels }: { mark: FileMark; labels: SkillFileBrowserLabels }) {
  return <span className={`skill-file-change-badge skill-file-change-badge--${mark}`}>{labels.changeKind[mark]}</span>;
}

export function SkillFileBrowser(props: SkillFileBrowserProps) {
  const { files, labels, selectedFile, onSelectFile, headerExtra } = props;
  const changes = props.changes ?? null;
  const [ownStack, setOwnStack] = useState<string[]>([]);
  const controlled = props.path !== undefined;
  const folder = controlled ? (props.path as string) : (ownStack[ownStack.length - 1] ?? '');
  const openFolder = (next: string) => {
    if (controlled) props.onPathChange?.(next);
    else setOwnStack((stack) => (next === '' ? [] : [...stack, next]));
  };
  const goUp = () => {
    if (controlled) props.onPathChange?.(folder.split('/').slice(0, -1).join('/'));
    else setOwnStack((stack) => stack.slice(0, -1));
  };
  // Names sort by the interface language's collation, not the system's.
  const { locale } = useI18n();
  const entries = useMemo(() => folderEntries(files, changes, folder, new Intl.Collator(locale).compare), [files, changes, folder, locale]);
  const count = useMemo(() => changeCount(changes), [changes]);

  return (
    <div className="skill-file-browser">
      <div className="skill-file-browser__header">
        {folder !== '' && <IconButton label={labels.back} icon={<ArrowLeftIcon />} onClick={goUp} />}
        <span className="skill-file-browser__location">{folder === '' ? labels.fileCount(files.length) : folder.split('/').join(' / ')}</span>
        {count > 0 && <span className="skill-file-browser__summary">{labels.changeSummary(count)}</span>}
        {headerExtra}
      </div>
      <ul className="skill-file-browser__list" aria-label={labels.listLabel}>
        {entries.map((entry) => {
          if (entry.kind === 'directory') {
            const dot = entry.wholeChange === undefined ? folderMark(entry.path, changes) : null;
            return (
              <li key={`d:${entry.path}`}>
                <button type="button" className="skill-file-browser__row skill-file-browser__row--directory" onClick={() => openFolder(entry.path)}>
                  <FolderIcon className="skill-file-browser__glyph" />
                  <span className="skill-file-browser__name">{entry.name}</span>
                  {entry.wholeChange !== undefined && <ChangeBadge mark={entry.wholeChange} labels={labels} />}
                  {dot !== null && (
                    <span className={`skill-file-browser__dot skill-file-browser__dot--${dot}`} role="img" aria-label={labels.changeKind[dot]} />
                  )}
                </button>
              </li>
            );
          }
          const mark = fileMark(entry, changes);
          return (
            <li key={`f:${entry.path}:${entry.deleted}`}>
              <button
                type="button"
                className="skill-file-browser__row"
                title={entry.path}
                aria-current={selectedFile === entry.path ? 'true' : undefined}
                onClick={() => onSelectFile(entry.path, entry.deleted)}
              >
                <FileIcon className="skill-file-browser__glyph" />
                <span className="skill-file-browser__name">{entry.name}</span>
                {mark !== null && <ChangeBadge mark={mark} labels={labels} />}
                <span className="skill-file-browser__size">{formatFileSize(entry.file.size)}</span>
              </button>
            </li>
          );
        })}
      </ul>
    </div>
  );
}
