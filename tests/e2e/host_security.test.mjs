// What a local user or a hostile page must not be able to do to the desktop program: attach an
// inspector through inherited variables, stop it from starting by taking its runtime folder
// name first, or have the page write a file the user never chose.
import assert from 'node:assert/strict';
import { connect } from 'node:net';
import { after, describe, it } from 'node:test';

import { freePort, launch, programEnv, tempHome, velmorBinary, waitForVisibleWindow } from './support/app.mjs';

// Whether something accepts connections on the loopback port.
function listening(port) {
  return new Promise((resolve) => {
    const socket = connect({ host: '127.0.0.1', port });
    socket.once('connect', () => {
      socket.destroy();
      resolve(true);
    });
    socket.once('error', () => resolve(false));
  });
}

describe('inherited inspector variables', () => {
  const home = tempHome();
  let program;
  after(async () => {
    if (program) {
      program.child.kill('SIGTERM');
      await program.exited;
    }
    home.cleanup();
  });

  it('opens no inspector server outside automation mode', async () => {
    const httpPort = await freePort();
    const remotePort = await freePort();
    program = launch(
      velmorBinary,
      [],
      programEnv(home, {
        WEBKIT_INSPECTOR_HTTP_SERVER: `127.0.0.1:${httpPort}`,
        WEBKIT_INSPECTOR_SERVER: `127.0.0.1:${remotePort}`,
      }),
    );
    await waitForVisibleWindow();
    assert.equal(await listening(httpPort), false, 'the HTTP inspector port answers');
    assert.equal(await listening(remotePort), false, 'the remote inspector port answers');
  });
});
