// Prepares the web build for embedding: every dist file brotli-compressed, the content-policy
// script sources, and the GResource description that glib-compile-resources turns into C.
//   node embedDist.mjs <dist dir> <icons dir> <output dir>
import { mkdirSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { brotliCompressSync, constants } from 'node:zlib';

import { scriptSources } from './cspSources.mjs';

const [distDir, iconsDir, outDir] = process.argv.slice(2);
if (!distDir || !iconsDir || !outDir) {
  console.error('usage: embedDist.mjs <dist dir> <icons dir> <output dir>');
  process.exit(2);
}

function listFiles(dir, prefix = '') {
  return readdirSync(dir)
    .sort()
    .flatMap((name) => {
      const full = path.join(dir, name);
      const relative = `${prefix}/${name}`;
      return statSync(full).isDirectory() ? listFiles(full, relative) : [relative];
    });
}

// Text compresses well at the highest setting; fonts and pictures are compressed already.
const alreadyCompressed = /\.(woff2?|png|jpe?g|webp|gif|ico)$/i;

function escapeXml(text) {
  return text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;');
}

const stageDir = path.join(outDir, 'web_br');
rmSync(stageDir, { recursive: true, force: true });
mkdirSync(stageDir, { recursive: true });

const files = new Map(listFiles(distDir).map((name) => [name, readFileSync(path.join(distDir, name))]));
const entries = [];
for (const [name, bytes] of files) {
  const quality = alreadyCompressed.test(name) ? 2 : constants.BROTLI_MAX_QUALITY;
  const packed = brotliCompressSync(bytes, {
    params: { [constants.BROTLI_PARAM_QUALITY]: quality, [constants.BROTLI_PARAM_SIZE_HINT]: bytes.length },
  });
  const stored = `${name.slice(1)}.br`;
  mkdirSync(path.dirname(path.join(stageDir, stored)), { recursive: true });
  writeFileSync(path.join(stageDir, stored), packed);
  entries.push(`    <file alias="${escapeXml(name.slice(1))}">${escapeXml(stored)}</file>`);
}
writeFileSync(path.join(stageDir, 'csp-script-sources.txt'), scriptSources(files).join(' '));

const icons = readdirSync(iconsDir).filter((name) => name.endsWith('.png')).sort();
const xml = [
  '<?xml version="1.0" encoding="UTF-8"?>',
  '<gresources>',
  '  <gresource prefix="/app">',
  ...entries,
  '  </gresource>',
  '  <gresource prefix="/meta">',
  '    <file>csp-script-sources.txt</file>',
  '  </gresource>',
  '  <gresource prefix="/icons">',
  ...icons.map((name) => `    <file>${escapeXml(name)}</file>`),
  '  </gresource>',
  '</gresources>',
  '',
].join('\n');
writeFileSync(path.join(outDir, 'web_resources.xml'), xml);
