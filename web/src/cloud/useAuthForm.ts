// The state of the sign-in form: channel, target and code with their checks, sending a code with
// its resend countdown, and signing in with the code.
import { useEffect, useRef, useState } from 'react';

import { sanitizeError } from '../app/sanitizeError';
import { useI18n } from '../i18n/useI18n';
import { createVerificationSession, sendVerificationCode } from './authEndpoints';
import type { SignInChannel } from './records';
import { setAccessToken } from './session';
import { completeSignIn } from './signIn';
import { defaultDialCode, isValidSignInTarget, normalizeSignInTarget } from './signInTarget';
import { useAuthStore } from './useAuthStore';

const kCode = /^\d{6}$/;

export function useAuthForm(onAuthenticated: () => void) {
  const { t } = useI18n();
  const setSession = useAuthStore((state) => state.setSession);
  const [channel, setChannelState] = useState<SignInChannel>('phone');
  const [target, setTarget] = useState('');
  const [code, setCodeState] = useState('');
  const [dialCode, setDialCode] = useState(defaultDialCode);
  const [countdown, setCountdown] = useState(0);
  const [developmentCode, setDevelopmentCode] = useState<string | null>(null);
  const [sending, setSending] = useState(false);
  const [verifying, setVerifying] = useState(false);
  const [targetTouched, setTargetTouched] = useState(false);
  const [codeTouched, setCodeTouched] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const guard = useRef({ sending: false, verifying: false });

  useEffect(() => {
    if (countdown <= 0) return;
    const timer = setTimeout(() => setCountdown((value) => Math.max(0, value - 1)), 1000);
    return () => clearTimeout(timer);
  }, [countdown]);

  const targetValid = isValidSignInTarget(channel, target, dialCode);
  const codeValid = kCode.test(code);
  const targetError = targetTouched && !targetValid ? t(channel === 'email' ? 'profile.invalidEmail' : 'profile.invalidPhone') : null;
  const codeError = codeTouched && !codeValid ? t('profile.invalidVerificationCode') : null;

  // Only digits, at most six of them.
  const setCode = (input: string) => setCodeState(input.replace(/\D/g, '').slice(0, 6));

  const setChannel = (next: SignInChannel) => {
    setChannelState(next);
    setTarget('');
    setCodeState('');
    setCountdown(0);
    setDevelopmentCode(null);
    setTargetTouched(false);
    setCodeTouched(false);
    setError(null);
  };

  const sendCode = async () => {
    setTargetTouched(true);
    if (!targetValid || guard.current.sending || countdown > 0) return;
    guard.current.sending = true;
    setSending(true);
    setError(null);
    setDevelopmentCode(null);
    try {
      const answer = await sendVerificationCode(channel, normalizeSignInTarget(channel, target, dialCode));
      setCountdown(typeof answer.retryAfterSeconds === 'number' ? Math.max(0, Math.floor(answer.retryAfterSeconds)) : 0);
      if (typeof answer.developmentCode === 'string' && answer.developmentCode !== '') {
        setDevelopmentCode(answer.developmentCode);
        setCode(answer.developmentCode);
      }
    } catch (failure) {
      setError(sanitizeError(failure, t('profile.sendCodeFailed'), t));
    } finally {
      guard.current.sending = false;
      setSending(false);
    }
  };

  const submit = async () => {
    setTargetTouched(true);
    setCodeTouched(true);
    if (!targetValid || !codeValid || guard.current.verifying) return;
    guard.current.verifying = true;
    setVerifying(true);
    setError(null);
    try {
      const session = await createVerificationSession(channel, normalizeSignInTarget(channel, target, dialCode), code);
      await completeSignIn(session, setSession);
      setCodeState('');
      setDevelopmentCode(null);
      onAuthenticated();
    } catch (failure) {
      setAccessToken(null);
      setSession(null);
      setError(sanitizeError(failure, t('profile.codeLoginFailed'), t));
    } finally {
      guard.current.verifying = false;
      setVerifying(false);
    }
  };

  return {
    channel,
    setChannel,
    target,
    setTarget,
    code,
    setCode,
    dialCode,
    setDialCode,
    countdown,
    developmentCode,
    sending,
    verifying,
    error,
    setError,
    targetError,
    codeError,
    sendCode,
    submit,
  };
}
