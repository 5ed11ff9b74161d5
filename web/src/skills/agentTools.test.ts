import { existsSync, readFileSync } from 'node:fs';
import path from 'node:path';

import { describe, expect, it } from 'vitest';

import { platformFromText } from '../app/platform';
import { agentDisplayName, agentIconUrl, agentPictureFiles } from './agentTools';

describe('agent tool display', () => {
  it('names Kilo Code and draws it with the kiro picture', () => {
    expect(agentDisplayName('kilo-code')).toBe('Kilo Code');
    expect(agentIconUrl('kilo-code')).toBe('/agents/kiro.png');
  });

  it('has a name but no picture for Qwen Code and Roo Code', () => {
    expect(agentDisplayName('qwen-code')).toBe('Qwen Code');
    expect(agentIconUrl('qwen-code')).toBe('');
    expect(agentIconUrl('roo-code')).toBe('');
  });

  it('shows an unknown type as its own text without a picture', () => {
    expect(agentDisplayName('my-agent')).toBe('my-agent');
    expect(agentIconUrl('my-agent')).toBe('');
    expect(agentDisplayName('constructor')).toBe('constructor');
  });

  it('ships every named picture as a 100 × 100 PNG', () => {
    const files = agentPictureFiles();
    expect(files).toHaveLength(22);
    for (const file of files) {
      const url = path.join(process.cwd(), 'public', 'agents', file);
      expect([file, existsSync(url)]).toEqual([file, true]);
      // The PNG signature, then the IHDR chunk with width and height.
      const bytes = readFileSync(url);
      expect([file, bytes.subarray(1, 4).toString('latin1'), bytes.readUInt32BE(16), bytes.readUInt32BE(20)]).toEqual([
        file,
        'PNG',
        100,
        100,
      ]);
    }
  });
});

describe('platformFromText', () => {
  const cases: Array<[string, string]> = [
    ['MacIntel', 'macos'],
    ['Mac and Win', 'macos'],
    ['Win32', 'windows'],
    ['Linux x86_64', 'linux'],
    ['', 'unknown'],
  ];
  it.each(cases)('%j is %s', (text, expected) => {
    expect(platformFromText(text)).toBe(expected);
  });
});
