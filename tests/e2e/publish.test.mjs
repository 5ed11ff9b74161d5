// Publishing a personal-space skill into team spaces on the real program against the cloud
// stand-in over HTTPS: the space picker when the user may publish into several teams, a
// publication held for content review until the service approves it, a failed publication that
// shows the product's own text and is not sent again, and the direct publication when only one
// team is left to publish into; and a new icon chosen in a personal skill's detail page, which
// goes to the cloud skill; and a skill found in an agent tool's folder published from the device
// page, which takes it into the library and links it with the published cloud skill.
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';

import { By, until } from 'selenium-webdriver';

import { agentPrograms } from './support/agentPrograms.mjs';
import { invokeInPage, startSession, tempHome } from './support/app.mjs';
import { pollUntil, signInByEmailCode } from './support/cloudSession.mjs';
import { control, standinEnv, startStandin } from './support/standin.mjs';
import { text } from './support/texts.mjs';
import { toastMark, toasts as toastsShown, waitForToast } from './support/toasts.mjs';
import { checkAccessibility, openInEnglish, saveScreenshot, waitForText } from './support/ui.mjs';

const mailbox = `publish${Date.now()}`;
// A 1 × 1 PNG: the custom icon picked in the detail page.
const onePixelPng = 'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==';

const byText = (tag, value) => By.xpath(`//${tag}[normalize-space(.)=${JSON.stringify(value)}]`);
const spaceEntry = (name) =>
  By.xpath(`//button[contains(@class,"sidebar__asset-item")][.//span[contains(@class,"sidebar__asset-label")][.=${JSON.stringify(name)}]]`);
const pickerDialog = By.css('.space-picker-dialog[role="dialog"]');

async function openMenuItem(driver, skillName, item) {
  const card = await driver.findElement(By.xpath(`//li[contains(@class,"cloud-skill-card")][.//h2[.=${JSON.stringify(skillName)}]]`));
  await card.findElement(By.css(`button[aria-label="${text('personalSkills.moreActions')}"]`)).click();
  await driver.wait(until.elementLocated(By.xpath(`//*[@role="menu"]//button[@role="menuitem"][normalize-space(.)=${JSON.stringify(item)}]`)), 5000).click();
}

// The publications the service received into one space.
async function publications(standin, spaceId) {
  const log = await control(standin, 'GET', 'requests');
  return log.filter((entry) => entry.method === 'POST' && entry.path === `/v1/workspaces/${spaceId}/skills/publish-from-personal`);
}

async function skillsIn(standin, spaceId) {
  return (await control(standin, 'GET', 'state')).skills.filter((skill) => skill.workspaceId === spaceId);
}

describe('publishing into team spaces', { timeout: 300000 }, () => {
  let home;
  let standin;
  let app;
  let skills;
  let teamA;
  let teamB;
  let personalId;

  before(async () => {
    standin = await startStandin();
    home = tempHome();
    // Codex is installed and holds one skill of its own, which the start-up scan finds.
    const codexSkill = join(home.env.HOME, '.codex', 'skills', 'pdf-tools');
    mkdirSync(codexSkill, { recursive: true });
    writeFileSync(join(codexSkill, 'SKILL.md'), '---\nname: PDF Tools\ndescription: Reads PDFs.\n---\n# PDF Tools\n');
    const bin = agentPrograms(home.root, ['codex']);
    app = await startSession(home, { ...standinEnv(standin), PATH: `${bin}:${process.env.PATH}` });
    const { driver } = app;
    await openInEnglish(driver);

    const user = await signInByEmailCode(driver, standin, mailbox);
    const state = await control(standin, 'GET', 'state');
    const personal = state.workspaces.find((w) => w.workspaceType === 'personal' && w.members[user.id]?.role === 'owner');
    personalId = personal.id;
    const member = [{ userId: user.id, role: 'member' }];
    const seeded = await control(standin, 'POST', 'seed', {
      workspaces: [
        { workspaceType: 'team', name: 'Team A', members: member },
        { workspaceType: 'team', name: 'Team B', members: member },
      ],
      skills: [
        { workspaceId: personal.id, createdByUserId: user.id, name: 'Release Notes', slug: 'release-notes', description: 'Drafts release notes.', versions: [{ versionNo: '1.0.0', files: [{ path: 'SKILL.md', content: '# Release Notes\n' }] }] },
        { workspaceId: personal.id, createdByUserId: user.id, name: 'Code Review', slug: 'code-review', description: 'Reviews diffs.', versions: [{ versionNo: '2.0.0', files: [{ path: 'SKILL.md', content: '# Code Review\n' }] }] },
      ],
    });
    [teamA, teamB] = seeded.workspaces.map((w) => w.id);
    skills = Object.fromEntries(seeded.skills.map((s) => [s.name, s.id]));

    await driver.findElement(spaceEntry(text('nav.personalSkills'))).click();
    await pollUntil(
      driver,
      async () => (await driver.findElements(By.css('.cloud-skill-card__name'))).length === 2 && (await driver.findElements(spaceEntry('Team B'))).length === 1,
      'waiting for the personal skills and both teams',
    );
  });

  after(async () => {
    await app?.stop();
    await standin?.stop();
    home?.cleanup();
  });

  it('"Publish to team" asks which team; the publication waits for review and the approval is announced', async () => {
    const { driver } = app;
    await control(standin, 'DELETE', 'requests');
    // The service holds the publication for review until it is settled below.
    await control(standin, 'POST', 'review-outcomes', { route: 'publishFromPersonal', workspaceId: teamA, decision: 'pending', polls: 1000, retryAfterSeconds: 3 });
    await openMenuItem(driver, 'Release Notes', text('personalSkills.publishTeam'));
    const picker = await driver.wait(until.elementLocated(pickerDialog), 5000);
    await waitForText(driver, '.space-picker-dialog .ui-dialog__title', text('personalSkills.publishPickTeamTitle'));
    await waitForText(driver, '.space-picker-dialog .ui-dialog__description', text('personalSkills.publishPickTeamDescription'));
    const labels = await driver.executeScript(`return [...document.querySelectorAll('.space-picker-dialog .agent-target-dialog__label')].map((l) => l.textContent);`);
    assert.deepEqual(labels, ['Team A', 'Team B']);
    const confirm = await picker.findElement(byText('button', text('personalSkills.publishPickTeamConfirm')));
    assert.equal(await confirm.isEnabled(), false);
    const { blocking } = await checkAccessibility(driver, 'space picker');
    assert.deepEqual(blocking, []);
    await saveScreenshot(driver, 'publish-space-picker');

    await picker.findElement(By.xpath(`.//label[.//span[.="Team A"]]//input`)).click();
    const mark = await toastMark(driver);
    await confirm.click();
    await waitForToast(driver, text('teamSkills.reviewPending', { name: 'Release Notes' }), mark);
    await driver.wait(until.stalenessOf(picker), 5000);
    assert.equal((await driver.findElements(By.css('.ui-toast--info'))).length > 0, true);

    const [held] = await skillsIn(standin, teamA);
    const version = (await control(standin, 'GET', 'state')).versions.find((v) => v.skillId === held.id);
    assert.equal(version.moderationStatus, 'pending');
    await control(standin, 'POST', `reviews/${version.id}`, { status: 'approved' });
    await waitForToast(driver, text('teamSkills.reviewApproved', { name: 'Release Notes' }), mark, 30000);

    const sent = await publications(standin, teamA);
    assert.equal(sent.length, 1);
    assert.deepEqual(sent[0].body, { sourceSkillId: skills['Release Notes'] });
    assert.deepEqual(await publications(standin, teamB), []);
    assert.equal((await skillsIn(standin, teamA)).length, 1);
  });

  it('a publication the service fails shows the product\'s text, keeps the picker and is sent once', async () => {
    const { driver } = app;
    await control(standin, 'DELETE', 'requests');
    // The service's own message names a server folder: it must not reach the screen.
    await control(standin, 'POST', 'faults', {
      method: 'POST', path: `/v1/workspaces/${teamB}/skills/publish-from-personal`, status: 500, body: { message: 'store at /var/lib/skills is locked' },
    });
    await openMenuItem(driver, 'Code Review', text('personalSkills.publishTeam'));
    const picker = await driver.wait(until.elementLocated(pickerDialog), 5000);
    await picker.findElement(By.xpath(`.//label[.//span[.="Team B"]]//input`)).click();
    const mark = await toastMark(driver);
    await picker.findElement(byText('button', text('personalSkills.publishPickTeamConfirm'))).click();
    await waitForToast(driver, text('teamSkills.publishFailed'), mark);
    assert.equal((await driver.findElements(By.css('.ui-toast--error'))).length > 0, true);
    // The choice stays open for another try; cancelling it sends nothing more.
    assert.equal(await picker.isDisplayed(), true);
    await picker.findElement(byText('button', text('personalSkills.cancel'))).click();
    await driver.wait(until.stalenessOf(picker), 5000);

    assert.equal((await publications(standin, teamB)).length, 1);
    assert.deepEqual(await skillsIn(standin, teamB), []);
    assert.equal((await skillsIn(standin, teamA)).length, 1);
  });

  it('with only one team to publish into, "Publish to team" publishes at once without asking', async () => {
    const { driver } = app;
    // Team B goes away (its owner removed it elsewhere); the next space poll drops it.
    await control(standin, 'DELETE', `workspaces/${teamB}`);
    await pollUntil(driver, async () => (await driver.findElements(spaceEntry('Team B'))).length === 0, 'waiting for Team B to go');
    await control(standin, 'DELETE', 'requests');
    const mark = await toastMark(driver);
    await openMenuItem(driver, 'Code Review', text('personalSkills.publishTeam'));
    await waitForToast(driver, text('teamSkills.publishSuccess', { name: 'Code Review' }), mark);
    assert.equal((await driver.findElements(pickerDialog)).length, 0);

    const sent = await publications(standin, teamA);
    assert.equal(sent.length, 1);
    assert.deepEqual(sent[0].body, { sourceSkillId: skills['Code Review'] });
    assert.deepEqual((await skillsIn(standin, teamA)).map((s) => s.name).sort(), ['Code Review', 'Release Notes']);
  });

  it('a custom icon picked in the detail page is uploaded and set on the cloud skill', async () => {
    const { driver } = app;
    const picture = join(home.root, 'icon.png');
    writeFileSync(picture, Buffer.from(onePixelPng, 'base64'));
    // Still the one publication of the test before.
    assert.equal((await publications(standin, teamA)).length, 1);
    await control(standin, 'DELETE', 'requests');
    await driver.findElement(By.xpath('//li[contains(@class,"cloud-skill-card")][.//h2[.="Release Notes"]]//button[contains(@class,"cloud-skill-card__open")]')).click();
    await waitForText(driver, '.skill-detail__title', 'Release Notes');
    // Team A is still there to publish into.
    await driver.findElement(byText('button', text('skillDetail.publishToTeam')));
    await driver.wait(until.elementLocated(By.css('.skill-detail__icon-button')), 10000).click();
    const input = await driver.wait(until.elementLocated(By.css('.skill-icon-editor input[type="file"]')), 10000);
    await driver.executeScript('arguments[0].hidden = false;', input);
    await input.sendKeys(picture);
    await driver.wait(until.elementLocated(By.css('.skill-icon-editor .image-choice-popover__preview')), 10000);
    await driver.findElement(By.css('.skill-detail__title')).click();

    const path = `/v1/workspaces/${personalId}/skills/${skills['Release Notes']}`;
    const isPatch = (e) => e.method === 'PATCH' && e.path === path;
    await driver.wait(async () => (await control(standin, 'GET', 'requests')).some(isPatch), 15000, 'waiting for the icon to be set');
    const log = await control(standin, 'GET', 'requests');
    const patch = log.find(isPatch);
    assert.match(patch.body.icon, /^blob:[0-9a-f]{64}$/);
    const upload = log.find((e) => e.method === 'PUT' && e.path === `/v1/blobs/${patch.body.icon.slice(5)}`);
    assert.ok(upload !== undefined && upload.seq < patch.seq, 'the picture is uploaded before the icon is set');
    const state = await control(standin, 'GET', 'state');
    assert.equal(state.skills.find((k) => k.id === skills['Release Notes']).icon, patch.body.icon);
    assert.equal((await toastsShown(driver)).includes(text('deviceSkills.iconSaveFailed')), false);
    await driver.findElement(By.css('.skill-detail__back')).click();
    await driver.wait(async () => (await driver.findElements(By.css('.skill-detail-page'))).length === 0, 5000, 'waiting for the detail to close');
  });

  it('"Publish to team" on a device card takes the skill into the library, publishes it into the one team and links it', async () => {
    const { driver } = app;
    await control(standin, 'DELETE', 'requests');
    await driver.findElement(By.xpath(`//span[contains(@class,"sidebar__scope-label")][.="Codex"]`)).click();
    const more = await driver.wait(until.elementLocated(By.css(`button[aria-label="${text('deviceSkills.moreActions')}: PDF Tools"]`)), 20000);
    const mark = await toastMark(driver);
    await more.click();
    await driver.wait(until.elementLocated(By.xpath(`//ul[@role="menu"]//button[@role="menuitem"][.=${JSON.stringify(text('deviceSkills.publishToTeam'))}]`)), 5000).click();
    await waitForToast(driver, text('teamSkills.publishSuccess', { name: 'PDF Tools' }), mark, 30000);
    assert.equal((await driver.findElements(pickerDialog)).length, 0);

    const log = await control(standin, 'GET', 'requests');
    const sent = log.filter((e) => e.method === 'POST' && e.path === `/v1/workspaces/${teamA}/skills/publish-from-local`);
    assert.equal(sent.length, 1);
    assert.equal(sent[0].body.name, 'PDF Tools');
    const published = (await skillsIn(standin, teamA)).find((k) => k.name === 'PDF Tools');
    assert.ok(published?.latestVersionId, 'the team holds the published skill with a version');
    const user = (await control(standin, 'GET', 'state')).users.find((u) => u.email === `${mailbox}@example.com`);
    const library = await invokeInPage(driver, 'list_library_skills', { ownerUserId: user.id, refreshStatus: false });
    const linked = library.ok.find((item) => item.attribution?.cloudSkillId === published.id);
    assert.ok(linked, JSON.stringify(library.ok.map((item) => [item.title, item.attribution])));
    assert.deepEqual([linked.attribution.workspaceId, linked.attribution.workspaceType, linked.attribution.baseVersion], [teamA, 'team', published.latestVersionId]);
  });
});
