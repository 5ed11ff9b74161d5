// Helpers of the device page journeys: skill folders and stand-in agent programs on disk, the
// toasts shown so far, cards found again when the list is drawn anew, dialogs, the sidebar scopes
// and the accessibility check.
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { By, until } from 'selenium-webdriver';

import { agentPrograms } from './agentPrograms.mjs';
import { checkAccessibility } from './ui.mjs';
import { text } from './texts.mjs';

export function writeSkill(folder, name, description = `About ${name}`) {
  mkdirSync(folder, { recursive: true });
  writeFileSync(join(folder, 'SKILL.md'), `---\nname: ${name}\ndescription: ${description}\n---\n# ${name}\n`);
}

export { standInProgram } from './agentPrograms.mjs';

export const standInPrograms = (root) => agentPrograms(root, ['claude', 'codex']);

export { toastMark, toasts, waitForToast } from './toasts.mjs';

export const cardNames = (driver) =>
  driver.executeScript(`return [...document.querySelectorAll('.skill-card .skill-card__name-text')].map((n) => n.textContent);`);

export async function waitForCards(driver, expected) {
  await driver.wait(async () => JSON.stringify((await cardNames(driver)).sort()) === JSON.stringify([...expected].sort()), 15000, `waiting for cards ${expected}`);
}

// The card named `name` whose text includes `part` (a badge or an action's label), once there is one.
export async function cardShowing(driver, name, part) {
  const xpath = `//article[contains(@class,"skill-card")][.//span[contains(@class,"skill-card__name-text")][.="${name}"]]`;
  const find = async () => {
    try {
      for (const card of await driver.findElements(By.xpath(xpath))) {
        if ((await card.getAttribute('textContent')).includes(part)) return card;
      }
    } catch (failure) {
      // the list was drawn anew meanwhile: look again
      if (failure.name !== 'StaleElementReferenceError') throw failure;
    }
    return null;
  };
  return driver.wait(find, 20000, `waiting for a card ${name} showing ${part}`);
}

// Runs `action` on the card named `name` showing `part`, again on the new card when the list is
// drawn anew in between.
export async function onCard(driver, name, part, action) {
  for (let attempt = 1; ; attempt += 1) {
    try {
      return await action(await cardShowing(driver, name, part));
    } catch (failure) {
      if (failure.name !== 'StaleElementReferenceError' || attempt === 5) throw failure;
    }
  }
}

export async function noBlockingViolations(driver, screen) {
  const { blocking } = await checkAccessibility(driver, screen);
  assert.deepEqual(blocking, [], `${screen}: ${JSON.stringify(blocking, null, 1)}`);
}

// Clicks an element once nothing lies over its centre (a dialog or menu still fading in or out
// would take the click).
export async function clickFree(driver, element) {
  await driver.wait(
    () => driver.executeScript(
      `const e = arguments[0]; const r = e.getBoundingClientRect();
       const top = document.elementFromPoint(r.x + r.width / 2, r.y + r.height / 2);
       return top !== null && (top === e || e.contains(top));`,
      element,
    ),
    10000,
    'waiting for the element to be free to click',
  );
  await element.click();
}

// Opens the menu of the card named `name` (of `card` when several share the name) and picks `entry`.
export async function openMenu(driver, name, entry, card = driver) {
  await driver.wait(async () => (await driver.findElements(By.css('[role="dialog"]'))).length === 0, 10000, 'waiting for dialogs to close');
  await clickFree(driver, await card.findElement(By.css(`button[aria-label="${text('deviceSkills.moreActions')}: ${name}"]`)));
  const item = await driver.wait(until.elementLocated(By.xpath(`//ul[@role="menu"]//button[@role="menuitem"][.="${entry}"]`)), 5000);
  await clickFree(driver, item);
}

// The open dialog titled `title`, once it has faded in.
export async function dialog(driver, title) {
  const found = await driver.wait(until.elementLocated(By.xpath(`//div[@role="dialog"][.//h2[normalize-space(.)="${title}"]]`)), 10000);
  await driver.wait(async () => (await found.getText()).includes(title), 10000, `waiting for the dialog ${title} to show`);
  return found;
}

export async function pressIn(element, label) {
  await clickFree(element.getDriver(), await element.findElement(By.xpath(`.//button[normalize-space(.)="${label}"]`)));
}

export async function dialogGone(driver, title) {
  await driver.wait(async () => (await driver.findElements(By.xpath(`//div[@role="dialog"][.//h2[normalize-space(.)="${title}"]]`))).length === 0, 10000);
}

export async function selectScope(driver, label) {
  await clickFree(driver, await driver.findElement(By.xpath(`//div[contains(@class,"sidebar__segmented")]//button[normalize-space(.)="${label}"]`)));
}

export async function selectSidebar(driver, label) {
  await driver.wait(async () => (await driver.findElements(By.css('[role="dialog"]'))).length === 0, 10000, 'waiting for dialogs to close');
  await clickFree(driver, await driver.findElement(By.xpath(`//span[contains(@class,"sidebar__scope-label")][.="${label}"]`)));
}
