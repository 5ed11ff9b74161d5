// Renders a screen in English inside the toast service, as the shell would.
import { render } from '@testing-library/react';
import type { ReactElement } from 'react';

import { LocaleContext } from '../../src/i18n/localeContext';
import { ToastProvider } from '../../src/kit/ToastProvider';

export function renderInEnglish(element: ReactElement) {
  const wrap = (child: ReactElement) => (
    <LocaleContext.Provider value="en-US">
      <ToastProvider>{child}</ToastProvider>
    </LocaleContext.Provider>
  );
  const view = render(wrap(element));
  return { ...view, rerender: (next: ReactElement) => view.rerender(wrap(next)) };
}

export const encodeText = (text: string) => new TextEncoder().encode(text);
