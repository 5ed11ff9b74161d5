// The toast service's context and hook.
import { createContext, useContext } from 'react';
import type { ReactNode } from 'react';

export type ToastKind = 'info' | 'success' | 'warning' | 'error' | 'loading';

export interface Toast {
  id: number;
  message: ReactNode;
  variant: ToastKind;
}

export interface ToastApi {
  showToast: (message: ReactNode, kind?: ToastKind) => number;
  dismissToast: (id: number) => void;
}

export const ToastContext = createContext<ToastApi | null>(null);

export function useToast(): ToastApi {
  const api = useContext(ToastContext);
  if (api === null) throw new Error('useToast must be used inside ToastProvider');
  return api;
}
