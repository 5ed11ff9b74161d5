// The system asset type of the avatar pictures users can choose from.
export const avatarTemplateType = 'user_avatar';
