// Command line: starts the stand-in and prints one JSON line with its address (and, over HTTPS,
// the certificate file to trust). It stops on SIGTERM or SIGINT, or when its standard input
// closes, so a parent that dies takes it along.
//
//   tsx src/main.ts [--host 127.0.0.1] [--port 0] [--https] [--app-origin app://localhost]...
import { rmSync } from 'node:fs';
import { parseArgs } from 'node:util';

import { makeTestCertificate } from './certificate.ts';
import { startStandin } from './server.ts';

const { values } = parseArgs({
  options: {
    host: { type: 'string', default: '127.0.0.1' },
    port: { type: 'string', default: '0' },
    https: { type: 'boolean', default: false },
    'app-origin': { type: 'string', multiple: true },
    'exit-with-stdin': { type: 'boolean', default: false },
  },
});

const certificate = values.https ? makeTestCertificate() : null;
const standin = await startStandin({
  host: values.host,
  port: Number(values.port),
  tls: certificate === null ? undefined : { cert: certificate.cert, key: certificate.key },
  appOrigins: values['app-origin'],
});

let stopping = false;
async function stop(): Promise<void> {
  if (stopping) return;
  stopping = true;
  await standin.close();
  if (certificate !== null) rmSync(certificate.dir, { recursive: true, force: true });
  process.exit(0);
}
process.on('SIGTERM', stop);
process.on('SIGINT', stop);
if (values['exit-with-stdin']) {
  process.stdin.on('end', stop);
  process.stdin.on('close', stop);
  process.stdin.resume();
}

process.stdout.write(`${JSON.stringify({ url: standin.url, certificate: certificate?.certPath ?? null })}\n`);
