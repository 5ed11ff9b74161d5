// The signed-in user's session for the interface. It is persisted under "velmor-auth" without its
// tokens; the refresh token goes to the native store, and a renewal or the end of the session is
// carried there too.
import { create } from 'zustand';
import { createJSONStorage, persist } from 'zustand/middleware';

import { persistRefreshToken } from '../host/sessionCommands';
import type { AuthSession } from './records';
import { applySession, onSessionEnded } from './session';
import { onSessionRenewed } from './sessionRenewal';

export interface AuthState {
  session: AuthSession | null;
  setSession: (session: AuthSession | null) => void;
}

export const authStorageKey = 'velmor-auth';

function withoutTokens(session: unknown): AuthSession | null {
  if (typeof session !== 'object' || session === null) return null;
  const { accessToken: _access, refreshToken: _refresh, ...rest } = session as AuthSession;
  return rest as AuthSession;
}

// A stored record that is not a session with a user (a damaged item) restores as signed out.
function storedSession(persisted: unknown): AuthSession | null {
  if (typeof persisted !== 'object' || persisted === null) return null;
  const session = withoutTokens((persisted as { session?: unknown }).session);
  const user = session?.user as { id?: unknown } | undefined;
  return typeof user === 'object' && user !== null && typeof user.id === 'string' ? session : null;
}

export const useAuthStore = create<AuthState>()(
  persist(
    (set) => ({
      session: null,
      setSession: (session) => {
        applySession(session);
        set({ session });
      },
    }),
    {
      name: authStorageKey,
      version: 2,
      storage: createJSONStorage(() => localStorage),
      partialize: ({ session }) => ({ session: withoutTokens(session) }),
      // Older records lose their tokens; tokens found in a current record are ignored as well.
      migrate: (persisted) => ({ session: storedSession(persisted) }),
      merge: (persisted, current) => ({ ...current, session: storedSession(persisted) }),
      onRehydrateStorage: () => (restored) => applySession(restored?.session ?? null),
    },
  ),
);

onSessionRenewed(async (session) => {
  await persistRefreshToken(session.refreshToken ?? null);
  useAuthStore.getState().setSession(session);
});

onSessionEnded(() => {
  persistRefreshToken(null).catch(() => undefined);
  useAuthStore.getState().setSession(null);
});
