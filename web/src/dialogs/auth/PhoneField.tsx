// The phone number with its dial code: the dial list shows each region and code, the closed
// field the selected code alone.
import { dialCodes } from '../../cloud/signInTarget';
import type { useAuthForm } from '../../cloud/useAuthForm';
import { useI18n } from '../../i18n/useI18n';
import { DropdownSelect } from '../../kit/DropdownSelect';
import { TextField } from '../../kit/TextField';

const dialOptions = dialCodes.map((row) => ({ value: row.dial, label: `${row.label} ${row.dial}`, display: row.dial }));

export function PhoneField({ form }: { form: ReturnType<typeof useAuthForm> }) {
  const { t } = useI18n();
  return (
    <div className="auth-form__phone">
      <DropdownSelect<string>
        className="auth-form__dial"
        label={t('authDialog.phoneDial')}
        labelHidden
        value={form.dialCode}
        options={dialOptions}
        onChange={form.setDialCode}
      />
      <TextField
        label={t('profile.phone')}
        labelHidden
        type="tel"
        autoComplete="tel-national"
        placeholder={t('authDialog.phonePlaceholder')}
        value={form.target}
        error={form.targetError ?? undefined}
        onChange={(event) => form.setTarget(event.target.value)}
      />
    </div>
  );
}
