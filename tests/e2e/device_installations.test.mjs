// Installations of library skills on the device page of the real program, signed out. A tool
// link replaced by a real folder: the page offers to settle it (the library version chosen first),
// and each of the three ways leaves the disk as it says: the link back with the replacement gone,
// the replacement kept and no longer an installation, or the link back with the replacement kept
// beside it. Then a skill uninstalled from its detail page. One start serves all; axe-core checks
// the question and the detail page, and screenshots show both at both window sizes.
import assert from 'node:assert/strict';
import { existsSync, lstatSync, mkdirSync, readFileSync, readdirSync, readlinkSync, rmSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { after, before, describe, it } from 'node:test';

import { By, Key, until } from 'selenium-webdriver';

import { invokeInPage, tempHome } from './support/app.mjs';
import {
  clickFree, dialog, dialogGone, noBlockingViolations, openMenu, pressIn, selectSidebar, standInPrograms, toastMark,
  waitForCards, waitForToast, writeSkill,
} from './support/deviceUi.mjs';
import { saveScreenshot, shellStarted, startAnswering } from './support/ui.mjs';
import { text } from './support/texts.mjs';

describe('installations on the device page', { timeout: 240000 }, () => {
  let home;
  let app;
  let codex;
  let library;
  const names = ['alpha', 'beta', 'gamma'];

  // The library skills as the program lists them, with their installations' health.
  const listed = async () => {
    const answer = await invokeInPage(app.driver, 'list_library_skills', { refreshStatus: true, ownerUserId: null });
    assert.ok(answer.ok, JSON.stringify(answer));
    return answer.ok;
  };
  const codexInstallation = async (name) =>
    (await listed()).find((skill) => skill.relPath === name)?.deployments.find((d) => d.toolType === 'codex') ?? null;

  before(async () => {
    home = tempHome();
    codex = join(home.env.HOME, '.codex', 'skills');
    library = join(home.env.HOME, '.agents', 'skills');
    mkdirSync(codex, { recursive: true });
    for (const name of names) writeSkill(join(library, name), name);
    const bin = standInPrograms(home.root);
    app = await startAnswering(home, { PATH: `${bin}:${process.env.PATH}` });
    await app.driver.executeScript(`localStorage.setItem('velmor-settings', JSON.stringify({ state: { locale: 'en-US', theme: 'light' }, version: 0 }));`);
    await app.driver.get('app://localhost/index.html');
    await shellStarted(app.driver);
    await waitForCards(app.driver, names);

    // Each library skill linked into Codex, then the link swapped for a real folder of other content.
    const ids = Object.fromEntries((await listed()).map((skill) => [skill.relPath, skill.id]));
    for (const name of names) {
      const added = await invokeInPage(app.driver, 'add_library_skill_deployment', {
        librarySkillId: ids[name], targetInstanceIds: [`codex:${join(home.env.HOME, '.codex')}`], targetProjectRoots: [], replaceConflicts: false,
      });
      assert.ok(added.ok?.[0]?.success, JSON.stringify(added));
      assert.ok(lstatSync(join(codex, name)).isSymbolicLink());
      rmSync(join(codex, name));
      writeSkill(join(codex, name), name, `Edited by hand in Codex: ${name}`);
    }
    await clickFree(app.driver, await app.driver.findElement(By.css(`button[aria-label="${text('deviceSkills.refresh')}"]`)));
    for (const name of names) assert.equal((await codexInstallation(name))?.healthStatus, 'link_replaced');
  });
  after(async () => {
    await app?.stop();
    home?.cleanup();
  });

  // Opens the question from the card's menu in the Codex scope and answers it with `choice`.
  async function settle(name, choice) {
    const { driver } = app;
    const since = await toastMark(driver);
    await openMenu(driver, name, text('deviceSkills.linkReplacedTitle'));
    const question = await dialog(driver, text('deviceSkills.linkReplacedTitle'));
    const body = await question.getText();
    assert.ok(body.includes(text('deviceSkills.linkReplacedDescription', { name })), body);
    assert.ok(body.includes(join(codex, name)), body);
    const checked = await driver.executeScript(
      `return [...arguments[0].querySelectorAll('input[type="radio"]')].filter((r) => r.checked).map((r) => r.parentElement.textContent);`,
      question,
    );
    assert.deepEqual(checked, [text('deviceSkills.linkReplacedUseLibrary')]);
    if (choice !== 'deviceSkills.linkReplacedUseLibrary') {
      await clickFree(driver, await question.findElement(By.xpath(`.//label[normalize-space(.)="${text(choice)}"]//input`)));
    }
    await pressIn(question, text('deviceSkills.resolveLinkReplaced'));
    await dialogGone(driver, text('deviceSkills.linkReplacedTitle'));
    return since;
  }

  it('asks in the tool scope, with the library version chosen first, and passes axe at both window sizes', async () => {
    const { driver } = app;
    await selectSidebar(driver, 'Codex');
    await waitForCards(driver, names);
    await openMenu(driver, 'alpha', text('deviceSkills.linkReplacedTitle'));
    await dialog(driver, text('deviceSkills.linkReplacedTitle'));
    await noBlockingViolations(driver, 'replaced link question');
    await saveScreenshot(driver, 'link-replaced-1280x800');
    await driver.manage().window().setRect({ width: 800, height: 500 });
    await noBlockingViolations(driver, 'replaced link question at 800x500');
    await saveScreenshot(driver, 'link-replaced-800x500');
    await driver.manage().window().setRect({ width: 1280, height: 800 });
    await pressIn(await dialog(driver, text('deviceSkills.linkReplacedTitle')), text('deviceSkills.cancel'));
    await dialogGone(driver, text('deviceSkills.linkReplacedTitle'));
    assert.equal(readFileSync(join(codex, 'alpha', 'SKILL.md'), 'utf8').includes('Edited by hand'), true);
  });

  it('"Use the library version" puts the link back and the replacement is gone', async () => {
    const since = await settle('alpha', 'deviceSkills.linkReplacedUseLibrary');
    await waitForToast(app.driver, text('deviceSkills.linkReplacedUsedLibrary', { name: 'alpha' }), since);
    assert.ok(lstatSync(join(codex, 'alpha')).isSymbolicLink());
    assert.equal(resolve(codex, readlinkSync(join(codex, 'alpha'))), join(library, 'alpha'));
    assert.ok(!readFileSync(join(codex, 'alpha', 'SKILL.md'), 'utf8').includes('Edited by hand'));
    assert.deepEqual(readdirSync(codex).filter((n) => n.startsWith('.velmor-')), []);
    assert.equal((await codexInstallation('alpha'))?.healthStatus, 'ok');
  });

  it('"Keep the replacement" leaves the folder as it is and it is no longer an installation', async () => {
    const since = await settle('beta', 'deviceSkills.linkReplacedKeepTarget');
    await waitForToast(app.driver, text('deviceSkills.linkReplacedKeptTarget', { name: 'beta' }), since);
    assert.ok(lstatSync(join(codex, 'beta')).isDirectory());
    assert.ok(readFileSync(join(codex, 'beta', 'SKILL.md'), 'utf8').includes('Edited by hand in Codex: beta'));
    assert.ok(existsSync(join(library, 'beta', 'SKILL.md')));
    assert.equal(await codexInstallation('beta'), null);
  });

  it('"Keep both" puts the link back and keeps the replacement beside it, where the toast says', async () => {
    const { driver } = app;
    const since = await settle('gamma', 'deviceSkills.linkReplacedKeepBoth');
    const kept = readdirSync(codex).filter((n) => /^\.velmor-link-replaced-[0-9a-f-]{36}-gamma$/.test(n));
    assert.equal(kept.length, 1, readdirSync(codex).join(', '));
    await waitForToast(driver, `${text('deviceSkills.linkReplacedKeptBoth', { name: 'gamma' })} ${join(codex, kept[0])}`, since);
    assert.ok(readFileSync(join(codex, kept[0], 'SKILL.md'), 'utf8').includes('Edited by hand in Codex: gamma'));
    assert.ok(lstatSync(join(codex, 'gamma')).isSymbolicLink());
    assert.equal(resolve(codex, readlinkSync(join(codex, 'gamma'))), join(library, 'gamma'));
    assert.equal((await codexInstallation('gamma'))?.healthStatus, 'ok');
    // Nothing is left to settle: no card offers the question any more.
    await selectSidebar(driver, text('nav.globalScope'));
    await driver.findElement(By.css(`button[aria-label="${text('deviceSkills.moreActions')}: gamma"]`)).click();
    const entries = await driver.executeScript(`return [...document.querySelectorAll('ul[role="menu"] button[role="menuitem"]')].map((b) => b.textContent);`);
    assert.ok(!entries.includes(text('deviceSkills.linkReplacedTitle')), JSON.stringify(entries));
    await driver.actions().sendKeys(Key.ESCAPE).perform();
  });

  it('uninstalls a skill from its detail page after the question; the page closes and only the library folder goes', async () => {
    const { driver } = app;
    await clickFree(driver, await driver.findElement(By.css(`button[aria-label="${text('deviceSkills.viewDetails')}: beta"]`)));
    const page = await driver.wait(until.elementLocated(By.css('.skill-detail-page')), 10000);
    await driver.wait(until.elementLocated(By.css('.skill-detail-page .skill-markdown')), 10000);
    await noBlockingViolations(driver, 'device detail page');
    await saveScreenshot(driver, 'device-detail-1280x800');
    await driver.manage().window().setRect({ width: 800, height: 500 });
    await saveScreenshot(driver, 'device-detail-800x500');
    await driver.manage().window().setRect({ width: 1280, height: 800 });
    const since = await toastMark(driver);
    await pressIn(page, text('deviceSkills.uninstall'));
    const question = await dialog(driver, text('deviceSkills.uninstallConfirmTitle'));
    assert.ok((await question.getText()).includes(text('deviceSkills.removeFromLibraryConfirmMessage', { name: 'beta' })));
    await pressIn(question, text('deviceSkills.uninstall'));
    await waitForToast(driver, text('deviceSkills.removedFromLibrary', { name: 'beta' }), since);
    await driver.wait(async () => (await driver.findElements(By.css('.skill-detail-page'))).length === 0, 10000, 'waiting for the detail page to close');
    assert.ok(!existsSync(join(library, 'beta')));
    assert.ok(readFileSync(join(codex, 'beta', 'SKILL.md'), 'utf8').includes('Edited by hand in Codex: beta'));
    await waitForCards(driver, ['alpha', 'gamma']);
  });
});
