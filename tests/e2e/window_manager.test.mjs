// The frameless window under a real window manager (openbox): a double click on the title bar
// maximizes and restores the window, and pressing and moving on it moves the window.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { after, before, describe, it } from 'node:test';
import { promisify } from 'node:util';

import { launch, sleep, tempHome, waitFor, waitForVisibleWindow } from './support/app.mjs';
import { startAnswering } from './support/ui.mjs';

const run = promisify(execFile);

async function xdotool(...args) {
  return (await run('xdotool', args)).stdout;
}

async function geometry(id) {
  const shell = await xdotool('getwindowgeometry', '--shell', id);
  return Object.fromEntries(shell.trim().split('\n').map((line) => line.split('=')).map(([k, v]) => [k, Number(v)]));
}

async function maximized(id) {
  const { stdout } = await run('xprop', ['-id', id, '_NET_WM_STATE']);
  return stdout.includes('_NET_WM_STATE_MAXIMIZED_VERT') && stdout.includes('_NET_WM_STATE_MAXIMIZED_HORZ');
}

async function windowManagerRunning() {
  try {
    const { stdout } = await run('xprop', ['-root', '_NET_SUPPORTING_WM_CHECK']);
    return stdout.includes('window id');
  } catch {
    return false;
  }
}

describe('title bar under a window manager', () => {
  let home;
  let app;
  let wm;
  let id;
  // A point on the empty part of the title bar, in screen coordinates.
  const barPoint = async () => {
    const box = await geometry(id);
    const bar = await app.driver.executeScript(`
      const r = document.querySelector('.window-titlebar').getBoundingClientRect();
      return { x: r.left + 40, y: r.top + r.height / 2, inner: window.innerWidth };`);
    const inset = Math.max(0, (box.WIDTH - bar.inner) / 2);
    return [Math.round(box.X + inset + bar.x), Math.round(box.Y + inset + bar.y)];
  };

  before(async () => {
    home = tempHome();
    wm = launch('/usr/bin/openbox', ['--sm-disable'], { ...process.env, HOME: home.env.HOME });
    await waitFor('the window manager', windowManagerRunning, 10000);
    app = await startAnswering(home);
    id = await waitForVisibleWindow();
  });
  after(async () => {
    await app?.stop();
    wm?.child.kill('SIGTERM');
    await wm?.exited;
    home?.cleanup();
  });

  it('maximizes on a double click on the title bar and restores on the next one', async () => {
    assert.equal(await maximized(id), false);
    const [x, y] = await barPoint();
    await xdotool('mousemove', '--sync', String(x), String(y));
    await xdotool('click', '--repeat', '2', '--delay', '80', '1');
    await waitFor('the window to be maximized', () => maximized(id), 5000);
    // Past the double-click time, so the next two clicks are a double click of their own.
    await sleep(800);
    const [mx, my] = await barPoint();
    await xdotool('mousemove', '--sync', String(mx), String(my));
    await xdotool('click', '--repeat', '2', '--delay', '80', '1');
    await waitFor('the window to be restored', async () => !(await maximized(id)), 5000);
  });

  it('moves the window when the pointer is pressed on the title bar and moved', async () => {
    await sleep(800);
    const before = await geometry(id);
    const [x, y] = await barPoint();
    await xdotool('mousemove', '--sync', String(x), String(y));
    await xdotool('mousedown', '1');
    // The window stays 15 px above the screen's bottom edge, where the window manager resists.
    for (let step = 1; step <= 10; step += 1) {
      await xdotool('mousemove', '--sync', String(x + step * 8), String(y + step * 2));
      await sleep(20);
    }
    await xdotool('mouseup', '1');
    await waitFor('the window to move', async () => {
      const now = await geometry(id);
      return Math.abs(now.X - before.X - 80) <= 8 && Math.abs(now.Y - before.Y - 20) <= 8;
    }, 5000);
    assert.equal(await maximized(id), false);
  });
});
