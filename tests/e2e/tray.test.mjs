// The tray icon, seen through a test StatusNotifierWatcher on the session bus: its menu, "show"
// bringing the window back and "quit" ending the program with exit code 0.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { after, it } from 'node:test';

import { buildDir, launch, programEnv, tempHome, velmorBinary, visibleVelmorWindows, waitFor, waitForVisibleWindow } from './support/app.mjs';

const run = promisify(execFile);
const home = tempHome();
const watcher = launch(join(buildDir, 'sni_watcher'), [], process.env);
after(() => {
  watcher.child.kill('SIGTERM');
  home.cleanup();
});

async function dbusCall(dest, path, method, ...args) {
  const { stdout } = await run('gdbus', ['call', '--session', '--dest', dest, '--object-path', path, '--method', method, '--', ...args]);
  return stdout;
}

it('offers show and quit; quit ends the program with exit code 0', async () => {
  await waitFor('the watcher', async () => watcher.output().includes('READY'));
  const program = launch(velmorBinary, [], programEnv(home));
  const line = await waitFor('the tray icon to register', async () =>
    watcher.output().split('\n').find((l) => l.startsWith('REGISTERED ')),
  );
  const [, sender, itemPath] = line.split(' ');
  assert.match(await dbusCall(sender, itemPath, 'org.freedesktop.DBus.Properties.Get', 'org.kde.StatusNotifierItem', 'Title'), /'Velmor'/);

  const menuPath = (await dbusCall(sender, itemPath, 'org.freedesktop.DBus.Properties.Get', 'org.kde.StatusNotifierItem', 'Menu')).match(/'([^']+)'/)[1];
  const layout = await dbusCall(sender, menuPath, 'com.canonical.dbusmenu.GetLayout', '0', '-1', '@as []');
  const items = [...layout.matchAll(/\((\d+), \{'label': <'([^']*)'>/g)].map((m) => ({ id: m[1], label: m[2] }));
  assert.deepEqual(items.map((i) => i.label), ['打开 Velmor', '退出 Velmor']);

  const win = await waitForVisibleWindow();
  await run('xdotool', ['windowunmap', '--sync', win]);
  await dbusCall(sender, menuPath, 'com.canonical.dbusmenu.Event', items[0].id, 'clicked', '<int32 0>', '0');
  await waitFor('show to bring the window back', async () => (await visibleVelmorWindows()).length === 1);

  // The program may end before it has answered the very click that ended it.
  await dbusCall(sender, menuPath, 'com.canonical.dbusmenu.Event', items[1].id, 'clicked', '<int32 0>', '0').catch(
    (error) => {
      if (!/NoReply|Remote peer disconnected|ServiceUnknown/.test(String(error.stderr ?? error))) throw error;
    },
  );
  assert.equal(await program.exited, 0);
});
