import { describe, expect, it } from 'vitest';

import { normalizeSourcePath, pathBaseName, pathsOverlap } from './sourcePaths';

describe('source paths', () => {
  it('normalizes a Windows drive path to lower-case forward slashes', () => {
    expect(normalizeSourcePath(' C:\\Work\\Skills\\ ', 'windows')).toBe('c:/work/skills');
  });

  it('keeps letter case elsewhere', () => {
    expect(normalizeSourcePath('/Home/Me/Proj///', 'linux')).toBe('/Home/Me/Proj');
  });

  const overlaps: Array<[string, string, boolean]> = [
    ['/a/b', '/a/b', true],
    ['/a/b', '/a/b/c', true],
    ['/a/b/c', '/a/b', true],
    ['/a/b', '/a/bc', false],
    ['/a/bc', '/a/b', false],
  ];
  it.each(overlaps)('pathsOverlap(%s, %s) is %s', (a, b, expected) => {
    expect(pathsOverlap(a, b)).toBe(expected);
  });

  const names: Array<[string, string]> = [
    ['/home/me/project/', 'project'],
    ['C:\\work\\skills\\\\', 'skills'],
    ['plain', 'plain'],
    ['/', '/'],
  ];
  it.each(names)('pathBaseName(%j) is %j', (path, expected) => {
    expect(pathBaseName(path)).toBe(expected);
  });
});
