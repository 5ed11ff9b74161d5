// A skill as a card: a plain container whose whole face is one "open details" button, with the
// action and the menu as sibling controls above it.
import { useState } from 'react';
import type { ReactNode } from 'react';

import { classNames } from '../kit/classNames';
import { SpinnerIcon } from '../kit/icons';
import { initialOf } from './avatarColors';
import { iconToneOf, isIconDecoded, rememberDecodedIcon } from './iconTone';

export type ActionTone = 'primary' | 'success' | 'warning' | 'danger' | 'submit';

export interface StatusActionProps {
  tone: ActionTone;
  label: string;
  busy?: boolean;
  disabled?: boolean;
  onClick?: () => void;
}

export function StatusActionButton({ tone, label, busy = false, disabled = false, onClick }: StatusActionProps) {
  return (
    <button
      type="button"
      className={classNames('status-action', `status-action--${tone}`)}
      disabled={disabled || busy}
      aria-busy={busy || undefined}
      onClick={onClick}
    >
      {busy && <SpinnerIcon size={12} className="status-action__spinner" />}
      {label}
    </button>
  );
}

export function CardBadges({ badges }: { badges: readonly (string | null | undefined | false)[] }) {
  const shown = badges.filter((badge): badge is string => typeof badge === 'string' && badge !== '');
  if (shown.length === 0) return null;
  return (
    <span className="card-badges">
      {shown.map((badge, i) => (
        <span key={`${badge}-${i}`} className="card-badges__badge">
          {badge}
        </span>
      ))}
    </span>
  );
}

export function SkillCardIcon({ name, url }: { name: string; url: string | undefined }) {
  const [loadedUrl, setLoadedUrl] = useState<string | null>(null);
  const loaded = url !== undefined && (loadedUrl === url || isIconDecoded(url));
  return (
    <span className="skill-card__icon" data-skill-icon-tone={iconToneOf(name)} aria-hidden="true">
      {initialOf(name).toUpperCase()}
      {url !== undefined && (
        <img
          src={url}
          alt=""
          className={classNames('skill-card__image', loaded && 'skill-card__image--loaded')}
          onLoad={() => {
            rememberDecodedIcon(url);
            setLoadedUrl(url);
          }}
        />
      )}
    </span>
  );
}

export interface SkillCardProps {
  variant: string;
  iconUrl?: string;
  name: string;
  description: string;
  openLabel: string;
  titleExtra?: ReactNode;
  footerLeft?: ReactNode;
  footerMiddle?: ReactNode;
  action?: ReactNode;
  menu?: ReactNode;
  pressed?: boolean;
  onOpenDetail: () => void;
}

export function SkillCard(props: SkillCardProps) {
  const { variant, iconUrl, name, description, openLabel, titleExtra, footerLeft, footerMiddle, action, menu } = props;
  const hasFooter = Boolean(footerLeft || footerMiddle || action || menu);
  return (
    <article className={classNames('skill-card', `skill-card--${variant}`)}>
      <button
        type="button"
        className="skill-card__open"
        aria-label={openLabel}
        aria-pressed={props.pressed}
        title={name}
        onClick={props.onOpenDetail}
      />
      <div className="skill-card__head">
        <SkillCardIcon name={name} url={iconUrl} />
        <div className="skill-card__heading">
          <h3 className="skill-card__name">
            <span className="skill-card__name-text">{name}</span>
            {titleExtra}
          </h3>
          <p className="skill-card__description">{description}</p>
        </div>
      </div>
      {hasFooter && (
        <div className="skill-card__footer">
          <div className="skill-card__footer-left">{footerLeft}</div>
          {footerMiddle}
          {action !== undefined && action !== null && <div className="skill-card__action">{action}</div>}
          {menu !== undefined && menu !== null && <div className="skill-card__menu">{menu}</div>}
        </div>
      )}
    </article>
  );
}
