// The files section: the browser, or with a file selected, its crumbs and its content (Markdown
// rendered after its front-matter lines, anything else as plain text).
import { useI18n } from '../../i18n/useI18n';
import { ArrowLeftIcon } from '../../kit/glyphs';
import { IconButton } from '../../kit/IconButton';
import { splitFrontMatter } from '../../skills/frontMatter';
import { slashPath } from '../../skills/fileChanges';
import { SkillMarkdown } from '../../skills/SkillMarkdown';
import type { SkillDetail } from '../../skills/detail/skillDetail';
import { PlainTextPreview } from './PlainTextPreview';
import { SkillFileBrowser } from './SkillFileBrowser';
import { ReadState } from './SkillOverview';
import type { FileSelection } from './useSkillDetailState';

export interface SkillFilesSectionProps {
  detail: SkillDetail;
  selected: FileSelection | null;
  folder: string;
  text: string | null;
  loading: boolean;
  error: string | null;
  onSelectFile: (path: string, deleted: boolean) => void;
  onFolderChange: (path: string) => void;
  onBackToList: () => void;
  headerExtra?: React.ReactNode;
}

function FileContent({ path, text }: { path: string; text: string }) {
  if (!/\.md$/i.test(path)) return <PlainTextPreview text={text} />;
  const { lines, body } = splitFrontMatter(text);
  return (
    <>
      {lines.length > 0 && (
        <div className="skill-detail__front-matter">
          {lines.map((line, index) => (
            <p key={index}>{line}</p>
          ))}
        </div>
      )}
      <SkillMarkdown text={body} />
    </>
  );
}

export function SkillFilesSection(props: SkillFilesSectionProps) {
  const { detail, selected, folder, text, loading, error } = props;
  const { t } = useI18n();
  if (selected === null) {
    return (
      <SkillFileBrowser
        files={detail.manifest.files}
        changes={detail.fileChanges}
        path={folder}
        onPathChange={props.onFolderChange}
        selectedFile={null}
        onSelectFile={props.onSelectFile}
        headerExtra={props.headerExtra}
        labels={{
          fileCount: (count) => t('skillDetail.fileCount', { count }),
          changeSummary: (count) => t('skillDetail.changeSummary', { count }),
          back: t('skillDetail.back'),
          listLabel: t('skillDetail.files'),
          changeKind: { added: t('skillDetail.fileAdded'), modified: t('skillDetail.fileModified'), deleted: t('skillDetail.fileDeleted') },
        }}
      />
    );
  }
  const segments = slashPath(selected.path).split('/');
  return (
    <div className="skill-detail__file">
      <div className="skill-detail__crumbs">
        <IconButton label={t('skillDetail.back')} icon={<ArrowLeftIcon />} onClick={props.onBackToList} />
        <nav className="skill-detail__path" aria-label={t('skillDetail.files')}>
          {segments.map((segment, index) => {
            const last = index === segments.length - 1;
            return (
              <span key={index} className="skill-detail__crumb">
                {'/'}
                {last ? (
                  <span aria-current="page">{segment}</span>
                ) : (
                  <button
                    type="button"
                    className="skill-detail__crumb-button"
                    onClick={() => {
                      props.onBackToList();
                      props.onFolderChange(segments.slice(0, index + 1).join('/'));
                    }}
                  >
                    {segment}
                  </button>
                )}
              </span>
            );
          })}
        </nav>
      </div>
      {selected.deleted ? (
        <p className="skill-detail__status">{t('skillDetail.deletedPreviewHint')}</p>
      ) : loading || error !== null ? (
        <ReadState loading={loading} error={error} />
      ) : text === null ? (
        <p className="skill-detail__status">{t('deviceSkills.detailReadFailed')}</p>
      ) : (
        <FileContent path={selected.path} text={text} />
      )}
    </div>
  );
}
