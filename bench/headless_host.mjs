// One velmor-headless process for the benchmark scripts: call() sends one command and resolves
// with its answer and round-trip time; event lines are kept in `events` with their arrival time.
import { spawn } from 'node:child_process';
import { chmodSync, copyFileSync, mkdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { createInterface } from 'node:readline';

import { tempHome } from '../tests/e2e/support/app.mjs';

export const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

// A fresh home whose PATH holds only the named agent programs, each the stand-in that answers
// "--version" after 100 ms.
export function homeWithPrograms(buildDir, programs) {
  const home = tempHome();
  const env = { ...home.env, PATH: join(home.root, 'bin') };
  mkdirSync(env.PATH);
  for (const program of programs) {
    copyFileSync(join(buildDir, 'velmor_fake_agent_100ms'), join(env.PATH, program));
    chmodSync(join(env.PATH, program), 0o755);
  }
  return { env, cleanup: home.cleanup };
}

// CPU time (user + system, ms) the process has used so far.
function cpuMs(pid) {
  const fields = readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
  return ((Number(fields[11]) + Number(fields[12])) * 1000) / 100;  // clock ticks of 10 ms
}

export function startHost(headless, env) {
  const child = spawn(headless, [], { env, stdio: ['pipe', 'pipe', 'inherit'] });
  const waiting = new Map();
  const events = [];
  createInterface({ input: child.stdout }).on('line', (line) => {
    const message = JSON.parse(line);
    if (message.event !== undefined) {
      events.push({ ...message, at: performance.now() });
      return;
    }
    const done = waiting.get(message.id);
    if (done) {
      waiting.delete(message.id);
      done(message);
    }
  });
  let next = 1;
  return {
    pid: child.pid,
    events,
    call(cmd, args) {
      const id = next++;
      const t0 = performance.now();
      return new Promise((resolve) => {
        waiting.set(id, (answer) => resolve({ answer, ms: performance.now() - t0 }));
        child.stdin.write(`${JSON.stringify({ id, cmd, args })}\n`);
      });
    },
    cpu: () => cpuMs(child.pid),
    stop() {
      child.stdin.end();
      return new Promise((resolve) => child.on('exit', resolve));
    },
  };
}
