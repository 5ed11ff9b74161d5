// The settings page's on/off switch: a button with the switch role.
import { classNames } from '../../kit/classNames';

export interface SettingsSwitchProps {
  checked: boolean;
  onChange: (checked: boolean) => void;
  disabled?: boolean;
  label: string;
  describedBy?: string;
  busy?: boolean;
}

export function SettingsSwitch({ checked, onChange, disabled = false, label, describedBy, busy = false }: SettingsSwitchProps) {
  return (
    <button
      type="button"
      role="switch"
      aria-checked={checked}
      aria-busy={busy || undefined}
      aria-describedby={describedBy}
      disabled={disabled}
      className={classNames('ui-switch', checked && 'ui-switch--on', disabled && 'ui-switch--disabled')}
      onClick={() => {
        if (!disabled && !busy) onChange(!checked);
      }}
    >
      <span className="sr-only">{label}</span>
      <span className="ui-switch__track" aria-hidden="true">
        <span className="ui-switch__thumb" />
      </span>
    </button>
  );
}
