// The script hashes of the page's content policy, checked against OpenSSL over the same bytes.
import { execFileSync } from 'node:child_process';

import { describe, expect, it } from 'vitest';

import { inlineScripts, scriptSources } from './cspSources.mjs';

function opensslSource(text) {
  const digest = execFileSync('openssl', ['dgst', '-sha256', '-binary'], { input: text });
  return `'sha256-${digest.toString('base64')}'`;
}

const page = [
  '<html><head><script>first();</script>',
  '<script type="module" crossorigin src="/assets/index.js"></script>',
  '</head><body><script>\n  second(1);\n</script></body></html>',
].join('');

describe('content policy script sources', () => {
  it('finds the inline scripts in order and skips scripts with a source', () => {
    expect(inlineScripts(page)).toEqual(['first();', '\n  second(1);\n']);
  });

  it('hashes the inline scripts first, then every built script file by name', () => {
    const files = new Map([
      ['/index.html', Buffer.from(page)],
      ['/assets/zeta.js', Buffer.from('z()')],
      ['/assets/index.js', Buffer.from('main()')],
      ['/assets/style.css', Buffer.from('body{}')],
    ]);
    expect(scriptSources(files)).toEqual([
      opensslSource('first();'),
      opensslSource('\n  second(1);\n'),
      opensslSource('main()'),
      opensslSource('z()'),
    ]);
  });
});
