// The device skills page with 500 library skills linked into three agent tools (stand-in programs
// on PATH), on the real program. Figures, all timed inside the page:
// - first scan: a press on "Refresh device Skills" with the 500 skills newly on disk, until all
//   500 cards are drawn (the scan with its adoptions and registrations, the library listing and
//   the rendering);
// - native part: warm `scan_agents` plus `list_library_skills` with status refresh, as a rescan
//   asks them, through the page's IPC;
// - render: from choosing the library view (500 cards) in the sidebar, coming from one tool's
//   view, until the 500 cards are drawn; the records are already in the page, so this is the
//   rendering of the list alone;
// - scrolling the list from top to bottom at 40 px a frame: frame intervals and frames over
//   25 ms (a frame dropped at 60 Hz).
// Run through bench/device_page_bench.sh (virtual display). SKILLS=n changes the count.
import { chmodSync, mkdirSync, symlinkSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { startSession, tempHome } from '../tests/e2e/support/app.mjs';
import { shellStarted } from '../tests/e2e/support/ui.mjs';

const count = Number(process.env.SKILLS ?? 500);
const tools = [
  ['claude', '.claude', 'Claude Code'],
  ['codex', '.codex', 'Codex'],
  ['gemini', '.gemini', 'Gemini CLI'],
];
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const percentile = (xs, p) => [...xs].sort((a, b) => a - b)[Math.min(xs.length - 1, Math.floor((xs.length * p) / 100))];

function standIns(root) {
  const bin = join(root, 'bin');
  mkdirSync(bin);
  for (const [program] of tools) {
    writeFileSync(join(bin, program), `#!/bin/sh\necho "${program} 1.0.0"\n`);
    chmodSync(join(bin, program), 0o755);
  }
  return bin;
}

function placeSkills(home) {
  const library = join(home, '.agents', 'skills');
  for (let i = 0; i < count; i += 1) {
    const name = `skill-${String(i).padStart(3, '0')}`;
    const folder = join(library, name);
    mkdirSync(folder, { recursive: true });
    writeFileSync(join(folder, 'SKILL.md'), `---\nname: ${name}\ndescription: Does task number ${i} well\n---\n# ${name}\n`);
    symlinkSync(folder, join(home, tools[i % tools.length][1], 'skills', name));
  }
}

// Clicks the element matching `css` (whose text is `label`, when given) in the page and resolves
// with the milliseconds until the card list holds `n` skills, its cards in view are drawn and two
// more frames have been drawn.
const untilCards = (driver, css, label, n) =>
  driver.executeAsyncScript(
    `const [css, label, n, done] = arguments;
     const target = [...document.querySelectorAll(css)].find((e) => label === null || e.textContent === label);
     const t0 = performance.now();
     target.click();
     const check = () => {
       // The list draws only the cards near the visible part; each item tells the size of the whole list.
       const item = document.querySelector('.record-card-list__item');
       if (item !== null && item.getAttribute('aria-setsize') === String(n) && item.querySelector('.skill-card') !== null) {
         requestAnimationFrame(() => requestAnimationFrame(() => done(performance.now() - t0)));
       } else {
         requestAnimationFrame(check);
       }
     };
     check();`,
    css,
    label,
    n,
  );

const sidebarEntry = '.sidebar__scope-label';

async function main() {
  const home = tempHome();
  for (const [, folder] of tools) mkdirSync(join(home.env.HOME, folder, 'skills'), { recursive: true });
  mkdirSync(join(home.env.HOME, '.agents', 'skills'), { recursive: true });
  const bin = standIns(home.root);
  const { driver, stop } = await startSession(home, { PATH: `${bin}:${process.env.PATH}` });
  try {
    await driver.manage().setTimeouts({ script: 180000 });
    await driver.get('app://localhost/index.html');
    await shellStarted(driver);
    await driver.executeScript(
      `localStorage.setItem('velmor-settings', JSON.stringify({ state: { locale: 'en-US', theme: 'light' }, version: 0 }));`,
    );
    await driver.get('app://localhost/index.html');
    await shellStarted(driver);
    await driver.wait(
      () => driver.executeScript(`const b = document.querySelector('button[aria-label="Refresh device Skills"]'); return b !== null && !b.disabled;`),
      30000,
    );

    placeSkills(home.env.HOME);
    // Pressed at once, before the watcher's quiet rescan (3 s after the last change) comes due.
    const firstScanMs = await untilCards(driver, 'button[aria-label="Refresh device Skills"]', null, count);

    const nativeMs = await driver.executeAsyncScript(`
      const done = arguments[0];
      (async () => {
        const ipc = window.__VELMOR_IPC__;
        const times = [];
        for (let i = 0; i < 7; i++) {
          const t0 = performance.now();
          await ipc.invoke('scan_agents', { sources: [] });
          await ipc.invoke('list_library_skills', { refreshStatus: true, ownerUserId: null });
          times.push(performance.now() - t0);
        }
        done(times);
      })();`);

    const perTool = Math.ceil(count / tools.length);
    const renders = [];
    for (let i = 0; i < 7; i += 1) {
      await untilCards(driver, sidebarEntry, 'Claude Code', perTool);
      renders.push(await untilCards(driver, sidebarEntry, 'Global', count));
    }
    const scroll = await driver.executeAsyncScript(`
      const done = arguments[0];
      let box = document.querySelector('.skill-card');
      while (box && !(box.scrollHeight > box.clientHeight + 10 && /(auto|scroll)/.test(getComputedStyle(box).overflowY))) box = box.parentElement;
      if (!box) { done({ error: 'no scrolling container' }); return; }
      box.scrollTop = 0;
      const gaps = [];
      let last = null;
      const step = (now) => {
        if (last !== null) gaps.push(now - last);
        last = now;
        if (box.scrollTop + box.clientHeight >= box.scrollHeight - 1) { done({ gaps, height: box.scrollHeight }); return; }
        box.scrollTop += 40;
        requestAnimationFrame(step);
      };
      requestAnimationFrame(step);`);
    const cards = await driver.executeScript(`return document.querySelectorAll('.skill-card').length;`);
    const listed = await driver.executeScript(`return Number(document.querySelector('.record-card-list__item')?.getAttribute('aria-setsize') ?? 0);`);
    const out = {
      skills: count,
      skillsListed: listed,
      cardsDrawn: cards,
      firstScanToListMs: Math.round(firstScanMs),
      nativeRescanMedianMs: Math.round(median(nativeMs)),
      renderListMedianMs: Math.round(median(renders)),
      renderListAllMs: renders.map(Math.round),
    };
    if (scroll.error) out.scroll = scroll.error;
    else {
      out.scroll = {
        listHeightPx: scroll.height,
        frames: scroll.gaps.length,
        frameMedianMs: Number(median(scroll.gaps).toFixed(1)),
        frameP95Ms: Number(percentile(scroll.gaps, 95).toFixed(1)),
        framesOver25Ms: scroll.gaps.filter((g) => g > 25).length,
      };
    }
    console.log(JSON.stringify(out, null, 1));
  } finally {
    await stop();
    home.cleanup();
  }
}

await main();
