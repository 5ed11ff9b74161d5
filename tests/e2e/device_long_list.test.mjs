// The device skills page with a library longer than the window: the list draws the cards near the
// visible part and keeps its full length, a user scrolling down reaches the last card (and the first
// goes out of the page), keyboard focus stays on a card scrolled out of view, and axe-core finds
// nothing blocking at the top and at the end of the list.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';

import { startSession, tempHome } from './support/app.mjs';
import { noBlockingViolations, writeSkill } from './support/deviceUi.mjs';
import { openInEnglish } from './support/ui.mjs';
import { text } from './support/texts.mjs';

const count = 90;
const nameOf = (i) => `skill-${String(i).padStart(3, '0')}`;

// Names of the cards in the page and the list size its items announce.
const listState = (driver) =>
  driver.executeScript(`
    const items = [...document.querySelectorAll('.record-card-list__item')];
    return {
      names: items.map((li) => li.querySelector('.skill-card__name-text')?.textContent),
      sizes: [...new Set(items.map((li) => li.getAttribute('aria-setsize')))],
    };`);

// Scrolls the page's scrolling container the way a wheel would, to `where` ('end' or 'top').
const scrollList = (driver, where) =>
  driver.executeScript(
    `let box = document.querySelector('.record-card-list').parentElement;
     while (box && !/(auto|scroll)/.test(getComputedStyle(box).overflowY)) box = box.parentElement;
     box.scrollTop = arguments[0] === 'end' ? box.scrollHeight : 0;`,
    where,
  );

describe('device skills page with a long list', { timeout: 240000 }, () => {
  let home;
  let session;
  before(async () => {
    home = tempHome();
    const library = join(home.env.HOME, '.agents', 'skills');
    mkdirSync(library, { recursive: true });
    for (let i = 0; i < count; i += 1) writeSkill(join(library, nameOf(i)), nameOf(i));
    session = await startSession(home);
    await openInEnglish(session.driver);
  });
  after(async () => {
    await session?.stop();
    home?.cleanup();
  });

  it('draws the cards in view, reaches the end by scrolling, and keeps the focused card', async () => {
    const { driver } = session;
    await driver.wait(async () => (await listState(driver)).sizes.includes(String(count)), 60000, 'waiting for the scanned library');
    const top = await listState(driver);
    assert.deepEqual(top.sizes, [String(count)]);
    assert.equal(top.names[0], nameOf(0));
    assert.ok(top.names.length < count, `all ${count} cards drawn at once`);
    await noBlockingViolations(driver, 'device page, top of a long list');

    const first = await driver.executeScript(
      `const b = document.querySelector('button[aria-label="${text('deviceSkills.viewDetails')}: ${nameOf(0)}"]'); b.focus(); return b;`,
    );
    await scrollList(driver, 'end');
    await driver.wait(async () => (await listState(driver)).names.includes(nameOf(count - 1)), 10000, 'waiting for the last card');
    assert.equal(await driver.executeScript('return document.activeElement === arguments[0] && arguments[0].isConnected;', first), true);
    await noBlockingViolations(driver, 'device page, end of a long list');

    // Focus leaves the list: the first card, far out of view, is no longer drawn.
    await driver.executeScript('arguments[0].blur();', first);
    await scrollList(driver, 'end');
    await driver.wait(async () => !(await listState(driver)).names.includes(nameOf(0)), 10000, 'waiting for the first card to go');
    await scrollList(driver, 'top');
    await driver.wait(async () => (await listState(driver)).names[0] === nameOf(0), 10000, 'waiting for the first card again');
  });
});
