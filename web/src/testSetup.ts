// Test set-up: unmount what each test rendered, so tests never see each other's screens.
import { cleanup } from '@testing-library/react';
import { afterEach } from 'vitest';

afterEach(() => {
  cleanup();
});
