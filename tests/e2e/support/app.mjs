// Helpers for end-to-end journeys against the real desktop program: fresh homes, launching it,
// a WebDriver session through WebKitWebDriver, and window checks through xdotool.
import { execFile, spawn } from 'node:child_process';
import { mkdtempSync, rmSync, chmodSync, mkdirSync, readdirSync, readFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { promisify } from 'node:util';

import { Builder } from 'selenium-webdriver';

import { retryStaleDocumentLookups } from './documentLookups.mjs';

const run = promisify(execFile);
const repo = resolve(import.meta.dirname, '../../..');
export const velmorBinary = process.env.VELMOR_BIN ?? join(repo, 'build', 'velmor');
export const buildDir = process.env.VELMOR_BUILD_DIR ?? join(repo, 'build');

// A fresh home with XDG folders; removed by cleanup().
export function tempHome() {
  const root = mkdtempSync(join(tmpdir(), 'velmor-e2e-'));
  const env = {
    HOME: join(root, 'home'),
    XDG_DATA_HOME: join(root, 'data'),
    XDG_CACHE_HOME: join(root, 'cache'),
    XDG_CONFIG_HOME: join(root, 'config'),
    XDG_RUNTIME_DIR: join(root, 'runtime'),
  };
  for (const dir of Object.values(env)) mkdirSync(dir, { recursive: true });
  chmodSync(env.XDG_RUNTIME_DIR, 0o700);
  // WebKit's helper processes may still be writing their caches for a moment after the program
  // ends, so removal retries.
  const cleanup = () => rmSync(root, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
  return { root, env, cleanup };
}

export function programEnv(home, extra = {}) {
  return {
    ...process.env,
    ...home.env,
    GTK_A11Y: 'none',
    NO_AT_BRIDGE: '1',
    WEBKIT_DISABLE_COMPOSITING_MODE: '1',
    ...extra,
  };
}

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

export async function waitFor(what, probe, timeoutMs = 20000, everyMs = 100) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = await probe();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await sleep(everyMs);
  }
}

// Starts a program and collects its output; `exited` resolves with the exit code. With
// `ownGroup` the program leads a process group of its own, which endGroup() ends as a whole.
export function launch(binary, args, env, { ownGroup = false } = {}) {
  const child = spawn(binary, args, { env, stdio: ['ignore', 'pipe', 'pipe'], detached: ownGroup });
  let output = '';
  child.stdout.on('data', (d) => (output += d));
  child.stderr.on('data', (d) => (output += d));
  const exited = new Promise((res) => child.on('exit', (code, signal) => res(code ?? 128 + (signal ? 9 : 0))));
  return { child, exited, output: () => output };
}

// Ids of visible windows whose title matches the regular expression `title`.
export async function visibleWindowsTitled(title) {
  try {
    const { stdout } = await run('xdotool', ['search', '--onlyvisible', '--name', title]);
    return stdout.split('\n').filter((l) => /^\d+$/.test(l));
  } catch {
    return [];
  }
}

// Ids of visible windows titled exactly "Velmor".
export const visibleVelmorWindows = () => visibleWindowsTitled('^Velmor$');

// Waits until a window titled "Velmor" is visible and returns its id.
export async function waitForVisibleWindow(what = 'the window to be shown') {
  const ids = await waitFor(what, async () => {
    const found = await visibleVelmorWindows();
    return found.length > 0 ? found : null;
  });
  return ids[0];
}

export async function freePort() {
  return new Promise((res, rej) => {
    const server = createServer();
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => res(port));
    });
    server.on('error', rej);
  });
}

// Ends every process of the group `launched` leads and waits until none is left (at most 10 s).
// Pids of the processes in process group `group`, other than `except`.
function groupMembers(group, except) {
  const members = [];
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry) || Number(entry) === except) continue;
    try {
      // The fields after the command name (which may hold spaces) start with state, ppid, pgrp.
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      if (Number(fields[2]) === group) members.push(Number(entry));
    } catch {
      // gone meanwhile
    }
  }
  return members;
}

// Gives the program and its web processes time to end by themselves once the session closed the
// window, so that what the page stored is written out as on a user's quit; then ends the rest.
async function endGroup(launched) {
  const pid = launched.child.pid;
  const deadline = Date.now() + 5000;
  while (groupMembers(pid, pid).length > 0 && Date.now() < deadline) await sleep(50);
  const group = -pid;
  try {
    process.kill(group, 'SIGTERM');
  } catch {
    return;
  }
  await waitFor('the process group to end', async () => {
    try {
      process.kill(group, 0);
      return false;
    } catch {
      return true;
    }
  }, 10000, 50);
}

// Starts WebKitWebDriver with the program's environment and opens a session on the program.
export async function startSession(home, extraEnv = {}) {
  const port = await freePort();
  const env = programEnv(home, { VELMOR_AUTOMATION: '1', ...extraEnv });
  // The driver starts the program in its own group: stopping the session ends both, so the
  // program never outlives the test holding its output (which would keep the test file running)
  // or writing into a home being removed.
  const driverProcess = launch('/usr/bin/WebKitWebDriver', [`--port=${port}`], env, { ownGroup: true });
  const url = `http://127.0.0.1:${port}`;
  await waitFor('WebKitWebDriver', async () => {
    try {
      return (await fetch(`${url}/status`)).ok;
    } catch {
      return false;
    }
  });
  const driver = await new Builder()
    .usingServer(url)
    .withCapabilities({
      browserName: 'Velmor',
      'webkitgtk:browserOptions': { binary: velmorBinary, args: ['--automation'] },
    })
    .build();
  retryStaleDocumentLookups(driver);
  const stop = async () => {
    try {
      // A session that no longer answers must not keep the run waiting: the group is ended below.
      await Promise.race([driver.quit(), new Promise((r) => setTimeout(r, 15000).unref())]);
    } catch {
      // the program may already be gone
    }
    await endGroup(driverProcess);
    await driverProcess.exited;
  };
  return { driver, stop };
}

// Calls the program through the page's IPC object; resolves {ok} or {err}.
export async function invokeInPage(driver, cmd, args = {}) {
  return driver.executeAsyncScript(
    `const [cmd, args, done] = arguments;
     window.__VELMOR_IPC__.invoke(cmd, args).then((ok) => done({ ok }), (err) => done({ err }));`,
    cmd,
    args,
  );
}
