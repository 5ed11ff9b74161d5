// Japanese texts of the window title.
import type { NamespaceTexts } from '../en-US';

export const app: NamespaceTexts<'app'> = {
  'app.title': 'Velmor',
};
