// English texts of texts shared by the skill pages.

export const skills = {
  'skills.similarConflictTitle': 'Similar Skill found',
  'skills.similarConflictDescription':
    'The local Skill "{localName}" may be the same as "{cloudName}" in Personal Space. Choose how to continue.',
  'skills.similarConflictReasonExactContent': 'The Skill content is identical',
  'skills.similarConflictReasonSameSlug': 'The Skill identifiers match',
  'skills.similarConflictReasonSameName': 'The Skill names match',
  'skills.viewSimilar': 'View similar Skill',
  'skills.overwriteExisting': 'Overwrite existing Skill',
  'skills.createNew': 'Create new Skill',
  'skills.overwriteKeepsHistory':
    'Overwrite keeps the existing history. Changed content becomes a new version; identical content links to the existing version. Create new makes a separate cloud Skill.',
  'skills.workspaceUnavailable': 'Your personal workspace is not ready. Try again shortly.',
  'skills.prepareUploadFailed': 'Could not prepare the upload manifest',
  'skills.loadDetailFailed': 'Could not load Skill details',
  'skills.cloudSkillMissing': 'The linked cloud Skill no longer exists',
  'skills.uploadFailed': 'Skill upload failed',
  'skills.globalScanning': 'Scanning global Skills…',
  'skills.globalScanAdded': 'Global scan complete, {count} new Skills found.',
  'skills.globalScanRemoved': 'Global scan complete, {count} Skills removed.',
  'skills.viewDetails': 'View details',
  'skills.noMatches': 'No matching Skills',
  'skills.installedLabel': 'Installed',
  'skills.installedMoreLabel': 'Show remaining installed targets',
  'skills.addInstallTargetLabel': 'Install to more tools and projects',
  'skills.removeDeploymentTooltip': 'Remove deployment to {name}',
  'skills.removeDeploymentSuccess': 'Deployment to {name} removed.',
  'skills.removeDeploymentFailed': 'Failed to remove the deployment. Try again later.',
} as const;
