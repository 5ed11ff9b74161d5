// The update machinery of a build that names no release source: nothing downloads or waits to be
// installed, and a check fails with the text for a build without a release source.
import type { UpdateControls } from './updateStatus';

export const noReleaseSourceText = '当前构建未配置公开更新源';

export const noReleaseSourceControls: UpdateControls = {
  readyUpdate: null,
  status: 'idle',
  downloadingVersion: null,
  checkForUpdate: async () => {
    throw new Error(noReleaseSourceText);
  },
  installReadyUpdate: async () => undefined,
};
