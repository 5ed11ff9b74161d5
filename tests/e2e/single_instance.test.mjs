// One instance per user: a second launch hands over, exits 0, and the first shows its window.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { after, it } from 'node:test';

import { launch, programEnv, tempHome, velmorBinary, visibleVelmorWindows, waitFor, waitForVisibleWindow } from './support/app.mjs';

const run = promisify(execFile);
const home = tempHome();
let first;
after(async () => {
  if (first) {
    first.child.kill('SIGTERM');
    await first.exited;
  }
  home.cleanup();
});

it('brings the running window forward when launched again', async () => {
  const env = programEnv(home);
  first = launch(velmorBinary, [], env);
  const win = await waitForVisibleWindow('the first window');
  // Hide it the way closing does; the program keeps running.
  await run('xdotool', ['windowunmap', '--sync', win]);
  assert.equal((await visibleVelmorWindows()).length, 0);

  const second = launch(velmorBinary, ['--some-arg'], env);
  assert.equal(await second.exited, 0);
  await waitFor('the window to come back', async () => (await visibleVelmorWindows()).length === 1);
  assert.equal(first.child.exitCode, null, 'the first instance keeps running');
});

it('lets another user folder start an independent instance', async () => {
  const other = tempHome();
  try {
    const separate = launch(velmorBinary, [], programEnv(other));
    await waitFor('two windows', async () => (await visibleVelmorWindows()).length === 2);
    separate.child.kill('SIGTERM');
    assert.equal(await separate.exited, 0);
  } finally {
    other.cleanup();
  }
});
