// Where the cloud service is: the base addresses fixed when the program was built, and, only when
// the desktop host runs under test automation, the address of the test stand-in first.
import { automationApiBase } from '../host/automation';
import { parseApiBaseUrls } from './apiBaseUrls';

declare const __VELMOR_API_BASES__: string;

export function configuredApiBases(): string[] {
  const built = typeof __VELMOR_API_BASES__ === 'string' ? __VELMOR_API_BASES__ : '';
  return parseApiBaseUrls(automationApiBase(), built);
}
