// The cloud side of a journey's session: signing in by e-mail code through the account entry (the
// stand-in's development notice fills the code in), and polling the service until the page shows
// what the journey waits for.
import { By, until } from 'selenium-webdriver';

import { control } from './standin.mjs';
import { text } from './texts.mjs';
import { waitForText } from './ui.mjs';

const byText = (tag, value) => By.xpath(`//${tag}[normalize-space(.)=${JSON.stringify(value)}]`);

// Resolves to the stand-in's record of the signed-in user.
export async function signInByEmailCode(driver, standin, mailbox) {
  await driver.findElement(byText('button', text('authDialog.accountTrigger'))).click();
  const dialog = await driver.wait(until.elementLocated(By.css('.auth-dialog[role="dialog"]')), 10000);
  await dialog.findElement(byText('button', text('authDialog.emailLogin'))).click();
  await dialog.findElement(By.css('input[type="email"], input[role="combobox"]')).sendKeys(`${mailbox}@example.com`);
  await dialog.findElement(byText('button', text('profile.sendCode'))).click();
  await waitForText(driver, '.ui-alert__title', text('profile.developmentCodeTitle'));
  await dialog.findElement(byText('button', text('authDialog.loginNow'))).click();
  await driver.wait(until.stalenessOf(dialog), 10000);
  await waitForText(driver, '.sidebar__account-name', mailbox);
  const state = await control(standin, 'GET', 'state');
  return state.users.find((u) => u.email === `${mailbox}@example.com`);
}

// Polls the space list now: a focus event, repeated until the condition holds (polls keep 5 s apart).
export async function pollUntil(driver, condition, what) {
  await driver.wait(async () => {
    await driver.executeScript(`window.dispatchEvent(new Event('focus'));`);
    return condition();
  }, 40000, what);
}
