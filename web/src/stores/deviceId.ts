// The identity of this installation: created the first time anything asks for it and kept
// across users, sign-ins and restarts.
import { readItem, removeItem, writeItem } from './localStore';

export const deviceIdKey = 'velmor-device-id';

export function getDeviceId(): string {
  const stored = readItem(deviceIdKey);
  if (stored !== null && stored !== '') return stored;
  const created = crypto.randomUUID();
  writeItem(deviceIdKey, created);
  return created;
}

// Forgets the identity; the next getDeviceId creates a new one.
export function resetDeviceId(): void {
  removeItem(deviceIdKey);
}
