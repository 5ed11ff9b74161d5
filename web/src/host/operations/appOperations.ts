// Application information and start at login.
import { invokeCommand } from '../ipc';

export function getAppVersion(): Promise<string> {
  return invokeCommand('plugin:app|version');
}

export function isAutostartEnabled(): Promise<boolean> {
  return invokeCommand('plugin:autostart|is_enabled');
}

export async function enableAutostart(): Promise<void> {
  await invokeCommand('plugin:autostart|enable');
}

export async function disableAutostart(): Promise<void> {
  await invokeCommand('plugin:autostart|disable');
}
