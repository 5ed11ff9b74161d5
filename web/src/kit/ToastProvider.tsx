// Short-lived notices at the top of the window. Each one closes 4,200 ms after it appeared
// unless dismissed earlier; nothing pauses or limits them.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import type { ReactNode } from 'react';

import { useI18n } from '../i18n/useI18n';
import { SpinnerIcon, ToastMarkIcon } from './icons';
import { ToastContext } from './toastContext';
import type { Toast, ToastApi, ToastKind } from './toastContext';

export const toastLifetimeMs = 4200;

export function ToastProvider({ children }: { children?: ReactNode }) {
  const { t } = useI18n();
  const [toasts, setToasts] = useState<Toast[]>([]);
  const nextId = useRef(0);
  const timers = useRef(new Map<number, ReturnType<typeof setTimeout>>());

  const dismissToast = useCallback((id: number) => {
    const timer = timers.current.get(id);
    if (timer !== undefined) clearTimeout(timer);
    timers.current.delete(id);
    setToasts((list) => (list.some((toast) => toast.id === id) ? list.filter((toast) => toast.id !== id) : list));
  }, []);

  const showToast = useCallback(
    (message: ReactNode, kind: ToastKind = 'info') => {
      const id = nextId.current++;
      setToasts((list) => [...list, { id, message, variant: kind }]);
      timers.current.set(
        id,
        setTimeout(() => dismissToast(id), toastLifetimeMs),
      );
      return id;
    },
    [dismissToast],
  );

  useEffect(() => {
    const pending = timers.current;
    return () => {
      for (const timer of pending.values()) clearTimeout(timer);
      pending.clear();
    };
  }, []);

  const api = useMemo<ToastApi>(() => ({ showToast, dismissToast }), [showToast, dismissToast]);
  return (
    <ToastContext.Provider value={api}>
      {children}
      <div className="ui-toast-region" role="region" aria-live="polite" aria-label={t('common.notifications')}>
        {toasts.map((toast) => (
          <div
            key={toast.id}
            className={`ui-toast ui-toast--${toast.variant}`}
            role={toast.variant === 'error' ? 'alert' : 'status'}
            aria-atomic="true"
          >
            <span
              className={toast.variant === 'loading' ? 'ui-toast__icon ui-toast__icon--loading' : 'ui-toast__icon'}
            >
              {toast.variant === 'loading' ? <SpinnerIcon /> : <ToastMarkIcon kind={toast.variant} />}
            </span>
            <span className="ui-toast__message">{toast.message}</span>
          </div>
        ))}
      </div>
    </ToastContext.Provider>
  );
}
