// English texts of the personal space page.

export const personalSkills = {
  'personalSkills.loginTitle': 'Sign in to view your Personal Space',
  'personalSkills.addFromDevice': 'Add from Device Skills',
  'personalSkills.retry': 'Retry',
  'personalSkills.loading': 'Loading Personal Space',
  'personalSkills.emptyTitle': 'Your Personal Space is empty',
  'personalSkills.emptyDescription':
    'Go to Device Skills and upload your local skills to your Personal Space.',
  'personalSkills.installTitle': 'Install {name}',
  'personalSkills.installDescription':
    'Choose a Tool and Skill folder. The current cloud version is pinned before installation.',
  'personalSkills.confirmInstall': 'Install',
  'personalSkills.cancel': 'Cancel',
  'personalSkills.currentDevice': 'Current device',
  'personalSkills.installSuccess': '{name} was installed on this device.',
  'personalSkills.installPartial': '{success} installed, {failed} failed.',
  'personalSkills.installFailed': 'The Skill could not be installed. Try again later.',
  'personalSkills.executableWarning':
    'This version contains executable files. Install only if you trust its source.',
  'personalSkills.noTargets': 'No Tool Skill folders are available.',
  'personalSkills.scanTargets': 'Scan Tools',
  'personalSkills.moreActions': 'More actions',
  'personalSkills.remove': 'Remove from Personal Space',
  'personalSkills.share': 'Share',
  'personalSkills.installOther': 'Install Skill',
  'personalSkills.installedTarget': 'Already installed',
  'personalSkills.publishTeam': 'Publish to team',
  'personalSkills.publishPickTeamTitle': 'Publish to team',
  'personalSkills.publishPickTeamDescription':
    'Your account is in multiple teams. Choose the team to publish this Skill to.',
  'personalSkills.publishPickTeamConfirm': 'Publish',
  'personalSkills.publishCircle': 'Publish to circle',
  'personalSkills.publishPickCircleTitle': 'Publish to circle',
  'personalSkills.publishPickCircleDescription':
    'Your account is in multiple circles. Choose the circle to publish this Skill to.',
  'personalSkills.publishPickCircleConfirm': 'Publish',
  'personalSkills.removeTitle': 'Remove from Personal Space',
  'personalSkills.removeDescription':
    '{count} Skills will be removed. Existing local installations will remain on devices.',
  'personalSkills.confirmRemove': 'Remove',
  'personalSkills.removeSuccess': '{count} Skills were removed from your Personal Space.',
  'personalSkills.removeFailed': 'The Skills could not be removed. Try again later.',
} as const;
