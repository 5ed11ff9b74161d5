// The build's update settings: the address of the release description (empty when the build has
// no release source) and the host names an update address may name, the same ones the native
// side accepts.

declare const __VELMOR_RELEASE_URL__: string;
declare const __VELMOR_UPDATE_HOSTS__: string;

export function releaseSourceUrl(): string {
  return typeof __VELMOR_RELEASE_URL__ === 'string' ? __VELMOR_RELEASE_URL__.trim() : '';
}

export function trustedUpdateHosts(): string[] {
  const text = typeof __VELMOR_UPDATE_HOSTS__ === 'string' ? __VELMOR_UPDATE_HOSTS__ : '';
  return text.split(',').map((host) => host.trim().toLowerCase());
}
