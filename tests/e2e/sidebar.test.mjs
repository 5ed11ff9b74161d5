// The sidebar on the real program: projects added through its add entry, a 3 px press that is a
// click and a drag that reorders, the collapsed state and the order surviving a restart, the
// Korean shell drawn with real glyphs, and the accessibility of the main screen.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';

import { By, Origin, until } from 'selenium-webdriver';

import { tempHome } from './support/app.mjs';
import { checkAccessibility, inkPixels, openInLocale, saveScreenshot, startAnswering, waitForText } from './support/ui.mjs';

function labels(driver) {
  return driver.executeScript(
    `return [...document.querySelectorAll('.sidebar__scope-item .sidebar__scope-label')].map((l) => l.textContent);`,
  );
}

function row(driver, label) {
  return driver.findElement(By.xpath(`//li[contains(@class,"sidebar__scope-row")][.//span[.="${label}"]]`));
}

// Presses on a row and moves the pointer `dy` pixels in small steps before releasing.
async function pressAndMove(driver, element, dy) {
  const actions = driver.actions({ async: true }).move({ origin: element }).press();
  const steps = Math.max(1, Math.ceil(Math.abs(dy) / 8));
  for (let i = 1; i <= steps; i += 1) actions.move({ origin: Origin.POINTER, y: i === steps ? dy - Math.trunc((dy * (steps - 1)) / steps) : Math.trunc(dy / steps), duration: 16 });
  await actions.release().perform();
}

function storedNavigation(driver) {
  return driver.executeScript(`return JSON.parse(localStorage.getItem('velmor-navigation')).state;`);
}

describe('sidebar', () => {
  let home;
  let app;
  before(async () => {
    home = tempHome();
    for (const name of ['alpha', 'zeta']) mkdirSync(join(home.env.HOME, name), { recursive: true });
    app = await startAnswering(home);
    await openInLocale(app.driver, 'en-US');
  });
  after(async () => {
    await app?.stop();
    home?.cleanup();
  });

  it('has no serious accessibility faults on the main screen apart from the palette contrast', async () => {
    assert.deepEqual((await checkAccessibility(app.driver, 'main screen')).blocking, []);
    assert.deepEqual(await labels(app.driver), ['Global']);
  });

  it('adds projects from its add entry and refuses an overlapping one', async () => {
    const { driver } = app;
    await driver.findElement(By.xpath('//button[contains(@class,"sidebar__segmented-option")][.="Projects"]')).click();
    const add = await driver.findElement(By.css('.sidebar__scope-item--add'));
    for (const name of ['zeta', 'alpha']) {
      app.answer(join(home.env.HOME, name));
      await add.click();
      await driver.wait(async () => (await labels(driver)).includes(name), 10000);
    }
    assert.deepEqual(await labels(driver), ['alpha', 'zeta', 'Add Project']);
    app.answer(join(home.env.HOME, 'alpha', 'inner'));
    mkdirSync(join(home.env.HOME, 'alpha', 'inner'), { recursive: true });
    await add.click();
    await waitForText(driver, '.ui-toast__message', 'This project overlaps a project already added.');
    assert.deepEqual(await labels(driver), ['alpha', 'zeta', 'Add Project']);
    assert.deepEqual((await checkAccessibility(driver, 'sidebar projects')).blocking, []);
  });

  it('treats a 3 px press as a click and a longer drag as a reorder', async () => {
    const { driver } = app;
    await driver.findElement(By.css('.sidebar__account-settings')).click();
    await driver.wait(until.elementLocated(By.css('.settings-page')), 5000);
    await pressAndMove(driver, await row(driver, 'alpha'), 3);
    await driver.wait(until.elementLocated(By.css('.device-skills-page')), 5000);
    const pressed = await row(driver, 'alpha').then((r) => r.findElement(By.css('button')).getAttribute('aria-pressed'));
    assert.equal(pressed, 'true');

    await pressAndMove(driver, await row(driver, 'zeta'), -40);
    await driver.wait(async () => (await labels(driver))[0] === 'zeta', 5000);
    assert.deepEqual(await labels(driver), ['zeta', 'alpha', 'Add Project']);
    assert.deepEqual((await storedNavigation(driver)).sidebarOrder.projects, [
      join(home.env.HOME, 'zeta'),
      join(home.env.HOME, 'alpha'),
    ]);
    // The press that ended the drag did not select zeta.
    assert.equal(await row(driver, 'alpha').then((r) => r.findElement(By.css('button')).getAttribute('aria-pressed')), 'true');
  });

  it('draws the Korean shell with real glyphs', async () => {
    const { driver } = app;
    await openInLocale(driver, 'ko-KR');
    const heading = await driver.findElement(By.css('.page-header__title'));
    assert.equal(await heading.getText(), '현재 기능');
    await saveScreenshot(driver, 'shell-korean');
    assert.ok((await inkPixels(heading)) > 40, 'the Korean heading has ink');
    const local = await driver.findElement(By.css('.sidebar__section-header--local'));
    assert.equal(await local.getText(), '로컬');
    assert.ok((await inkPixels(local)) > 20, 'the Korean section title has ink');
    assert.deepEqual((await checkAccessibility(driver, 'main screen (ko)')).blocking, []);
  });

  it('keeps the collapsed lists and the order across a restart', async () => {
    let { driver } = app;
    await openInLocale(driver, 'en-US');
    await driver.findElement(By.xpath('//button[contains(@class,"sidebar__segmented-option")][.="Projects"]')).click();
    await driver.findElement(By.css('.sidebar__scope-collapse')).click();
    assert.deepEqual(await labels(driver), ['Add Project']);
    assert.equal((await storedNavigation(driver)).scopeCollapsed, true);

    await app.stop();
    app = await startAnswering(home);
    driver = app.driver;
    await driver.wait(async () => (await driver.executeScript('return document.documentElement.lang')) === 'en-US', 5000);
    const collapse = await driver.findElement(By.css('.sidebar__scope-collapse'));
    // The stored navigation is read after the first paint; wait for it rather than the paint.
    await driver.wait(async () => (await collapse.getAttribute('aria-expanded')) === 'false', 5000);
    assert.equal(await collapse.getAttribute('aria-label'), 'Expand');
    assert.deepEqual(await labels(driver), ['Global']);
    await driver.findElement(By.xpath('//button[contains(@class,"sidebar__segmented-option")][.="Projects"]')).click();
    assert.deepEqual(await labels(driver), ['Add Project']);
    await collapse.click();
    assert.deepEqual(await labels(driver), ['zeta', 'alpha', 'Add Project']);
  });
});
