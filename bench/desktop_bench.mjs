// Desktop host figures: IPC round trips through the real bridge, start to first shown window (on a
// fresh home and on one with 200 library skills), and resident memory after start. Run through
// bench/desktop_bench.sh (virtual display).
import { execFileSync } from 'node:child_process';
import { mkdirSync, readFileSync, symlinkSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import {
  buildDir,
  launch,
  programEnv,
  startSession,
  tempHome,
  velmorBinary,
  visibleWindowsTitled,
  waitFor,
} from '../tests/e2e/support/app.mjs';
import { startHost } from './headless_host.mjs';

import { medianTimeline, timelineFromLog } from './desktop_timeline.mjs';

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

async function ipcRoundTrips() {
  const home = tempHome();
  const { driver, stop } = await startSession(home);
  try {
    await driver.get('app://localhost/index.html');
    await driver.wait(async () => driver.executeScript('return !!window.__VELMOR_IPC__'), 15000);
    // performance.now() is coarsened in WebKit, so time batches of ten calls.
    const small = await driver.executeAsyncScript(`
      const done = arguments[0];
      (async () => {
        const ipc = window.__VELMOR_IPC__;
        for (let i = 0; i < 100; i++) await ipc.invoke('main_window_ready');
        const batches = [];
        for (let b = 0; b < 100; b++) {
          const t0 = performance.now();
          for (let i = 0; i < 10; i++) await ipc.invoke('main_window_ready');
          batches.push((performance.now() - t0) / 10);
        }
        done(batches);
      })();`);
    const large = await driver.executeAsyncScript(`
      const done = arguments[0];
      (async () => {
        const ipc = window.__VELMOR_IPC__;
        const payload = 'x'.repeat(5 * 1024 * 1024);
        const times = [];
        for (let i = 0; i < 15; i++) {
          const t0 = performance.now();
          await ipc.invoke('main_window_ready', { payload });
          times.push(performance.now() - t0);
        }
        done(times);
      })();`);
    return { smallMs: median(small), largeMs: median(large) };
  } finally {
    await stop();
    home.cleanup();
  }
}

function rssKiB(pid) {
  const status = readFileSync(`/proc/${pid}/status`, 'utf8');
  return Number(status.match(/VmRSS:\s+(\d+)/)[1]);
}

function descendants(pid) {
  let out = [];
  try {
    const kids = execFileSync('pgrep', ['-P', String(pid)]).toString().trim().split('\n').filter(Boolean);
    for (const k of kids) out = out.concat([Number(k)], descendants(Number(k)));
  } catch {
    // no children
  }
  return out;
}

// Milliseconds from launch until the window is shown, and the running program. `extraEnv` may
// switch the program's log on, whose lines then carry the start-up timeline. Another program may
// be timed the same way by its file and its window's title.
async function timedStart(home, extraEnv = {}, { binary = velmorBinary, title = '^Velmor$' } = {}) {
  const launchedAt = Date.now();
  const t0 = performance.now();
  const program = launch(binary, [], programEnv(home, extraEnv));
  await waitFor(`the window "${title}"`, async () => (await visibleWindowsTitled(title)).length > 0, 30000, 5);
  return { ms: performance.now() - t0, program, launchedAt };
}

// The floor under those figures: a bare web view window that shows a one-line page once it has
// loaded (bench/tools/bare_web_view.c), started the same way on a fresh home.
async function bareWebViewStarts(runs) {
  const starts = [];
  for (let i = 0; i < runs; i++) {
    const home = tempHome();
    const bare = { binary: join(buildDir, 'velmor_bare_web_view'), title: '^bare web view$' };
    const { ms, program } = await timedStart(home, {}, bare);
    starts.push(ms);
    await quit(program);
    home.cleanup();
  }
  return median(starts);
}

async function quit(program) {
  program.child.kill('SIGTERM');
  await program.exited;
}

async function freshHomeStarts(runs) {
  const starts = [];
  let memory = null;
  for (let i = 0; i < runs; i++) {
    const home = tempHome();
    const { ms, program } = await timedStart(home);
    starts.push(ms);
    if (i === runs - 1) {
      await new Promise((r) => setTimeout(r, 3000));
      const pids = [program.child.pid, ...descendants(program.child.pid)];
      memory = { processes: pids.length, totalKiB: pids.reduce((sum, p) => sum + rssKiB(p), 0), uiKiB: rssKiB(program.child.pid) };
    }
    await quit(program);
    home.cleanup();
  }
  return { startMs: median(starts), memory };
}

// A home used before: `skills` skills in the library (registered through the headless host's scan),
// each linked into one agent tool's folder, and the web view's stored data of one earlier start.
async function usedHome(skills) {
  const home = tempHome();
  try {
    const library = join(home.env.HOME, '.agents', 'skills');
    const tools = ['.claude', '.codex', '.gemini'];
    for (const tool of tools) mkdirSync(join(home.env.HOME, tool, 'skills'), { recursive: true });
    for (let i = 0; i < skills; i++) {
      const name = `skill-${String(i).padStart(3, '0')}`;
      mkdirSync(join(library, name), { recursive: true });
      writeFileSync(join(library, name, 'SKILL.md'), `---\nname: ${name}\ndescription: Does task number ${i} well\n---\n# ${name}\n`);
      symlinkSync(join(library, name), join(home.env.HOME, tools[i % tools.length], 'skills', name));
    }
    const host = startHost(join(buildDir, 'velmor-headless'), programEnv(home));
    const scanned = await host.call('scan_agents', { sources: [] });
    const listed = await host.call('list_library_skills', { refreshStatus: true, ownerUserId: null });
    await host.stop();
    if (scanned.answer.err !== undefined || listed.answer.ok?.length !== skills) {
      throw new Error(`seeding the library failed: ${JSON.stringify(scanned.answer.err ?? listed.answer.err ?? listed.answer.ok?.length)}`);
    }
    const first = await timedStart(home);
    // Time for the page's own scan and the stores it writes, as on a user's earlier day.
    await new Promise((r) => setTimeout(r, 3000));
    await quit(first.program);
    return home;
  } catch (failure) {
    home.cleanup();
    throw failure;
  }
}

async function existingHomeStarts(runs, skills) {
  const home = await usedHome(skills);
  try {
    const starts = [];
    for (let i = 0; i < runs; i++) {
      const { ms, program } = await timedStart(home);
      starts.push(ms);
      await quit(program);
    }
    return median(starts);
  } finally {
    home.cleanup();
  }
}

// `--breakdown`: where the time to the shown window goes, from the program's own log.
if (process.argv.includes('--breakdown')) {
  await printBreakdowns(7, 200);
  process.exit(0);
}

async function timelines(home, runs) {
  const found = [];
  for (let i = 0; i < runs; i++) {
    const { ms, program, launchedAt } = await timedStart(home(), { VELMOR_LOG: 'stderr' });
    await quit(program);
    found.push(timelineFromLog(program.output(), launchedAt, ms));
  }
  return medianTimeline(found);
}

async function printBreakdowns(runs, skills) {
  const fresh = [];
  const freshHome = () => {
    const home = tempHome();
    fresh.push(home);
    return home;
  };
  try {
    console.log(`fresh home, milliseconds from launch (median of ${runs}):\n${await timelines(freshHome, runs)}`);
  } finally {
    for (const home of fresh) home.cleanup();
  }
  const used = await usedHome(skills);
  try {
    console.log(`existing home of ${skills} skills, milliseconds from launch (median of ${runs}):\n${await timelines(() => used, runs)}`);
  } finally {
    used.cleanup();
  }
}

const ipc = await ipcRoundTrips();
const start = await freshHomeStarts(7);
const existing = await existingHomeStarts(7, 200);
const floor = await bareWebViewStarts(7);
console.log(`IPC round trip, small command (median of 100 batches of 10): ${ipc.smallMs.toFixed(3)} ms`);
console.log(`IPC round trip, 5 MiB argument (median of 15): ${ipc.largeMs.toFixed(1)} ms`);
console.log(`start to shown window, fresh home (median of 7): ${start.startMs.toFixed(0)} ms`);
console.log(`start to shown window, existing home of 200 skills (median of 7): ${existing.toFixed(0)} ms`);
console.log(`start to shown window, a bare web view with a one-line page (median of 7): ${floor.toFixed(0)} ms`);
console.log(`resident memory 3 s after start: ${(start.memory.totalKiB / 1024).toFixed(0)} MiB in ${start.memory.processes} processes (program itself ${(start.memory.uiKiB / 1024).toFixed(0)} MiB)`);
