// English texts of the settings page.

export const settings = {
  'settings.eyebrow': 'Preferences',
  'settings.title': 'Settings',
  'settings.general': 'General',
  'settings.update': 'Updates',
  'settings.languageLabel': 'Language',
  'settings.themeLabel': 'Theme',
  'settings.themeLight': 'Light',
  'settings.themeDark': 'Dark',
  'settings.themeSystem': 'Follow system',
  'settings.autoStartLabel': 'Start on boot',
  'settings.autoStartDescription': 'Start Velmor automatically after you sign in to the system',
  'settings.autoStartChangeFailed':
    'Could not change the start-on-boot setting. Check system permissions and try again.',
  'settings.feedbackLabel': 'Feedback',
  'settings.feedbackAction': 'Leave feedback',
  'settings.notSignedIn': 'Not signed in',
  'settings.logout': 'Sign out',
  'settings.logoutConfirmTitle': 'Sign out of this account',
  'settings.logoutConfirmDescription':
    'Signing out ends the current session. Local data will not be affected.',
  'settings.keepSignedIn': 'Stay signed in',
  'settings.usernameLabel': 'Username',
  'settings.usernameEdit': 'Change username',
  'settings.usernameSaved': 'Username updated',
  'settings.usernameRequired': 'Username cannot be empty',
  'settings.usernameSaveFailed': 'Could not update the username. Please try again.',
  'settings.scanTitle': 'Project directories',
  'settings.addDirectory': 'Add project',
  'settings.noExtraDirectories': 'No projects added',
  'settings.noExtraDirectoriesDescription':
    'Add a project directory to scan Skills created by different Tools in it.',
  'settings.remove': 'Remove',
  'settings.pathDuplicateError': 'This project overlaps a project already added.',
  'settings.directoryPickerFailed':
    'Could not add this folder. Check that it exists and Velmor has permission to access it.',
  'settings.scanDirectoryAdded': 'Project added. Device Skills are being refreshed.',
  'settings.scanDirectoryRemoved': 'Project removed. Device Skills are being refreshed.',
  'settings.currentVersion': 'Current version',
  'settings.updateIdleHint': 'Click “Check for updates” to check for updates now.',
  'settings.autoCheckUpdateLabel': 'Auto-check for updates',
  'settings.autoCheckUpdateDescription':
    'When enabled, new versions are checked and downloaded silently in the background, then announced in the bottom-left corner.',
  'settings.autoInstallUpdateLabel': 'Auto-install updates',
  'settings.autoInstallUpdateDescription':
    'When enabled, a downloaded version is installed automatically the next time you open the app. When disabled, you are only notified.',
  'settings.checkingUpdate': 'Checking for updates…',
  'settings.checkUpdate': 'Check for updates',
  'settings.downloadingUpdate': 'Downloading v{version} in the background…',
  'settings.updateReady': 'v{version} is downloaded and ready to install.',
  'settings.updateManualOnly':
    'This version cannot be installed in-app. Download it from the official site.',
  'settings.updateFailedTitle': 'Update action incomplete',
  'settings.updateCheckFailed': 'Could not check for updates. Try again later.',
  'settings.updateInstallFailed':
    'Could not install the update. Try again later or use the manual installer.',
  'settings.updateFound': 'Version {version} is available',
  'settings.upToDate': 'You are up to date',
} as const;
