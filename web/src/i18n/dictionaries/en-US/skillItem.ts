// English texts of a skill without description.

export const skillItem = {
  'skillItem.noDescription': 'No description is available for this Skill.',
} as const;
