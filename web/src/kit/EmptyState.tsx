// A placeholder for a screen or list with nothing to show.
import type { ReactNode } from 'react';

export interface EmptyStateProps {
  title?: ReactNode;
  description?: ReactNode;
  icon?: ReactNode;
  actions?: ReactNode;
}

const defaultPicture = '/images/empty-state.png';

export function EmptyState({ title, description, icon, actions }: EmptyStateProps) {
  return (
    <div className="ui-empty-state">
      <div className="ui-empty-state__icon">
        {icon ?? <img src={defaultPicture} width={66} alt="" draggable={false} />}
      </div>
      {title !== undefined && <div className="ui-empty-state__title">{title}</div>}
      {description !== undefined && (
        <div className="ui-empty-state__description">{description}</div>
      )}
      {actions !== undefined && <div className="ui-empty-state__actions">{actions}</div>}
    </div>
  );
}
