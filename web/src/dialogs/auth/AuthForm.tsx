// The sign-in form: SMS or e-mail code, or GitHub. New accounts are created on first sign-in.
import type { FormEvent } from 'react';

import { privacyPageUrl, termsPageUrl } from '../../cloud/makerPages';
import { openExternalUrl } from '../../cloud/openExternalUrl';
import type { SignInChannel } from '../../cloud/records';
import { useAuthForm } from '../../cloud/useAuthForm';
import { useGithubDeviceFlow } from '../../cloud/useGithubDeviceFlow';
import { useI18n } from '../../i18n/useI18n';
import { Alert } from '../../kit/Alert';
import { Button } from '../../kit/Button';
import { SegmentedControl } from '../../kit/SegmentedControl';
import { TextField } from '../../kit/TextField';
import { EmailField } from './EmailField';
import { GithubMark } from './GithubMark';
import { GithubWaitingDialog } from './GithubWaitingDialog';
import { PhoneField } from './PhoneField';

function AgreementLink({ url, children }: { url: string; children: string }) {
  if (url === '') return <span>{children}</span>;
  return (
    <a
      href={url}
      target="_blank"
      rel="noreferrer noopener"
      onClick={(event) => {
        event.preventDefault();
        void openExternalUrl(url);
      }}
    >
      {children}
    </a>
  );
}

export function AuthForm({ onAuthenticated }: { onAuthenticated: () => void }) {
  const { t } = useI18n();
  const form = useAuthForm(onAuthenticated);
  const github = useGithubDeviceFlow(form.setError, onAuthenticated);
  const onSubmit = (event: FormEvent) => {
    event.preventDefault();
    void form.submit();
  };
  const sendLabel = form.countdown > 0 ? t('profile.resendCountdown', { seconds: form.countdown }) : t('profile.sendCode');
  return (
    <form className="auth-form" onSubmit={onSubmit} noValidate>
      <SegmentedControl<SignInChannel>
        label={t('profile.verificationMethod')}
        value={form.channel}
        options={[
          { value: 'phone', label: t('authDialog.smsLogin') },
          { value: 'email', label: t('authDialog.emailLogin') },
        ]}
        onChange={form.setChannel}
      />
      {form.channel === 'email' ? (
        <EmailField
          label={t('profile.email')}
          placeholder={t('authDialog.emailPlaceholder')}
          value={form.target}
          error={form.targetError}
          onChange={form.setTarget}
        />
      ) : (
        <PhoneField form={form} />
      )}
      <div className="auth-form__code-row">
        <TextField
          label={t('profile.verificationCode')}
          labelHidden
          inputMode="numeric"
          autoComplete="one-time-code"
          placeholder={t('authDialog.codePlaceholder')}
          value={form.code}
          error={form.codeError ?? undefined}
          onChange={(event) => form.setCode(event.target.value)}
        />
        <Button className="auth-form__send" busy={form.sending} disabled={form.countdown > 0} onClick={() => void form.sendCode()}>
          {sendLabel}
        </Button>
      </div>
      {form.developmentCode !== null && (
        <Alert variant="info" title={t('profile.developmentCodeTitle')}>
          {t('profile.developmentCodeDescription', { code: form.developmentCode })}
        </Alert>
      )}
      {form.error !== null && (
        <Alert variant="error" title={t('profile.loginIncomplete')}>
          {form.error}
        </Alert>
      )}
      <Button type="submit" variant="primary" size="large" busy={form.verifying}>
        {form.verifying ? t('profile.verifying') : t('authDialog.loginNow')}
      </Button>
      <div className="auth-form__divider">{t('profile.or')}</div>
      <Button size="large" icon={<GithubMark />} busy={github.starting} disabled={github.flow !== null} onClick={() => void github.start()}>
        {t('authDialog.githubLogin')}
      </Button>
      <p className="auth-form__notice">{t('profile.autoRegistrationNotice')}</p>
      <p className="auth-form__agreement">
        {t('authDialog.agreementPrefix')} <AgreementLink url={termsPageUrl}>{t('authDialog.terms')}</AgreementLink>{' '}
        {t('authDialog.agreementJoiner')} <AgreementLink url={privacyPageUrl}>{t('authDialog.privacy')}</AgreementLink>
      </p>
      <GithubWaitingDialog userCode={github.flow?.userCode ?? null} onCopy={() => void github.copyUserCode()} onClose={github.end} />
    </form>
  );
}
