// The cloud side of the sidebar and the personal space page on the real program against the
// cloud stand-in over HTTPS: sign-in by e-mail code from the account entry, the page's first
// load while the service cannot be reached, cached cards and the network notice when it goes
// away later, and the accessibility of the dialog and the page. "Unreachable" is the stand-in
// dropping every connection of the paths concerned: a real stop would lose its accounts and
// certificate, and the session with them.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';

import { By, Key, until } from 'selenium-webdriver';

import { invokeInPage, startSession, tempHome } from './support/app.mjs';
import { control, standinEnv, startStandin } from './support/standin.mjs';
import { text } from './support/texts.mjs';
import { checkAccessibility, openInEnglish, pastedClipboard, saveScreenshot, waitForText } from './support/ui.mjs';

const mailbox = `journey${Date.now()}`;

function byText(tag, value) {
  return By.xpath(`//${tag}[normalize-space(.)=${JSON.stringify(value)}]`);
}

async function openMenuItem(driver, skillName, item) {
  const card = await driver.findElement(By.xpath(`//li[contains(@class,"cloud-skill-card")][.//h2[.=${JSON.stringify(skillName)}]]`));
  await card.findElement(By.css(`button[aria-label="${text('personalSkills.moreActions')}"]`)).click();
  await driver.wait(until.elementLocated(By.xpath(`//*[@role="menu"]//button[@role="menuitem"][normalize-space(.)=${JSON.stringify(item)}]`)), 5000).click();
}

async function requestPaths(standin) {
  return (await control(standin, 'GET', 'requests')).map((entry) => `${entry.method} ${entry.path}`);
}

describe('personal space', { timeout: 240000 }, () => {
  let home;
  let standin;
  let app;

  before(async () => {
    standin = await startStandin();
    home = tempHome();
    app = await startSession(home, standinEnv(standin));
    const { driver } = app;
    await openInEnglish(driver);
  });

  after(async () => {
    await app?.stop();
    await standin?.stop();
    home?.cleanup();
  });

  it('signs in by e-mail code from the account entry: the development notice fills the code, the sidebar shows the user and the personal entry', async () => {
    const { driver } = app;
    // The spaces stay unreachable until the personal page has been opened once (next test).
    await control(standin, 'POST', 'faults', { path: '/v1/workspaces*', drop: true, times: -1 });
    await driver.findElement(byText('button', text('authDialog.accountTrigger'))).click();
    await waitForText(driver, '.auth-dialog[role="dialog"] .ui-dialog__title', text('profile.unifiedLoginTitle'));
    const dialog = await driver.findElement(By.css('.auth-dialog[role="dialog"]'));
    const { blocking } = await checkAccessibility(driver, 'sign-in dialog');
    assert.deepEqual(blocking, []);

    await dialog.findElement(byText('button', text('authDialog.emailLogin'))).click();
    const email = await dialog.findElement(By.css('input[type="email"], input[role="combobox"]'));
    await email.sendKeys(`${mailbox}@example.com`);
    await dialog.findElement(byText('button', text('profile.sendCode'))).click();
    await waitForText(driver, '.ui-alert__title', text('profile.developmentCodeTitle'));
    const code = await dialog.findElement(By.css('input[autocomplete="one-time-code"]')).getAttribute('value');
    assert.match(code, /^\d{6}$/);
    await waitForText(driver, '.ui-alert__description', text('profile.developmentCodeDescription', { code }));
    await saveScreenshot(driver, 'personal-space-sign-in');
    await dialog.findElement(byText('button', text('authDialog.loginNow'))).click();

    await driver.wait(until.stalenessOf(dialog), 10000);
    await waitForText(driver, '.sidebar__account-name', mailbox);
    const personal = await driver.findElement(By.xpath(`//button[contains(@class,"sidebar__asset-item")][.//span[.=${JSON.stringify(text('nav.personalSkills'))}]]`));
    assert.equal(await personal.getAttribute('aria-pressed'), 'false');
    await personal.click();
    await driver.wait(async () => (await personal.getAttribute('aria-pressed')) === 'true', 5000);
    await waitForText(driver, '.page-header__title', text('nav.personalSkills'));
  });

  it('opened while the spaces cannot be reached, the page shows its empty state and asks for no catalogue', async () => {
    const { driver } = app;
    await waitForText(driver, '.ui-empty-state__title', text('personalSkills.emptyTitle'));
    await waitForText(driver, '.ui-empty-state__description', text('personalSkills.emptyDescription'));
    const paths = await requestPaths(standin);
    assert.ok(paths.some((p) => p.endsWith(' /v1/workspaces')), paths.join('\n'));
    assert.deepEqual(paths.filter((p) => p.includes('/skill-catalog')), []);
    await control(standin, 'DELETE', 'faults');
  });

  it('lists the personal space; reopened while the service is away it shows the cached cards at once and the network notice, and "Retry" clears it', async () => {
    const { driver } = app;
    const state = await control(standin, 'GET', 'state');
    const user = state.users.find((u) => u.email === `${mailbox}@example.com`);
    const space = state.workspaces.find((w) => w.workspaceType === 'personal' && w.members[user.id]?.role === 'owner');
    await control(standin, 'POST', 'seed', {
      skills: [
        { workspaceId: space.id, createdByUserId: user.id, name: 'Release Notes', slug: 'release-notes', description: 'Drafts release notes.', tags: ['development'], versions: [{ versionNo: '1.0.0', files: [{ path: 'SKILL.md', content: '# Release Notes\n' }] }] },
        { workspaceId: space.id, createdByUserId: user.id, name: 'Code Review', slug: 'code-review', description: '', versions: [{ versionNo: 'v2.1', files: [{ path: 'SKILL.md', content: '# Code Review\n' }] }] },
      ],
    });
    // The space list comes back with the next poll (window focus, at least 5 s after the last).
    await driver.wait(async () => {
      await driver.executeScript(`window.dispatchEvent(new Event('focus'));`);
      return (await driver.findElements(By.css('.cloud-skill-card__name'))).length === 2;
    }, 40000, 'waiting for the personal space to list its skills');
    const cards = () => driver.executeScript(
      `return [...document.querySelectorAll('.cloud-skill-card')].map((c) => [c.querySelector('.cloud-skill-card__name').textContent, c.querySelector('.cloud-skill-card__description').textContent, c.querySelector('.cloud-skill-card__version')?.textContent ?? null]).sort();`,
    );
    assert.deepEqual(await cards(), [['Code Review', '—', 'v2.1'], ['Release Notes', 'Drafts release notes.', 'v1.0.0']]);
    assert.equal((await driver.findElements(By.css('.personal-skills-page [role="alert"]'))).length, 0);
    const { blocking } = await checkAccessibility(driver, 'personal space');
    assert.deepEqual(blocking, []);
    await saveScreenshot(driver, 'personal-space-list');

    await driver.findElement(By.css('.sidebar__account-settings')).click();
    await driver.wait(until.elementLocated(By.css('.settings-page')), 10000);
    // The service goes away; the catalogue request waits a while before its connection drops.
    await control(standin, 'POST', 'faults', { path: '/v1/workspaces/*', delayMs: 2000, drop: true, times: 1 });
    await control(standin, 'POST', 'faults', { path: '/v1/*', drop: true, times: -1 });
    await control(standin, 'DELETE', 'requests');
    await driver.findElement(By.xpath(`//button[contains(@class,"sidebar__asset-item")][.//span[.=${JSON.stringify(text('nav.personalSkills'))}]]`)).click();
    await driver.wait(until.elementLocated(By.css('.personal-skills-page')), 5000);
    assert.deepEqual(await cards(), [['Code Review', '—', 'v2.1'], ['Release Notes', 'Drafts release notes.', 'v1.0.0']]);
    assert.equal((await driver.findElements(By.css('.cloud-skill-list--skeleton'))).length, 0);
    await waitForText(driver, '.personal-skills-page [role="alert"] .ui-alert__description', text('errors.network'));
    assert.ok((await requestPaths(standin)).includes(`GET /v1/workspaces/${space.id}/skill-catalog`));
    assert.equal((await cards()).length, 2);
    const { blocking: withNotice } = await checkAccessibility(driver, 'personal space with the network notice');
    assert.deepEqual(withNotice, []);
    await saveScreenshot(driver, 'personal-space-network-notice');

    await control(standin, 'DELETE', 'faults');
    await driver.findElement(By.xpath(`//div[@role="alert"]//button[normalize-space(.)=${JSON.stringify(text('personalSkills.retry'))}]`)).click();
    await driver.wait(async () => (await driver.findElements(By.css('.personal-skills-page [role="alert"]'))).length === 0, 10000, 'waiting for the notice to clear');
    assert.equal((await cards()).length, 2);
  });

  it('shares the install link of a card: the two-line text is on the clipboard', async () => {
    const { driver } = app;
    await openMenuItem(driver, 'Release Notes', text('personalSkills.share'));
    await waitForText(driver, '.ui-toast__message', text('deviceSkills.installPromptShared'));
    const pasted = await pastedClipboard(driver);
    const [first, second] = text('deviceSkills.installShareText', { name: 'Release Notes', url: '\u0000' }).split('\n');
    const lines = pasted.split('\n');
    assert.equal(lines.length, 2, pasted);
    assert.equal(lines[0], first);
    assert.equal(second, '\u0000');
    assert.match(lines[1], /^https?:\/\/\S+$/);
    const paths = await requestPaths(standin);
    assert.ok(paths.some((p) => p.startsWith('POST ') && p.includes('install-prompt')), paths.join('\n'));
  });

  it('removes a skill from the personal space and asks about its local deployments; Escape unlinks and keeps them', async () => {
    const { driver } = app;
    const state = await control(standin, 'GET', 'state');
    const user = state.users.find((u) => u.email === `${mailbox}@example.com`);
    const skill = state.skills.find((k) => k.name === 'Code Review');
    const version = state.versions.find((v) => v.id === skill.latestVersionId);
    const project = `${home.env.HOME}/shop`;
    const content = [...Buffer.from('# Code Review\n')];
    const installed = await invokeInPage(driver, 'install_cloud_skill_to_library', {
      ownerUserId: user.id, directoryName: 'code-review', manifest: version.manifest,
      files: [{ path: 'SKILL.md', content }], cloudSkillId: skill.id, cloudVersionId: version.id,
      workspaceId: skill.workspaceId, workspaceType: 'personal', targetInstanceIds: [], targetProjectRoots: [project],
      confirmOverwrite: false, listing: { name: 'Code Review', description: null, icon: null, version: 'v2.1', tags: null },
    });
    assert.ok(installed.ok, JSON.stringify(installed));
    // Reopened, the page lists the library again and knows where the skill is installed.
    await driver.findElement(By.css('.sidebar__account-settings')).click();
    await driver.wait(until.elementLocated(By.css('.settings-page')), 10000);
    await driver.findElement(By.xpath(`//button[contains(@class,"sidebar__asset-item")][.//span[.=${JSON.stringify(text('nav.personalSkills'))}]]`)).click();

    await openMenuItem(driver, 'Code Review', text('personalSkills.remove'));
    await waitForText(driver, '[role="dialog"] .ui-dialog__title', text('personalSkills.removeTitle'));
    await waitForText(driver, '[role="dialog"] .ui-dialog__description', text('personalSkills.removeDescription', { count: 1 }));
    const { blocking } = await checkAccessibility(driver, 'remove from personal space');
    assert.deepEqual(blocking, []);
    await driver.findElement(By.xpath(`//*[@role="dialog"]//button[normalize-space(.)=${JSON.stringify(text('personalSkills.confirmRemove'))}]`)).click();
    await waitForText(driver, '[role="dialog"] .ui-dialog__title', text('skillDetail.removeLocalDeploymentsTitle'));
    await waitForText(driver, '[role="dialog"] .ui-dialog__description', text('skillDetail.removeLocalDeploymentsDescription', { count: 1 }));
    const { blocking: cleanup } = await checkAccessibility(driver, 'remove local deployments');
    assert.deepEqual(cleanup, []);
    await driver.actions().sendKeys(Key.ESCAPE).perform();
    await waitForText(driver, '.ui-toast__message', text('skillDetail.unbindSuccess', { name: 'Code Review' }));
    await driver.wait(async () => (await driver.findElements(By.xpath('//h2[.="Code Review"]'))).length === 0, 10000);

    const after = await control(standin, 'GET', 'state');
    assert.equal(after.skills.some((k) => k.id === skill.id), false);
    const list = await invokeInPage(driver, 'list_library_skills', { ownerUserId: user.id, refreshStatus: false });
    const local = list.ok.find((item) => item.id === installed.ok.librarySkillId);
    assert.equal(local.attribution, null);
    assert.deepEqual(local.deployments.map((d) => d.projectRoot), [project]);
  });
});
