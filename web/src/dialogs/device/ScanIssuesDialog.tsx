// The issues of the last scan, each with its code, its path, what to do about it and the native
// side's own message.
import type { ScanIssue } from '../../host/records/scanRecords';
import type { TextKey } from '../../i18n/dictionaries';
import { useI18n } from '../../i18n/useI18n';
import { Button } from '../../kit/Button';
import { Dialog } from '../../kit/Dialog';
import { Tooltip } from '../../kit/Tooltip';

const issueTexts: Readonly<Record<string, readonly [TextKey, TextKey]>> = {
  permission_denied: ['deviceSkills.scanIssuePermissionDenied', 'deviceSkills.scanIssuePermissionSuggestion'],
  link_outside_root: ['deviceSkills.scanIssueLinkOutsideRoot', 'deviceSkills.scanIssueLinkSuggestion'],
  unreadable_skill: ['deviceSkills.scanIssueUnreadableSkill', 'deviceSkills.scanIssueSkillSuggestion'],
  unreadable_directory: ['deviceSkills.scanIssueUnreadableDirectory', 'deviceSkills.scanIssueDirectorySuggestion'],
  foreign_link_adopt_failed: ['deviceSkills.scanIssueForeignAdoptFailed', 'deviceSkills.scanIssueForeignAdoptSuggestion'],
  library_link_adopt_failed: ['deviceSkills.scanIssueLibraryLinkAdoptFailed', 'deviceSkills.scanIssueLibraryLinkAdoptSuggestion'],
  shared_root_link_skipped: ['deviceSkills.scanIssueSharedLinkSkipped', 'deviceSkills.scanIssueSharedLinkSuggestion'],
};

export interface ScanIssuesDialogProps {
  open: boolean;
  issues: readonly ScanIssue[];
  onClose: () => void;
}

export function ScanIssuesDialog({ open, issues, onClose }: ScanIssuesDialogProps) {
  const { t } = useI18n();
  return (
    <Dialog
      open={open}
      title={t('deviceSkills.scanIssuesTitle')}
      description={t('deviceSkills.scanIssuesDescription', { count: issues.length })}
      className="scan-issues-dialog ui-dialog--form"
      onClose={onClose}
      actions={
        <Button variant="primary" onClick={onClose}>
          {t('deviceSkills.close')}
        </Button>
      }
    >
      <ul className="scan-issues-dialog__list">
        {issues.map((issue, index) => {
          const texts = Object.prototype.hasOwnProperty.call(issueTexts, issue.code) ? issueTexts[issue.code] : undefined;
          return (
            <li key={`${issue.code}:${issue.path}:${index}`} className="scan-issues-dialog__issue">
              <div className="scan-issues-dialog__header">
                {texts && <strong className="scan-issues-dialog__title">{t(texts[0])}</strong>}
                <span className="scan-issues-dialog__code">{issue.code}</span>
              </div>
              <Tooltip content={issue.path}>
                <code className="scan-issues-dialog__path" tabIndex={0}>
                  {issue.path}
                </code>
              </Tooltip>
              {texts && <p className="scan-issues-dialog__suggestion">{t(texts[1])}</p>}
              <details className="scan-issues-dialog__details">
                <summary>{t('deviceSkills.scanIssueTechnicalDetails')}</summary>
                <pre>{issue.message}</pre>
              </details>
            </li>
          );
        })}
      </ul>
    </Dialog>
  );
}
