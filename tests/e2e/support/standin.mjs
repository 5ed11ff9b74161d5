// The cloud stand-in for journeys: started over HTTPS for the program's origin, with its control
// API (seeding, faults, the request log) reached over HTTPS trusting its certificate.
import { readFileSync } from 'node:fs';
import { request as httpsRequest } from 'node:https';

import { launchStandin } from '../../cloud-standin/launch.mjs';

export function startStandin() {
  return launchStandin({ https: true, appOrigins: ['app://localhost'] });
}

// The program's environment pointing it at the stand-in.
export function standinEnv(standin) {
  return { VELMOR_AUTOMATION_API_BASE: standin.url, VELMOR_AUTOMATION_API_CERT: standin.certificate };
}

export function control(standin, method, path, body) {
  const ca = readFileSync(standin.certificate);
  return new Promise((resolve, reject) => {
    const req = httpsRequest(`${standin.url}/__control/${path}`, { method, ca, headers: { 'content-type': 'application/json' } }, (res) => {
      let text = '';
      res.on('data', (chunk) => (text += chunk));
      res.on('end', () => (res.statusCode < 300 ? resolve(text ? JSON.parse(text) : null) : reject(new Error(text))));
    });
    req.on('error', reject);
    req.end(body === undefined ? undefined : JSON.stringify(body));
  });
}
