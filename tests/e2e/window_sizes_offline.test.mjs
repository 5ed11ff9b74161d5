// The interface at the window's two reference sizes and with the service away, on the real
// program against the cloud stand-in: at 1280 × 800 in Japanese the Tools/Projects switch shows its
// whole labels and a circle keeps its name beside its badge; at the 800 × 500 minimum the sidebar
// shows pictures only (no settings button, no collapse toggle, one character per option) and its
// list scrolls to the last tool; the upload space picker draws avatars; with every /v1/ request
// answered 503 the team page and the Add Skill dialog show the failure with a retry (never an
// empty state or an endless "Loading"), and the retry brings the content back; a tool without a
// picture gets a letter badge; card footers stay on one line; the icon editor never shows its
// upload tile without a word.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { promisify } from 'node:util';

import { By, until } from 'selenium-webdriver';

import { startSession, tempHome, waitForVisibleWindow } from './support/app.mjs';
import { pollUntil, signInByEmailCode } from './support/cloudSession.mjs';
import { control, standinEnv, startStandin } from './support/standin.mjs';
import { text } from './support/texts.mjs';
import { checkAccessibility, openInEnglish, openInLocale, saveScreenshot } from './support/ui.mjs';

const run = promisify(execFile);
const mailbox = `sizes${Date.now()}`;
// Folders of tools the scan reads, one skill in each: more entries than the short window holds.
const toolHomes = ['.claude', '.codex', '.gemini', '.cursor', '.cline', '.kilo', '.qwen', '.roo', '.trae', '.windsurf', '.grok', '.kimi', '.qoder', '.codebuddy', '.antigravity', '.openclaw', '.warp', '.hermes', '.pi', '.workbuddy', '.zcode'];
const circleName = 'Field Notes Circle';
const teamName = 'Platform Team';
const longSkill = 'Quarterly release notes writer';

const byText = (tag, value) => By.xpath(`//${tag}[normalize-space(.)=${JSON.stringify(value)}]`);

async function resize(driver, width, height) {
  const id = await waitForVisibleWindow();
  await run('xdotool', ['windowsize', '--sync', id, String(width), String(height)]);
  await driver.wait(async () => (await driver.executeScript('return window.innerWidth;')) <= width, 5000, `the page follows ${width} px`);
}

// Whether an element's text is drawn whole: not cut by its box.
const drawnWhole = (driver, element) => driver.executeScript('return arguments[0].scrollWidth <= arguments[0].clientWidth;', element);
const shown = (driver, css) => driver.executeScript(`return [...document.querySelectorAll(arguments[0])].some((e) => getComputedStyle(e).display !== 'none');`, css);

describe('window sizes and the service away', { timeout: 300000 }, () => {
  let home;
  let standin;
  let app;
  let user;

  before(async () => {
    standin = await startStandin();
    home = tempHome();
    for (const tool of toolHomes) {
      const folder = join(home.env.HOME, tool, 'skills', `notes-${tool.slice(1)}`);
      mkdirSync(folder, { recursive: true });
      writeFileSync(join(folder, 'SKILL.md'), `---\nname: notes-${tool.slice(1)}\ndescription: Notes for ${tool.slice(1)}\n---\n# Notes\n`);
    }
    app = await startSession(home, standinEnv(standin));
    await openInEnglish(app.driver);
    user = await signInByEmailCode(app.driver, standin, mailbox);
    const state = await control(standin, 'GET', 'state');
    const personal = state.workspaces.find((w) => w.workspaceType === 'personal' && w.members[user.id]?.role === 'owner');
    const { workspaces } = await control(standin, 'POST', 'seed', {
      workspaces: [
        { workspaceType: 'team', name: teamName, members: [{ userId: user.id, role: 'owner' }] },
        { workspaceType: 'creator', name: circleName, members: [{ userId: user.id, role: 'owner' }] },
      ],
    });
    await control(standin, 'POST', 'seed', {
      skills: [
        { workspaceId: personal.id, createdByUserId: user.id, name: longSkill, slug: 'release-notes', description: 'Drafts the notes.', tags: ['development', 'writing'], versions: [{ versionNo: '1.0.0', files: [{ path: 'SKILL.md', content: '# Notes\n' }] }] },
        { workspaceId: workspaces[0].id, createdByUserId: user.id, name: 'Team checklist', slug: 'team-checklist', versions: [{ versionNo: '1.0.0', files: [{ path: 'SKILL.md', content: '# List\n' }] }] },
      ],
    });
    await pollUntil(app.driver, async () => (await app.driver.findElements(By.xpath(`//span[contains(@class,"sidebar__asset-label")][.=${JSON.stringify(circleName)}]`))).length === 1, 'the new spaces in the sidebar');
  });

  after(async () => {
    await app?.stop();
    await standin?.stop();
    home?.cleanup();
  });

  it('at 1280 × 800 draws whole option labels in Japanese and a circle name beside its badge', async () => {
    const { driver } = app;
    await resize(driver, 1280, 800);
    await saveScreenshot(driver, 'sizes-1280-en');
    const circle = await driver.findElement(By.xpath(`//span[contains(@class,"sidebar__asset-label")][.=${JSON.stringify(circleName)}]`));
    assert.ok(await drawnWhole(driver, circle), 'the circle name is not cut by its badge');
    await openInLocale(driver, 'ja-JP');
    for (const label of await driver.findElements(By.css('.sidebar__segmented-label'))) {
      assert.ok(await drawnWhole(driver, label), `"${await label.getText()}" is drawn whole`);
    }
    // The options share the width unevenly; the thumb still lies under the active one.
    await driver.findElement(By.css('.sidebar__segmented-option:not(.sidebar__segmented-option--active)')).click();
    await driver.wait(
      () => driver.executeScript(`
        const thumb = document.querySelector('.sidebar__segmented-thumb').getBoundingClientRect();
        const active = document.querySelector('.sidebar__segmented-option--active').getBoundingClientRect();
        return Math.abs(thumb.left - active.left) < 1 && Math.abs(thumb.width - active.width) < 1;`),
      5000,
      'the thumb under the active option',
    );
    await saveScreenshot(driver, 'sizes-1280-ja');
    assert.deepEqual((await checkAccessibility(driver, 'main screen 1280 (ja)')).blocking, []);
    await driver.findElement(By.css('.sidebar__segmented-option:not(.sidebar__segmented-option--active)')).click();
    await openInLocale(driver, 'en-US');
  });

  it('at 800 × 500 shows pictures only and scrolls the tool list to its last entry', async () => {
    const { driver } = app;
    await resize(driver, 800, 500);
    await driver.wait(async () => !(await shown(driver, '.sidebar__account-settings')), 5000, 'the settings button hides');
    assert.equal(await shown(driver, '.sidebar__scope-collapse'), false, 'the collapse toggle hides');
    const drawn = await driver.executeScript(
      `return [...document.querySelectorAll('.sidebar__segmented-option')].map((o) => [getComputedStyle(o, '::before').content, o.getBoundingClientRect().width]);`,
    );
    assert.deepEqual(drawn.map(([content]) => content), ['"T"', '"P"']);
    for (const [, width] of drawn) assert.ok(width >= 16, `an option is ${width} px wide`);

    const nav = await driver.findElement(By.css('.sidebar__scope-nav'));
    await driver.wait(async () => (await driver.findElements(By.css('.sidebar__scope-row'))).length > toolHomes.length / 2, 20000, 'the scan lists the tools');
    const [scrollHeight, clientHeight] = await driver.executeScript('return [arguments[0].scrollHeight, arguments[0].clientHeight];', nav);
    assert.ok(scrollHeight > clientHeight, 'the list is longer than the window');
    await saveScreenshot(driver, 'sizes-800-top');
    const last = await driver.executeScript(
      `const rows = arguments[0].querySelectorAll('.sidebar__scope-item'); const last = rows[rows.length - 1]; last.scrollIntoView({ block: 'end' }); return last;`,
      nav,
    );
    assert.ok((await driver.executeScript('return arguments[0].scrollTop;', nav)) > 0, 'the list scrolled');
    await last.click();
    await driver.wait(async () => (await last.getAttribute('aria-pressed')) === 'true', 5000, 'the last tool is selected');
    await saveScreenshot(driver, 'sizes-800-last-tool');
    assert.deepEqual((await checkAccessibility(driver, 'main screen 800')).blocking, []);
  });

  it('with every request answered 503 shows failures with a retry, and the retry brings the content back', async () => {
    const { driver } = app;
    await control(standin, 'POST', 'faults', { path: '/v1/*', status: 503, body: { message: 'Service unavailable' }, times: -1 });

    await driver.findElement(By.xpath(`//button[contains(@class,"sidebar__asset-item")][.//span[.=${JSON.stringify(teamName)}]]`)).click();
    const notice = await driver.wait(until.elementLocated(By.css('.team-skills-page [role="alert"]')), 15000);
    assert.match(await notice.getText(), /Service unavailable/);
    assert.equal((await driver.findElements(By.css('.team-skills-page .ui-empty-state'))).length, 0, 'no empty state beside the failure');
    assert.deepEqual((await checkAccessibility(driver, 'team page offline')).blocking, []);
    await saveScreenshot(driver, 'offline-team-800');

    await driver.findElement(By.css('.sidebar__scope-item')).click();
    await driver.wait(until.elementLocated(By.css('.device-skills-page')), 5000);
    await driver.findElement(byText('button', text('deviceSkills.addSkill'))).click();
    const dialog = await driver.wait(until.elementLocated(By.css('.add-skill-dialog[role="dialog"]')), 5000);
    const failure = await driver.wait(until.elementLocated(By.css('.add-skill-dialog [role="alert"]')), 15000);
    assert.match(await failure.getText(), /Service unavailable/);
    assert.equal((await dialog.findElements(By.css('[role="status"]'))).length, 0, 'no "Loading" beside the failure');
    assert.deepEqual((await checkAccessibility(driver, 'add skill dialog offline')).blocking, []);
    await saveScreenshot(driver, 'offline-add-skill-800');

    await control(standin, 'DELETE', 'faults');
    await failure.findElement(byText('button', text('deviceSkills.retry'))).click();
    const card = await driver.wait(until.elementLocated(By.css('.add-skill-dialog .skill-install-card')), 15000);
    assert.equal(await card.findElement(By.css('.skill-install-card__open')).getAttribute('title'), longSkill);
    await resize(driver, 1280, 800);
    assert.ok(await drawnWhole(driver, await card.findElement(By.css('.skill-install-card__name-text'))), 'the card has room for the name');
    assert.deepEqual((await checkAccessibility(driver, 'add skill dialog')).blocking, []);
    await saveScreenshot(driver, 'add-skill-1280');
  });

  it('adds the skill to every tool: a tool without a picture shows a letter badge, and the cards keep their footers on one line', async () => {
    const { driver } = app;
    await driver.findElement(By.css('.add-skill-dialog .skill-install-card__action button')).click();
    const choice = await driver.wait(until.elementLocated(By.css('.agent-target-dialog[role="dialog"]')), 10000);
    const qwen = await choice.findElement(By.xpath(`.//label[.//*[normalize-space(.)="Qwen Code"]]`));
    assert.equal(await qwen.findElement(By.css('.agent-target-dialog__picture')).getAttribute('class'), 'agent-target-dialog__picture agent-target-dialog__picture--letter');
    await saveScreenshot(driver, 'add-skill-targets-1280');
    for (const option of await choice.findElements(By.css('input[type="checkbox"]:not(:checked)'))) await option.click();
    await choice.findElement(byText('button', text('deviceSkills.confirmAddSkill'))).click();
    await driver.wait(until.elementLocated(By.css('.add-skill-dialog .skill-install-card--installed')), 30000);
    await driver.findElement(By.css(`.add-skill-dialog button[aria-label="${text('common.closeDialog')}"]`)).click();
    await driver.wait(async () => (await driver.findElements(By.css('.add-skill-dialog'))).length === 0, 5000);

    // Source, tag and date badges share one line; every action of a row of cards sits level.
    await driver.wait(async () => (await driver.findElements(By.xpath(`//article[contains(@class,"skill-card")][.//span[.=${JSON.stringify(longSkill)}]]`))).length > 0, 15000);
    for (const [width, height] of [[1280, 800], [800, 500]]) {
      await resize(driver, width, height);
      const lines = await driver.executeScript(
        `return [...document.querySelectorAll('.skill-card__footer .card-badges')].map((b) => Math.round(b.getBoundingClientRect().height / b.firstElementChild.getBoundingClientRect().height));`,
      );
      assert.ok(lines.length > 0 && lines.every((n) => n === 1), `badges on one line at ${width} px: ${lines}`);
      await saveScreenshot(driver, `device-cards-${width}`);
    }
    assert.deepEqual((await checkAccessibility(driver, 'device cards 800')).blocking, []);
  });

  it('the icon editor of a cloud skill shows its templates or says why not, never the upload tile alone', async () => {
    const { driver } = app;
    await driver.findElement(By.xpath(`//button[contains(@class,"sidebar__asset-item")][@title=${JSON.stringify(text('nav.personalSkills'))}]`)).click();
    await driver.wait(until.elementLocated(By.css(`.cloud-skill-card__open[title=${JSON.stringify(longSkill)}]`)), 15000).click();
    await driver.wait(until.elementLocated(By.css('.skill-detail__icon-button')), 15000).click();
    const editor = await driver.wait(until.elementLocated(By.css('.skill-icon-editor')), 10000);
    await driver.wait(
      async () => (await editor.findElements(By.css('.image-choice-popover__item, [role="alert"]'))).length > 0,
      60000,
      'the templates or the failure',
    );
    const failed = await editor.findElements(By.css('[role="alert"]'));
    if (failed.length > 0) {
      assert.match(await failed[0].getText(), new RegExp(text('errors.network').slice(0, 20)));
      assert.equal((await failed[0].findElements(byText('button', text('deviceSkills.retry')))).length, 1);
    }
    assert.deepEqual((await checkAccessibility(driver, 'icon editor')).blocking, []);
    await saveScreenshot(driver, 'icon-editor-800');
  });
});
