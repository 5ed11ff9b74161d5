// What a local user or a hostile page must not be able to do to the desktop program: attach an
// inspector through inherited variables, stop it from starting by taking its runtime folder
// name first, or have the page write a file the user never chose.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { chmodSync, existsSync, lstatSync, mkdirSync, readdirSync, readFileSync, symlinkSync, writeFileSync } from 'node:fs';
import { connect } from 'node:net';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { after, describe, it } from 'node:test';

import {
  freePort,
  invokeInPage,
  launch,
  programEnv,
  startSession,
  tempHome,
  velmorBinary,
  waitForVisibleWindow,
} from './support/app.mjs';

const run = promisify(execFile);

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

// A fresh home for a suite and the program it starts there, both gone after the suite.
function suiteHome() {
  const suite = { home: tempHome(), program: null };
  after(async () => {
    suite.program?.child.kill('SIGTERM');
    await suite.program?.exited;
    suite.home.cleanup();
  });
  return suite;
}

describe('inherited inspector variables', () => {
  const suite = suiteHome();

  it('opens no inspector server outside automation mode', async () => {
    const httpPort = await freePort();
    const remotePort = await freePort();
    suite.program = launch(
      velmorBinary,
      [],
      programEnv(suite.home, {
        WEBKIT_INSPECTOR_HTTP_SERVER: `127.0.0.1:${httpPort}`,
        WEBKIT_INSPECTOR_SERVER: `127.0.0.1:${remotePort}`,
      }),
    );
    await waitForVisibleWindow();
    assert.equal(await listening(httpPort), false, 'the HTTP inspector port answers');
    assert.equal(await listening(remotePort), false, 'the remote inspector port answers');
  });
});

describe('a runtime folder name taken first', () => {
  const suite = suiteHome();

  it('starts in a fresh private folder and writes nothing through the taken names', async () => {
    // A base everyone may write to, as /tmp is, where another user put links under both names.
    const shared = join(suite.home.root, 'shared');
    const decoy = join(suite.home.root, 'decoy');
    mkdirSync(shared);
    chmodSync(shared, 0o1777);
    mkdirSync(decoy);
    const name = `com.velmor.desktop-${process.getuid()}`;
    symlinkSync(decoy, join(shared, 'com.velmor.desktop'));
    symlinkSync(decoy, join(shared, name));

    suite.program = launch(velmorBinary, [], programEnv(suite.home, { XDG_RUNTIME_DIR: shared }));
    await waitForVisibleWindow();
    assert.deepEqual(readdirSync(decoy), []);
    const own = readdirSync(shared).filter((n) => n.startsWith(`${name}-`));
    assert.equal(own.length, 1, `folders in the shared base: ${readdirSync(shared)}`);
    const folder = join(shared, own[0]);
    const st = lstatSync(folder);
    assert.ok(st.isDirectory());
    assert.equal(st.mode & 0o777, 0o700);
    assert.equal(st.uid, process.getuid());
    assert.ok(existsSync(join(folder, 'icons', 'velmor-tray.png')));
  });
});

describe('exports from the page', () => {
  const home = tempHome();
  let session;
  after(async () => {
    await session?.stop();
    home.cleanup();
  });

  it('writes only the file the user chose in the save dialog, once', async () => {
    session = await startSession(home);
    const { driver } = session;
    await driver.get('app://localhost/index.html');
    await waitForVisibleWindow();
    const profile = join(home.env.HOME, '.bashrc');
    writeFileSync(profile, 'export PATH=/usr/bin\n');
    mkdirSync(join(home.root, 'exports'));
    const chosen = join(home.root, 'exports', 'invite.png');

    const answered = invokeInPage(driver, 'plugin:dialog|save', {
      options: { title: 'Velmor export test', defaultPath: chosen },
    });
    const { stdout } = await run('xdotool', ['search', '--sync', '--name', '^Velmor export test$']);
    const dialog = stdout.trim().split('\n')[0];
    await run('xdotool', ['windowfocus', '--sync', dialog]);
    await run('xdotool', ['key', '--clearmodifiers', 'Return']);
    assert.deepEqual(await answered, { ok: chosen });

    const refusal = (path) => ({
      err: `refused to write ${path}: only a file chosen in the save dialog can be written, once per choice`,
    });
    assert.deepEqual(await invokeInPage(driver, 'save_exported_file', { path: profile, bytes: [35, 10] }), refusal(profile));
    assert.deepEqual(await invokeInPage(driver, 'save_exported_file', { path: chosen, bytes: [137, 80, 78, 71] }), { ok: null });
    assert.deepEqual(readFileSync(chosen), Buffer.from([137, 80, 78, 71]));
    assert.deepEqual(await invokeInPage(driver, 'save_exported_file', { path: chosen, bytes: [1] }), refusal(chosen));
    assert.deepEqual(readFileSync(chosen), Buffer.from([137, 80, 78, 71]));
    assert.equal(readFileSync(profile, 'utf8'), 'export PATH=/usr/bin\n');
  });
});
