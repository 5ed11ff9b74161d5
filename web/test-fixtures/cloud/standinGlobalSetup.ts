// Starts the cloud service stand-in on 127.0.0.1 with a free port before the web tests and stops
// it after them; tests find its address with inject('cloudStandinUrl').
import type { TestProject } from 'vitest/node';

import { launchStandin } from '../../../tests/cloud-standin/launch.mjs';

declare module 'vitest' {
  export interface ProvidedContext {
    cloudStandinUrl: string;
  }
}

export default async function setup(project: TestProject): Promise<() => Promise<void>> {
  const standin = await launchStandin().catch((failure: unknown) => {
    throw new Error(`cannot start the cloud stand-in (run scripts/bootstrap.sh): ${String(failure)}`);
  });
  project.provide('cloudStandinUrl', standin.url);
  return () => standin.stop();
}
