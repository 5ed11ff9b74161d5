// The scan-folder watcher through build/velmor-headless: configure_scan_watcher on a library of
// 1,000 skills (time per configuration and the inotify watches it holds), then bursts of file
// writes into the library, each of which must give exactly one "scan-sources-changed" event,
// with the host's resident memory before and after (VmRSS) and at its peak (VmHWM).
// Run through bench/watcher_bench.sh.
import { mkdirSync, readdirSync, readFileSync, readlinkSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';

import { tempHome } from '../tests/e2e/support/app.mjs';
import { startHost } from './headless_host.mjs';

const buildDir = resolve(process.argv[2] ?? join(import.meta.dirname, '..', 'build'));
const headless = join(buildDir, 'velmor-headless');
const SKILLS = 1000;
const CONFIGURE_RUNS = 10;
const BURSTS = [10000, 100000];
const QUIET_MS = 3000;

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// A home with one agent skill folder and a library of SKILLS skills (SKILL.md and a references
// folder with two files each).
function makeWorld() {
  const home = tempHome();
  const env = { ...home.env, PATH: join(home.root, 'bin') };
  mkdirSync(env.PATH);
  mkdirSync(join(env.HOME, '.claude', 'skills'), { recursive: true });
  const library = join(env.HOME, '.agents', 'skills');
  for (let i = 0; i < SKILLS; i++) {
    const folder = join(library, `skill-${String(i).padStart(4, '0')}`);
    mkdirSync(join(folder, 'references'), { recursive: true });
    writeFileSync(join(folder, 'SKILL.md'), `---\nname: skill ${i}\n---\n`);
    for (let f = 0; f < 2; f++) writeFileSync(join(folder, 'references', `r${f}.md`), 'x'.repeat(500));
  }
  return { env, library, cleanup: home.cleanup };
}

// The inotify watches the process holds: one "inotify wd:" line per watch in the fdinfo of each
// inotify descriptor.
function watchCount(pid) {
  let count = 0;
  for (const fd of readdirSync(`/proc/${pid}/fd`)) {
    let target = '';
    try {
      target = readlinkSync(`/proc/${pid}/fd/${fd}`);
    } catch {
      continue;
    }
    if (target !== 'anon_inode:inotify') continue;
    count += readFileSync(`/proc/${pid}/fdinfo/${fd}`, 'utf8').split('\n').filter((l) => l.startsWith('inotify wd:')).length;
  }
  return count;
}

function memoryKiB(pid) {
  const status = readFileSync(`/proc/${pid}/status`, 'utf8');
  const field = (name) => Number(status.match(new RegExp(`^${name}:\\s+(\\d+) kB`, 'm'))[1]);
  return { rss: field('VmRSS'), peak: field('VmHWM') };
}

const world = makeWorld();
try {
  const host = startHost(headless, world.env);
  await host.call('main_window_ready', {});
  const times = [];
  let observed = 0;
  for (let run = 0; run < CONFIGURE_RUNS; run++) {
    const { answer, ms } = await host.call('configure_scan_watcher', { sources: [] });
    if (typeof answer.ok !== 'number') throw new Error(JSON.stringify(answer));
    observed = answer.ok;
    times.push(ms);
  }
  console.log(`configure_scan_watcher on ${SKILLS} library skills (${CONFIGURE_RUNS} runs)`);
  console.log(`  targets observed                 ${observed}`);
  console.log(`  inotify watches held             ${watchCount(host.pid)}`);
  console.log(`  first configuration              ${times[0].toFixed(1)} ms`);
  console.log(`  median configuration             ${median(times).toFixed(1)} ms`);
  console.log(`  slowest configuration            ${Math.max(...times).toFixed(1)} ms`);

  for (const writes of BURSTS) {
    const before = memoryKiB(host.pid);
    const seen = host.events.length;
    const t0 = performance.now();
    for (let i = 0; i < writes; i++) {
      const skill = `skill-${String(i % SKILLS).padStart(4, '0')}`;
      writeFileSync(join(world.library, skill, 'references', `burst-${i}.md`), `${i}`);
    }
    const lastWrite = performance.now();
    while (host.events.length === seen && performance.now() - lastWrite < QUIET_MS + 10000) await sleep(20);
    const first = host.events[seen];
    // Anything more would come within another quiet time.
    await sleep(QUIET_MS + 1000);
    const after = memoryKiB(host.pid);
    console.log(`burst of ${writes} file writes into the library (written in ${(lastWrite - t0).toFixed(0)} ms)`);
    console.log(`  events                           ${host.events.length - seen}`);
    console.log(`  event after the last write       ${first ? (first.at - lastWrite).toFixed(0) : '-'} ms`);
    console.log(`  resident memory before / after   ${before.rss} / ${after.rss} KiB`);
    console.log(`  peak resident memory so far      ${after.peak} KiB`);
  }
  await host.stop();
} finally {
  world.cleanup();
}
console.log(`load average: ${readFileSync('/proc/loadavg', 'utf8').trim()}`);
