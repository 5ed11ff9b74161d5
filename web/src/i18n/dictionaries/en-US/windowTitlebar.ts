// English texts of the window buttons.

export const windowTitlebar = {
  'windowTitlebar.minimize': 'Minimize',
  'windowTitlebar.maximize': 'Maximize',
  'windowTitlebar.close': 'Close',
} as const;
