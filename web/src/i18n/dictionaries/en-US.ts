// English texts. This dictionary is the reference: its keys type every lookup.

export const enUS = {
  'app.title': 'Velmor',

  'common.closeDialog': 'Close dialog',
  'common.justNow': 'just now',
  'common.notifications': 'Notifications',

  'nav.personalSkills': 'Personal Space',
  'nav.teamSkills': 'Team Space',

  'windowTitlebar.minimize': 'Minimize',
  'windowTitlebar.maximize': 'Maximize',
  'windowTitlebar.close': 'Close',

  'errors.network': 'Could not connect to the cloud service. Check your network and try again.',
  'errors.desktopOnly': 'This feature is only available in the Velmor desktop app.',
  'errors.timeout': 'The request timed out. Check your network and try again.',

  'scan.watcherFailed':
    'Automatic folder monitoring could not start. Manual refresh is still available.',
  'scan.failed': 'Scan failed. Try again later.',

  'settings.title': 'Settings',

  'deviceSkills.pageTitle': 'Current Capabilities',
} as const;

export type TextKey = keyof typeof enUS;
export type Dictionary = Record<TextKey, string>;
