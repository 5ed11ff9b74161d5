// Helpers for journeys through the interface: accessibility checks with axe-core, answering the
// native folder dialog, restarting the program on the same home, and measuring drawn text.
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';

import { PNG } from 'pngjs';
import { By, Key, until } from 'selenium-webdriver';

import { startSession } from './app.mjs';
import { text } from './texts.mjs';

const require = createRequire(import.meta.url);
const axeSource = readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');

// Starts the program with dialogs answered from a file in the home folder; `answer(path)` sets
// what the next dialog returns (null: the user cancels).
export async function startAnswering(home, extraEnv = {}) {
  const answerFile = join(home.root, 'dialog-answer');
  writeFileSync(answerFile, '');
  const session = await startSession(home, { VELMOR_AUTOMATION_DIALOG_ANSWER: answerFile, ...extraEnv });
  await session.driver.get('app://localhost/index.html');
  await shellStarted(session.driver);
  const answer = (path) => writeFileSync(answerFile, path ?? '');
  return { ...session, answer };
}

// Waits until the shell has run its start-up work (the start-up cover goes last), so a value the
// journey writes to local storage afterwards is not overwritten by the shell's first writes.
export async function shellStarted(driver) {
  await driver.wait(() => driver.executeScript(`return document.querySelector('.layout .sidebar') !== null;`), 15000);
  await driver.wait(() => driver.executeScript(`return document.getElementById('boot-overlay') === null;`), 15000);
}

// Opens the interface and starts it again in English with the light theme.
export async function openInEnglish(driver) {
  await driver.get('app://localhost/index.html');
  await shellStarted(driver);
  await driver.executeScript(
    `localStorage.setItem('velmor-settings', JSON.stringify({ state: { locale: 'en-US', theme: 'light' }, version: 0 }));`,
  );
  await driver.get('app://localhost/index.html');
  await shellStarted(driver);
}

// Starts the interface again in `locale` with the light theme and waits until it speaks it.
export async function openInLocale(driver, locale) {
  await driver.executeScript(
    `localStorage.setItem('velmor-settings', JSON.stringify({ state: { locale: arguments[0], theme: 'light' }, version: 0 }));`,
    locale,
  );
  await driver.get('app://localhost/index.html');
  await shellStarted(driver);
  await driver.wait(async () => (await driver.executeScript('return document.documentElement.lang')) === locale, 5000);
}

// Runs axe-core on the current screen. Returns the serious and critical violations other than
// colour contrast, and the contrast findings separately (the palette is fixed by design).
export async function checkAccessibility(driver, screen) {
  await driver.executeScript(axeSource);
  const result = await driver.executeAsyncScript(`
    const done = arguments[0];
    axe.run(document, { resultTypes: ['violations'] }).then(
      (r) => done(r.violations.map((v) => ({
        id: v.id, impact: v.impact,
        nodes: v.nodes.map((n) => ({ target: n.target.join(' '), data: (n.any[0] || {}).data || null })),
      }))),
      (e) => done({ error: String(e) }));`);
  if (!Array.isArray(result)) throw new Error(`axe failed on ${screen}: ${result.error}`);
  const serious = result.filter((v) => v.impact === 'serious' || v.impact === 'critical');
  const contrast = serious
    .filter((v) => v.id === 'color-contrast')
    .flatMap((v) => v.nodes.map((n) => ({ screen, target: n.target, ...n.data })));
  recordContrast(contrast);
  return { blocking: serious.filter((v) => v.id !== 'color-contrast'), contrast };
}

// Contrast findings are collected for the report when VELMOR_E2E_AXE_REPORT names a file.
function recordContrast(findings) {
  const file = process.env.VELMOR_E2E_AXE_REPORT;
  if (!file || findings.length === 0) return;
  let all = [];
  try {
    all = JSON.parse(readFileSync(file, 'utf8'));
  } catch {
    all = [];
  }
  writeFileSync(file, JSON.stringify([...all, ...findings], null, 1));
}

// WebKitGTK answers a screenshot after the page's next frame, and a page with nothing to redraw
// draws none, so the answer can wait for ever. A one-pixel mark in the bottom left corner that
// changes on every frame keeps frames coming while `take` runs.
async function whileDrawing(driver, take) {
  await driver.executeScript(`
    const mark = document.createElement('div');
    mark.id = '__velmor-e2e-frame-mark';
    mark.style.cssText = 'position:fixed;left:0;bottom:0;width:1px;height:1px;pointer-events:none;z-index:2147483647';
    document.body.appendChild(mark);
    let on = false;
    const step = () => {
      on = !on;
      mark.style.background = on ? 'rgba(0,0,0,0.01)' : 'transparent';
      mark.frame = requestAnimationFrame(step);
    };
    step();`);
  try {
    return await take();
  } finally {
    await driver.executeScript(`
      const mark = document.getElementById('__velmor-e2e-frame-mark');
      if (mark) { cancelAnimationFrame(mark.frame); mark.remove(); }`);
  }
}

// Screenshots go where VELMOR_E2E_SHOTS points, when it is set.
export async function saveScreenshot(driver, name) {
  const folder = process.env.VELMOR_E2E_SHOTS;
  if (!folder) return;
  mkdirSync(folder, { recursive: true });
  const png = await whileDrawing(driver, () => driver.takeScreenshot());
  writeFileSync(join(folder, `${name}.png`), Buffer.from(png, 'base64'));
}

// Pixels of an element's screenshot that differ clearly from its most common colour.
export async function inkPixels(element) {
  const shot = await whileDrawing(element.getDriver(), () => element.takeScreenshot());
  const png = PNG.sync.read(Buffer.from(shot, 'base64'));
  const counts = new Map();
  const colour = (i) => (png.data[i] << 16) | (png.data[i + 1] << 8) | png.data[i + 2];
  for (let i = 0; i < png.data.length; i += 4) counts.set(colour(i), (counts.get(colour(i)) ?? 0) + 1);
  const background = [...counts].sort((a, b) => b[1] - a[1])[0][0];
  const [br, bg, bb] = [(background >> 16) & 255, (background >> 8) & 255, background & 255];
  let ink = 0;
  for (let i = 0; i < png.data.length; i += 4) {
    const d = Math.abs(png.data[i] - br) + Math.abs(png.data[i + 1] - bg) + Math.abs(png.data[i + 2] - bb);
    if (d > 96) ink += 1;
  }
  return ink;
}

// Waits until the element matching `css` shows exactly `text`.
export async function waitForText(driver, css, text, timeoutMs = 10000) {
  await driver.wait(
    () => driver.executeScript(
      `return [...document.querySelectorAll(arguments[0])].some((e) => e.textContent.trim() === arguments[1]);`,
      css,
      text,
    ),
    timeoutMs,
    `waiting for ${css} to read ${text}`,
  );
}

// Signs in from the sidebar's account entry with an e-mail address; the stand-in's development
// notice fills the code in.
export async function signInByEmailCode(driver, address) {
  const byText = (tag, value) => By.xpath(`.//${tag}[normalize-space(.)=${JSON.stringify(value)}]`);
  await driver.findElement(byText('button', text('authDialog.accountTrigger'))).click();
  const dialog = await driver.wait(until.elementLocated(By.css('.auth-dialog[role="dialog"]')), 10000);
  await dialog.findElement(byText('button', text('authDialog.emailLogin'))).click();
  await dialog.findElement(By.css('input[type="email"], input[role="combobox"]')).sendKeys(address);
  await dialog.findElement(byText('button', text('profile.sendCode'))).click();
  await waitForText(driver, '.ui-alert__title', text('profile.developmentCodeTitle'));
  await dialog.findElement(byText('button', text('authDialog.loginNow'))).click();
  await driver.wait(until.stalenessOf(dialog), 10000);
}

// What the system clipboard holds, pasted into a text area of the page.
export async function pastedClipboard(driver) {
  await driver.executeScript(`const area = document.createElement('textarea'); area.id = 'e2e-paste'; document.body.appendChild(area); area.focus();`);
  await driver.actions().keyDown(Key.CONTROL).sendKeys('v').keyUp(Key.CONTROL).perform();
  return driver.executeScript(`const area = document.getElementById('e2e-paste'); const value = area.value; area.remove(); return value;`);
}
