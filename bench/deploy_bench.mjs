// Deployments through build/velmor-headless, one command per skill as the interface sends them:
// 50 library skills deployed to 3 agent instances, as links and (with symbolic links refused to
// the process) as copies, then every deployment removed one by one; and once more as links with
// the programs' files touched before every deploy, so that each deploy asks all three again. The three agent programs
// answer "--version" after 100 ms, like real ones; every deploy detects the agents, and the
// version cache answers for programs already asked (start-up asks them once).
// Prints per-operation medians, the whole runs and the host's CPU time per deploy (which a busy
// disk does not inflate: each deploy's five commits wait for the disk to flush). Run through bench/deploy_bench.sh.
import { execFileSync } from 'node:child_process';
import { mkdirSync, utimesSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';

import { homeWithPrograms, median, startHost } from './headless_host.mjs';

const buildDir = resolve(process.argv[2] ?? join(import.meta.dirname, '..', 'build'));
const headless = join(buildDir, 'velmor-headless');
const SKILLS = 50;
const AGENTS = [
  { tool: 'claude-code', home: '.claude', program: 'claude' },
  { tool: 'codex', home: '.codex', program: 'codex' },
  { tool: 'gemini-cli', home: '.gemini', program: 'gemini' },
];

// A fresh home: agent folders with skills folders, the stand-in programs on PATH, and 50 skill
// folders of ten files in the library with their rows.
function makeWorld() {
  const { env, cleanup } = homeWithPrograms(buildDir, AGENTS.map((a) => a.program));
  for (const agent of AGENTS) mkdirSync(join(env.HOME, agent.home, 'skills'), { recursive: true });
  const library = join(env.HOME, '.agents', 'skills');
  const rows = [];
  for (let i = 0; i < SKILLS; i++) {
    const slug = `skill-${String(i).padStart(2, '0')}`;
    const folder = join(library, slug);
    mkdirSync(join(folder, 'references'), { recursive: true });
    writeFileSync(join(folder, 'SKILL.md'), `---\nname: ${slug}\n---\n${'text '.repeat(60)}\n`);
    for (let f = 0; f < 9; f++) {
      writeFileSync(join(folder, 'references', `r${f}.md`), `${slug} ${f} ${'x'.repeat(1000)}\n`);
    }
    rows.push(`('id-${slug}','${slug}','${slug}','${slug}','hash','{}')`);
  }
  return {
    env,
    programs: AGENTS.map((a) => join(env.PATH, a.program)),
    ids: Array.from({ length: SKILLS }, (_, i) => `id-skill-${String(i).padStart(2, '0')}`),
    instances: AGENTS.map((a) => `${a.tool}:${join(env.HOME, a.home)}`),
    seed(db) {
      execFileSync('sqlite3', [db, `INSERT INTO library_skills (id, slug, rel_path, title, content_hash, manifest_json) VALUES ${rows.join(',')};`]);
    },
    cleanup,
  };
}

async function run(mode) {
  const world = makeWorld();
  try {
    // First start: creates and migrates velmor.db; then the skills are seeded.
    const first = startHost(headless, world.env);
    await first.call('main_window_ready', {});
    await first.stop();
    world.seed(join(world.env.XDG_DATA_HOME, 'com.velmor.desktop', 'velmor.db'));

    const extra = mode === 'copy' ? { LD_PRELOAD: join(buildDir, 'libvelmor_no_symlinks.so') } : {};
    const host = startHost(headless, { ...world.env, ...extra });
    const deploys = [];
    const deploymentIds = [];
    // Start-up detects the agents once (to recover interrupted uninstalls), which asks the three
    // programs and fills the version cache.
    const startup = await host.call('main_window_ready', {});
    const cpu0 = host.cpu();
    const t0 = performance.now();
    for (const [n, id] of world.ids.entries()) {
      // Without the cache's help: every program looks changed, so each deploy asks all three.
      if (mode === 'uncached') for (const p of world.programs) utimesSync(p, 1e9 + n, 1e9 + n);
      const { answer, ms } = await host.call('add_library_skill_deployment', {
        librarySkillId: id,
        targetInstanceIds: world.instances,
        targetProjectRoots: [],
        replaceConflicts: false,
      });
      if (!answer.ok) throw new Error(JSON.stringify(answer));
      for (const outcome of answer.ok) {
        if (!outcome.success) throw new Error(outcome.error);
        deploymentIds.push([id, outcome.deploymentId]);
      }
      deploys.push(ms);
    }
    const deployRun = performance.now() - t0;
    const deployCpu = host.cpu() - cpu0;
    const modes = execFileSync('sqlite3', [join(world.env.XDG_DATA_HOME, 'com.velmor.desktop', 'velmor.db'), 'SELECT mode, COUNT(*) FROM skill_deployments GROUP BY mode;']).toString().trim();

    const removals = [];
    const t1 = performance.now();
    for (const [librarySkillId, deploymentId] of deploymentIds) {
      const { answer, ms } = await host.call('remove_deployment', { librarySkillId, deploymentId });
      if (answer.err !== undefined) throw new Error(answer.err);
      removals.push(ms);
    }
    const removeRun = performance.now() - t1;
    await host.stop();
    return { mode, startupMs: startup.ms, deploys, deployRun, deployCpu, removals, removeRun, rows: modes };
  } finally {
    world.cleanup();
  }
}

const line = (label, ms, note = '') =>
  console.log(`  ${label.padEnd(44)} ${ms.toFixed(2).padStart(8)} ms${note}`);
for (const mode of ['link', 'copy', 'uncached']) {
  const r = await run(mode);
  const later = r.deploys.slice(1);
  console.log(`${mode} run (rows by mode: ${r.rows.replace(/\n/g, ', ')})`);
  line('start-up to first answer (3 programs asked)', r.startupMs);
  line('first deploy to 3 agents', r.deploys[0]);
  line(`deploy to 3 agents, median of the other ${later.length}`, median(later));
  line(`deploy to 3 agents, slowest of the other ${later.length}`, Math.max(...later));
  line(`whole deploy run, ${SKILLS * AGENTS.length} targets`, r.deployRun);
  line('host CPU time per deploy, mean', r.deployCpu / SKILLS);
  line(`remove_deployment, median of ${r.removals.length}`, median(r.removals));
  line('whole remove run', r.removeRun);
}
console.log(`load average: ${execFileSync('cat', ['/proc/loadavg']).toString().trim()}`);
