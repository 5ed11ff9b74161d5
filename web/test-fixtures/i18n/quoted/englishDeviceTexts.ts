// Texts that the screens depend on word for word: failures, confirmations, warnings, partial
// results and content review notices, with the labels and titles the screens name. They are
// written out here, outside the interface's sources, so that a changed dictionary text fails the
// catalogue test and the copy never reaches the built interface.
import type { TextKey } from '../../../src/i18n/dictionaries';

// English texts of the device skills page and its dialogs.
export const englishDeviceTexts: Readonly<Partial<Record<TextKey, string>>> = {
  'deviceSkills.pageTitle': 'Current Capabilities',
  'deviceSkills.addSkill': 'Add Skill',
  'deviceSkills.loginToAddSkill': 'Sign in to add Skills from cloud spaces',
  'deviceSkills.addSkillSuccess': '{name} added.',
  'deviceSkills.addSkillPartial': '{name}: added to {success} Tool(s), {failed} failed.',
  'deviceSkills.addSkillFailed': 'Failed to add the Skill. Please retry.',
  'deviceSkills.addSkillNoTargets': 'No installable Tool detected. Scan first.',
  'deviceSkills.addSkillTargetTitle': 'Add {name}',
  'deviceSkills.confirmAddSkill': 'Add',
  'deviceSkills.lastModified': 'edited {time}',
  'deviceSkills.createdAt': 'created {time}',
  'deviceSkills.badgeUpdated': 'updated {time}',
  'deviceSkills.categoryAll': 'All',
  'deviceSkills.categoryLocal': 'Local',
  'deviceSkills.refresh': 'Refresh device Skills',
  'deviceSkills.currentDevice': 'Current device',
  'deviceSkills.update': 'Update',
  'deviceSkills.updating': 'Updating',
  'deviceSkills.updateSuccess': '{name} is up to date.',
  'deviceSkills.updateFailed': 'The Skill could not be updated. Try again.',
  'deviceSkills.conflict': 'Conflict',
  'deviceSkills.retry': 'Retry',
  'deviceSkills.upload': 'Upload',
  'deviceSkills.uploading': 'Uploading',
  'deviceSkills.uploadToCloudSuccess': '{name} was uploaded and synced to your Personal Space.',
  'deviceSkills.uploadBatchFailed': '{count} skills failed to upload and remain pending.',
  'deviceSkills.personalLibrary': 'Personal Space',
  'deviceSkills.teamLibrary': 'Team Skill',
  'deviceSkills.moreActions': 'More actions',
  'deviceSkills.openDirectory': 'Open folder',
  'deviceSkills.openDirectoryFailed':
    'The folder no longer exists or cannot be opened. Refresh and try again.',
  'deviceSkills.viewDetails': 'View details',
  'deviceSkills.reupload': 'Submit',
  'deviceSkills.share': 'Share install link',
  'deviceSkills.shareInstallRequiredClaim': 'Upload this skill first, then share an install link.',
  'deviceSkills.installPromptUnavailable':
    'This skill has no shareable cloud version yet. Upload or submit it first.',
  'deviceSkills.installPromptShared': 'Install link copied. It is valid for 24 hours.',
  'deviceSkills.installShareText':
    'Velmor Skill "{name}" install link (copy it to your AI assistant to install):\n{url}',
  'deviceSkills.installPromptShareFailed': 'Failed to generate the install link. Please try again.',
  'deviceSkills.installPromptCopyFailed': 'Failed to copy the install link. Please try again.',
  'deviceSkills.publishToTeam': 'Publish to team',
  'deviceSkills.publishPickTeamTitle': 'Publish to team',
  'deviceSkills.publishPickTeamConfirm': 'Publish',
  'deviceSkills.publishToCircle': 'Publish to circle',
  'deviceSkills.publishPickCircleTitle': 'Publish to circle',
  'deviceSkills.uploadPickSpaceTitle': 'Upload Skill',
  'deviceSkills.uploadPickSpaceDescription': 'Choose the space to upload to.',
  'deviceSkills.uploadPickSpaceConfirm': 'Upload',
  'deviceSkills.copySkillTitle': 'Install Skill',
  'deviceSkills.copySkillDescription':
    'Copies into the selected tools skill folders. While signed out nothing is managed; uploading after sign-in turns it into a managed copy.',
  'deviceSkills.copySkillConfirm': 'Copy',
  'deviceSkills.copySkillSuccess': 'Copied "{name}" to {count} tool(s).',
  'deviceSkills.copySkillPartial': 'Copied to {ok} tool(s); {fail} target(s) failed.',
  'deviceSkills.copySkillFailed': 'Failed to copy the Skill. Please try again.',
  'deviceSkills.uninstall': 'Uninstall',
  'deviceSkills.deleteTargetModified': ' (has local modifications; unrecoverable)',
  'deviceSkills.deleteTargetsIntro': 'The following installation targets will also be removed:',
  'deviceSkills.uninstallConfirmTitle': 'Uninstall Skill',
  'deviceSkills.uninstallConfirmMessage':
    'This uninstalls “{name}” and deletes its local files without affecting the linked cloud Skill. This cannot be undone. Uninstall?',
  'deviceSkills.uninstallSuccess': 'Uninstalled "{name}".',
  'deviceSkills.uninstallFailed': 'Failed to uninstall "{name}".',
  'deviceSkills.scanIssues': 'Scan completed with {count} items needing attention',
  'deviceSkills.scanIssuesHint':
    'Some folders or Skills could not be read. Other accessible content is still shown.',
  'deviceSkills.viewScanIssues': 'View issues',
  'deviceSkills.scanIssuesTitle': 'Scan issue details',
  'deviceSkills.scanIssuesDescription':
    'This scan found {count} issues. Review each path and suggested action.',
  'deviceSkills.scanIssueTechnicalDetails': 'Technical details',
  'deviceSkills.scanIssuePermissionDenied': 'Permission denied',
  'deviceSkills.scanIssueLinkOutsideRoot': 'Link points outside scan scope',
  'deviceSkills.scanIssueUnreadableSkill': 'Skill could not be read',
  'deviceSkills.scanIssueUnreadableDirectory': 'Folder could not be read',
  'deviceSkills.scanIssuePermissionSuggestion':
    'Allow Velmor to access this folder in system settings, then scan again.',
  'deviceSkills.scanIssueLinkSuggestion':
    'Remove the symbolic link or move its target inside the current scan folder.',
  'deviceSkills.scanIssueSkillSuggestion':
    'Make sure SKILL.md and the Skill folder are readable and complete.',
  'deviceSkills.scanIssueDirectorySuggestion':
    'Make sure the folder still exists and is readable, then scan again.',
  'deviceSkills.scanIssueForeignAdoptFailed':
    'Automatic processing failed for an externally managed symlink',
  'deviceSkills.scanIssueForeignAdoptSuggestion':
    'This skill was found through a third-party manager link, but automatic processing did not complete (see technical details). It stays available through the original link; you can upload it manually.',
  'deviceSkills.scanIssueLibraryLinkAdoptFailed':
    'Automatic registration failed for a library link',
  'deviceSkills.scanIssueLibraryLinkAdoptSuggestion':
    'This skill was found through a link into the local library, but automatic registration did not complete (see technical details). It stays available through the original link; make sure the library folder is readable and scan again.',
  'deviceSkills.scanIssueSharedLinkSkipped': 'Links in the shared skill folder are not managed',
  'deviceSkills.scanIssueSharedLinkSuggestion':
    'The shared skill folder (~/.agents/skills) only manages real folders: symlinks and junctions can change target and cannot be managed as hosted copies. Move the skill folder itself into the shared skill folder.',
  'deviceSkills.cloudReclaimSuccess': 'Synced cloud links for {count} Skills',
  'deviceSkills.cloudReclaimFailed': 'Failed to sync cloud links',
  'deviceSkills.cloudReclaimTitle': 'Link cloud Skills',
  'deviceSkills.cloudReclaimDescription':
    'The following Skills match cloud Skills, but their content versions differ. Link them to manually sync updates to the cloud.',
  'deviceSkills.cloudReclaimConflictHint':
    '{count} local Skills are already linked to other cloud Skills and were left unchanged.',
  'deviceSkills.cloudReclaimErrorHint': '{count} Skills could not be processed.',
  'deviceSkills.cloudReclaimSummary': 'Sync finished: {conflicts} link conflicts, {errors} failed.',
  'deviceSkills.cloudReclaimMissingHint':
    '{count} local Skills were not found in the cloud and were left unlinked.',
  'deviceSkills.cloudReclaimConfirm': 'Link selected',
  'deviceSkills.cloudUpdateAvailable': '{count} Skills have cloud updates',
  'deviceSkills.cloudUpdateHint':
    'Batch update only covers unmodified Skills without executable files.',
  'deviceSkills.cloudUpdateAll': 'Update all',
  'deviceSkills.cloudUpdateLater': 'Later',
  'deviceSkills.cloudUpdateBatchResult':
    'Update finished: {success} succeeded, {failed} failed, {skipped} skipped.',
  'deviceSkills.scanning': 'Scanning device Skills',
  'deviceSkills.emptyDescription': 'No Skills added yet',
  'deviceSkills.addProject': 'Add project',
  'deviceSkills.clearFilter': 'Clear filter',
  'deviceSkills.loginToUpload': 'Sign in to upload Skills to the cloud',
  'deviceSkills.riskTitle': 'Confirm update with executable files',
  'deviceSkills.riskDescription':
    'The new version contains executable files. Review them before continuing.',
  'deviceSkills.riskOverwriteTitle': 'Updating will overwrite local changes',
  'deviceSkills.riskOverwriteDescription':
    'This skill was modified locally and the changes are not submitted yet. Updating overwrites them with the cloud version. This cannot be undone.',
  'deviceSkills.resetSkill': 'Discard changes',
  'deviceSkills.resetSkillTitle': 'Reset this skill?',
  'deviceSkills.resetSkillDescription':
    'Resetting overwrites all local changes with the cloud version this copy is based on. The version number stays the same (no upgrade); this cannot be undone.',
  'deviceSkills.resetSkillConfirm': 'Reset',
  'deviceSkills.resetSkillDone': '“{name}” was reset to version {version}.',
  'deviceSkills.resetSkillFailed': 'Failed to reset the skill. Try again later.',
  'deviceSkills.resetSkillUnavailable':
    'The cloud version this copy is based on could not be located, so it cannot be reset right now.',
  'deviceSkills.cancel': 'Cancel',
  'deviceSkills.continueUpdate': 'Continue update',
  'deviceSkills.close': 'Close',
  'deviceSkills.loadingDetails': 'Loading Skill details…',
  'deviceSkills.detailReadFailed': 'Failed to read file',
  'deviceSkills.versionFormatError': 'Invalid semver format (e.g. 1.0.0)',
  'deviceSkills.uploadSuccess': 'A new version of {name} was submitted.',
  'deviceSkills.ingestDialogTitle': 'Upload Skill',
  'deviceSkills.ingestDialogBasicInfoDescription': 'Fill in the basic information of the Skill.',
  'deviceSkills.submitDialogTitle': 'Submit New Version',
  'deviceSkills.ingestIconName': 'Icon / display name',
  'deviceSkills.ingestDisplayNamePlaceholder': "The skill's display name",
  'deviceSkills.ingestIcon': 'Icon',
  'deviceSkills.ingestDescription': 'Description (optional)',
  'deviceSkills.ingestTags': 'Tags',
  'deviceSkills.ingestTagsPlaceholder': 'Select tags',
  'deviceSkills.ingestTagsLevel1Title': 'Primary category (single)',
  'deviceSkills.ingestTagsLevel2Title': 'Sub-category (up to 3)',
  'deviceSkills.ingestTagsInvalid':
    'Invalid tag selection: one top-level tag, up to 3 sub-tags of that category',
  'deviceSkills.ingestVersion': 'Version',
  'deviceSkills.ingestNameRequired': 'Display name is required',
  'deviceSkills.ingestNameTooLong': 'Display name is too long',
  'deviceSkills.ingestDescriptionTooLong': 'Description is too long',
  'deviceSkills.ingestApplyToAll': 'Apply to all',
  'deviceSkills.ingestConfirm': 'Upload Now',
  'deviceSkills.submitConfirm': 'Submit',
  'deviceSkills.editDisplayInfo': 'Edit display info',
  'deviceSkills.editInfoDialogTitle': 'Edit display info',
  'deviceSkills.editInfoDialogDescription':
    'Edit the display name, description, icon, tags and version on this device only. Nothing is uploaded, and SKILL.md in the Skill folder is left untouched.',
  'deviceSkills.editInfoConfirm': 'Save',
  'deviceSkills.editInfoSaved': 'Display info of {name} updated.',
  'deviceSkills.editInfoFailed': 'Failed to save the display info. Please retry.',
  'deviceSkills.changeNote': 'Change notes',
  'deviceSkills.changeNotePlaceholder': 'Enter what changed',
  'deviceSkills.uploadPromptDontAskAgain': "Don't show again",
  'deviceSkills.uploadToCloudPromptTitle': 'Upload Skill',
  'deviceSkills.changeIcon': 'Change icon',
  'deviceSkills.iconSaveFailed': 'Failed to save icon, please retry.',
  'deviceSkills.deployAddPartialFailed':
    'Some targets failed to add the deployment. Refresh and try again.',
  'deviceSkills.deployAddFailed': 'Failed to add deployment. Please retry.',
  'deviceSkills.deployRemoveFailed': 'Failed to remove deployment. Please retry.',
  'deviceSkills.linkReplacedResolveFailed': 'Failed to resolve the replaced symlink. Please retry.',
  'deviceSkills.removeFromLibraryFailed':
    'Failed to delete the skill from this device. Please retry.',
  'deviceSkills.uninstallSkillFailed': 'Failed to uninstall skill. Please retry.',
  'deviceSkills.projectPushFailed': 'Failed to push to the project. Please retry.',
  'deviceSkills.projectPullFailed': 'Failed to pull back to this device. Please retry.',
  'deviceSkills.projectConflictResolveFailed':
    'Failed to resolve the project conflict. Please retry.',
  'deviceSkills.deployToAgents': 'Install to other tools',
  'deviceSkills.addToProject': 'Install to project',
  'deviceSkills.addDeploymentTitle': 'Install {name}',
  'deviceSkills.addDeploymentAlreadyDeployed': 'Already installed',
  'deviceSkills.addDeploymentNoTargets': 'No Tool or Project is available for installing.',
  'deviceSkills.ingestBeforeDeployAgentDescription':
    'Using this feature first uploads the Skill to your Personal Space, then installs it to the selected Tools.',
  'deviceSkills.ingestUploadFailed':
    'Saved on this device, but the upload to your Personal Space failed. You can upload it manually later.',
  'deviceSkills.addSkillTargetGroupProjects': 'Projects',
  'deviceSkills.projectBehindBadge': 'Auto-align failed',
  'deviceSkills.projectLocalBadge': 'Project copy modified',
  'deviceSkills.projectDivergedBadge': 'Project conflicts with this device',
  'deviceSkills.projectMissingBadge': 'Project directory missing',
  'deviceSkills.hasChangesBadge': 'Changed',
  'deviceSkills.offBaselineBadge': 'Off baseline',
  'deviceSkills.offBaselineTooltip':
    'This skill was modified locally and no longer matches the cloud version it is based on. You can reset it from the detail page.',
  'deviceSkills.confirmAddDeployment': 'Confirm install',
  'deviceSkills.removeDeploymentConfirmMessage':
    'Remove the installation of {name} on {agent}? The skill files on this device will be kept.',
  'deviceSkills.removeProjectDeployment': 'Unlink from this project',
  'deviceSkills.removeProjectDeploymentConfirmTitle': 'Unlink from this project',
  'deviceSkills.removeProjectDeploymentConfirmMessage':
    'Unlink “{name}” from this project? The copy in the project directory will be deleted; the skill on this device and other Tools stay untouched.',
  'deviceSkills.confirmRemoveProjectDeployment': 'Unlink',
  'deviceSkills.removeProjectDeploymentNoTarget':
    'No installation found for this project. Refresh and try again.',
  'deviceSkills.redeployProject': 'Reinstall to project',
  'deviceSkills.removeFromLibraryConfirmMessage':
    'Uninstall “{name}” from this device? The local files and all installations will be deleted; the cloud Skill is unaffected.',
  'deviceSkills.deployAdded': 'Installed {name} to {success} Tool(s).',
  'deviceSkills.deployAddedPartial':
    '{name} partially installed: {success} succeeded, {failed} failed.',
  'deviceSkills.deployRemoved': 'Removed installation of {name}.',
  'deviceSkills.removedFromLibrary': 'Deleted {name} (all installations).',
  'deviceSkills.linkReplacedDescription':
    'The target of {name} was replaced by a real folder or file. Choose how to proceed.',
  'deviceSkills.slugConflictTitle': 'A skill with this name is already in the tool',
  'deviceSkills.slugConflictDescription':
    'A tool or project can hold only one skill with a given name. Overwriting removes the existing skill from that tool.',
  'deviceSkills.slugConflictReplace': 'Overwrite existing skill',
  'deviceSkills.submitProject': 'Submit',
  'deviceSkills.resolveProjectConflict': 'Resolve conflict',
  'deviceSkills.cloudConflictTitle': 'Cloud conflict',
  'deviceSkills.cloudConflictDescription':
    '“{name}” has diverged between the cloud and this device. Choose which side to keep:',
  'deviceSkills.cloudConflictLocalSide': 'Local version ({hash}…)',
  'deviceSkills.cloudConflictRemoteSide': 'Cloud version ({hash}…)',
  'deviceSkills.cloudConflictKeepLocal': 'Keep local',
  'deviceSkills.cloudConflictKeepRemote': 'Use cloud',
  'deviceSkills.cloudConflictKeptLocal': 'Kept local version; the cloud now matches it.',
  'deviceSkills.cloudConflictKeptRemote':
    'Cloud version applied; the local copy was overwritten (a pre-update snapshot remains recoverable).',
  'deviceSkills.cloudConflictFailed': 'Failed to resolve conflict',
  'deviceSkills.rollbackVersion': 'Roll back',
  'deviceSkills.rollbackVersionConfirmTitle': 'Roll back version',
  'deviceSkills.rollbackVersionConfirmMessage':
    'Restores cloud version v{version} to “{name}” on this device, overwriting the current local copy (a pre-update snapshot stays recoverable; the cloud is untouched). Roll back?',
  'deviceSkills.rollbackVersionDone': 'Rolled "{name}" back to v{version}.',
  'deviceSkills.rollbackVersionFailed': 'Rollback failed',
  'deviceSkills.projectConflictTitle': 'Resolve project skill conflict',
  'deviceSkills.projectConflictDescription':
    'The project copy of {name} diverged from this device. Choose how to resolve it.',
  'deviceSkills.projectConflictKeepTarget': 'Keep project',
  'deviceSkills.projectConflictUseLibrary': 'Use local version',
  'deviceSkills.projectConflictKeepBoth': 'Keep both',
  'deviceSkills.projectPushed': 'Pushed {name} to the project.',
  'deviceSkills.projectPulled': 'Pulled {name} back to this device.',
  'deviceSkills.projectResolved': 'Resolved the project conflict for {name}.',
  'deviceSkills.linkProjectFailed': 'Could not save the skill to this device. Try again.',
};
