// English texts of shared failure texts.

export const errors = {
  'errors.network': 'Could not connect to the cloud service. Check your network and try again.',
  'errors.desktopOnly': 'This feature is only available in the Velmor desktop app.',
  'errors.timeout': 'The request timed out. Check your network and try again.',
} as const;
