// The header at the top of every page: title, optional eyebrow, description, meta and actions.
import type { ReactNode } from 'react';

export interface PageHeaderProps {
  title: ReactNode;
  description?: ReactNode;
  actions?: ReactNode;
  eyebrow?: ReactNode;
  meta?: ReactNode;
}

export function PageHeader({ title, description, actions, eyebrow, meta }: PageHeaderProps) {
  return (
    <header className="page-header">
      <div className="page-header__content">
        <div className="page-header__text">
          {eyebrow !== undefined && <div className="page-header__eyebrow">{eyebrow}</div>}
          <h1 className="page-header__title">{title}</h1>
          {description !== undefined && (
            <p className="page-header__description">{description}</p>
          )}
          {meta !== undefined && <div className="page-header__meta">{meta}</div>}
        </div>
        {actions !== undefined && <div className="page-header__actions">{actions}</div>}
      </div>
    </header>
  );
}
