// The cloud actions of the device skills page on the real program against the cloud stand-in
// over HTTPS, signed in by e-mail code: a skill found in a tool's folder uploaded through the
// claim (its files in the blob store under their SHA-256), an update whose new version brings an
// executable file (asked first, then the files on disk are the new version's), a new version kept
// back by content review until the stand-in approves it, and an upload failing at the blob store
// (error answer, dropped connection) or answering slowly: the shown text, one upload attempt per
// press, and the local folder intact; the similar-skill question of a claim, a cloud conflict taken
// from the cloud, roll back, reset and unlink from the detail, and the choice of space once a team
// can receive uploads. Overwriting a cloud skill another library skill already holds is refused
// before anything is uploaded. A tool's skill installed into another tool goes through the library
// and the personal space, and its card then names that space; new display information of a linked
// skill reaches its cloud listing.
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { mkdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';

import { By, Key, until } from 'selenium-webdriver';

import { invokeInPage, startSession, tempHome } from './support/app.mjs';
import {
  cardShowing, clickFree, dialog, dialogGone, noBlockingViolations, onCard, openMenu, pressIn, selectSidebar, standInPrograms, toastMark, waitForToast,
  writeSkill,
} from './support/deviceUi.mjs';
import { control, standinEnv, startStandin } from './support/standin.mjs';
import { text } from './support/texts.mjs';
import { openInEnglish, pastedClipboard, saveScreenshot, waitForText } from './support/ui.mjs';

const mailbox = `devcloud${Date.now()}`;
const sha256 = (bytes) => createHash('sha256').update(bytes).digest('hex');
// A text of the cloud client's own failures, as the web build holds it.
const cloudMessage = (key) =>
  readFileSync(new URL('../../web/src/cloud/messages.ts', import.meta.url), 'utf8').match(new RegExp(`\\n  ${key}: '([^']*)',`))[1];

async function signInByEmailCode(driver) {
  await clickFree(driver, await driver.findElement(By.xpath(`//button[normalize-space(.)=${JSON.stringify(text('authDialog.accountTrigger'))}]`)));
  const form = await dialog(driver, text('profile.unifiedLoginTitle'));
  await pressIn(form, text('authDialog.emailLogin'));
  await form.findElement(By.css('input[type="email"], input[role="combobox"]')).sendKeys(`${mailbox}@example.com`);
  await pressIn(form, text('profile.sendCode'));
  await waitForText(driver, '.ui-alert__title', text('profile.developmentCodeTitle'));
  await pressIn(form, text('authDialog.loginNow'));
  await driver.wait(until.stalenessOf(form), 10000);
  await waitForText(driver, '.sidebar__account-name', mailbox);
}

async function requests(standin) {
  return (await control(standin, 'GET', 'requests')).map((entry) => `${entry.method} ${entry.path}`);
}

// Clicks the action button of the card named `name` that shows `label`.
async function pressCardAction(driver, name, label) {
  await onCard(driver, name, label, async (card) => clickFree(driver, await card.findElement(By.xpath(`.//button[normalize-space(.)=${JSON.stringify(label)}]`))));
}

async function libraryPathOf(driver, ownerUserId, librarySkillId, cloudSkillId = null) {
  const listed = await invokeInPage(driver, 'list_library_skills', { ownerUserId, refreshStatus: false });
  assert.ok(listed.ok, JSON.stringify(listed));
  const item = listed.ok.find((entry) => entry.id === librarySkillId || (cloudSkillId !== null && entry.attribution?.cloudSkillId === cloudSkillId));
  return item.libraryPath;
}

// A personal cloud skill seeded with `versions` (text files; `run.sh` executable) and its first
// version installed into the library as the personal page would; resolves to the cloud skill and
// the library folder.
async function installSeeded(driver, standin, user, space, name, versions) {
  const files = (contents) => Object.entries(contents).map(([path, content]) => ({ path, content, executable: path === 'run.sh' }));
  const seeded = await control(standin, 'POST', 'seed', {
    skills: [{
      workspaceId: space.id, createdByUserId: user.id, name, slug: name, description: `About ${name}.`,
      versions: versions.map(([versionNo, contents]) => ({ versionNo, files: files(contents) })),
    }],
  });
  const [skill] = seeded.skills;
  const [first] = skill.versions;
  const installed = await invokeInPage(driver, 'install_cloud_skill_to_library', {
    ownerUserId: user.id, directoryName: name, manifest: first.manifest,
    files: Object.entries(versions[0][1]).map(([path, content]) => ({ path, content: [...Buffer.from(content)] })),
    cloudSkillId: skill.id, cloudVersionId: first.id, workspaceId: space.id, workspaceType: 'personal', targetInstanceIds: [],
    targetProjectRoots: [], confirmOverwrite: false, listing: { name, description: `About ${name}.`, icon: null, version: versions[0][0], tags: null },
  });
  assert.ok(installed.ok, JSON.stringify(installed));
  return { skill, libraryPath: await libraryPathOf(driver, user.id, installed.ok.librarySkillId) };
}

async function openDevicePage(driver, scope) {
  await selectSidebar(driver, scope);
  await driver.wait(until.elementLocated(By.css('.device-skills-page')), 10000);
}

describe('cloud actions of the device page', { timeout: 300000 }, () => {
  let home;
  let standin;
  let app;
  let claude;
  let user;
  let space;

  before(async () => {
    standin = await startStandin();
    home = tempHome();
    claude = join(home.env.HOME, '.claude', 'skills');
    mkdirSync(claude, { recursive: true });
    const bin = standInPrograms(home.root);
    app = await startSession(home, { ...standinEnv(standin), PATH: `${bin}:${process.env.PATH}` });
    const { driver } = app;
    await openInEnglish(driver);
    await signInByEmailCode(driver);
    const state = await control(standin, 'GET', 'state');
    user = state.users.find((u) => u.email === `${mailbox}@example.com`);
    space = state.workspaces.find((w) => w.workspaceType === 'personal' && w.members[user.id]?.role === 'owner');
  });

  after(async () => {
    await app?.stop();
    await standin?.stop();
    home?.cleanup();
  });

  it('uploads a skill found in a tool folder through the upload dialog; the personal space lists it and the blob store holds its files', async () => {
    const { driver } = app;
    const folder = join(claude, 'release-helper');
    writeSkill(folder, 'release-helper', 'Helps with releases.');
    writeFileSync(join(folder, 'checklist.md'), '- tag\n- notes\n');
    await openDevicePage(driver, 'Claude Code');
    const mark = await toastMark(driver);
    await pressCardAction(driver, 'release-helper', text('deviceSkills.upload'));
    const form = await dialog(driver, text('deviceSkills.ingestDialogTitle'));
    await driver.wait(until.elementLocated(By.xpath(`//div[@role="dialog"]//button[normalize-space(.)=${JSON.stringify(text('deviceSkills.ingestConfirm'))}][not(@disabled)]`)), 10000);
    await noBlockingViolations(driver, 'upload dialog (claim)');
    await saveScreenshot(driver, 'device-cloud-claim-dialog');
    await pressIn(form, text('deviceSkills.ingestConfirm'));
    await waitForToast(driver, text('deviceSkills.uploadToCloudSuccess', { name: 'release-helper' }), mark, 30000);

    const state = await control(standin, 'GET', 'state');
    const skill = state.skills.find((s) => s.workspaceId === space.id && s.name === 'release-helper');
    assert.ok(skill, JSON.stringify(state.skills));
    const version = state.versions.find((v) => v.id === skill.latestVersionId);
    assert.equal(version.versionNo, '1.0.0');
    const files = Object.fromEntries(version.manifest.files.map((f) => [f.path, f.blobHash]));
    assert.deepEqual(Object.keys(files).sort(), ['SKILL.md', 'checklist.md']);
    for (const [path, hash] of Object.entries(files)) {
      assert.equal(hash, sha256(readFileSync(join(folder, path))), path);
      assert.ok(state.blobs.includes(hash), `blob of ${path}`);
    }

    // A folder named like a cloud skill made elsewhere: the claim asks about that skill first, and
    // "Overwrite existing Skill" gives it a new version instead of making a second skill.
    const [made] = (await control(standin, 'POST', 'seed', {
      skills: [{
        workspaceId: space.id, createdByUserId: user.id, name: 'shared-notes', slug: 'shared-notes', description: 'Made on another device.',
        versions: [{ versionNo: '1.0.0', files: [{ path: 'SKILL.md', content: '# Shared notes\n' }] }],
      }],
    })).skills;
    const twin = join(claude, 'shared-notes');
    writeSkill(twin, 'shared-notes', 'Notes kept here too.');
    const twinMark = await toastMark(driver);
    await pressCardAction(driver, 'shared-notes', text('deviceSkills.upload'));
    const twinForm = await dialog(driver, text('deviceSkills.ingestDialogTitle'));
    await driver.wait(until.elementLocated(By.xpath(`//div[@role="dialog"]//button[normalize-space(.)=${JSON.stringify(text('deviceSkills.ingestConfirm'))}][not(@disabled)]`)), 10000);
    await pressIn(twinForm, text('deviceSkills.ingestConfirm'));
    const similar = await dialog(driver, text('skills.similarConflictTitle'));
    assert.ok((await similar.getText()).includes(text('skills.similarConflictDescription', { localName: 'shared-notes', cloudName: 'shared-notes' })));
    await noBlockingViolations(driver, 'similar skill dialog');
    await saveScreenshot(driver, 'device-cloud-similar-skill');
    await pressIn(similar, text('skills.overwriteExisting'));
    await waitForToast(driver, text('deviceSkills.uploadToCloudSuccess', { name: 'shared-notes' }), twinMark, 30000);
    const after = await control(standin, 'GET', 'state');
    assert.deepEqual(after.skills.filter((s) => s.workspaceId === space.id && s.name === 'shared-notes').map((s) => s.id), [made.id]);
    const twinVersion = after.versions.find((v) => v.id === after.skills.find((s) => s.id === made.id).latestVersionId);
    assert.notEqual(twinVersion.id, made.versions[0].id);
    assert.equal(twinVersion.manifest.files.find((f) => f.path === 'SKILL.md').blobHash, sha256(readFileSync(join(twin, 'SKILL.md'))));

    await clickFree(driver, await driver.findElement(By.xpath(`//button[contains(@class,"sidebar__asset-item")][.//span[.=${JSON.stringify(text('nav.personalSkills'))}]]`)));
    await driver.wait(async () => {
      const cards = await driver.executeScript(
        `return [...document.querySelectorAll('.cloud-skill-card')].map((c) => [c.querySelector('.cloud-skill-card__name')?.textContent, c.querySelector('.cloud-skill-card__version')?.textContent ?? null]);`,
      );
      return cards.some(([name, v]) => name === 'release-helper' && v === 'v1.0.0');
    }, 20000, 'waiting for the personal space to list release-helper v1.0.0');
  });

  it('installs a tool\'s skill into another tool through the library: once uploaded the card names its space, not "Missing in cloud"; new display info reaches the cloud listing', async () => {
    const { driver } = app;
    mkdirSync(join(home.env.HOME, '.codex', 'skills'), { recursive: true });
    writeSkill(join(claude, 'handoff'), 'handoff', 'Hands work over.');
    await openDevicePage(driver, 'Claude Code');
    await cardShowing(driver, 'handoff', 'handoff');
    const mark = await toastMark(driver);
    await openMenu(driver, 'handoff', text('deviceSkills.deployToAgents'));
    await pressIn(await dialog(driver, text('deviceSkills.deployToAgents')), text('deviceSkills.confirmAddDeployment'));
    const install = await dialog(driver, text('deviceSkills.addDeploymentTitle', { name: 'handoff' }));
    await clickFree(driver, await install.findElement(By.xpath('.//label[.//span[.="Codex"]]//input')));
    await pressIn(install, text('deviceSkills.confirmAddDeployment'));
    await waitForToast(driver, text('deviceSkills.deployAdded', { name: 'handoff', success: 1 }), mark, 30000);
    const uploaded = await driver.wait(async () => {
      const state = await control(standin, 'GET', 'state');
      return state.skills.find((s) => s.workspaceId === space.id && s.name === 'handoff' && s.latestVersionId !== null);
    }, 30000, 'waiting for the upload of handoff');

    await selectSidebar(driver, text('nav.globalScope'));
    const card = await cardShowing(driver, 'handoff', text('deviceSkills.personalLibrary'));
    assert.ok(!(await card.getAttribute('textContent')).includes(text('skillDetail.cloudMissing')));

    await openMenu(driver, 'handoff', text('deviceSkills.editDisplayInfo'));
    const form = await dialog(driver, text('deviceSkills.editInfoDialogTitle'));
    await noBlockingViolations(driver, 'edit display info dialog');
    const name = await form.findElement(By.xpath('.//input[@required][1]'));
    await name.click();
    await driver.actions().keyDown(Key.CONTROL).sendKeys('a').keyUp(Key.CONTROL).sendKeys('Handoff notes').perform();
    const saved = await toastMark(driver);
    await pressIn(form, text('deviceSkills.editInfoConfirm'));
    await waitForToast(driver, text('deviceSkills.editInfoSaved', { name: 'Handoff notes' }), saved);
    const patched = (await control(standin, 'GET', 'state')).skills.find((s) => s.id === uploaded.id);
    assert.equal(patched.name, 'Handoff notes');
    const listed = await invokeInPage(driver, 'list_library_skills', { ownerUserId: user.id, refreshStatus: false });
    assert.equal(listed.ok.find((item) => item.attribution?.cloudSkillId === uploaded.id)?.listingSyncState, 'synced');
    const renamed = await cardShowing(driver, 'Handoff notes', text('deviceSkills.personalLibrary'));
    assert.ok(!(await renamed.getAttribute('textContent')).includes(text('deviceSkills.reupload')));
  });

  it('shares an uploaded skill from its card: the install link of its latest version with the two-line text', async () => {
    const { driver } = app;
    await openDevicePage(driver, text('nav.globalScope'));
    const mark = await toastMark(driver);
    await onCard(driver, 'release-helper', 'release-helper', async (card) => openMenu(driver, 'release-helper', text('deviceSkills.share'), card));
    await waitForToast(driver, text('deviceSkills.installPromptShared'), mark);
    const pasted = await pastedClipboard(driver);
    const [first, second] = text('deviceSkills.installShareText', { name: 'release-helper', url: '\u0000' }).split('\n');
    assert.equal(second, '\u0000');
    const lines = pasted.split('\n');
    assert.equal(lines.length, 2, pasted);
    assert.equal(lines[0], first);
    assert.match(lines[1], /^https?:\/\/\S+$/);
    const skill = (await control(standin, 'GET', 'state')).skills.find((k) => k.workspaceId === space.id && k.name === 'release-helper');
    const created = (await control(standin, 'GET', 'requests')).filter((r) => r.method === 'POST' && r.path === '/v1/install-prompts');
    assert.equal(created.length, 1, JSON.stringify(created));
    assert.equal(created[0].body.skillId, skill.id);
    assert.equal(created[0].body.versionId, skill.latestVersionId);
  });

  it('"Overwrite existing Skill" for a cloud skill another library skill here is linked with: refused before any upload, folders kept', async () => {
    const { driver } = app;
    const before = await control(standin, 'GET', 'state');
    const made = before.skills.find((s) => s.workspaceId === space.id && s.name === 'shared-notes');
    const versionsOf = (state) => state.versions.filter((v) => v.skillId === made.id).map((v) => v.id);
    const linkedTo = async () =>
      (await invokeInPage(driver, 'list_library_skills', { ownerUserId: user.id, refreshStatus: false })).ok
        .filter((item) => item.attribution?.cloudSkillId === made.id).map((item) => item.libraryPath);
    const holder = await linkedTo();
    assert.equal(holder.length, 1, 'shared-notes is linked with the cloud skill from the step before');

    // Another skill whose author gave it the cloud skill's slug: the claim asks about that skill.
    const other = join(claude, 'notes-copy');
    mkdirSync(other, { recursive: true });
    const original = '---\nname: notes-copy\nslug: shared-notes\ndescription: A second copy.\n---\n# Notes copy\n';
    writeFileSync(join(other, 'SKILL.md'), original);
    const twinOriginal = readFileSync(join(claude, 'shared-notes', 'SKILL.md'), 'utf8');
    await openDevicePage(driver, 'Claude Code');
    await control(standin, 'DELETE', 'requests');
    const mark = await toastMark(driver);
    await pressCardAction(driver, 'notes-copy', text('deviceSkills.upload'));
    const form = await dialog(driver, text('deviceSkills.ingestDialogTitle'));
    await driver.wait(until.elementLocated(By.xpath(`//div[@role="dialog"]//button[normalize-space(.)=${JSON.stringify(text('deviceSkills.ingestConfirm'))}][not(@disabled)]`)), 10000);
    await pressIn(form, text('deviceSkills.ingestConfirm'));
    const similar = await dialog(driver, text('skills.similarConflictTitle'));
    assert.ok((await similar.getText()).includes(text('skills.similarConflictDescription', { localName: 'notes-copy', cloudName: 'shared-notes' })));
    await pressIn(similar, text('skills.overwriteExisting'));
    await waitForToast(driver, cloudMessage('overwriteTargetLinkedElsewhere'), mark, 30000);

    // Nothing went to the cloud: no blob, no version, no new cloud skill.
    const paths = await requests(standin);
    assert.deepEqual(paths.filter((p) => p.includes('/blobs') || (!p.startsWith('GET ') && p.includes(`/v1/workspaces/${space.id}/skills`))), [], paths.join('\n'));
    const after = await control(standin, 'GET', 'state');
    assert.deepEqual(versionsOf(after), versionsOf(before));
    assert.equal(after.skills.find((s) => s.id === made.id).latestVersionId, made.latestVersionId);
    assert.equal(after.skills.length, before.skills.length);
    // The link stays with shared-notes, and both folders are as they were.
    assert.deepEqual(await linkedTo(), holder);
    assert.equal(readFileSync(join(other, 'SKILL.md'), 'utf8'), original);
    assert.equal(readFileSync(join(claude, 'shared-notes', 'SKILL.md'), 'utf8'), twinOriginal);
  });

  it('updates a personal skill whose new version holds an executable file: the question comes first, then the files on disk are the new version\'s', async () => {
    const { driver } = app;
    const oldText = '---\nname: deploy-tool\ndescription: Deploys.\n---\n# Deploy\n';
    const newText = '---\nname: deploy-tool\ndescription: Deploys.\n---\n# Deploy\nNow with a script.\n';
    const script = '#!/bin/sh\necho deploy\n';
    const { libraryPath } = await installSeeded(driver, standin, user, space, 'deploy-tool', [
      ['1.0.0', { 'SKILL.md': oldText }],
      ['1.1.0', { 'SKILL.md': newText, 'run.sh': script }],
    ]);
    assert.equal(readFileSync(join(libraryPath, 'SKILL.md'), 'utf8'), oldText);

    // Opened anew, the page reads the library and the catalogue again.
    await driver.findElement(By.css('.sidebar__account-settings')).click();
    await driver.wait(until.elementLocated(By.css('.settings-page')), 10000);
    await openDevicePage(driver, text('nav.globalScope'));
    await pressCardAction(driver, 'deploy-tool', text('deviceSkills.update'));
    const question = await dialog(driver, text('deviceSkills.riskTitle'));
    assert.equal(await question.findElement(By.css('.update-risk-dialog__files')).getText(), 'run.sh');
    await noBlockingViolations(driver, 'update risk dialog');
    // Nothing is written before the answer.
    assert.equal(readFileSync(join(libraryPath, 'SKILL.md'), 'utf8'), oldText);
    const mark = await toastMark(driver);
    await pressIn(question, text('deviceSkills.continueUpdate'));
    await waitForToast(driver, text('deviceSkills.updateSuccess', { name: 'deploy-tool' }), mark, 30000);
    assert.equal(readFileSync(join(libraryPath, 'SKILL.md'), 'utf8'), newText);
    assert.equal(readFileSync(join(libraryPath, 'run.sh'), 'utf8'), script);
    assert.ok((statSync(join(libraryPath, 'run.sh')).mode & 0o100) !== 0, 'run.sh is executable');
  });

  it('submits a new version kept back by content review: the pending notice, then the approval once the stand-in decides', async () => {
    const { driver } = app;
    const state = await control(standin, 'GET', 'state');
    const skill = state.skills.find((s) => s.workspaceId === space.id && s.name === 'deploy-tool');
    const libraryPath = await libraryPathOf(driver, user.id, null, skill.id);
    writeFileSync(join(libraryPath, 'SKILL.md'), '---\nname: deploy-tool\ndescription: Deploys.\n---\n# Deploy\nChanged here.\n');
    await control(standin, 'POST', 'review-outcomes', { route: 'createSkillVersion', workspaceId: space.id, decision: 'pending', polls: 100000 });
    await clickFree(driver, await driver.findElement(By.css(`button[aria-label="${text('deviceSkills.refresh')}"]`)));
    await pressCardAction(driver, 'deploy-tool', text('deviceSkills.reupload'));
    const form = await dialog(driver, text('deviceSkills.submitDialogTitle'));
    await noBlockingViolations(driver, 'submit dialog');
    const versionField = await form.findElement(By.css('input[placeholder="1.0.0"]'));
    await clickFree(driver, versionField);
    await versionField.sendKeys(Key.END, ...Array(8).fill(Key.BACK_SPACE), '1.2.0');
    await driver.wait(async () => (await versionField.getAttribute('value')) === '1.2.0', 5000);
    await driver.wait(until.elementLocated(By.xpath(`//div[@role="dialog"]//button[normalize-space(.)=${JSON.stringify(text('deviceSkills.submitConfirm'))}][not(@disabled)]`)), 5000);
    const mark = await toastMark(driver);
    await pressIn(form, text('deviceSkills.submitConfirm'));
    await waitForToast(driver, text('deviceSkills.uploadSuccess', { name: 'deploy-tool' }), mark, 30000);
    await waitForToast(driver, text('teamSkills.reviewPendingBatch', { count: 1 }), mark, 10000);
    const pending = (await control(standin, 'GET', 'state')).versions.find((v) => v.skillId === skill.id && v.versionNo === '1.2.0');
    assert.equal(pending.moderationStatus, 'pending');

    await control(standin, 'POST', `reviews/${pending.id}`, { status: 'approved' });
    await waitForToast(driver, text('teamSkills.reviewApproved', { name: 'deploy-tool' }), mark, 30000);
  });

  it('an upload failing at the blob store shows the cleaned text, sends one attempt per press and keeps the folder; a slow answer still ends in one upload', async () => {
    const { driver } = app;
    const folder = join(claude, 'fragile');
    writeSkill(folder, 'fragile', 'Breaks easily.');
    const original = readFileSync(join(folder, 'SKILL.md'), 'utf8');
    await openDevicePage(driver, 'Claude Code');
    const skillsPath = `/v1/workspaces/${space.id}/skills`;
    const attempt = async (confirm) => {
      await control(standin, 'DELETE', 'requests');
      const mark = await toastMark(driver);
      await pressCardAction(driver, 'fragile', text('deviceSkills.upload'));
      const form = await dialog(driver, confirm);
      await driver.wait(until.elementLocated(By.xpath(`//div[@role="dialog"]//button[normalize-space(.)=${JSON.stringify(text('deviceSkills.ingestConfirm'))}][not(@disabled)]`)), 10000);
      await pressIn(form, text('deviceSkills.ingestConfirm'));
      return mark;
    };
    const created = (paths) => paths.filter((p) => p === `POST ${skillsPath}`).length;

    // An error answer naming a server folder: the user reads the fallback text instead.
    await control(standin, 'POST', 'faults', { method: 'PUT', path: '/v1/blobs/*', status: 500, body: { message: 'write failed: /var/lib/blobs/tmp' }, times: -1 });
    let mark = await attempt(text('deviceSkills.ingestDialogTitle'));
    await waitForToast(driver, text('deviceSkills.uploadBatchFailed', { count: 1 }), mark, 30000);
    let paths = await requests(standin);
    assert.equal(created(paths), 1, paths.join('\n'));
    assert.ok(paths.some((p) => p.startsWith(`DELETE ${skillsPath}/`)), 'the half-made cloud skill is removed');
    assert.equal(paths.filter((p) => p.includes('/versions')).length, 0);
    assert.equal(readFileSync(join(folder, 'SKILL.md'), 'utf8'), original);
    assert.equal((await control(standin, 'GET', 'state')).skills.filter((s) => s.name === 'fragile').length, 0);
    // Taken into the library all the same: the library view lists it, still to be uploaded.
    await openDevicePage(driver, text('nav.globalScope'));
    await onCard(driver, 'fragile', text('deviceSkills.upload'), async () => undefined);

    // The connection drops: the network text; the dialog comes back for another try.
    await control(standin, 'DELETE', 'faults');
    await control(standin, 'POST', 'faults', { method: 'PUT', path: '/v1/blobs/*', drop: true, times: -1 });
    mark = await attempt(text('deviceSkills.uploadToCloudPromptTitle'));
    await waitForToast(driver, text('errors.network'), mark, 60000);
    const again = await dialog(driver, text('deviceSkills.uploadToCloudPromptTitle'));
    await noBlockingViolations(driver, 'upload dialog (library skill), shown again after a failure');
    paths = await requests(standin);
    assert.equal(created(paths), 1, paths.join('\n'));
    assert.equal(readFileSync(join(folder, 'SKILL.md'), 'utf8'), original);
    await pressIn(again, text('deviceSkills.cancel'));
    await dialogGone(driver, text('deviceSkills.uploadToCloudPromptTitle'));

    // A slow blob store: the card shows the upload in flight, and one cloud skill results.
    await control(standin, 'DELETE', 'faults');
    await control(standin, 'POST', 'faults', { method: 'PUT', path: '/v1/blobs/*', delayMs: 3000, times: 1 });
    mark = await attempt(text('deviceSkills.uploadToCloudPromptTitle'));
    await waitForToast(driver, text('deviceSkills.uploadToCloudSuccess', { name: 'fragile' }), mark, 30000);
    paths = await requests(standin);
    assert.equal(created(paths), 1, paths.join('\n'));
    assert.equal(paths.filter((p) => p.startsWith('POST ') && p.endsWith('/versions')).length, 1, paths.join('\n'));
    assert.equal((await control(standin, 'GET', 'state')).skills.filter((s) => s.name === 'fragile').length, 1);
    assert.equal(readFileSync(join(folder, 'SKILL.md'), 'utf8'), original);
  });
  it('a cloud conflict: "Use cloud" resolves it, asks about overwriting the local changes and then writes the cloud version', async () => {
    const { driver } = app;
    const base = '---\nname: merge-me\ndescription: Merges.\n---\n# Merge\n';
    const remote = '---\nname: merge-me\ndescription: Merges.\n---\n# Merge\nFrom the cloud.\n';
    const { skill, libraryPath } = await installSeeded(driver, standin, user, space, 'merge-me', [
      ['1.0.0', { 'SKILL.md': base }],
      ['2.0.0', { 'SKILL.md': remote }],
    ]);
    writeFileSync(join(libraryPath, 'SKILL.md'), `${base}Changed on this device.\n`);
    const [conflictId] = (await control(standin, 'POST', 'seed', { conflicts: [{ skillId: skill.id, userId: user.id }] })).conflicts.map((c) => c.id);

    await driver.findElement(By.css('.sidebar__account-settings')).click();
    await driver.wait(until.elementLocated(By.css('.settings-page')), 10000);
    await openDevicePage(driver, text('nav.globalScope'));
    await pressCardAction(driver, 'merge-me', text('deviceSkills.conflict'));
    const question = await dialog(driver, text('deviceSkills.cloudConflictTitle'));
    await driver.wait(async () => (await question.findElements(By.css('.cloud-conflict-dialog__sides li'))).length === 2, 10000);
    await noBlockingViolations(driver, 'cloud conflict dialog');
    const mark = await toastMark(driver);
    await pressIn(question, text('deviceSkills.cloudConflictKeepRemote'));
    await waitForToast(driver, text('deviceSkills.cloudConflictKeptRemote'), mark);
    const overwrite = await dialog(driver, text('deviceSkills.riskOverwriteTitle'));
    await noBlockingViolations(driver, 'update risk dialog (overwrite)');
    assert.ok(readFileSync(join(libraryPath, 'SKILL.md'), 'utf8').includes('Changed on this device.'));
    await pressIn(overwrite, text('deviceSkills.continueUpdate'));
    await waitForToast(driver, text('deviceSkills.updateSuccess', { name: 'merge-me' }), mark, 30000);
    assert.equal(readFileSync(join(libraryPath, 'SKILL.md'), 'utf8'), remote);
    const conflict = (await control(standin, 'GET', 'state')).conflicts.find((c) => c.id === conflictId);
    assert.equal(conflict.status, 'resolved', JSON.stringify(conflict));
  });

  it('from the detail: a roll back to an older cloud version, a reset of local changes, then unlinking from the cloud', async () => {
    const { driver } = app;
    const state = await control(standin, 'GET', 'state');
    const skill = state.skills.find((s) => s.workspaceId === space.id && s.name === 'merge-me');
    const libraryPath = await libraryPathOf(driver, user.id, null, skill.id);
    const [v1] = state.versions.filter((v) => v.skillId === skill.id && v.versionNo === '1.0.0');
    const v1Text = '---\nname: merge-me\ndescription: Merges.\n---\n# Merge\n';
    const openDetail = async () => {
      await driver.wait(async () => (await driver.findElements(By.css('.skill-detail-page'))).length === 0, 10000);
      await onCard(driver, 'merge-me', 'merge-me', async (card) =>
        clickFree(driver, await card.findElement(By.css(`[aria-label="${text('deviceSkills.viewDetails')}: merge-me"]`))));
      return driver.wait(until.elementLocated(By.css('.skill-detail-page')), 10000);
    };

    let page = await openDetail();
    await clickFree(driver, await driver.wait(until.elementLocated(By.xpath(`//*[contains(@class,"skill-detail-page")]//button[normalize-space(.)=${JSON.stringify(text('skillDetail.versions'))}]`)), 10000));
    const row = await driver.wait(until.elementLocated(By.xpath(`//li[contains(@class,"version-list__item")][.//span[.="v 1.0.0"]]`)), 10000);
    await clickFree(driver, await row.findElement(By.xpath(`.//button[normalize-space(.)=${JSON.stringify(text('skillDetail.switchVersion'))}]`)));
    const rollback = await dialog(driver, text('deviceSkills.rollbackVersionConfirmTitle'));
    assert.ok((await rollback.getText()).includes(text('deviceSkills.rollbackVersionConfirmMessage', { name: 'merge-me', version: '1.0.0' })));
    await noBlockingViolations(driver, 'roll back question');
    let mark = await toastMark(driver);
    await pressIn(rollback, text('deviceSkills.rollbackVersion'));
    await waitForToast(driver, text('deviceSkills.rollbackVersionDone', { name: 'merge-me', version: '1.0.0' }), mark, 30000);
    assert.equal(readFileSync(join(libraryPath, 'SKILL.md'), 'utf8'), v1Text);
    assert.ok(v1);

    writeFileSync(join(libraryPath, 'SKILL.md'), `${v1Text}A local slip.\n`);
    await clickFree(driver, await driver.findElement(By.css(`button[aria-label="${text('deviceSkills.refresh')}"]`)));
    // Changed here while the cloud holds a newer version: a conflict, which a reset also settles.
    await onCard(driver, 'merge-me', text('deviceSkills.conflict'), async () => undefined);
    page = await openDetail();
    // The files tab is marked: the copy differs from the version it is based on.
    const filesTab = await driver.wait(until.elementLocated(By.xpath(`//*[contains(@class,"skill-detail-page")]//button[normalize-space(.)=${JSON.stringify(`${text('skillDetail.files')} •`)}]`)), 10000);
    await clickFree(driver, filesTab);
    await clickFree(driver, await driver.wait(until.elementLocated(By.xpath(`//*[contains(@class,"skill-detail-page")]//button[normalize-space(.)=${JSON.stringify(text('deviceSkills.resetSkill'))}]`)), 15000));
    const reset = await dialog(driver, text('deviceSkills.resetSkillTitle'));
    await noBlockingViolations(driver, 'reset question');
    mark = await toastMark(driver);
    await pressIn(reset, text('deviceSkills.resetSkillConfirm'));
    await waitForToast(driver, text('deviceSkills.resetSkillDone', { name: 'merge-me', version: '1.0.0' }), mark, 30000);
    assert.equal(readFileSync(join(libraryPath, 'SKILL.md'), 'utf8'), v1Text);

    await clickFree(driver, await page.findElement(By.xpath(`.//button[normalize-space(.)=${JSON.stringify(text('skillDetail.unbind'))}]`)));
    const unlink = await driver.wait(until.elementLocated(By.xpath(`//div[@role="dialog"][.//h2[normalize-space(.)=${JSON.stringify(text('skillDetail.unbind'))}]]`)), 10000);
    await noBlockingViolations(driver, 'unlink question');
    mark = await toastMark(driver);
    await pressIn(unlink, text('skillDetail.unbind'));
    await waitForToast(driver, text('skillDetail.unbindSuccess', { name: 'merge-me' }), mark, 15000);
    const listed = await invokeInPage(driver, 'list_library_skills', { ownerUserId: user.id, refreshStatus: false });
    assert.equal(listed.ok.find((item) => item.libraryPath === libraryPath)?.attribution ?? null, null);
    assert.equal(readFileSync(join(libraryPath, 'SKILL.md'), 'utf8'), v1Text);
  });

  it('with a team to publish to, "Upload" asks for the space first and the skill goes to the chosen team', async () => {
    const { driver } = app;
    const [teamSpace] = (await control(standin, 'POST', 'seed', {
      workspaces: [{ workspaceType: 'team', name: 'Platform Team', members: [{ userId: user.id, role: 'member' }] }],
    })).workspaces;
    const folder = join(claude, 'team-helper');
    writeSkill(folder, 'team-helper', 'For the team.');
    await openDevicePage(driver, 'Claude Code');
    // The spaces come back with the next poll (window focus, at least 5 s after the last).
    let picker;
    await driver.wait(async () => {
      await driver.executeScript(`window.dispatchEvent(new Event('focus'));`);
      await pressCardAction(driver, 'team-helper', text('deviceSkills.upload'));
      const open = await driver.findElements(By.css('.agent-target-dialog--space-picker[role="dialog"]'));
      if (open.length > 0) {
        picker = open[0];
        return true;
      }
      const claimForm = await dialog(driver, text('deviceSkills.ingestDialogTitle'));
      await pressIn(claimForm, text('deviceSkills.cancel'));
      await dialogGone(driver, text('deviceSkills.ingestDialogTitle'));
      await driver.sleep(1000);
      return false;
    }, 40000, 'waiting for the space picker');
    await driver.wait(async () => (await picker.getText()).includes('Platform Team'), 5000);
    // The personal space and the team each show their avatar, not a bare letter.
    assert.equal((await picker.findElements(By.css('.agent-target-dialog__option .space-picker-dialog__avatar'))).length, 2);
    await noBlockingViolations(driver, 'upload space picker');
    await saveScreenshot(driver, 'device-cloud-space-picker');
    await clickFree(driver, await picker.findElement(By.xpath(`.//label[.//*[normalize-space(.)="Platform Team"]]`)));
    await pressIn(picker, text('deviceSkills.uploadPickSpaceConfirm'));
    const form = await dialog(driver, text('deviceSkills.ingestDialogTitle'));
    await driver.wait(until.elementLocated(By.xpath(`//div[@role="dialog"]//button[normalize-space(.)=${JSON.stringify(text('deviceSkills.ingestConfirm'))}][not(@disabled)]`)), 10000);
    const mark = await toastMark(driver);
    await pressIn(form, text('deviceSkills.ingestConfirm'));
    await waitForToast(driver, text('deviceSkills.uploadToCloudSuccess', { name: 'team-helper' }), mark, 30000);
    const state = await control(standin, 'GET', 'state');
    assert.deepEqual(state.skills.filter((s) => s.name === 'team-helper').map((s) => s.workspaceId), [teamSpace.id]);
  });
});
