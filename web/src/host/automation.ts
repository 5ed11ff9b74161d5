// What the desktop host tells the page when it runs under test automation. The host defines
// `window.__VELMOR_AUTOMATION__` only then; in normal use and in a plain browser it is missing.

interface AutomationInfo {
  apiBase?: unknown;
}

declare global {
  interface Window {
    __VELMOR_AUTOMATION__?: AutomationInfo;
  }
}

// The base address of the cloud service stand-in the automated run talks to, if any.
export function automationApiBase(): string | null {
  if (typeof window === 'undefined') return null;
  const apiBase = window.__VELMOR_AUTOMATION__?.apiBase;
  return typeof apiBase === 'string' && apiBase !== '' ? apiBase : null;
}
