// Starts the stand-in as a child process (its TypeScript run through tsx) and resolves with its
// address once it listens. Used by the web tests' global set-up and by the end-to-end journeys.
import { spawn } from 'node:child_process';
import { dirname } from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));

export function launchStandin({ https = false, appOrigins = [] } = {}) {
  const args = ['--import', 'tsx', 'src/main.ts', '--exit-with-stdin'];
  if (https) args.push('--https');
  for (const origin of appOrigins) args.push('--app-origin', origin);
  const child = spawn(process.execPath, args, { cwd: here, stdio: ['pipe', 'pipe', 'inherit'] });
  const exited = new Promise((resolve) => child.on('exit', resolve));
  const stop = async () => {
    child.stdin.end();
    child.kill('SIGTERM');
    await exited;
  };
  return new Promise((resolve, reject) => {
    const lines = createInterface({ input: child.stdout });
    lines.once('line', (line) => {
      try {
        const { url, certificate } = JSON.parse(line);
        resolve({ url, certificate, stop });
      } catch (error) {
        child.kill('SIGTERM');
        reject(error);
      }
    });
    child.once('exit', (code) => reject(new Error(`cloud stand-in exited with code ${code} before it listened`)));
    child.once('error', reject);
  });
}
