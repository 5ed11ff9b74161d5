// The members dialog of team spaces and circles on the real program against the cloud stand-in
// over HTTPS: who gets the "Members" button, an admin's limits, role changes, the invitation link
// on the system clipboard, a settings save that is asked for again while it runs, the circle's QR
// card saved through the native save dialog, leaving and disbanding, and what the user sees when
// the service refuses a change or another member deletes the open space.
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import { request as httpsRequest } from 'node:https';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';

import jsQR from 'jsqr';
import { PNG } from 'pngjs';
import { By, Key, until } from 'selenium-webdriver';

import { tempHome } from './support/app.mjs';
import { control, standinEnv, startStandin } from './support/standin.mjs';
import { text } from './support/texts.mjs';
import { checkAccessibility, openInEnglish, pastedClipboard, saveScreenshot, signInByEmailCode, startAnswering, waitForText } from './support/ui.mjs';

const mailbox = `members${Date.now()}`;

const byText = (tag, value) => By.xpath(`//${tag}[normalize-space(.)=${JSON.stringify(value)}]`);
// The same, inside the element it is looked up from.
const withinByText = (tag, value) => By.xpath(`.//${tag}[normalize-space(.)=${JSON.stringify(value)}]`);
const inDialog = (tag, value) => By.xpath(`//*[@role="dialog"]//${tag}[normalize-space(.)=${JSON.stringify(value)}]`);
const spaceEntry = (name) =>
  By.xpath(`//button[contains(@class,"sidebar__asset-item")][.//span[contains(@class,"sidebar__asset-label")][.=${JSON.stringify(name)}]]`);
const membersButton = By.xpath(`//header[contains(@class,"page-header")]//button[normalize-space(.)=${JSON.stringify(text('teamSkills.manageMembers'))}]`);
const manageDialog = By.css('.team-manage-dialog[role="dialog"]');

// A request of another member, sent straight to the service with that member's session.
async function asMember(standin, userId, method, path, body) {
  const { accessToken } = await control(standin, 'POST', 'sessions', { userId });
  const ca = readFileSync(standin.certificate);
  return new Promise((resolve, reject) => {
    const headers = { authorization: `Bearer ${accessToken}`, 'content-type': 'application/json' };
    const req = httpsRequest(`${standin.url}${path}`, { method, ca, headers }, (res) => {
      res.resume();
      res.on('end', () => resolve(res.statusCode));
    });
    req.on('error', reject);
    req.end(body === undefined ? undefined : JSON.stringify(body));
  });
}

async function requestsTo(standin, method, path) {
  return (await control(standin, 'GET', 'requests')).filter((entry) => entry.method === method && entry.path === path);
}

// Polls the space list now: a focus event, repeated until the condition holds (polls keep 5 s apart).
async function pollUntil(driver, condition, what) {
  await driver.wait(async () => {
    await driver.executeScript(`window.dispatchEvent(new Event('focus'));`);
    return condition();
  }, 40000, what);
}

async function openSpace(driver, name) {
  await driver.findElement(spaceEntry(name)).click();
  await waitForText(driver, '.page-header__title', name);
}

async function openMembers(driver) {
  await driver.findElement(membersButton).click();
  const dialog = await driver.wait(until.elementLocated(manageDialog), 5000);
  // The link has been looked up once "Copy link" can be pressed.
  await driver.wait(async () => (await dialog.findElement(inDialog('button', text('teamSkills.inviteLinkCopy'))).isEnabled()), 10000);
  return dialog;
}

async function closeDialog(driver, dialog) {
  await dialog.findElement(By.css(`.ui-dialog__close`)).click();
  await driver.wait(until.stalenessOf(dialog), 5000);
}

async function roleEntries(driver, memberName) {
  const label = text('teamSkills.changeMemberRole', { name: memberName });
  await driver.findElement(By.xpath(`//button[contains(@class,"team-manage-dialog__role-trigger")][span[normalize-space(.)=${JSON.stringify(label)}]]`)).click();
  const menu = await driver.wait(until.elementLocated(By.css('.team-manage-dialog__role-menu')), 5000);
  return { menu, labels: await driver.executeScript(`return [...arguments[0].querySelectorAll('button')].map((b) => b.textContent.trim());`, menu) };
}

async function chooseRole(driver, memberName, label) {
  const { menu } = await roleEntries(driver, memberName);
  await menu.findElement(withinByText('button', label)).click();
}

async function rowRoles(driver) {
  return driver.executeScript(
    `return [...document.querySelectorAll('.team-manage-dialog__member-row')].map((row) => [row.querySelector('.team-manage-dialog__member-name').textContent, row.querySelector('.team-manage-dialog__role-static, .team-manage-dialog__role-current').textContent.trim(), row.querySelector('.team-manage-dialog__role-trigger') !== null]);`,
  );
}

describe('team members', { timeout: 420000 }, () => {
  let home;
  let standin;
  let app;
  let me;
  const ids = {};
  const people = {};

  before(async () => {
    standin = await startStandin();
    home = tempHome();
    app = await startAnswering(home, standinEnv(standin));
    const { driver } = app;
    await openInEnglish(driver);

    await signInByEmailCode(driver, `${mailbox}@example.com`);

    const state = await control(standin, 'GET', 'state');
    me = state.users.find((u) => u.email === `${mailbox}@example.com`).id;
    const { users } = await control(standin, 'POST', 'seed', { users: [{ username: 'Olga' }, { username: 'Adam' }, { username: 'Mia' }] });
    [people.olga, people.adam, people.mia] = users.map((u) => u.id);
    const member = (userId, role) => ({ userId, role });
    const spaces = [
      { name: 'Platform', workspaceType: 'team', members: [member(people.olga, 'owner'), member(me, 'admin'), member(people.adam, 'admin'), member(people.mia, 'member')] },
      { name: 'Readers', workspaceType: 'creator', members: [member(me, 'owner'), member(people.mia, 'member')], inviteLink: { role: 'admin', expiresAt: '2020-01-01T00:00:00.000Z' } },
      { name: 'Guild', workspaceType: 'team', members: [member(people.olga, 'owner'), member(me, 'viewer')] },
      { name: 'Lab', workspaceType: 'team', members: [member(people.olga, 'owner'), member(me, 'admin'), member(people.mia, 'member')] },
      { name: 'Ops', workspaceType: 'team', members: [member(people.olga, 'owner'), member(me, 'admin')] },
    ];
    const { workspaces } = await control(standin, 'POST', 'seed', { workspaces: spaces });
    spaces.forEach((space, index) => (ids[space.name] = workspaces[index].id));
    await pollUntil(driver, async () => (await driver.findElements(spaceEntry('Ops'))).length === 1, 'waiting for the seeded spaces in the sidebar');
  });

  after(async () => {
    await app?.stop();
    await standin?.stop();
    home?.cleanup();
  });

  it('a read-only member gets no "Members" button', async () => {
    const { driver } = app;
    await openSpace(driver, 'Guild');
    assert.equal((await driver.findElements(membersButton)).length, 0);
  });

  it('an admin cannot change another admin and has no "Disband team"; making a member read-only sends "viewer"', async () => {
    const { driver } = app;
    await openSpace(driver, 'Platform');
    const dialog = await openMembers(driver);
    await waitForText(driver, '.team-manage-dialog__members-header', text('teamSkills.membersCount', { count: 4 }));
    assert.deepEqual(await rowRoles(driver), [
      ['Olga', text('teamSkills.roleOwner'), false],
      [mailbox, text('teamSkills.roleAdmin'), true],
      ['Adam', text('teamSkills.roleAdmin'), false],
      ['Mia', text('teamSkills.roleMember'), true],
    ]);
    const { blocking } = await checkAccessibility(driver, 'members dialog');
    assert.deepEqual(blocking, []);
    await saveScreenshot(driver, 'team-members-dialog');

    const own = await roleEntries(driver, mailbox);
    assert.deepEqual(own.labels, [text('teamSkills.leaveTeam')]);
    await driver.actions().sendKeys(Key.ESCAPE).perform();
    const mia = await roleEntries(driver, 'Mia');
    assert.deepEqual(mia.labels, [text('teamSkills.roleMember'), text('teamSkills.roleViewer'), text('teamSkills.removeMember')]);
    const { blocking: menu } = await checkAccessibility(driver, 'member role menu');
    assert.deepEqual(menu, []);
    await saveScreenshot(driver, 'team-members-role-menu');
    await control(standin, 'DELETE', 'requests');
    await mia.menu.findElement(withinByText('button', text('teamSkills.roleViewer'))).click();
    await driver.wait(async () => JSON.stringify(await rowRoles(driver)).includes(JSON.stringify(['Mia', text('teamSkills.roleViewer'), true])), 10000);
    const patches = await requestsTo(standin, 'PATCH', `/v1/workspaces/${ids.Platform}/members/${people.mia}`);
    assert.deepEqual(patches.map((entry) => entry.body), [{ role: 'viewer' }]);

    await dialog.findElement(By.css('[role="tab"]:nth-child(2)')).click();
    await dialog.findElement(By.css('.team-manage-dialog__settings'));
    assert.equal((await dialog.findElements(inDialog('button', text('teamSkills.disbandTeam')))).length, 0);
    const { blocking: settings } = await checkAccessibility(driver, 'space settings tab');
    assert.deepEqual(settings, []);
    await closeDialog(driver, dialog);
  });

  it('"Copy link" in a team space creates a member link and puts address # invitation on the clipboard', async () => {
    const { driver } = app;
    await openSpace(driver, 'Platform');
    const dialog = await openMembers(driver);
    await control(standin, 'DELETE', 'requests');
    await dialog.findElement(inDialog('button', text('teamSkills.inviteLinkCopy'))).click();
    await waitForText(driver, '.ui-toast__message', text('teamSkills.inviteLinkCopied'));
    const posts = await requestsTo(standin, 'POST', `/v1/workspaces/${ids.Platform}/invite-link`);
    assert.deepEqual(posts.map((entry) => entry.body), [{ role: 'member' }]);
    const link = (await control(standin, 'GET', 'state')).workspaces.find((w) => w.id === ids.Platform).inviteLink;
    await closeDialog(driver, dialog);
    assert.equal(await pastedClipboard(driver), `${link.url}#${text('teamSkills.inviteLinkShareText', { name: 'Platform' })}`);
  });

  it('demoted meanwhile, a role change is refused: the service text shows and the page goes on', async () => {
    const { driver } = app;
    await openSpace(driver, 'Platform');
    const dialog = await openMembers(driver);
    await waitForText(driver, '.team-manage-dialog__member-name', 'Mia');
    assert.equal(await asMember(standin, people.olga, 'PATCH', `/v1/workspaces/${ids.Platform}/members/${me}`, { role: 'member' }), 204);
    await chooseRole(driver, 'Mia', text('teamSkills.roleMember'));
    await waitForText(driver, '.ui-toast[role="alert"] .ui-toast__message', 'only the owner or an admin can manage this space');
    assert.equal((await control(standin, 'GET', 'state')).workspaces.find((w) => w.id === ids.Platform).members[people.mia].role, 'viewer');
    await closeDialog(driver, dialog);
    await pollUntil(driver, async () => (await driver.findElements(membersButton)).length === 0, 'waiting for the Members button to go');
    await openSpace(driver, 'Guild');
  });

  it('settings asked for twice while a save runs are sent once more, with both values', async () => {
    const { driver } = app;
    await openSpace(driver, 'Readers');
    const dialog = await openMembers(driver);
    await dialog.findElement(By.css('[role="tab"]:nth-child(2)')).click();
    const name = await dialog.findElement(By.css('.team-manage-dialog__settings-name-row input'));
    const description = await dialog.findElement(By.css('.team-manage-dialog__settings textarea'));
    const path = `/v1/workspaces/${ids.Readers}`;
    await control(standin, 'POST', 'faults', { method: 'PATCH', path, delayMs: 2500, times: 1 });
    await control(standin, 'DELETE', 'requests');
    await name.sendKeys(' Club');
    await description.click();
    await driver.wait(async () => (await requestsTo(standin, 'PATCH', path)).length === 1, 5000);
    await description.sendKeys('Stories we share');
    await name.click();
    await name.sendKeys('!');
    await description.click();
    await driver.wait(async () => (await requestsTo(standin, 'PATCH', path)).length === 2, 10000, 'waiting for the follow-up save');
    await driver.sleep(1500);
    const bodies = (await requestsTo(standin, 'PATCH', path)).map((entry) => entry.body);
    assert.deepEqual(bodies, [
      { name: 'Readers Club', description: '' },
      { name: 'Readers Club!', description: 'Stories we share' },
    ]);
    await waitForText(driver, '.page-header__title', 'Readers Club!');
    await closeDialog(driver, dialog);
  });

  it('in a circle an expired link counts as none; the QR card of a new read-only link is saved through the save dialog', async () => {
    const { driver } = app;
    const dialog = await openMembers(driver);
    await waitForText(driver, '.team-manage-dialog__invite-meta', text('teamSkills.inviteLinkDescription'));
    await waitForText(driver, '.team-manage-dialog__invite .ui-dropdown-select__value', text('teamSkills.roleViewer'));
    await control(standin, 'DELETE', 'requests');
    await dialog.findElement(inDialog('button', text('teamSkills.qrGenerate'))).click();
    const card = await driver.wait(until.elementLocated(By.css('.workspace-qr-dialog[role="dialog"]')), 10000);
    const posts = await requestsTo(standin, 'POST', `/v1/workspaces/${ids.Readers}/invite-link`);
    assert.deepEqual(posts.map((entry) => entry.body), [{ role: 'viewer' }]);
    const link = (await control(standin, 'GET', 'state')).workspaces.find((w) => w.id === ids.Readers).inviteLink;
    const { blocking } = await checkAccessibility(driver, 'QR card dialog');
    assert.deepEqual(blocking, []);
    await saveScreenshot(driver, 'team-members-qr-card');

    const target = join(home.root, 'circle-card.png');
    app.answer(target);
    await card.findElement(withinByText('button', text('teamSkills.qrSave'))).click();
    await waitForText(driver, '.ui-toast__message', text('teamSkills.qrSaved'));
    assert.ok(existsSync(target));
    const png = PNG.sync.read(readFileSync(target));
    assert.deepEqual([png.width, png.height], [720, 1000]);
    assert.equal(jsQR(new Uint8ClampedArray(png.data), png.width, png.height)?.data, link.url);

    app.answer(null);
    await card.findElement(withinByText('button', text('teamSkills.qrSave'))).click();
    await driver.sleep(1000);
    assert.equal((await driver.findElements(byText('*', text('teamSkills.qrSaveFailed')))).length, 0);
    await card.findElement(By.css('.ui-dialog__close')).click();
    await driver.wait(until.stalenessOf(card), 5000);
    await waitForText(driver, '.team-manage-dialog__invite-meta span', text('teamSkills.inviteLinkCurrent', { date: link.expiresAt.slice(0, 10) }));
    await closeDialog(driver, dialog);
  });

  it('a space deleted by its owner while the dialog is open: the change fails with the service text, the space goes away', async () => {
    const { driver } = app;
    await openSpace(driver, 'Lab');
    const dialog = await openMembers(driver);
    await waitForText(driver, '.team-manage-dialog__member-name', 'Mia');
    assert.equal(await asMember(standin, people.olga, 'DELETE', `/v1/workspaces/${ids.Lab}`), 204);
    await chooseRole(driver, 'Mia', text('teamSkills.roleViewer'));
    await waitForText(driver, '.ui-toast[role="alert"] .ui-toast__message', 'workspace not found');
    await dialog.findElement(inDialog('button', text('teamSkills.inviteLinkCopy'))).click();
    await waitForText(driver, '.ui-toast[role="alert"] .ui-toast__message', text('teamSkills.inviteLinkGenerateFailed'));
    await closeDialog(driver, dialog);
    await pollUntil(driver, async () => (await driver.findElements(spaceEntry('Lab'))).length === 0, 'waiting for Lab to leave the sidebar');
    await openSpace(driver, 'Ops');
  });

  it('leaves a space from the own row, and the owner disbands a circle', async () => {
    const { driver } = app;
    let dialog = await openMembers(driver);
    await chooseRole(driver, mailbox, text('teamSkills.leaveTeam'));
    await driver.wait(until.elementLocated(inDialog('h2', text('teamSkills.leaveTitle', { name: 'Ops' }))), 5000);
    const { blocking } = await checkAccessibility(driver, 'leave confirmation');
    assert.deepEqual(blocking, []);
    await driver.findElement(inDialog('button', text('teamSkills.confirmLeave'))).click();
    await driver.wait(until.stalenessOf(dialog), 10000);
    await driver.wait(async () => (await driver.findElements(spaceEntry('Ops'))).length === 0, 10000);
    assert.equal((await requestsTo(standin, 'POST', `/v1/workspaces/${ids.Ops}/leave`)).length, 1);

    await openSpace(driver, 'Readers Club!');
    dialog = await openMembers(driver);
    await dialog.findElement(By.css('[role="tab"]:nth-child(2)')).click();
    await dialog.findElement(inDialog('button', text('teamSkills.disbandTeam'))).click();
    await driver.wait(until.elementLocated(inDialog('h2', text('teamSkills.disbandTitle', { name: 'Readers Club!' }))), 5000);
    await driver.findElement(inDialog('button', text('teamSkills.confirmDisband'))).click();
    await waitForText(driver, '.ui-toast__message', text('teamSkills.disbandSuccess'));
    await driver.wait(until.stalenessOf(dialog), 5000);
    await driver.wait(async () => (await driver.findElements(spaceEntry('Readers Club!'))).length === 0, 10000);
    assert.equal((await control(standin, 'GET', 'state')).workspaces.some((w) => w.id === ids.Readers), false);
  });
});
