// Test set-up: every dictionary in memory, and unmount what each test rendered, so tests never
// see each other's screens.
import { cleanup } from '@testing-library/react';
import { afterEach } from 'vitest';

import { dictionaries } from './i18n/dictionaries';
import { provideDictionaries } from './i18n/loadedDictionaries';

// Screens under test speak any language at once; the fetching of dictionaries is tested itself.
provideDictionaries(dictionaries);

afterEach(() => {
  cleanup();
});
