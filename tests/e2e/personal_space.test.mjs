// The cloud side of the sidebar on the real program against the cloud stand-in over HTTPS:
// sign-in by e-mail code from the account entry, and the accessibility of the sign-in dialog.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';

import { By, until } from 'selenium-webdriver';

import { startSession, tempHome } from './support/app.mjs';
import { control, standinEnv, startStandin } from './support/standin.mjs';
import { text } from './support/texts.mjs';
import { checkAccessibility, saveScreenshot, shellStarted, waitForText } from './support/ui.mjs';

const mailbox = `journey${Date.now()}`;

function byText(tag, value) {
  return By.xpath(`//${tag}[normalize-space(.)=${JSON.stringify(value)}]`);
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
    await driver.get('app://localhost/index.html');
    await shellStarted(driver);
    await driver.executeScript(
      `localStorage.setItem('velmor-settings', JSON.stringify({ state: { locale: 'en-US', theme: 'light' }, version: 0 }));`,
    );
    await driver.get('app://localhost/index.html');
    await shellStarted(driver);
  });

  after(async () => {
    await app?.stop();
    await standin?.stop();
    home?.cleanup();
  });

  it('signs in by e-mail code from the account entry: the development notice fills the code, the sidebar shows the user and the personal entry', async () => {
    const { driver } = app;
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
});
