// The device skills page on the real program, signed out, in a home where two agent tools are
// detected (stand-in programs on PATH): the first scan and its toasts, the watcher adding a card,
// a link leaving a project folder reported as an issue, installing a library skill into another
// tool, removing installations, uninstalling an unmanaged skill, copying one into a tool, a folder
// that vanished, the name-collision question before installing, and the project copies (submitted,
// diverged, missing); with files on disk checked after each step, axe-core on the page and each
// dialog, and the keyboard path to a card and back.
import assert from 'node:assert/strict';
import {
  appendFileSync, existsSync, lstatSync, mkdirSync, readFileSync, readdirSync, readlinkSync, renameSync, rmSync,
  symlinkSync, writeFileSync,
} from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';

import { By, Key, until } from 'selenium-webdriver';

import { tempHome } from './support/app.mjs';
import {
  cardShowing, clickFree, dialog, dialogGone, noBlockingViolations, onCard, openMenu, pressIn, selectScope, selectSidebar,
  standInProgram, standInPrograms, toastMark, toasts, waitForCards, waitForToast, writeSkill,
} from './support/deviceUi.mjs';
import { shellStarted, startAnswering } from './support/ui.mjs';
import { text } from './support/texts.mjs';

describe('device skills page', { timeout: 240000 }, () => {
  let home;
  let app;
  let claude;
  let codex;
  let library;
  let bin;
  let project;
  before(async () => {
    home = tempHome();
    claude = join(home.env.HOME, '.claude', 'skills');
    codex = join(home.env.HOME, '.codex', 'skills');
    library = join(home.env.HOME, '.agents', 'skills');
    project = join(home.env.HOME, 'work', 'app');
    for (const folder of [claude, codex, library, project]) mkdirSync(folder, { recursive: true });
    bin = standInPrograms(home.root);
    app = await startAnswering(home, { PATH: `${bin}:${process.env.PATH}` });
    // English, and one project folder of this device, as the settings page would have kept it.
    await app.driver.executeScript(
      `localStorage.setItem('velmor-settings', JSON.stringify({ state: { locale: 'en-US', theme: 'light' }, version: 0 }));
       localStorage.setItem('velmor-device-id', 'e2e-device');
       localStorage.setItem('velmor-scan-sources-by-device', JSON.stringify({ 'e2e-device': [{ kind: 'project', path: arguments[0] }] }));`,
      project,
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
    // A scan of a few folders answers within a frame, before the loading toast is ever drawn. A
    // replaced stand-in program is asked for its version again, and this one answers only once
    // the journey has seen the toast, so the scan stays open until then.
    const gate = join(home.root, 'version-gate');
    standInProgram(bin, 'claude', gate);
    // Pressed before the watcher's quiet rescan comes due, so this loud scan finds both folders.
    await refresh.click();
    await waitForToast(driver, text('skills.globalScanning'));
    writeFileSync(gate, '');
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
    // Escape goes to the page once it has taken focus, as a user sees it do.
    await driver.wait(() => driver.executeScript(`return document.activeElement?.closest('.skill-detail-page') != null;`), 10000);
    await driver.actions().sendKeys(Key.ESCAPE).perform();
    await driver.wait(async () => (await driver.findElements(By.css('.skill-detail-page'))).length === 0, 5000);
    assert.equal(await driver.executeScript('return document.activeElement?.getAttribute("aria-label");'), label);
  });

  it('installs a library skill into another tool as a link, then offers that tool as already installed', async () => {
    const { driver } = app;
    const since = await toastMark(driver);
    await openMenu(driver, 'notes', text('deviceSkills.deployToAgents'));
    const install = await dialog(driver, text('deviceSkills.addDeploymentTitle', { name: 'notes' }));
    await noBlockingViolations(driver, 'install dialog');
    await (await install.findElement(By.xpath(`.//label[.//span[.="Codex"]]//input`))).click();
    await pressIn(install, text('deviceSkills.confirmAddDeployment'));
    await waitForToast(driver, text('deviceSkills.deployAdded', { name: 'notes', success: 1 }), since);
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
    const since = await toastMark(driver);
    await openMenu(driver, 'notes', text('deviceSkills.deployToAgents'));
    const install = await dialog(driver, text('deviceSkills.addDeploymentTitle', { name: 'notes' }));
    await (await install.findElement(By.xpath(`.//label[.//span[.="Claude Code"]]//input`))).click();
    await pressIn(install, text('deviceSkills.confirmAddDeployment'));
    await waitForToast(driver, text('deviceSkills.deployAdded', { name: 'notes', success: 1 }), since);
    assert.ok(lstatSync(join(claude, 'notes')).isSymbolicLink());

    await selectSidebar(driver, 'Codex');
    await waitForCards(driver, ['notes']);
    await openMenu(driver, 'notes', text('deviceSkills.uninstall'));
    await waitForToast(driver, text('deviceSkills.deployRemoved', { name: 'notes' }), since);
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
    await waitForToast(driver, text('deviceSkills.removedFromLibrary', { name: 'notes' }), since);
    assert.ok(!existsSync(join(library, 'notes')));
    assert.ok(!existsSync(join(claude, 'notes')));
    await waitForCards(driver, ['watched']);
  });

  it('copies an unmanaged skill into another tool while signed out, then uninstalls it from its tool', async () => {
    const { driver } = app;
    const since = await toastMark(driver);
    await selectSidebar(driver, 'Claude Code');
    await waitForCards(driver, ['loose']);
    await openMenu(driver, 'loose', text('deviceSkills.deployToAgents'));
    const copy = await dialog(driver, text('deviceSkills.copySkillTitle'));
    await noBlockingViolations(driver, 'copy dialog');
    await (await copy.findElement(By.xpath(`.//label[.//span[.="Codex"]]//input`))).click();
    await pressIn(copy, text('deviceSkills.copySkillConfirm'));
    await waitForToast(driver, text('deviceSkills.copySkillSuccess', { name: 'loose', count: 1 }), since);
    assert.ok(existsSync(join(codex, 'loose', 'SKILL.md')));

    await openMenu(driver, 'loose', text('deviceSkills.uninstall'));
    const confirm = await dialog(driver, text('deviceSkills.uninstallConfirmTitle'));
    assert.ok((await confirm.getText()).includes(text('deviceSkills.uninstallConfirmMessage', { name: 'loose' })));
    await noBlockingViolations(driver, 'uninstall prompt');
    // Two presses before the page can redraw (the button is still enabled for the second) end in
    // one uninstall and one message. Both land in one script: with a pause between them the dialog
    // may already be gone when the second comes.
    const button = await confirm.findElement(By.xpath(`.//button[normalize-space(.)="${text('deviceSkills.uninstall')}"]`));
    await driver.executeScript('arguments[0].click(); arguments[0].click();', button);
    await waitForToast(driver, text('deviceSkills.uninstallSuccess', { name: 'loose' }), since);
    await driver.wait(async () => !existsSync(join(claude, 'loose')), 5000);
    const shown = (await toasts(driver)).slice(since);
    assert.equal(shown.filter((t) => t === text('deviceSkills.uninstallSuccess', { name: 'loose' })).length, 1, JSON.stringify(shown));
    assert.ok(!existsSync(join(claude, 'loose')));
    assert.ok(existsSync(join(codex, 'loose', 'SKILL.md')), 'the copy in the other tool stays');
  });

  it('reports a link leaving a project folder and lists it with its code', async () => {
    const { driver } = app;
    const outside = join(home.root, 'outside-skill');
    writeSkill(outside, 'outside');
    // Links that agent folders do not follow are left out without a trace; a project folder's are
    // reported.
    symlinkSync(outside, join(project, 'outside'));
    await selectSidebar(driver, text('nav.globalScope'));
    const title = text('deviceSkills.scanIssues', { count: 1 });
    await driver.wait(until.elementLocated(By.xpath(`//strong[contains(@class,"ui-alert__title")][.="${title}"]`)), 15000);
    await clickFree(driver, await driver.findElement(By.xpath(`//button[normalize-space(.)="${text('deviceSkills.viewScanIssues')}"]`)));
    const issues = await dialog(driver, text('deviceSkills.scanIssuesTitle'));
    const body = await issues.getText();
    assert.ok(body.includes('link_outside_root'), body);
    assert.ok(body.includes(text('deviceSkills.scanIssueLinkOutsideRoot')), body);
    const path = await issues.findElement(By.css('.scan-issues-dialog__path'));
    assert.equal(await path.getAttribute('textContent'), join(project, 'outside'));
    assert.ok(await path.isDisplayed());
    await noBlockingViolations(driver, 'scan issues dialog');
    await pressIn(issues, text('deviceSkills.close'));
    await dialogGone(driver, text('deviceSkills.scanIssuesTitle'));
    rmSync(join(project, 'outside'));
  });

  it('says so when the folder to open has vanished', async () => {
    const { driver } = app;
    const since = await toastMark(driver);
    await waitForCards(driver, ['watched']);
    // The folder goes away while the menu is open, before a rescan can take the card away.
    await clickFree(driver, await driver.findElement(By.css(`button[aria-label="${text('deviceSkills.moreActions')}: watched"]`)));
    const item = await driver.wait(until.elementLocated(By.xpath(`//ul[@role="menu"]//button[.="${text('deviceSkills.openDirectory')}"]`)), 5000);
    rmSync(join(library, 'watched'), { recursive: true });
    await clickFree(driver, item);
    await waitForToast(driver, text('deviceSkills.openDirectoryFailed'), since);
  });

  it('asks before installing over another skill of the same name: Cancel leaves it, Overwrite replaces it', async () => {
    const { driver } = app;
    const since = await toastMark(driver);
    await selectSidebar(driver, text('nav.globalScope'));
    writeSkill(join(library, 'alpha'), 'alpha');
    writeSkill(join(library, 'beta'), 'beta');
    // Codex holds beta under the folder name alpha: a link into the library, taken over by the scan.
    symlinkSync(join(library, 'beta'), join(codex, 'alpha'));
    await selectSidebar(driver, 'Codex');
    await waitForCards(driver, ['beta', 'loose']);
    await selectSidebar(driver, text('nav.globalScope'));
    await waitForCards(driver, ['alpha', 'beta']);

    const title = text('deviceSkills.addDeploymentTitle', { name: 'alpha' });
    const chooseCodex = async () => {
      await openMenu(driver, 'alpha', text('deviceSkills.deployToAgents'));
      const install = await dialog(driver, title);
      await (await install.findElement(By.xpath(`.//label[.//span[.="Codex"]]//input`))).click();
      await pressIn(install, text('deviceSkills.confirmAddDeployment'));
      return dialog(driver, text('deviceSkills.slugConflictTitle'));
    };
    let conflict = await chooseCodex();
    assert.ok((await conflict.getText()).includes(text('deviceSkills.slugConflictDescription')));
    await noBlockingViolations(driver, 'name collision prompt');
    await pressIn(conflict, text('deviceSkills.cancel'));
    await dialogGone(driver, text('deviceSkills.slugConflictTitle'));
    assert.equal(readlinkSync(join(codex, 'alpha')), join(library, 'beta'), 'Cancel sent nothing');
    const install = await dialog(driver, title);
    await pressIn(install, text('deviceSkills.cancel'));
    await dialogGone(driver, title);
    assert.deepEqual((await toasts(driver)).slice(since), []);

    conflict = await chooseCodex();
    await pressIn(conflict, text('deviceSkills.slugConflictReplace'));
    await waitForToast(driver, text('deviceSkills.deployAdded', { name: 'alpha', success: 1 }), since);
    await dialogGone(driver, title);
    assert.equal(readlinkSync(join(codex, 'alpha')), join(library, 'alpha'));
    assert.ok(existsSync(join(library, 'beta', 'SKILL.md')), 'the other skill stays in the library');
  });

  it('keeps a project copy: submits its changes, resolves a divergence keeping both, reinstalls a missing copy', async () => {
    const { driver } = app;
    const since = await toastMark(driver);
    const copy = join(project, '.agents', 'skills', 'proj');
    const skillFile = (folder) => readFileSync(join(folder, 'SKILL.md'), 'utf8');
    writeSkill(join(library, 'proj'), 'proj');
    await selectSidebar(driver, text('nav.globalScope'));
    await waitForCards(driver, ['alpha', 'beta', 'proj']);
    await openMenu(driver, 'proj', text('deviceSkills.addToProject'));
    const install = await dialog(driver, text('deviceSkills.addDeploymentTitle', { name: 'proj' }));
    await noBlockingViolations(driver, 'install to project dialog');
    await (await install.findElement(By.xpath(`.//label[.//span[.="app"]]//input`))).click();
    await pressIn(install, text('deviceSkills.confirmAddDeployment'));
    await waitForToast(driver, text('deviceSkills.deployAdded', { name: 'proj', success: 1 }), since);
    assert.ok(lstatSync(copy).isDirectory() && !lstatSync(copy).isSymbolicLink());
    assert.equal(skillFile(copy), skillFile(join(library, 'proj')));
    await selectScope(driver, text('nav.projects'));
    await selectSidebar(driver, 'app');
    await waitForCards(driver, ['proj']);

    // Changed in the project only: Submit takes the copy back into the library.
    appendFileSync(join(copy, 'SKILL.md'), 'Edited in the project.\n');
    await cardShowing(driver, 'proj', text('deviceSkills.projectLocalBadge'));
    await onCard(driver, 'proj', text('deviceSkills.submitProject'), async (card) =>
      clickFree(driver, await card.findElement(By.xpath(`.//button[normalize-space(.)="${text('deviceSkills.submitProject')}"]`))));
    await waitForToast(driver, text('deviceSkills.projectPulled', { name: 'proj' }), since);
    assert.ok(skillFile(join(library, 'proj')).includes('Edited in the project.'));
    assert.equal(skillFile(copy), skillFile(join(library, 'proj')));

    // Changed on both sides: keep both leaves the project's version beside the library's.
    appendFileSync(join(copy, 'SKILL.md'), 'Project side.\n');
    appendFileSync(join(library, 'proj', 'SKILL.md'), 'Device side.\n');
    await cardShowing(driver, 'proj', text('deviceSkills.projectDivergedBadge'));
    await openMenu(driver, 'proj', text('deviceSkills.resolveProjectConflict'));
    const resolve = await dialog(driver, text('deviceSkills.projectConflictTitle'));
    await noBlockingViolations(driver, 'project conflict dialog');
    await pressIn(resolve, text('deviceSkills.projectConflictKeepBoth'));
    await waitForToast(driver, text('deviceSkills.projectResolved', { name: 'proj' }), since);
    const backups = readdirSync(join(project, '.agents', 'skills')).filter((n) => /^proj-diverged-backup-.+-[0-9a-f]{32}$/.test(n));
    assert.equal(backups.length, 1, readdirSync(join(project, '.agents', 'skills')).join(', '));
    assert.ok(skillFile(join(project, '.agents', 'skills', backups[0])).includes('Project side.'));
    assert.ok(skillFile(copy).includes('Device side.') && !skillFile(copy).includes('Project side.'));
    // The kept folder is a skill of the project of its own, beside the library's copy.
    await waitForCards(driver, ['proj', 'proj']);

    // The project folder went away (moved, or a drive not mounted): the copy is missing, while a
    // copy deleted from a project that is still there is forgotten by the next refresh. Reinstall
    // to project writes the copy anew from the library.
    renameSync(project, `${project}-moved`);
    await onCard(driver, 'proj', text('deviceSkills.projectMissingBadge'), (broken) =>
      openMenu(driver, 'proj', text('deviceSkills.redeployProject'), broken));
    await waitForToast(driver, text('deviceSkills.projectPushed', { name: 'proj' }), since);
    assert.deepEqual(readdirSync(copy), ['SKILL.md']);
    assert.equal(skillFile(copy), skillFile(join(library, 'proj')));
    assert.ok(existsSync(join(`${project}-moved`, '.agents', 'skills', backups[0], 'SKILL.md')), 'the moved project is left alone');
  });
});
