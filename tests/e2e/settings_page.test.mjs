// The settings page on the real program: project folders through the folder dialog (answered by
// the journey), start at login writing the real autostart entry, language and theme surviving a
// restart, keyboard focus rings, and the accessibility of the page.
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';

import { By, Key, until } from 'selenium-webdriver';

import { invokeInPage, tempHome } from './support/app.mjs';
import { checkAccessibility, shellStarted, saveScreenshot, startAnswering, waitForText } from './support/ui.mjs';

const darkFirstFrame = 'rgb(31, 31, 31)';

async function openSettings(driver) {
  await driver.findElement(By.css('.sidebar__account-settings')).click();
  await driver.wait(until.elementLocated(By.css('.settings-page')), 10000);
}

async function useEnglish(driver) {
  await driver.executeScript(
    `localStorage.setItem('velmor-settings', JSON.stringify({ state: { locale: 'en-US', theme: 'light' }, version: 0 }));`,
  );
  await driver.get('app://localhost/index.html');
  await shellStarted(driver);
}

async function alertText(driver) {
  const alert = await driver.wait(until.elementLocated(By.css('.settings-page [role="alert"]')), 10000);
  return alert.getText();
}

async function sourcePaths(driver) {
  return driver.executeScript(
    `return [...document.querySelectorAll('.settings-source-item__path')].map((p) => p.textContent);`,
  );
}

describe('settings page', () => {
  let home;
  let app;
  let projects;
  before(async () => {
    home = tempHome();
    projects = join(home.env.HOME, 'projects');
    mkdirSync(join(projects, 'app', 'src'), { recursive: true });
    writeFileSync(join(projects, 'notes.txt'), 'not a folder');
    app = await startAnswering(home);
    await useEnglish(app.driver);
    await openSettings(app.driver);
  });
  after(async () => {
    await app?.stop();
    home?.cleanup();
  });

  it('has no serious accessibility faults apart from the palette contrast', async () => {
    const { blocking } = await checkAccessibility(app.driver, 'settings');
    assert.deepEqual(blocking, []);
    await saveScreenshot(app.driver, 'settings-light');
  });

  it('adds a project folder chosen in the dialog, refuses an overlapping one and a file, and removes it', async () => {
    const { driver } = app;
    const add = await driver.findElement(By.css('.settings-group__header .ui-button'));
    assert.equal(await add.getText(), 'Add project');
    app.answer(`${join(projects, 'app')}/`);
    await add.click();
    await waitForText(driver, '.settings-source-item__path', join(projects, 'app'));
    await waitForText(driver, '.ui-toast__message', 'Project added. Device Skills are being refreshed.');

    app.answer(join(projects, 'app', 'src'));
    await add.click();
    assert.equal(await alertText(driver), 'This project overlaps a project already added.');

    app.answer(join(projects, 'notes.txt'));
    await add.click();
    await driver.wait(async () => (await alertText(driver)).startsWith('Could not add this folder'), 10000);
    assert.deepEqual(await sourcePaths(driver), [join(projects, 'app')]);

    app.answer(null);
    await add.click();
    await driver.sleep(300);
    assert.deepEqual(await sourcePaths(driver), [join(projects, 'app')]);

    await driver.findElement(By.xpath('//li[contains(@class,"settings-source-item")]//button')).click();
    await driver.wait(until.elementLocated(By.css('.settings-source-empty')), 10000);
    assert.deepEqual(await driver.findElements(By.css('.settings-page [role="alert"]')), []);
  });

  it('turns start at login on and off through the autostart entry', async () => {
    const { driver } = app;
    const entry = join(home.env.XDG_CONFIG_HOME, 'autostart', 'Velmor.desktop');
    const toggle = () => driver.findElement(By.css('[role="switch"][aria-describedby]'));
    // The page shows the system's state: no entry, so off (the stored preference said on).
    await driver.wait(async () => (await (await toggle()).getAttribute('aria-checked')) === 'false', 10000);
    await (await toggle()).click();
    await driver.wait(() => existsSync(entry), 10000);
    assert.match(readFileSync(entry, 'utf8'), /^Exec=/m);
    assert.equal(await (await toggle()).getAttribute('aria-checked'), 'true');
    await driver.wait(async () => (await toggle()).isEnabled(), 10000);
    await (await toggle()).click();
    await driver.wait(() => !existsSync(entry), 10000);
    assert.equal(await (await toggle()).getAttribute('aria-checked'), 'false');
  });

  it('draws a 2 px focus ring on keyboard focus, also on the language field and the title bar buttons', async () => {
    const { driver } = app;
    for (const target of ['.settings-language-control .ui-dropdown-select__trigger', '.window-titlebar__button', '.settings-theme-option']) {
      // Focus the element before the target, then Tab onto it as a keyboard user would.
      await driver.executeScript(`
        const target = document.querySelector(arguments[0]);
        const all = [...document.querySelectorAll('button:not([disabled]), [href], input, [tabindex]:not([tabindex="-1"])')];
        all[all.indexOf(target) - 1].focus();`, target);
      await driver.actions().sendKeys(Key.TAB).perform();
      const ring = await driver.executeScript(`
        const element = document.activeElement; const s = getComputedStyle(element);
        return [element.matches(arguments[0]), element.matches(':focus-visible'), s.outlineStyle, s.outlineWidth];`, target);
      assert.deepEqual(ring, [true, true, 'solid', '2px'], target);
    }
  });

  it('switches to Japanese and Dark, and after a restart paints the first frame dark in Japanese', async () => {
    const { driver } = app;
    await driver.findElement(By.css('.settings-language-control .ui-dropdown-select__trigger')).click();
    await driver.findElement(By.xpath('//button[contains(@class,"ui-dropdown-select__option")][.="日本語"]')).click();
    await driver.wait(async () => (await driver.executeScript('return document.documentElement.lang')) === 'ja-JP', 5000);
    await driver.findElements(By.css('.settings-theme-option')).then((options) => options[1].click());
    assert.deepEqual(await driver.executeScript('return [...document.documentElement.classList]'), ['velmor-dark']);
    await driver.wait(async () => (await invokeInPage(driver, 'plugin:window|theme')).ok === 'dark', 5000);
    await saveScreenshot(driver, 'settings-dark-ja');
    assert.deepEqual((await checkAccessibility(driver, 'settings (dark, ja)')).blocking, []);

    await app.stop();
    app = await startAnswering(home);
    await app.driver.wait(async () => (await app.driver.executeScript('return document.documentElement.lang')) === 'ja-JP', 5000);
    const look = await app.driver.executeScript(`
      return {
        firstFrame: document.documentElement.style.background,
        lang: document.documentElement.lang,
        classes: [...document.documentElement.classList],
        local: document.querySelector('.sidebar__section-header--local').textContent,
        heading: document.querySelector('.page-header__title').textContent,
      };`);
    assert.deepEqual(look, {
      firstFrame: darkFirstFrame,
      lang: 'ja-JP',
      classes: ['velmor-dark'],
      local: 'ローカル',
      heading: '現在の機能',
    });
    assert.deepEqual(await invokeInPage(app.driver, 'plugin:window|theme'), { ok: 'dark' });
  });
});
