// Team spaces on the real program against the cloud stand-in over HTTPS: creating a space from
// the sidebar (the request the service receives, the new entry, the page header and the generated
// avatar), choosing an account avatar template, the tag filter of the team page, and what
// happens when the service refuses a creation or someone else removes the open space.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';

import { By, until } from 'selenium-webdriver';

import { startSession, tempHome } from './support/app.mjs';
import { pollUntil, signInByEmailCode } from './support/cloudSession.mjs';
import { control, standinEnv, startStandin } from './support/standin.mjs';
import { text } from './support/texts.mjs';
import { checkAccessibility, openInEnglish, saveScreenshot, waitForText } from './support/ui.mjs';

const mailbox = `team${Date.now()}`;
// A 1 × 1 PNG: the picture of the avatar template.
const onePixelPng = 'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==';

const byText = (tag, value) => By.xpath(`//${tag}[normalize-space(.)=${JSON.stringify(value)}]`);
const spaceEntry = (name) =>
  By.xpath(`//button[contains(@class,"sidebar__asset-item")][.//span[contains(@class,"sidebar__asset-label")][.=${JSON.stringify(name)}]]`);

// An element that a click has just brought up: the click may return before the page has drawn it.
const appeared = (driver, locator) => driver.wait(until.elementLocated(locator), 5000);

// The tile colour of a space without avatar, as the product describes it: a 32-bit rolling hash
// (× 31) of the id's UTF-16 code units gives the hue.
function tileColour(seed) {
  let hash = 0;
  for (let i = 0; i < seed.length; i += 1) hash = (hash * 31 + seed.charCodeAt(i)) % 4294967296;
  return `hsl(${hash % 360} 62% 52%)`;
}

async function requests(standin) {
  return control(standin, 'GET', 'requests');
}

async function cardNames(driver) {
  return driver.executeScript(`return [...document.querySelectorAll('.cloud-skill-card__name')].map((n) => n.textContent).sort();`);
}

async function tabLabels(driver) {
  return driver.executeScript(
    `return [...document.querySelectorAll('[role="group"][aria-label=${JSON.stringify(text('teamSkills.tagFilterLabel'))}] button')].map((b) => b.textContent.trim());`,
  );
}

describe('team space', { timeout: 300000 }, () => {
  let home;
  let standin;
  let app;
  let user;

  before(async () => {
    standin = await startStandin();
    home = tempHome();
    app = await startSession(home, standinEnv(standin));
    const { driver } = app;
    await openInEnglish(driver);

    user = await signInByEmailCode(driver, standin, mailbox);
  });

  after(async () => {
    await app?.stop();
    await standin?.stop();
    home?.cleanup();
  });

  it('creates a team space: the trimmed name is sent, the entry and the header show it on its generated tile', async () => {
    const { driver } = app;
    await control(standin, 'DELETE', 'requests');
    await driver.findElement(By.css(`button[aria-label="${text('nav.newWorkspace')}"]`)).click();
    await waitForText(driver, '.team-create-dialog .ui-dialog__title', text('teamSkills.createTypeTitle'));
    const teamOption = await driver.findElement(By.css('.team-create-dialog [role="radio"][aria-checked="true"]'));
    // getText reads only what is visible, so it waits out the dialog's opening fade.
    const teamTitle = new RegExp(`^${text('teamSkills.createAudienceTeamTitle')}`);
    await driver.wait(async () => teamTitle.test(await teamOption.getText()), 5000, 'the preselected option names the team type');
    const { blocking: typeStep } = await checkAccessibility(driver, 'space type step');
    assert.deepEqual(typeStep, []);
    await saveScreenshot(driver, 'team-create-type');

    await driver.findElement(byText('button', text('teamSkills.confirmNext'))).click();
    await waitForText(driver, '.team-create-dialog .ui-dialog__title', text('teamSkills.createInfoTitle'));
    const name = await driver.findElement(By.css('.team-create-dialog input.ui-input'));
    assert.equal(await driver.executeScript('return document.activeElement === arguments[0];', name), true);
    const create = await driver.findElement(byText('button', text('teamSkills.confirmCreate')));
    await name.sendKeys('   ');
    assert.equal(await create.isEnabled(), false);
    await name.clear();
    await name.sendKeys('  Core  ');
    const { blocking: infoStep } = await checkAccessibility(driver, 'space details step');
    assert.deepEqual(infoStep, []);
    await create.click();

    const entry = await driver.wait(until.elementLocated(spaceEntry('Core')), 10000);
    await driver.wait(async () => (await entry.getAttribute('aria-pressed')) === 'true', 10000);
    await waitForText(driver, '.team-skills-page .page-header__title', 'Core');
    assert.equal((await driver.findElements(By.css('.team-create-dialog'))).length, 0);

    const posts = (await requests(standin)).filter((r) => r.method === 'POST' && r.path === '/v1/workspaces');
    assert.equal(posts.length, 1);
    assert.equal(JSON.stringify(posts[0].body), '{"name":"Core","workspaceType":"team"}');

    const space = (await control(standin, 'GET', 'state')).workspaces.find((w) => w.name === 'Core');
    const tile = await entry.findElement(By.css('.workspace-avatar'));
    assert.equal(await tile.getText(), 'C');
    const [shown, expected] = await driver.executeScript(
      `const probe = document.createElement('span'); probe.style.backgroundColor = arguments[1]; document.body.appendChild(probe);
       const colours = [getComputedStyle(arguments[0]).backgroundColor, getComputedStyle(probe).backgroundColor]; probe.remove(); return colours;`,
      tile,
      tileColour(space.id),
    );
    assert.equal(shown, expected);
    await waitForText(driver, '.team-skills-page .ui-empty-state__description', text('teamSkills.emptyDescription'));
    const { blocking: page } = await checkAccessibility(driver, 'empty team space');
    assert.deepEqual(page, []);
    await saveScreenshot(driver, 'team-space-created');
  });

  it('choosing an avatar template shows it at once and asks nothing of the user avatar endpoint', async () => {
    const { driver } = app;
    const seeded = await control(standin, 'POST', 'seed', { systemAssets: [{ type: 'user_avatar', key: 'fox', contentBase64: onePixelPng }] });
    const template = seeded.systemAssets[0];
    await control(standin, 'DELETE', 'requests');
    const trigger = await driver.findElement(By.css(`.sidebar__account button[aria-label="${text('profile.chooseAvatar')}"]`));
    await trigger.click();
    const item = await driver.wait(until.elementLocated(By.css('.avatar-picker__popover .image-choice-popover__item[aria-label="fox"]')), 10000);
    const picture = await item.findElement(By.css('img')).getAttribute('src');
    await item.click();
    // Shown at once: the trigger carries the template's picture before the service has answered.
    assert.equal(await trigger.findElement(By.css('img')).getAttribute('src'), picture);
    await driver.wait(until.stalenessOf(item), 5000);
    await driver.wait(async () => (await requests(standin)).some((r) => r.method === 'PATCH' && r.path === '/v1/auth/me/avatar'), 10000);
    const log = await requests(standin);
    assert.deepEqual(log.find((r) => r.method === 'PATCH' && r.path === '/v1/auth/me/avatar').body, { avatarUrl: template.blobRef });
    assert.deepEqual(log.filter((r) => r.path.startsWith('/v1/users/')).map((r) => `${r.method} ${r.path}`), []);
    assert.equal(await trigger.findElement(By.css('img')).getAttribute('src'), picture);
  });

  it('filters the cards by primary tag: All, the primaries in use, Uncategorized; secondary-only records only under All', async () => {
    const { driver } = app;
    const space = (await control(standin, 'GET', 'state')).workspaces.find((w) => w.name === 'Core');
    const version = (name) => [{ versionNo: '1.0.0', files: [{ path: 'SKILL.md', content: `# ${name}\n` }] }];
    await control(standin, 'POST', 'seed', {
      skills: [
        { workspaceId: space.id, createdByUserId: user.id, name: 'Dev Helper', slug: 'dev-helper', tags: ['development', 'devops'], versions: version('Dev Helper') },
        { workspaceId: space.id, createdByUserId: user.id, name: 'Tool Caller', slug: 'tool-caller', tags: ['tool-calling'], versions: version('Tool Caller') },
        { workspaceId: space.id, createdByUserId: user.id, name: 'Plain', slug: 'plain', tags: [], versions: version('Plain') },
      ],
    });
    // Opened again, the page loads the space's catalogue afresh.
    await driver.findElement(spaceEntry(text('nav.personalSkills'))).click();
    await driver.wait(until.elementLocated(By.css('.personal-skills-page')), 10000);
    await driver.findElement(spaceEntry('Core')).click();
    await driver.wait(async () => (await cardNames(driver)).length === 3, 15000, 'waiting for the three cards');
    assert.deepEqual(await tabLabels(driver), [text('teamSkills.tagFilterAll'), 'Development', text('teamSkills.tagFilterUncategorized')]);

    const choose = async (label, names) => {
      await driver.findElement(By.xpath(`//*[@role="group"]//button[normalize-space(.)=${JSON.stringify(label)}]`)).click();
      await driver.wait(async () => JSON.stringify(await cardNames(driver)) === JSON.stringify(names), 5000, `cards under ${label}`);
    };
    await choose('Development', ['Dev Helper']);
    await choose(text('teamSkills.tagFilterUncategorized'), ['Plain']);
    await choose(text('teamSkills.tagFilterAll'), ['Dev Helper', 'Plain', 'Tool Caller']);
    const { blocking } = await checkAccessibility(driver, 'team space with cards');
    assert.deepEqual(blocking, []);
    await saveScreenshot(driver, 'team-space-cards');
  });

  it('a refused creation shows the service text and keeps the dialog; the page stays usable', async () => {
    const { driver } = app;
    const refusal = 'Your plan allows no more spaces';
    await control(standin, 'POST', 'faults', { method: 'POST', path: '/v1/workspaces', status: 403, body: { message: refusal } });
    await driver.findElement(By.css(`button[aria-label="${text('nav.newWorkspace')}"]`)).click();
    await appeared(driver, By.xpath(`//*[@role="radio"][starts-with(normalize-space(.),${JSON.stringify(text('teamSkills.createAudienceCreatorTitle'))})]`)).click();
    await appeared(driver, byText('button', text('teamSkills.confirmNext'))).click();
    await appeared(driver, By.css('.team-create-dialog input.ui-input')).sendKeys('Makers');
    await driver.findElement(byText('button', text('teamSkills.creatorCreateBetaFree'))).click();
    await waitForText(driver, '.ui-toast__message', refusal);
    await waitForText(driver, '.team-create-dialog .ui-dialog__title', text('teamSkills.createInfoTitle'));
    assert.equal((await driver.findElements(spaceEntry('Makers'))).length, 0);
    await driver.findElement(byText('button', text('teamSkills.confirmBack'))).click();
    await appeared(driver, byText('button', text('teamSkills.cancel'))).click();
    await driver.wait(async () => (await driver.findElements(By.css('.team-create-dialog'))).length === 0, 5000);
    await waitForText(driver, '.team-skills-page .page-header__title', 'Core');
    assert.equal((await cardNames(driver)).length, 3);
  });

  it('someone else removes the open space: the entry goes, the page says there is no team, and the rest still works', async () => {
    const { driver } = app;
    const space = (await control(standin, 'GET', 'state')).workspaces.find((w) => w.name === 'Core');
    await control(standin, 'DELETE', `workspaces/${space.id}`);
    await pollUntil(driver, async () => (await driver.findElements(spaceEntry('Core'))).length === 0, 'waiting for the entry to go');
    await waitForText(driver, '.team-skills-page .page-header__title', text('nav.teamSkills'));
    await waitForText(driver, '.team-skills-page .ui-empty-state__title', text('teamSkills.noTeamTitle'));
    await waitForText(driver, '.team-skills-page .ui-empty-state__description', text('teamSkills.noTeamDescription'));
    assert.equal((await cardNames(driver)).length, 0);
    assert.equal((await driver.findElements(By.css('.team-skills-page [role="alert"]'))).length, 0);
    const { blocking } = await checkAccessibility(driver, 'team space page without a team');
    assert.deepEqual(blocking, []);

    // Still usable: another space is created and opened.
    await driver.findElement(By.css(`button[aria-label="${text('nav.newWorkspace')}"]`)).click();
    await appeared(driver, byText('button', text('teamSkills.confirmNext'))).click();
    await appeared(driver, By.css('.team-create-dialog input.ui-input')).sendKeys('Core Two');
    await driver.findElement(byText('button', text('teamSkills.confirmCreate'))).click();
    await waitForText(driver, '.team-skills-page .page-header__title', 'Core Two');
    await waitForText(driver, '.team-skills-page .ui-empty-state__description', text('teamSkills.emptyDescription'));
  });
});
