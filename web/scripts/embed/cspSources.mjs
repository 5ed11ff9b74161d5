// The script sources the host adds to the page's content policy: SHA-256 hashes (base64) of the
// built script files and of the inline scripts of index.html, computed over the exact bytes that
// are embedded.
import { createHash } from 'node:crypto';

// The texts of the inline scripts (no src attribute) of a page, in document order.
export function inlineScripts(html) {
  const scripts = [];
  const pattern = /<script\b([^>]*)>([\s\S]*?)<\/script>/gi;
  for (const match of html.matchAll(pattern)) {
    if (!/\bsrc\s*=/i.test(match[1])) scripts.push(match[2]);
  }
  return scripts;
}

export function hashSource(bytes) {
  return `'sha256-${createHash('sha256').update(bytes).digest('base64')}'`;
}

// `files` maps a dist-relative path ("/index.html") to its bytes.
export function scriptSources(files) {
  const sources = [];
  const page = files.get('/index.html');
  if (page !== undefined) {
    for (const script of inlineScripts(page.toString('utf8'))) sources.push(hashSource(Buffer.from(script)));
  }
  for (const [name, bytes] of [...files].sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0))) {
    if (name.endsWith('.js')) sources.push(hashSource(bytes));
  }
  return sources;
}
