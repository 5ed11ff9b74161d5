// Whether the shell's sign-in dialog is open. The sidebar, the pages and the settings ask for it
// here; the shell renders the one dialog.
import { create } from 'zustand';

export const useSignInRequest = create<{ open: boolean }>()(() => ({ open: false }));

export function requestSignIn(): void {
  useSignInRequest.setState({ open: true });
}

export function closeSignIn(): void {
  useSignInRequest.setState({ open: false });
}
