// The device skills page on the real program, signed out, in a home where two agent tools are
// detected (stand-in programs on PATH): the first scan and its toasts, the watcher adding a card,
// a link leaving the scan folder reported as an issue, installing a library skill into another
// tool, removing installations, uninstalling an unmanaged skill, copying one into a tool, and a
// folder that vanished; with files on disk checked after each step, axe-core on the page and each
// dialog, and the keyboard path to a card and back.
import assert from 'node:assert/strict';
import { chmodSync, existsSync, lstatSync, mkdirSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';

import { By, Key, until } from 'selenium-webdriver';

import { tempHome } from './support/app.mjs';
import { checkAccessibility, shellStarted, startAnswering } from './support/ui.mjs';
import { text } from './support/texts.mjs';

function writeSkill(folder, name, description = `About ${name}`) {
  mkdirSync(folder, { recursive: true });
  writeFileSync(join(folder, 'SKILL.md'), `---\nname: ${name}\ndescription: ${description}\n---\n# ${name}\n`);
}

function standInPrograms(root) {
  const bin = join(root, 'bin');
  mkdirSync(bin);
  for (const name of ['claude', 'codex']) {
    writeFileSync(join(bin, name), `#!/bin/sh\necho "${name} 1.0.0"\n`);
    chmodSync(join(bin, name), 0o755);
  }
  return bin;
}

// Every toast shown since the page loaded, also those already gone.
const toasts = (driver) =>
  driver.executeScript(`
    if (!window.__toastLog) {
      window.__toastLog = [];
      const note = () => document.querySelectorAll('.ui-toast__message').forEach((t) => { if (!window.__toastLog.includes(t.textContent)) window.__toastLog.push(t.textContent); });
      new MutationObserver(note).observe(document.body, { childList: true, subtree: true, characterData: true });
      note();
    }
    return window.__toastLog;`);

async function waitForToast(driver, message, timeout = 15000) {
  await driver.wait(async () => (await toasts(driver)).includes(message), timeout, `waiting for the toast "${message}"`);
}

const cardNames = (driver) =>
  driver.executeScript(`return [...document.querySelectorAll('.skill-card .skill-card__name-text')].map((n) => n.textContent);`);

async function waitForCards(driver, expected) {
  await driver.wait(async () => JSON.stringify((await cardNames(driver)).sort()) === JSON.stringify([...expected].sort()), 15000, `waiting for cards ${expected}`);
}

async function noBlockingViolations(driver, screen) {
  const { blocking } = await checkAccessibility(driver, screen);
  assert.deepEqual(blocking, [], `${screen}: ${JSON.stringify(blocking, null, 1)}`);
}

async function openMenu(driver, name, entry) {
  await (await driver.findElement(By.css(`button[aria-label="${text('deviceSkills.moreActions')}: ${name}"]`))).click();
  const item = await driver.wait(until.elementLocated(By.xpath(`//ul[@role="menu"]//button[@role="menuitem"][.="${entry}"]`)), 5000);
  await item.click();
}

async function dialog(driver, title) {
  return driver.wait(until.elementLocated(By.xpath(`//div[@role="dialog"][.//h2[normalize-space(.)="${title}"]]`)), 10000);
}

async function pressIn(element, label) {
  await (await element.findElement(By.xpath(`.//button[normalize-space(.)="${label}"]`))).click();
}

async function dialogGone(driver, title) {
  await driver.wait(async () => (await driver.findElements(By.xpath(`//div[@role="dialog"][.//h2[normalize-space(.)="${title}"]]`))).length === 0, 10000);
}

async function selectSidebar(driver, label) {
  await (await driver.findElement(By.xpath(`//span[contains(@class,"sidebar__scope-label")][.="${label}"]`))).click();
}

describe('device skills page', { timeout: 240000 }, () => {
  let home;
  let app;
  let claude;
  let codex;
  let library;
  before(async () => {
    home = tempHome();
    claude = join(home.env.HOME, '.claude', 'skills');
    codex = join(home.env.HOME, '.codex', 'skills');
    library = join(home.env.HOME, '.agents', 'skills');
    for (const folder of [claude, codex, library]) mkdirSync(folder, { recursive: true });
    const bin = standInPrograms(home.root);
    app = await startAnswering(home, { PATH: `${bin}:${process.env.PATH}` });
    await app.driver.executeScript(
      `localStorage.setItem('velmor-settings', JSON.stringify({ state: { locale: 'en-US', theme: 'light' }, version: 0 }));`,
    );
    await app.driver.get('app://localhost/index.html');
    await shellStarted(app.driver);
  });
  after(async () => {
    await app?.stop();
    home?.cleanup();
  });

  it('starts empty, then the first scan toasts, counts in the sidebar and the watcher adds a card', async () => {
    const { driver } = app;
    await driver.wait(until.elementLocated(By.xpath(`//div[contains(@class,"ui-empty-state__title")][.="${text('deviceSkills.emptyDescription')}"]`)), 15000);
    assert.ok((await driver.findElement(By.css('.device-skills-page__status')).getText()).includes(text('deviceSkills.loginToUpload')));
    await noBlockingViolations(driver, 'empty device page');

    await toasts(driver);
    const refresh = await driver.findElement(By.css(`button[aria-label="${text('deviceSkills.refresh')}"]`));
    await driver.wait(until.elementIsEnabled(refresh), 15000);
    writeSkill(join(library, 'notes'), 'notes');
    writeSkill(join(claude, 'loose'), 'loose');
    // Pressed before the watcher's quiet rescan comes due, so this loud scan finds both folders.
    await refresh.click();
    await waitForToast(driver, text('skills.globalScanning'));
    await driver.wait(async () => (await toasts(driver)).some((t) => /^Global scan complete, \d+ new Skills found\.$/.test(t)), 15000);
    await waitForCards(driver, ['notes']);
    const counts = await driver.executeScript(
      `return Object.fromEntries([...document.querySelectorAll('.sidebar__scope-row')].map((r) => [r.querySelector('.sidebar__scope-label')?.textContent, r.querySelector('.sidebar__scope-count')?.textContent]));`,
    );
    assert.equal(counts['Claude Code'], '1', JSON.stringify(counts));

    writeSkill(join(library, 'watched'), 'watched');
    await waitForCards(driver, ['notes', 'watched']);
    await noBlockingViolations(driver, 'device page with cards');
  });

  it('reaches a card with Tab, opens it with Enter and returns there with Escape', async () => {
    const { driver } = app;
    const label = `${text('deviceSkills.viewDetails')}: notes`;
    await driver.executeScript(`document.activeElement?.blur(); document.querySelector('.device-skills-page h1, .device-skills-page')?.focus?.();`);
    let reached = false;
    for (let i = 0; i < 40 && !reached; i += 1) {
      await driver.actions().sendKeys(Key.TAB).perform();
      reached = (await driver.executeScript('return document.activeElement?.getAttribute("aria-label");')) === label;
    }
    assert.ok(reached, 'Tab never reached the card');
    await driver.actions().sendKeys(Key.ENTER).perform();
    await driver.wait(until.elementLocated(By.css('.skill-detail-page')), 10000);
    await driver.actions().sendKeys(Key.ESCAPE).perform();
    await driver.wait(async () => (await driver.findElements(By.css('.skill-detail-page'))).length === 0, 5000);
    assert.equal(await driver.executeScript('return document.activeElement?.getAttribute("aria-label");'), label);
  });

  it('installs a library skill into another tool as a link, then offers that tool as already installed', async () => {
    const { driver } = app;
    await openMenu(driver, 'notes', text('deviceSkills.deployToAgents'));
    const install = await dialog(driver, text('deviceSkills.addDeploymentTitle', { name: 'notes' }));
    await noBlockingViolations(driver, 'install dialog');
    await (await install.findElement(By.xpath(`.//label[.//span[.="Codex"]]//input`))).click();
    await pressIn(install, text('deviceSkills.confirmAddDeployment'));
    await waitForToast(driver, text('deviceSkills.deployAdded', { name: 'notes', success: 1 }));
    await dialogGone(driver, text('deviceSkills.addDeploymentTitle', { name: 'notes' }));
    const placed = lstatSync(join(codex, 'notes'));
    assert.ok(placed.isSymbolicLink(), `not a link: dir=${placed.isDirectory()} ${JSON.stringify(await app.driver.executeScript('return window.__VELMOR_IPC__.invoke("list_library_skills", { refreshStatus: false, ownerUserId: null })'))}`);

    await openMenu(driver, 'notes', text('deviceSkills.deployToAgents'));
    const again = await dialog(driver, text('deviceSkills.addDeploymentTitle', { name: 'notes' }));
    const codexOption = await again.findElement(By.xpath(`.//label[.//span[.="Codex"]]`));
    assert.ok(await codexOption.findElement(By.css('input')).getAttribute('disabled'));
    assert.ok((await codexOption.getAttribute('textContent')).includes(text('deviceSkills.addDeploymentAlreadyDeployed')));
    await pressIn(again, text('deviceSkills.cancel'));
  });

  it('removes one tool installation without asking, and asks before taking a skill out of the library', async () => {
    const { driver } = app;
    await openMenu(driver, 'notes', text('deviceSkills.deployToAgents'));
    const install = await dialog(driver, text('deviceSkills.addDeploymentTitle', { name: 'notes' }));
    await (await install.findElement(By.xpath(`.//label[.//span[.="Claude Code"]]//input`))).click();
    await pressIn(install, text('deviceSkills.confirmAddDeployment'));
    await waitForToast(driver, text('deviceSkills.deployAdded', { name: 'notes', success: 1 }));
    assert.ok(lstatSync(join(claude, 'notes')).isSymbolicLink());

    await selectSidebar(driver, 'Codex');
    await waitForCards(driver, ['notes']);
    await openMenu(driver, 'notes', text('deviceSkills.uninstall'));
    await waitForToast(driver, text('deviceSkills.deployRemoved', { name: 'notes' }));
    assert.ok(!existsSync(join(codex, 'notes')));
    assert.ok(lstatSync(join(claude, 'notes')).isSymbolicLink());
    assert.ok(existsSync(join(library, 'notes', 'SKILL.md')));

    await selectSidebar(driver, text('nav.globalScope'));
    await openMenu(driver, 'notes', text('deviceSkills.uninstall'));
    const confirm = await dialog(driver, text('deviceSkills.uninstallConfirmTitle'));
    const body = await confirm.getText();
    assert.ok(body.includes(text('deviceSkills.removeFromLibraryConfirmMessage', { name: 'notes' })));
    assert.ok(body.includes(text('deviceSkills.deleteTargetsIntro')));
    assert.ok(body.includes(join(claude, 'notes')), body);
    await noBlockingViolations(driver, 'remove-from-library prompt');
    await pressIn(confirm, text('deviceSkills.uninstall'));
    await waitForToast(driver, text('deviceSkills.removedFromLibrary', { name: 'notes' }));
    assert.ok(!existsSync(join(library, 'notes')));
    assert.ok(!existsSync(join(claude, 'notes')));
    await waitForCards(driver, ['watched']);
  });

  it('copies an unmanaged skill into another tool while signed out, then uninstalls it from its tool', async () => {
    const { driver } = app;
    await selectSidebar(driver, 'Claude Code');
    await waitForCards(driver, ['loose']);
    await openMenu(driver, 'loose', text('deviceSkills.deployToAgents'));
    const copy = await dialog(driver, text('deviceSkills.copySkillTitle'));
    await noBlockingViolations(driver, 'copy dialog');
    await (await copy.findElement(By.xpath(`.//label[.//span[.="Codex"]]//input`))).click();
    await pressIn(copy, text('deviceSkills.copySkillConfirm'));
    await waitForToast(driver, text('deviceSkills.copySkillSuccess', { name: 'loose', count: 1 }));
    assert.ok(existsSync(join(codex, 'loose', 'SKILL.md')));

    await openMenu(driver, 'loose', text('deviceSkills.uninstall'));
    const confirm = await dialog(driver, text('deviceSkills.uninstallConfirmTitle'));
    assert.ok((await confirm.getText()).includes(text('deviceSkills.uninstallConfirmMessage', { name: 'loose' })));
    await noBlockingViolations(driver, 'uninstall prompt');
    // Two quick presses send one uninstall.
    const button = await confirm.findElement(By.xpath(`.//button[normalize-space(.)="${text('deviceSkills.uninstall')}"]`));
    await driver.actions().click(button).click(button).perform();
    await waitForToast(driver, text('deviceSkills.uninstallSuccess', { name: 'loose' }));
    assert.ok(!existsSync(join(claude, 'loose')));
    assert.ok(existsSync(join(codex, 'loose', 'SKILL.md')), 'the copy in the other tool stays');
  });

  it('reports a link leaving the scan folder and lists it with its code', async () => {
    const { driver } = app;
    const outside = join(home.root, 'outside-skill');
    writeSkill(outside, 'outside');
    symlinkSync(outside, join(claude, 'outside'));
    await selectSidebar(driver, text('nav.globalScope'));
    const title = text('deviceSkills.scanIssues', { count: 1 });
    await driver.wait(until.elementLocated(By.xpath(`//strong[contains(@class,"ui-alert__title")][.="${title}"]`)), 15000);
    await (await driver.findElement(By.xpath(`//button[normalize-space(.)="${text('deviceSkills.viewScanIssues')}"]`))).click();
    const issues = await dialog(driver, text('deviceSkills.scanIssuesTitle'));
    const body = await issues.getText();
    assert.ok(body.includes('link_outside_root'), body);
    assert.ok(body.includes(text('deviceSkills.scanIssueLinkOutsideRoot')), body);
    assert.ok(body.includes(join(claude, 'outside')), body);
    await noBlockingViolations(driver, 'scan issues dialog');
    await pressIn(issues, text('deviceSkills.close'));
    rmSync(join(claude, 'outside'));
  });

  it('says so when the folder to open has vanished', async () => {
    const { driver } = app;
    await waitForCards(driver, ['watched']);
    // The folder goes away while the menu is open, before a rescan can take the card away.
    await (await driver.findElement(By.css(`button[aria-label="${text('deviceSkills.moreActions')}: watched"]`))).click();
    const item = await driver.wait(until.elementLocated(By.xpath(`//ul[@role="menu"]//button[.="${text('deviceSkills.openDirectory')}"]`)), 5000);
    rmSync(join(library, 'watched'), { recursive: true });
    await item.click();
    await waitForToast(driver, text('deviceSkills.openDirectoryFailed'));
  });
});
