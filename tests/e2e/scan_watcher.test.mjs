// The scan-folder watcher on the real program: the shell configures it at start without the
// "monitoring could not start" warning, and a change in a watched folder reaches the page as the
// "scan-sources-changed" event.
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';

import { invokeInPage, sleep, tempHome, waitFor } from './support/app.mjs';
import { startAnswering } from './support/ui.mjs';

const watcherWarning = '目录自动监听未能启动，仍可使用手动刷新。';

function toastTexts(driver) {
  return driver.executeScript(
    `return [...document.querySelectorAll('.ui-toast__message')].map((t) => t.textContent);`,
  );
}

describe('scan-folder watcher', () => {
  let home;
  let app;
  let skills;
  before(async () => {
    home = tempHome();
    skills = join(home.env.HOME, '.claude', 'skills');
    mkdirSync(skills, { recursive: true });
    app = await startAnswering(home);
  });
  after(async () => {
    await app?.stop();
    home?.cleanup();
  });

  it('starts without the watcher warning', async () => {
    const { driver } = app;
    // A failed start shows the warning at once and keeps it for 4.2 s; look for it over 2 s.
    for (let i = 0; i < 20; i += 1) {
      assert.ok(!(await toastTexts(driver)).includes(watcherWarning), 'the watcher warning is shown');
      await sleep(100);
    }
    const answer = await invokeInPage(driver, 'configure_scan_watcher', { sources: [] });
    assert.equal(typeof answer.ok, 'number', JSON.stringify(answer));
    assert.ok(answer.ok >= 2, `observed folders: ${answer.ok}`);
  });

  it('tells the page when something changes in a watched folder', async () => {
    const { driver } = app;
    await driver.executeScript(`
      window.__scanEvents = [];
      window.addEventListener('velmor:event', (e) => window.__scanEvents.push(e.detail));`);
    const changed = join(skills, 'new-skill');
    mkdirSync(changed);
    writeFileSync(join(changed, 'SKILL.md'), '# new\n');
    const events = await waitFor(
      'the scan-sources-changed event',
      async () => {
        const seen = await driver.executeScript('return window.__scanEvents;');
        return seen.length > 0 ? seen : null;
      },
      15000,
    );
    assert.equal(events[0].event, 'scan-sources-changed');
    assert.ok(events[0].payload.startsWith(`${changed}`), events[0].payload);
    assert.ok(!(await toastTexts(driver)).includes(watcherWarning));
  });
});
