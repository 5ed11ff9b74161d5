// Saving a changed username from the settings page: normalised and checked first, no request
// when nothing changed, one save at a time.
import { useRef, useState } from 'react';

import { sanitizeError } from '../app/sanitizeError';
import { useI18n } from '../i18n/useI18n';
import { useToast } from '../kit/toastContext';
import { updateMyUsername } from './authEndpoints';
import { useAuthStore } from './useAuthStore';
import { isValidUsername, normalizeDisplayName } from './usernames';

// `closeEditor` is called when the name is saved or was not changed.
export function useSaveUsername(closeEditor: () => void): { saving: boolean; saveUsername: (name: string) => Promise<void> } {
  const { t } = useI18n();
  const { showToast } = useToast();
  const [saving, setSaving] = useState(false);
  const running = useRef(false);

  const saveUsername = async (input: string) => {
    const session = useAuthStore.getState().session;
    if (session === null || running.current) return;
    const name = normalizeDisplayName(input);
    if (!isValidUsername(name)) {
      showToast(t('settings.usernameRequired'), 'error');
      return;
    }
    if (name === normalizeDisplayName(typeof session.user.username === 'string' ? session.user.username : '')) {
      closeEditor();
      return;
    }
    running.current = true;
    setSaving(true);
    try {
      const user = await updateMyUsername(name);
      const current = useAuthStore.getState().session;
      if (current !== null) useAuthStore.getState().setSession({ ...current, user });
      closeEditor();
      showToast(t('settings.usernameSaved'), 'success');
    } catch (failure) {
      showToast(sanitizeError(failure, t('settings.usernameSaveFailed'), t), 'error');
    } finally {
      running.current = false;
      setSaving(false);
    }
  };

  return { saving, saveUsername };
}
