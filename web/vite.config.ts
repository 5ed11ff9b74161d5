import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';

import react from '@vitejs/plugin-react';
import { defineConfig } from 'vitest/config';

import { iconFont, miSansFonts } from './scripts/fontPlugins.mjs';

const packageVersion = (JSON.parse(readFileSync(new URL('package.json', import.meta.url), 'utf8')) as { version: string }).version;

// Test files that send requests to the cloud stand-in.
const standinTests = ['src/cloud/**/*.test.{ts,tsx}', 'src/skills/skillIcons.test.ts'];

// Output names carry no hash: the program embeds the build and serves it from its own origin,
// so caching by name is not a concern, and stable names keep the embedded file list stable.
export default defineConfig({
  base: '/',
  // The cloud service's base addresses and the update settings, handed over by the native build
  // from its settings, and the application version reported to the service.
  define: {
    __VELMOR_API_BASES__: JSON.stringify(process.env.VELMOR_API_BASES ?? ''),
    __VELMOR_RELEASE_URL__: JSON.stringify(process.env.VELMOR_RELEASE_URL ?? ''),
    __VELMOR_UPDATE_HOSTS__: JSON.stringify(process.env.VELMOR_UPDATE_HOSTS ?? ''),
    __VELMOR_VERSION__: JSON.stringify(packageVersion),
  },
  plugins: [
    react(),
    miSansFonts(),
    iconFont(fileURLToPath(new URL('node_modules/.cache/velmor-iconfont', import.meta.url))),
  ],
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    assetsInlineLimit: 0,
    cssCodeSplit: false,
    modulePreload: { polyfill: false },
    rollupOptions: {
      output: {
        entryFileNames: 'assets/[name].js',
        chunkFileNames: 'assets/[name].js',
        assetFileNames: 'assets/[name][extname]',
      },
    },
  },
  test: {
    environment: 'jsdom',
    restoreMocks: true,
    setupFiles: ['src/testSetup.ts'],
    // One loopback stand-in of the cloud service for every test file.
    globalSetup: ['test-fixtures/cloud/standinGlobalSetup.ts'],
    projects: [
      {
        extends: true,
        test: {
          name: 'unit',
          include: ['src/**/*.test.{ts,tsx}', 'scripts/**/*.test.{ts,mjs}'],
          exclude: standinTests,
        },
      },
      // The files that talk to the shared stand-in run one at a time: several of them read its
      // request log, and a request of another file in flight would show up there.
      { extends: true, test: { name: 'standin', include: standinTests, fileParallelism: false } },
    ],
  },
});
