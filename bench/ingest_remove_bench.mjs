// Taking skills in and removing them through build/velmor-headless, one command per skill as the
// interface sends them: 50 skill folders (ten files each) in one agent's skills folder are taken
// into the library one by one (each leaves a link in its place), then each library skill is
// removed together with its deployments. The agent's stand-in program answers "--version" after
// 100 ms; start-up asks it once and the version cache answers afterwards.
// Prints per-call medians (targets: ingest <= 4 ms, removal <= 2.5 ms) and the host's CPU time
// per call. Run through bench/ingest_remove_bench.sh.
import { execFileSync } from 'node:child_process';
import { lstatSync, mkdirSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';

import { homeWithPrograms, median, startHost } from './headless_host.mjs';

const buildDir = resolve(process.argv[2] ?? join(import.meta.dirname, '..', 'build'));
const headless = join(buildDir, 'velmor-headless');
const SKILLS = 50;

function makeWorld() {
  const { env, cleanup } = homeWithPrograms(buildDir, ['claude']);
  const skills = join(env.HOME, '.claude', 'skills');
  const folders = [];
  for (let i = 0; i < SKILLS; i++) {
    const slug = `skill-${String(i).padStart(2, '0')}`;
    const folder = join(skills, slug);
    mkdirSync(join(folder, 'references'), { recursive: true });
    writeFileSync(join(folder, 'SKILL.md'), `---\nname: ${slug}\ndescription: bench ${i}\n---\n${'text '.repeat(60)}\n`);
    for (let f = 0; f < 9; f++) {
      writeFileSync(join(folder, 'references', `r${f}.md`), `${slug} ${f} ${'x'.repeat(1000)}\n`);
    }
    folders.push(folder);
  }
  return { env, folders, cleanup };
}

const world = makeWorld();
try {
  const host = startHost(headless, world.env);
  await host.call('main_window_ready', {});
  const ingests = [];
  const ids = [];
  const cpu0 = host.cpu();
  for (const folder of world.folders) {
    const { answer, ms } = await host.call('ingest_skill_into_library', { paths: [folder], workspaceId: 'local' });
    if (answer.err !== undefined) throw new Error(answer.err);
    if (!lstatSync(folder).isSymbolicLink()) throw new Error(`${folder} is not linked after the ingest`);
    ids.push(answer.ok.librarySkillId);
    ingests.push(ms);
  }
  const ingestCpu = (host.cpu() - cpu0) / ids.length;
  const removals = [];
  const cpu1 = host.cpu();
  for (const librarySkillId of ids) {
    const { answer, ms } = await host.call('remove_from_library', { librarySkillId, alsoRemoveDeployments: true });
    if (answer.err !== undefined) throw new Error(answer.err);
    removals.push(ms);
  }
  const removeCpu = (host.cpu() - cpu1) / ids.length;
  await host.stop();
  const line = (label, ms) => console.log(`  ${label.padEnd(44)} ${ms.toFixed(2).padStart(8)} ms`);
  console.log(`${SKILLS} skills of ten files, one agent`);
  line('ingest_skill_into_library, median', median(ingests));
  line('  host CPU per ingest', ingestCpu);
  line('remove_from_library with deployments, median', median(removals));
  line('  host CPU per removal', removeCpu);
  console.log(`load average: ${execFileSync('cat', ['/proc/loadavg']).toString().trim()}`);
} finally {
  world.cleanup();
}
