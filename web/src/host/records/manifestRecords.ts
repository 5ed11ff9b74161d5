// Skill manifests and the files that travel with them.

export interface ManifestFile {
  path: string;
  blobHash: string;
  size: number;
  mime: string | null;
  executable: boolean;
}

export interface SkillManifest {
  rootPath: string;
  contentHash: string;
  totalSize: number;
  files: ManifestFile[];
}

export interface LocalVersionRecord {
  [key: string]: unknown;
}

export interface PreparedSkillUpload {
  manifest: SkillManifest;
  localVersion: LocalVersionRecord;
}

// A file as the interface downloaded it; the facade turns `content` into a number array.
export interface DownloadedSkillFile {
  path: string;
  content: Uint8Array;
}

export interface SkillIconTemplate {
  key: string;
  blobRef: string;
}
