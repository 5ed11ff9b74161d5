// English texts of the window title.

export const app = {
  'app.title': 'Velmor',
} as const;
