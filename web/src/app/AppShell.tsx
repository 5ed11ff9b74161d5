// The whole interface: the language and toast services around the window's layout. The toast
// region sits inside the language provider so that its own label follows the language too.
import { ToastProvider } from '../kit/ToastProvider';
import { SettingsLocaleProvider } from './SettingsLocaleProvider';
import { ShellLayout } from './ShellLayout';

export function AppShell() {
  return (
    <SettingsLocaleProvider>
      <ToastProvider>
        <ShellLayout />
      </ToastProvider>
    </SettingsLocaleProvider>
  );
}
