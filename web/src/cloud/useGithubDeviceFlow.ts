// Sign-in through GitHub's device flow: the verification page opens in the browser, the user
// enters the code shown, and the form polls until the service has a session.
import { useEffect, useRef, useState } from 'react';

import { copyText } from '../app/copyText';
import { sanitizeError } from '../app/sanitizeError';
import { useI18n } from '../i18n/useI18n';
import { useToast } from '../kit/toastContext';
import { startGithubDevice } from './authEndpoints';
import { pollGithubDeviceFlow } from './githubDevicePolling';
import { openExternalUrl } from './openExternalUrl';
import type { GithubDeviceStart } from './records';
import { completeSignIn } from './signIn';
import { useAuthStore } from './useAuthStore';

export interface GithubDeviceFlow {
  flow: GithubDeviceStart | null;
  starting: boolean;
  start: () => Promise<void>;
  end: () => void;
  copyUserCode: () => Promise<void>;
}

export function useGithubDeviceFlow(setError: (error: string | null) => void, onAuthenticated: () => void): GithubDeviceFlow {
  const { t } = useI18n();
  const { showToast } = useToast();
  const setSession = useAuthStore((state) => state.setSession);
  const [flow, setFlow] = useState<GithubDeviceStart | null>(null);
  const [starting, setStarting] = useState(false);
  const stop = useRef<(() => void) | null>(null);
  const busy = useRef(false);

  const end = () => {
    stop.current?.();
    stop.current = null;
    setFlow(null);
  };

  // The flow lives as long as the form.
  useEffect(() => () => stop.current?.(), []);

  const start = async () => {
    if (busy.current || stop.current !== null) return;
    busy.current = true;
    setStarting(true);
    setError(null);
    try {
      const answer = await startGithubDevice();
      setFlow(answer);
      stop.current = pollGithubDeviceFlow(answer, Date.now(), {
        onComplete: async (session) => {
          await completeSignIn(session, setSession);
          end();
          setError(null);
          onAuthenticated();
        },
        onExpired: () => {
          end();
          setError(t('profile.githubExpired'));
        },
        onFailed: (failure) => {
          end();
          setError(sanitizeError(failure, t('profile.githubFailed'), t));
        },
      });
      void openExternalUrl(answer.verificationUri);
    } catch (failure) {
      setFlow(null);
      setError(sanitizeError(failure, t('profile.githubFailed'), t));
    } finally {
      busy.current = false;
      setStarting(false);
    }
  };

  const copyUserCode = async () => {
    if (flow === null) return;
    try {
      await copyText(flow.userCode);
      showToast(t('profile.githubCodeCopied'), 'success');
    } catch {
      showToast(t('profile.githubFailed'), 'error');
    }
  };

  return { flow, starting, start, end, copyUserCode };
}
