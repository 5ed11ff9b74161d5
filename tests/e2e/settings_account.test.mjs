// The account card of the settings page on the real program against the cloud stand-in over
// HTTPS: the signed-in user's name and e-mail address, changing the username in place (one
// request; the sidebar and the card follow), and signing out behind a confirmation, which revokes
// the refresh token at the service and leaves the program signed out after a reload.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';

import { By, Key, until } from 'selenium-webdriver';

import { startSession, tempHome } from './support/app.mjs';
import { signInByEmailCode } from './support/cloudSession.mjs';
import { control, standinEnv, startStandin } from './support/standin.mjs';
import { text } from './support/texts.mjs';
import { toastMark, waitForToast } from './support/toasts.mjs';
import { checkAccessibility, openInEnglish, saveScreenshot, shellStarted, waitForText } from './support/ui.mjs';

const mailbox = `account${Date.now()}`;
const newName = 'Ada  Settings ';

const byText = (tag, value) => By.xpath(`.//${tag}[normalize-space(.)=${JSON.stringify(value)}]`);

async function requests(standin, method, path) {
  return (await control(standin, 'GET', 'requests')).filter((entry) => entry.method === method && entry.path === path);
}

describe('settings account card', { timeout: 240000 }, () => {
  let home;
  let standin;
  let app;
  let user;

  before(async () => {
    standin = await startStandin();
    home = tempHome();
    app = await startSession(home, standinEnv(standin));
    await openInEnglish(app.driver);
    user = await signInByEmailCode(app.driver, standin, mailbox);
    await app.driver.findElement(By.css('.sidebar__account-settings')).click();
    await app.driver.wait(until.elementLocated(By.css('.settings-page')), 10000);
  });

  after(async () => {
    await app?.stop();
    await standin?.stop();
    home?.cleanup();
  });

  it('shows the signed-in user name and e-mail address', async () => {
    const { driver } = app;
    await waitForText(driver, '.settings-user-card__name', mailbox);
    await waitForText(driver, '.settings-user-card__account-id', `(${mailbox}@example.com)`);
    assert.equal((await driver.findElements(By.css('.settings-user-card .settings-user-card__avatar'))).length, 1);
    await saveScreenshot(driver, 'settings-account-signed-in');
  });

  it('changes the username with one request; the card and the sidebar show the new name', async () => {
    const { driver } = app;
    await control(standin, 'DELETE', 'requests');
    const mark = await toastMark(driver);
    await driver.findElement(By.css('.settings-user-card__edit')).click();
    const input = await driver.wait(until.elementLocated(By.css('.settings-user-card__name-input')), 5000);
    assert.equal(await input.getAttribute('aria-label'), text('settings.usernameLabel'));
    assert.equal(await driver.executeScript('return document.activeElement === arguments[0];', input), true);
    // Typed into the focused input as a user would (sending keys to the element moves the focus
    // away first, and leaving the input saves).
    await driver.actions().keyDown(Key.CONTROL).sendKeys('a').keyUp(Key.CONTROL).sendKeys(newName, Key.ENTER).perform();
    await waitForToast(driver, text('settings.usernameSaved'), mark);
    await waitForText(driver, '.settings-user-card__name', 'Ada Settings');
    await waitForText(driver, '.sidebar__account-name', 'Ada Settings');
    const renames = await requests(standin, 'PATCH', '/v1/auth/me/username');
    assert.deepEqual(renames.map((entry) => entry.body), [{ username: 'Ada Settings' }]);
    const state = await control(standin, 'GET', 'state');
    assert.equal(state.users.find((u) => u.id === user.id).username, 'Ada Settings');
  });

  it('signs out after the confirmation: the refresh token is revoked and the card reads "Not signed in"', async () => {
    const { driver } = app;
    const tokensBefore = (await control(standin, 'GET', 'state')).refreshTokenCount;
    assert.ok(tokensBefore >= 1);
    await control(standin, 'DELETE', 'requests');
    await driver.findElement(By.css('.settings-user-card')).findElement(byText('button', text('settings.logout'))).click();
    const dialog = await driver.wait(until.elementLocated(By.css('.ui-prompt-dialog[role="dialog"]')), 5000);
    await waitForText(driver, '.ui-prompt-dialog .ui-dialog__title', text('settings.logoutConfirmTitle'));
    const { blocking } = await checkAccessibility(driver, 'sign-out confirmation');
    assert.deepEqual(blocking, []);
    await saveScreenshot(driver, 'settings-account-sign-out');
    await dialog.findElement(byText('button', text('settings.logout'))).click();
    await driver.wait(until.stalenessOf(dialog), 5000);

    await waitForText(driver, '.settings-user-card__name', text('settings.notSignedIn'));
    await waitForText(driver, '.sidebar__account-name', text('authDialog.accountTrigger'));
    await driver.wait(async () => (await requests(standin, 'POST', '/v1/auth/revoke')).length === 1, 10000, 'the revocation');
    const [revocation] = await requests(standin, 'POST', '/v1/auth/revoke');
    assert.equal(typeof revocation.body.refreshToken, 'string');
    assert.equal(revocation.headers.authorization, undefined);
    assert.equal((await control(standin, 'GET', 'state')).refreshTokenCount, tokensBefore - 1);

    // The stored refresh token went too: after a reload the program is still signed out.
    await driver.navigate().refresh();
    await shellStarted(driver);
    await waitForText(driver, '.sidebar__account-name', text('authDialog.accountTrigger'));
    assert.deepEqual(await requests(standin, 'POST', '/v1/auth/refresh'), []);
  });
});
