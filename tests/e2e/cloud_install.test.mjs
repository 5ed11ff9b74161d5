// Installing cloud skills on the real program against the HTTPS cloud stand-in, in a home where
// two agent tools are detected (stand-in programs on PATH): from the personal space page into a
// tool whose folder of the same name belongs to another skill (the overwrite question, the files
// on disk, the installation report and its acknowledgement, the card's chip), from the device
// page's "Add Skill" dialog, and downloads that fail or lose their connection, which leave no
// half-written folder and keep what was in the way. axe-core checks every dialog on the way.
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';

import { By, until } from 'selenium-webdriver';

import { agentPrograms } from './support/agentPrograms.mjs';
import { invokeInPage, startSession, tempHome } from './support/app.mjs';
import { signInByEmailCode } from './support/cloudSession.mjs';
import { control, standinEnv, startStandin } from './support/standin.mjs';
import { text } from './support/texts.mjs';
import { toastMark, waitForToast } from './support/toasts.mjs';
import { checkAccessibility, openInEnglish, saveScreenshot, waitForText } from './support/ui.mjs';

const mailbox = `installer${Date.now()}`;

function byText(tag, value) {
  return By.xpath(`.//${tag}[normalize-space(.)=${JSON.stringify(value)}]`);
}

const dialogTitled = (title) => By.xpath(`//*[@role="dialog"][.//*[contains(@class,"ui-dialog__title")][normalize-space(.)=${JSON.stringify(title)}]]`);

async function dialog(driver, title) {
  return driver.wait(until.elementLocated(dialogTitled(title)), 10000, `waiting for the dialog "${title}"`);
}

async function gone(driver, title) {
  await driver.wait(async () => (await driver.findElements(dialogTitled(title))).length === 0, 10000, `waiting for "${title}" to close`);
}

async function noBlockingViolations(driver, screen) {
  const { blocking } = await checkAccessibility(driver, screen);
  assert.deepEqual(blocking, [], `${screen}: ${JSON.stringify(blocking)}`);
}

// A folder as { relative path: content }, following links.
function tree(folder, prefix = '') {
  const files = {};
  for (const entry of readdirSync(folder, { withFileTypes: true })) {
    const path = join(folder, entry.name);
    if (entry.isDirectory() || (entry.isSymbolicLink() && existsSync(join(path, '.')))) Object.assign(files, tree(path, `${prefix}${entry.name}/`));
    else files[`${prefix}${entry.name}`] = readFileSync(path, 'utf8');
  }
  return files;
}

const skillFile = (name, body) => `---\nname: ${name}\ndescription: About ${name}\n---\n# ${name}\n${body}\n`;

describe('cloud install', { timeout: 300000 }, () => {
  let home;
  let standin;
  let app;
  let claude;
  let user;
  let space;

  const personalEntry = () => By.xpath(`//button[contains(@class,"sidebar__asset-item")][.//span[.=${JSON.stringify(text('nav.personalSkills'))}]]`);

  async function openMenuItem(skillName, item) {
    const { driver } = app;
    const card = await driver.wait(until.elementLocated(By.xpath(`//li[contains(@class,"cloud-skill-card")][.//h2[.=${JSON.stringify(skillName)}]]`)), 20000);
    await card.findElement(By.css(`button[aria-label="${text('personalSkills.moreActions')}"]`)).click();
    await driver.wait(until.elementLocated(By.xpath(`//*[@role="menu"]//button[@role="menuitem"][normalize-space(.)=${JSON.stringify(item)}]`)), 5000).click();
  }

  async function seedSkill(name, slug, files) {
    await control(standin, 'POST', 'seed', {
      skills: [{ workspaceId: space.id, createdByUserId: user.id, name, slug, description: `About ${name}`, versions: [{ versionNo: '1.0.0', files }] }],
    });
  }

  // Another library skill deployed into Claude Code's folder under `folder`: what a cloud skill
  // of that name collides with.
  async function occupant(folder) {
    const path = join(claude, folder);
    mkdirSync(path, { recursive: true });
    writeFileSync(join(path, 'SKILL.md'), skillFile(`${folder}-local`, 'Written on this device.'));
    writeFileSync(join(path, 'keep.txt'), 'mine');
    const before = tree(path);
    const ingested = await invokeInPage(app.driver, 'ingest_skill_into_library', { paths: [path], projectRoots: null, workspaceId: 'local-notes' });
    assert.ok(ingested.ok, JSON.stringify(ingested));
    assert.deepEqual(tree(path), before);
    return before;
  }

  async function reopenPersonalPage() {
    const { driver } = app;
    await driver.findElement(By.css('.sidebar__account-settings')).click();
    await driver.wait(until.elementLocated(By.css('.settings-page')), 10000);
    await driver.findElement(personalEntry()).click();
    await driver.wait(until.elementLocated(By.css('.personal-skills-page')), 10000);
  }

  async function checkTarget(installDialog, name) {
    await installDialog.findElement(By.xpath(`.//label[contains(@class,"agent-target-dialog__option")][.//span[.=${JSON.stringify(name)}]]//input`)).click();
  }

  before(async () => {
    standin = await startStandin();
    home = tempHome();
    claude = join(home.env.HOME, '.claude', 'skills');
    for (const folder of [claude, join(home.env.HOME, '.codex', 'skills')]) mkdirSync(folder, { recursive: true });
    const bin = agentPrograms(home.root, ['claude', 'codex']);
    app = await startSession(home, { ...standinEnv(standin), PATH: `${bin}:${process.env.PATH}` });
    const { driver } = app;
    await openInEnglish(driver);
  });

  after(async () => {
    await app?.stop();
    await standin?.stop();
    home?.cleanup();
  });

  it('installs from the personal space into a tool holding another skill of that name: asks, overwrites, reports and shows the chip', async () => {
    const { driver } = app;
    user = await signInByEmailCode(driver, standin, mailbox);
    const state = await control(standin, 'GET', 'state');
    space = state.workspaces.find((w) => w.workspaceType === 'personal' && w.members[user.id]?.role === 'owner');
    const cloudFiles = { 'SKILL.md': skillFile('Release Notes', 'The cloud version.'), 'templates/entry.md': '## {version}\n' };
    await seedSkill('Release Notes', 'release-notes', Object.entries(cloudFiles).map(([path, content]) => ({ path, content })));
    const before = await occupant('release-notes');

    await driver.findElement(personalEntry()).click();
    await driver.wait(async () => {
      await driver.executeScript(`window.dispatchEvent(new Event('focus'));`);
      return (await driver.findElements(By.xpath('//h2[.="Release Notes"]'))).length === 1;
    }, 40000, 'waiting for the personal space to list the skill');
    await control(standin, 'DELETE', 'requests');
    const since = await toastMark(driver);

    await openMenuItem('Release Notes', text('personalSkills.installOther'));
    const installDialog = await dialog(driver, text('personalSkills.installTitle', { name: 'Release Notes' }));
    await waitForText(driver, '.cloud-install-dialog .ui-dialog__description', text('personalSkills.installDescription'));
    await noBlockingViolations(driver, 'install dialog');
    await saveScreenshot(driver, 'cloud-install-dialog');
    await checkTarget(installDialog, 'Claude Code');
    await installDialog.findElement(byText('button', text('personalSkills.confirmInstall'))).click();

    const prompt = await dialog(driver, text('deviceSkills.slugConflictTitle'));
    await noBlockingViolations(driver, 'overwrite question');
    assert.deepEqual(tree(join(claude, 'release-notes')), before, 'nothing changes before the answer');
    await prompt.findElement(byText('button', text('deviceSkills.slugConflictReplace'))).click();
    await waitForToast(driver, text('personalSkills.installSuccess', { name: 'Release Notes' }), since);
    await gone(driver, text('personalSkills.installTitle', { name: 'Release Notes' }));

    assert.deepEqual(tree(join(claude, 'release-notes')), cloudFiles);
    // The installation is reported after the toast, in the background: wait for its ack.
    const skill = (await control(standin, 'GET', 'state')).skills.find((k) => k.name === 'Release Notes');
    const installationsPath = `/v1/workspaces/${space.id}/skills/${skill.id}/installations`;
    let log = [];
    await driver
      .wait(async () => {
        log = await control(standin, 'GET', 'requests');
        return log.some((r) => r.method === 'POST' && r.path === installationsPath) && log.some((r) => r.method === 'POST' && /^\/v1\/installations\/[^/]+\/ack$/.test(r.path));
      }, 15000)
      .catch(() => {});
    const after = await control(standin, 'GET', 'state');
    const version = after.versions.find((v) => v.id === skill.latestVersionId);
    const created = log.find((r) => r.method === 'POST' && r.path === installationsPath);
    assert.ok(created, log.map((r) => `${r.method} ${r.path}`).join('\n'));
    assert.equal(created.body.localPath, join(claude, 'release-notes'));
    const installation = after.installations.find((i) => i.skillId === skill.id);
    assert.ok(installation, JSON.stringify(after.installations));
    const ack = log.find((r) => r.method === 'POST' && r.path === `/v1/installations/${installation.id}/ack`);
    assert.ok(ack, log.map((r) => `${r.method} ${r.path}`).join('\n'));
    assert.deepEqual(ack.body, { versionId: version.id, contentHash: version.contentHash });
    assert.ok(ack.seq > created.seq);

    const chips = () => driver.executeScript(
      `return [...document.querySelectorAll('.cloud-skill-card')].filter((c) => c.querySelector('h2').textContent === 'Release Notes')
        .flatMap((c) => [...c.querySelectorAll('.install-target-chips__row .install-target-chip')].map((chip) => chip.textContent.trim()));`,
    );
    await driver.wait(async () => (await chips()).includes('Claude Code'), 15000, 'waiting for the chip');
    await noBlockingViolations(driver, 'personal space with an installed skill');
    await saveScreenshot(driver, 'cloud-install-chip');
  });

  it('adds a cloud skill from the device page\'s "Add Skill" dialog: the target choice, the files, and the item turns "Added"', async () => {
    const { driver } = app;
    const cloudFiles = { 'SKILL.md': skillFile('Code Review', 'Review the diff.') };
    await seedSkill('Code Review', 'code-review', [{ path: 'SKILL.md', content: cloudFiles['SKILL.md'] }]);
    await driver.findElement(By.xpath(`//section[contains(@class,"sidebar__scope")]//button[contains(normalize-space(.), ${JSON.stringify(text('nav.globalScope'))})]`)).click();
    await driver.wait(until.elementLocated(By.css('.device-skills-page')), 10000);
    const since = await toastMark(driver);

    const addButton = By.xpath(`//*[contains(@class,"page-header")]//button[normalize-space(.)=${JSON.stringify(text('deviceSkills.addSkill'))}]`);
    const item = By.xpath(`//article[contains(@class,"skill-install-card")][.//*[contains(@class,"skill-install-card__name-text")][.="Code Review"]]`);
    // The catalogue of the new skill arrives with the next poll of the page.
    await driver.wait(async () => {
      if ((await driver.findElements(dialogTitled(text('deviceSkills.addSkill')))).length === 0) await driver.findElement(addButton).click();
      await driver.executeScript(`window.dispatchEvent(new Event('focus'));`);
      return (await driver.findElements(item)).length === 1;
    }, 40000, 'waiting for the add dialog to list the skill');
    const addDialog = await dialog(driver, text('deviceSkills.addSkill'));
    const tabs = await addDialog.findElement(By.css(`[role="group"][aria-label="${text('deviceSkills.addSkillTabsLabel')}"]`));
    assert.equal(await tabs.findElement(byText('button', text('nav.personalSkills'))).getAttribute('aria-pressed'), 'true');
    const names = await driver.executeScript(`return [...document.querySelectorAll('.skill-install-card__name-text')].map((n) => n.textContent).sort();`);
    assert.deepEqual(names, ['Code Review', 'Release Notes']);
    assert.equal((await driver.findElements(By.xpath(`//article[contains(@class,"skill-install-card--installed")][.//*[.="Release Notes"]]`))).length, 1);
    await noBlockingViolations(driver, 'add skill dialog');
    await saveScreenshot(driver, 'add-skill-dialog');

    await driver.findElement(item).findElement(By.css(`button[aria-label="${text('deviceSkills.addToSkill')}"]`)).click();
    const choice = await dialog(driver, text('deviceSkills.addSkillTargetTitle', { name: 'Code Review' }));
    const checked = await driver.executeScript(
      `return [...arguments[0].querySelectorAll('.agent-target-dialog__option')].map((o) => [o.querySelector('.agent-target-dialog__label').textContent, o.querySelector('input').checked]);`,
      choice,
    );
    assert.deepEqual(checked, [['Claude Code', true], ['Codex', false]]);
    await noBlockingViolations(driver, 'add skill target choice');
    await choice.findElement(byText('button', text('deviceSkills.confirmAddSkill'))).click();
    await waitForToast(driver, text('deviceSkills.addSkillSuccess', { name: 'Code Review' }), since);
    await driver.wait(
      async () => (await driver.findElements(By.xpath(`//article[contains(@class,"skill-install-card--installed")][.//*[.="Code Review"]]//*[@aria-label=${JSON.stringify(text('deviceSkills.addedToSkill'))}]`))).length === 1,
      20000,
      'waiting for the item to turn "Added"',
    );
    assert.deepEqual(tree(join(claude, 'code-review')), cloudFiles);
    assert.equal(existsSync(join(home.env.HOME, '.codex', 'skills', 'code-review')), false);
    await driver.findElement(By.css('.add-skill-dialog .ui-dialog__close')).click();
    await gone(driver, text('deviceSkills.addSkill'));
  });

  it('a download the service refuses or drops leaves no half-written folder and keeps the skill in the way', async () => {
    const { driver } = app;
    await seedSkill('Broken Digest', 'broken-digest', [{ path: 'SKILL.md', content: skillFile('Broken Digest', 'x') }, { path: 'more.md', content: 'more' }]);
    await seedSkill('Weekly Notes', 'weekly-notes', [{ path: 'SKILL.md', content: skillFile('Weekly Notes', 'cloud') }]);
    const occupied = await occupant('weekly-notes');
    await reopenPersonalPage();
    await driver.wait(async () => {
      await driver.executeScript(`window.dispatchEvent(new Event('focus'));`);
      return (await driver.findElements(By.xpath('//h2[.="Weekly Notes"] | //h2[.="Broken Digest"]'))).length === 2;
    }, 40000, 'waiting for the new skills');
    const library = join(home.env.HOME, '.agents', 'skills');
    const libraryBefore = tree(library);

    // Refused: the service's own text reaches the toast, the dialog stays open.
    await control(standin, 'POST', 'faults', { method: 'GET', path: '/v1/blobs/*', status: 404, rawBody: '', times: -1 });
    let since = await toastMark(driver);
    await openMenuItem('Broken Digest', text('personalSkills.installOther'));
    const title = text('personalSkills.installTitle', { name: 'Broken Digest' });
    let installDialog = await dialog(driver, title);
    await checkTarget(installDialog, 'Codex');
    await installDialog.findElement(byText('button', text('personalSkills.confirmInstall'))).click();
    await waitForToast(driver, 'Blob 下载失败 (404)', since);
    assert.equal((await driver.findElements(dialogTitled(title))).length, 1);
    assert.equal(existsSync(join(home.env.HOME, '.codex', 'skills', 'broken-digest')), false);
    assert.deepEqual(tree(library), libraryBefore);
    await control(standin, 'DELETE', 'faults');
    await installDialog.findElement(byText('button', text('personalSkills.cancel'))).click();
    await gone(driver, title);

    // Dropped during the download that follows "overwrite": the skill in the way stays as it was.
    since = await toastMark(driver);
    await openMenuItem('Weekly Notes', text('personalSkills.installOther'));
    installDialog = await dialog(driver, text('personalSkills.installTitle', { name: 'Weekly Notes' }));
    await checkTarget(installDialog, 'Claude Code');
    await installDialog.findElement(byText('button', text('personalSkills.confirmInstall'))).click();
    const prompt = await dialog(driver, text('deviceSkills.slugConflictTitle'));
    await control(standin, 'POST', 'faults', { method: 'GET', path: '/v1/blobs/*', drop: true, times: -1 });
    await prompt.findElement(byText('button', text('deviceSkills.slugConflictReplace'))).click();
    await waitForToast(driver, text('errors.network'), since, 60000);
    await control(standin, 'DELETE', 'faults');
    assert.deepEqual(tree(join(claude, 'weekly-notes')), occupied);
    assert.deepEqual(tree(library), libraryBefore);
    await noBlockingViolations(driver, 'install dialog after a failed download');
  });
});
