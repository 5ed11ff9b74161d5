// Usernames and display names: at most 32 code points, blanks collapsed, and a name derived
// from the account when the user has none.
import type { AuthUser } from './records';

export const kUsernameLimit = 32;

export function clampUsername(text: string): string {
  return Array.from(text).slice(0, kUsernameLimit).join('');
}

// The GitHub login, else the part of the e-mail address before "@", else "用户" and the phone
// number's last four characters.
export function deriveUsername(user: Pick<AuthUser, 'githubLogin' | 'email' | 'phone'>): string {
  const login = (user.githubLogin ?? '').trim();
  if (login !== '') return clampUsername(login);
  const mailbox = (user.email ?? '').split('@')[0]?.trim() ?? '';
  if (mailbox !== '') return clampUsername(mailbox);
  const phone = (user.phone ?? '').trim();
  if (phone !== '') return clampUsername(`用户${Array.from(phone).slice(-4).join('')}`);
  return '';
}

export function normalizeDisplayName(text: string): string {
  return text.trim().replace(/\s+/g, ' ');
}

export function userDisplayName(user: AuthUser): string {
  const name = normalizeDisplayName(typeof user.username === 'string' ? user.username : '');
  return name !== '' ? name : deriveUsername(user);
}

export function isValidUsername(text: string): boolean {
  const name = normalizeDisplayName(text);
  return name !== '' && Array.from(name).length <= kUsernameLimit;
}
