// English texts of the sidebar and navigation.

export const nav = {
  'nav.personalSkills': 'Personal Space',
  'nav.teamSkills': 'Team Space',
  'nav.scope': 'Switch Tools and Projects',
  'nav.agents': 'Tools',
  'nav.projects': 'Projects',
  'nav.globalScope': 'Global',
  'nav.newWorkspace': 'New Space',
  'nav.cloudSection': 'Cloud',
  'nav.localSection': 'Local',
  'nav.creatorBadge': 'Circle',
  'nav.addProject': 'Add Project',
  'nav.settings': 'Settings',
  'nav.collapse': 'Collapse',
  'nav.collapseTooltip': 'Hide lists with no content',
  'nav.expand': 'Expand',
  'nav.expandTooltip': 'Expand all tool lists',
} as const;
