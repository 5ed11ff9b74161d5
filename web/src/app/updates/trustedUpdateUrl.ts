// The address check of everything the update machinery fetches or hands to the native side:
// absolute https on one of the trusted update hosts, without a user name or password.
import { updateMsg } from './messages';
import { trustedUpdateHosts } from './updateSettings';

export function assertTrustedUpdateUrl(address: unknown, label: string): void {
  let url: URL;
  try {
    if (typeof address !== 'string') throw new TypeError('not a text');
    url = new URL(address);
  } catch {
    throw new Error(updateMsg.invalidAddress(label));
  }
  const trusted =
    url.protocol === 'https:' &&
    trustedUpdateHosts().includes(url.hostname.toLowerCase()) &&
    url.username === '' &&
    url.password === '';
  if (!trusted) throw new Error(updateMsg.untrustedAddress(label));
}
