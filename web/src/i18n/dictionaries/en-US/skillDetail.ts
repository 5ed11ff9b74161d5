// English texts of the skill detail page.

export const skillDetail = {
  'skillDetail.back': 'Back',
  'skillDetail.overview': 'Overview',
  'skillDetail.files': 'Files',
  'skillDetail.versions': 'Versions',
  'skillDetail.fileCount': '{count} files in total',
  'skillDetail.publishToTeam': 'Publish to Team',
  'skillDetail.removeWorkspace': 'Remove from Space',
  'skillDetail.unbind': 'Unlink',
  'skillDetail.unbindConfirmDescription':
    "Only this account's attribution pointer to the cloud skill is removed. The skill on this device and its installations stay; the skill becomes local-only and can be uploaded again to relink.",
  'skillDetail.unbindSuccess': '{name} unlinked',
  'skillDetail.unbindFailed': 'Failed to unlink. Try again.',
  'skillDetail.cloudMissing': 'Missing in cloud',
  'skillDetail.versionCurrent': 'Current',
  'skillDetail.switchVersion': 'Switch to this version',
  'skillDetail.versionNotesEmpty': 'No change notes provided',
  'skillDetail.versionAuthor': 'Submitted by {name}',
  'skillDetail.removeLocalDeploymentsTitle': 'Remove local deployments?',
  'skillDetail.removeLocalDeploymentsDescription':
    'This skill is still installed on {count} tools/projects on this device. Removing deletes all local installation records; the skill files stay.',
  'skillDetail.removeLocalDeploymentsConfirm': 'Remove deployments',
  'skillDetail.removeLocalDeploymentsKeep': 'Keep deployments',
  'skillDetail.fileAdded': 'Added',
  'skillDetail.fileModified': 'Modified',
  'skillDetail.fileDeleted': 'Deleted',
  'skillDetail.changeSummary': '· {count} changes',
  'skillDetail.deletedPreviewHint':
    'This file was deleted locally. Submitting will remove it from the cloud version as well.',
} as const;
