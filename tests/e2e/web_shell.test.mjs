// The web interface's shell on the real program: first frame and themes, window controls, the
// host operations it uses, and what the page may not do (content policy, navigation, refused
// operations).
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';

import { By, until } from 'selenium-webdriver';

import {
  invokeInPage,
  sleep,
  startSession,
  tempHome,
  velmorBinary,
  visibleVelmorWindows,
  waitFor,
  waitForVisibleWindow,
} from './support/app.mjs';
import { saveScreenshot, shellStarted } from './support/ui.mjs';

const lightLayout = 'rgb(245, 247, 250)';
const darkLayout = 'rgb(21, 21, 21)';
const darkFirstFrame = 'rgb(31, 31, 31)';

// Resolves once the page has asked the host to show the window (two frames after its first
// render) and the host has answered: a close before that would be undone by it.
function pageSettled(driver) {
  return driver.executeAsyncScript(`
    const done = arguments[0];
    const frame = (n) => (n === 0 ? window.__VELMOR_IPC__.invoke('plugin:app|version', {}).then(() => done(true))
                                  : requestAnimationFrame(() => frame(n - 1)));
    frame(4);`);
}

async function loadWithSettings(driver, state) {
  await driver.executeScript(
    `localStorage.setItem('velmor-settings', JSON.stringify({ state: arguments[0], version: 0 }));`,
    state,
  );
  await driver.get('app://localhost/index.html');
  await driver.wait(until.elementLocated(By.css('.layout .page-header__title')), 15000);
  await pageSettled(driver);
}

function layoutLook(driver) {
  return driver.executeScript(`
    const root = document.documentElement;
    return {
      rootClasses: [...root.classList],
      rootBackground: root.style.background,
      layoutBackground: getComputedStyle(document.querySelector('.layout')).backgroundColor,
      overlay: document.getElementById('boot-overlay') !== null,
      heading: document.querySelector('.page-header__title').textContent,
      lang: root.lang,
      title: document.title,
      buttons: [...document.querySelectorAll('.window-titlebar__button')].map((b) => b.getAttribute('aria-label')),
    };`);
}

describe('web interface shell', () => {
  let home;
  let session;
  before(async () => {
    home = tempHome();
    session = await startSession(home);
    await session.driver.get('app://localhost/index.html');
    // The theme class is put on the root by the shell's start-up work, after its first render.
    await shellStarted(session.driver);
  });
  after(async () => {
    await session?.stop();
    home?.cleanup();
  });

  it('shows the shell in the light theme on a first start and then shows the window', async () => {
    const { driver } = session;
    const look = await layoutLook(driver);
    assert.deepEqual(look.rootClasses, ['velmor-light']);
    assert.equal(look.layoutBackground, lightLayout);
    assert.equal(look.overlay, false);
    assert.equal(look.lang, 'zh-CN');
    assert.equal(look.title, 'Velmor');
    assert.equal(look.buttons.length, 3);
    await waitForVisibleWindow();
    await saveScreenshot(driver, 'shell-light');
  });

  it('paints the first frame and the shell dark with a stored dark theme, in English when chosen', async () => {
    const { driver } = session;
    await loadWithSettings(driver, { theme: 'dark', locale: 'en-US' });
    const look = await layoutLook(driver);
    assert.deepEqual(look.rootClasses, ['velmor-dark']);
    assert.equal(look.rootBackground, darkFirstFrame);
    assert.equal(look.layoutBackground, darkLayout);
    assert.equal(look.heading, 'Current Capabilities');
    assert.equal(look.lang, 'en-US');
    assert.deepEqual(look.buttons, ['Minimize', 'Maximize', 'Close']);
    await saveScreenshot(driver, 'shell-dark');
    await loadWithSettings(driver, { theme: 'light', locale: 'en-US' });
    assert.deepEqual((await layoutLook(driver)).rootClasses, ['velmor-light']);
  });

  it('hides the window with the close button and keeps the program running', async () => {
    const { driver } = session;
    await loadWithSettings(driver, { theme: 'light', locale: 'en-US' });
    await waitForVisibleWindow();
    // A DOM click: WebDriver's own element click presents the window again when it completes.
    await driver.executeScript(`document.querySelector('button[aria-label="Close"]').click();`);
    await waitFor('the window to hide', async () => (await visibleVelmorWindows()).length === 0);
    assert.deepEqual(await invokeInPage(driver, 'plugin:window|is_visible'), { ok: false });
    assert.deepEqual(await invokeInPage(driver, 'plugin:window|show'), { ok: null });
    await waitForVisibleWindow('the window to come back');
  });

  it('runs minimize, maximize and dragging without failing', async () => {
    const { driver } = session;
    for (const label of ['Maximize', 'Maximize', 'Minimize']) {
      await driver.findElement(By.css(`button[aria-label="${label}"]`)).click();
    }
    assert.deepEqual(await invokeInPage(driver, 'plugin:window|start_dragging'), { ok: null });
    assert.deepEqual(await invokeInPage(driver, 'plugin:window|show'), { ok: null });
    assert.deepEqual(await invokeInPage(driver, 'main_window_ready'), { ok: null });
  });

  it('refuses operations outside the grant and answers granted ones it does not offer', async () => {
    const { driver } = session;
    for (const name of ['plugin:clipboard-manager|read_text', 'plugin:fs|read_file', 'plugin:shell|execute']) {
      assert.deepEqual(await invokeInPage(driver, name), { err: `${name} not allowed` });
    }
    assert.deepEqual(await invokeInPage(driver, 'plugin:menu|new'), {
      err: 'plugin:menu|new is not offered by this host',
    });
  });

  it('answers the application version and event subscriptions', async () => {
    const { driver } = session;
    assert.deepEqual(await invokeInPage(driver, 'plugin:app|version'), { ok: '0.6.6' });
    const listened = await invokeInPage(driver, 'plugin:event|listen', { event: 'scan-sources-changed' });
    assert.equal(typeof listened.ok, 'number');
    assert.deepEqual(await invokeInPage(driver, 'plugin:event|unlisten', { event: 'scan-sources-changed', eventId: listened.ok }), { ok: null });
    assert.deepEqual(await invokeInPage(driver, 'plugin:event|listen', { event: 'no spaces' }), {
      err: 'invalid event name: no spaces',
    });
  });

  it('writes text to the clipboard and refuses a picture it cannot read', async () => {
    const { driver } = session;
    assert.deepEqual(await invokeInPage(driver, 'plugin:clipboard-manager|write_text', { text: 'velmor' }), { ok: null });
    const picture = await invokeInPage(driver, 'plugin:clipboard-manager|write_image', { image: [1, 2, 3] });
    assert.match(picture.err, /^the picture could not be read: /);
    const bad = await invokeInPage(driver, 'plugin:clipboard-manager|write_image', { image: [300] });
    assert.equal(bad.err, 'invalid args `image` for command `plugin:clipboard-manager|write_image`: invalid element 300, expected u8');
  });

  it('turns start at login on and off through the autostart entry', async () => {
    const { driver } = session;
    const entry = join(home.env.XDG_CONFIG_HOME, 'autostart', 'Velmor.desktop');
    assert.deepEqual(await invokeInPage(driver, 'plugin:autostart|is_enabled'), { ok: false });
    assert.deepEqual(await invokeInPage(driver, 'plugin:autostart|enable'), { ok: null });
    assert.match(readFileSync(entry, 'utf8'), new RegExp(`^Exec=${velmorBinary.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}$`, 'm'));
    assert.deepEqual(await invokeInPage(driver, 'plugin:autostart|is_enabled'), { ok: true });
    assert.deepEqual(await invokeInPage(driver, 'plugin:autostart|disable'), { ok: null });
    assert.equal(existsSync(entry), false);
    assert.deepEqual(await invokeInPage(driver, 'plugin:autostart|is_enabled'), { ok: false });
  });

  it('refuses to open addresses with other schemes', async () => {
    const { driver } = session;
    for (const address of ['file:///etc/passwd', 'javascript:alert(1)', 'app://localhost/index.html', 'ftp://example.org/']) {
      const answer = await invokeInPage(driver, 'plugin:shell|open', { path: address });
      assert.equal(answer.err, 'refused to open the address: only http, https, mailto and tel addresses open outside the app');
    }
  });

  it('blocks injected inline scripts and styles, other hosts, and keeps its own nonce-marked style', async () => {
    const { driver } = session;
    await loadWithSettings(driver, { theme: 'light', locale: 'en-US' });
    const result = await driver.executeAsyncScript(`
      const done = arguments[0];
      const violations = [];
      document.addEventListener('securitypolicyviolation', (e) => violations.push(e.effectiveDirective || e.violatedDirective));
      const script = document.createElement('script');
      script.textContent = 'window.__injected = true;';
      document.body.appendChild(script);
      const style = document.createElement('style');
      style.textContent = 'body { visibility: hidden !important; }';
      document.head.appendChild(style);
      fetch('https://example.org/').then(() => 'fetched', (e) => e.name).then((fetchResult) => {
        setTimeout(() => done({
          injected: window.__injected === true,
          bodyVisibility: getComputedStyle(document.body).visibility,
          fetchResult,
          violations,
          ownStyleApplied: document.querySelector('style[nonce]').sheet !== null,
          ownStyleNonceHidden: document.querySelector('style[nonce]').getAttribute('nonce'),
        }), 200);
      });`);
    assert.equal(result.injected, false);
    assert.equal(result.bodyVisibility, 'visible');
    assert.equal(result.fetchResult, 'TypeError');
    assert.ok(result.violations.some((d) => d.startsWith('script-src')), JSON.stringify(result.violations));
    assert.ok(result.violations.some((d) => d.startsWith('style-src')), JSON.stringify(result.violations));
    assert.ok(result.violations.includes('connect-src'), JSON.stringify(result.violations));
    assert.equal(result.ownStyleApplied, true);
    assert.notEqual(result.ownStyleNonceHidden, 'velmor-style-nonce');
  });

  it('serves its own fonts, icon font and pictures', async () => {
    const { driver } = session;
    // The faces for Han characters come in after the window shows.
    await driver.wait(
      () => driver.executeAsyncScript(`
        const done = arguments[0];
        document.fonts.load('400 16px MiSans', '当前能力').then((faces) => done(faces.length > 0), () => done(false));`),
      15000,
    );
    const result = await driver.executeAsyncScript(`
      const done = arguments[0];
      const picture = new Image();
      const pictureSize = new Promise((resolve) => {
        picture.onload = () => resolve([picture.naturalWidth, picture.naturalHeight]);
        picture.onerror = () => resolve(null);
      });
      picture.src = '/agents/kiro.png';
      Promise.all([
        document.fonts.load('400 16px MiSans', '当前能力'),
        document.fonts.load('600 16px MiSans', 'Velmor'),
        document.fonts.load('16px iconfont', '\ue8ec'),
        pictureSize,
        document.fonts.load('400 16px "MiSans Latin"', 'A→'),
      ]).then(([text, strong, icons, size, latinSymbols]) => done({
        text: text.map((f) => f.weight), strong: strong.map((f) => f.weight), icons: icons.length, size,
        latinSymbols: latinSymbols.length,
      }));`);
    assert.ok(result.text.length > 0 && result.text.every((w) => w === '400'), JSON.stringify(result));
    assert.ok(result.strong.length > 0 && result.strong.every((w) => w === '600'), JSON.stringify(result));
    assert.equal(result.icons, 1);
    assert.deepEqual(result.size, [100, 100]);
    // The Japanese and Korean interfaces take Latin letters and symbols from MiSans too.
    assert.equal(result.latinSymbols, 2, JSON.stringify(result));
  });

  it('never navigates away from the app origin', async () => {
    const { driver } = session;
    await driver.executeScript(`
      const link = document.createElement('a');
      link.href = 'file:///etc/passwd';
      link.textContent = 'away';
      link.id = 'away-link';
      document.body.appendChild(link);`);
    await driver.findElement(By.id('away-link')).click();
    await driver.executeScript(`window.location.href = 'https://example.org/';`);
    await driver.executeScript(`window.open('file:///etc/passwd');`);
    await sleep(500);
    assert.equal(await driver.getCurrentUrl(), 'app://localhost/index.html');
    assert.deepEqual(await invokeInPage(driver, 'plugin:app|version'), { ok: '0.6.6' });
  });
});
