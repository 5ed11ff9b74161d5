// The settings page's building blocks: a titled group, a card with its heading and text, and a
// card holding one switch.
import { useId } from 'react';
import type { ReactNode } from 'react';

import { classNames } from '../../kit/classNames';
import { SettingsSwitch } from './SettingsSwitch';

export function SettingsGroup({ title, actions, children }: { title: string; actions?: ReactNode; children: ReactNode }) {
  return (
    <section className="settings-group">
      <div className="settings-group__header">
        <h2>{title}</h2>
        {actions}
      </div>
      <div className="settings-group__items">{children}</div>
    </section>
  );
}

export interface SettingsCardProps {
  title: string;
  description?: ReactNode;
  compact?: boolean;
  className?: string;
  children?: ReactNode;
}

export function SettingsCard({ title, description, compact = false, className, children }: SettingsCardProps) {
  return (
    <div className={classNames('settings-card', compact && 'settings-card--compact', className)}>
      <div className="settings-card__copy">
        <h3>{title}</h3>
        {description !== undefined && <p>{description}</p>}
      </div>
      {children}
    </div>
  );
}

export interface SettingsSwitchCardProps {
  title: string;
  description: string;
  checked: boolean;
  onChange: (checked: boolean) => void;
  disabled?: boolean;
  busy?: boolean;
}

export function SettingsSwitchCard({ title, description, checked, onChange, disabled = false, busy = false }: SettingsSwitchCardProps) {
  const descriptionId = useId();
  return (
    <div className={classNames('settings-card settings-switch-card', disabled && 'settings-switch-card--disabled')}>
      <div className="settings-card__copy">
        <h3>{title}</h3>
        <p id={descriptionId}>{description}</p>
      </div>
      <SettingsSwitch
        checked={checked}
        onChange={onChange}
        disabled={disabled}
        busy={busy}
        label={title}
        describedBy={descriptionId}
      />
    </div>
  );
}
