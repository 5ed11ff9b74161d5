// The sign-in dialog: the banner beside the sign-in form. After a successful sign-in it closes
// itself, then tells its opener.
import '../../styles/auth.css';

import { useI18n } from '../../i18n/useI18n';
import { Dialog } from '../../kit/Dialog';
import { AuthBanner } from './AuthBanner';
import { AuthForm } from './AuthForm';

export interface AuthDialogProps {
  open: boolean;
  onClose: () => void;
  onAuthenticated?: () => void;
}

export function AuthDialog({ open, onClose, onAuthenticated }: AuthDialogProps) {
  const { t } = useI18n();
  const authenticated = () => {
    onClose();
    onAuthenticated?.();
  };
  return (
    <Dialog open={open} className="auth-dialog" title={t('profile.unifiedLoginTitle')} onClose={onClose}>
      <div className="auth-dialog__layout">
        <AuthBanner />
        <AuthForm onAuthenticated={authenticated} />
      </div>
    </Dialog>
  );
}
