// After a restart the session comes back from local storage without tokens; this hook reads the
// refresh token from the native store into it.
import { useEffect } from 'react';

import { ensureRefreshTokenLoaded } from './session';
import { useAuthStore } from './useAuthStore';

export function useRefreshTokenRestore(): void {
  const session = useAuthStore((state) => state.session);
  useEffect(() => {
    if (session === null || Object.hasOwn(session, 'refreshToken')) return;
    let live = true;
    const accessToken = session.accessToken;
    ensureRefreshTokenLoaded().then(
      (refreshToken) => {
        const current = useAuthStore.getState().session;
        if (!live || refreshToken === null || current === null || current.accessToken !== accessToken) return;
        useAuthStore.getState().setSession({ ...current, refreshToken });
      },
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, [session]);
}
