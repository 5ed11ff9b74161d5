// A skill folder held in memory: its manifest (content hash as the stand-in computes it) and a
// reader that answers like `read_skill_file` (a plain text failure for a missing file).
import { createHash } from 'node:crypto';

import { contentHashOf } from '../../../tests/cloud-standin/src/model';
import type { SkillManifest } from '../../src/host/records/manifestRecords';

export interface SkillFolder {
  root: string;
  manifest: SkillManifest;
  read: (rootPath: string, relativePath: string) => Promise<Uint8Array>;
}

export function skillFolder(root: string, files: Record<string, string | Uint8Array>): SkillFolder {
  const contents = new Map(
    Object.entries(files).map(([path, content]) => [path, typeof content === 'string' ? new TextEncoder().encode(content) : content]),
  );
  const entries = [...contents].map(([path, bytes]) => ({
    path,
    blobHash: createHash('sha256').update(bytes).digest('hex'),
    size: bytes.length,
    mime: null,
    executable: false,
  }));
  const manifest: SkillManifest = {
    rootPath: root,
    contentHash: contentHashOf(entries),
    totalSize: entries.reduce((sum, entry) => sum + entry.size, 0),
    files: entries,
  };
  return {
    root,
    manifest,
    read: async (rootPath, relativePath) => {
      const bytes = rootPath === root ? contents.get(relativePath) : undefined;
      if (bytes === undefined) throw `无法读取技能文件 ${relativePath}: No such file or directory`;
      return bytes;
    },
  };
}

// Several folders behind one reader.
export function folderReader(...folders: SkillFolder[]) {
  return (rootPath: string, relativePath: string): Promise<Uint8Array> => {
    const folder = folders.find((item) => item.root === rootPath);
    if (folder === undefined) return Promise.reject(`无法读取技能目录 ${rootPath}: No such file or directory`);
    return folder.read(rootPath, relativePath);
  };
}
