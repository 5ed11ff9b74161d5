// English texts of application update notices.

export const updates = {
  'updates.availableTitle': 'Velmor v{version} is available',
  'updates.availableBody':
    'A new version is available. View the release notes in Settings, or download it manually from the official page.',
  'updates.installFailed': 'The upgrade could not start. Quit the app manually and open it again.',
  'updates.readyBarText': 'New version v{version} is ready',
  'updates.releaseNotesTitle': "What's new in Velmor v{version}",
  'updates.viewReleaseNotes': 'Release notes',
  'updates.dismissReleaseNotes': 'Close',
  'updates.upgradeNow': 'Restart and upgrade',
} as const;
