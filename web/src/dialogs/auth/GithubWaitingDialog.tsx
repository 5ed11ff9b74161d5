// Shown while a GitHub device flow runs: the code to enter on GitHub, a button that copies it
// (click, Enter or the space bar). Closing it ends the flow.
import { useI18n } from '../../i18n/useI18n';
import { Dialog } from '../../kit/Dialog';

export interface GithubWaitingDialogProps {
  userCode: string | null;
  onCopy: () => void;
  onClose: () => void;
}

export function GithubWaitingDialog({ userCode, onCopy, onClose }: GithubWaitingDialogProps) {
  const { t } = useI18n();
  return (
    <Dialog
      open={userCode !== null}
      className="auth-github-dialog"
      title={t('profile.githubWaitingTitle')}
      description={t('profile.githubWaitingDescription')}
      onClose={onClose}
    >
      <button type="button" className="auth-github-dialog__code" onClick={onCopy}>
        {userCode}
      </button>
    </Dialog>
  );
}
