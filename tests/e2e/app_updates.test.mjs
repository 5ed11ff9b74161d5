// The update notice on the real program: a downloaded update remembered in local storage is
// offered in the ready bar at start, its release notes open in a dialog, closing the bar lasts
// for the run, a record of an older schema is dropped, and an upgrade the program cannot start
// (nothing was downloaded) removes the record and says so. Automatic checks stay off, so the
// journey never reaches the network.
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';

import { By, until } from 'selenium-webdriver';

import { startSession, tempHome } from './support/app.mjs';
import { checkAccessibility, saveScreenshot, shellStarted, waitForText } from './support/ui.mjs';

const pendingKey = 'velmor-pending-app-update';

function pendingRecord(schema) {
  return {
    schema,
    version: '99.0.0',
    releaseNotes: 'Faster scans\nFewer clicks',
    manifestUrl: 'https://download.velmor.app/v99.0.0/latest.json',
    filePath: '/nowhere/package.bin',
    downloadedAt: 1,
    attemptCount: 0,
    lastAttemptAt: null,
  };
}

// Stores the settings and the record, then starts the interface again on them.
async function restartWith(driver, record) {
  await driver.executeScript(
    `localStorage.setItem('velmor-settings', JSON.stringify({ state: { locale: 'en-US', theme: 'light', autoCheckUpdate: false, autoInstallUpdate: false }, version: 0 }));
     localStorage.setItem(arguments[0], arguments[1]);`,
    pendingKey,
    JSON.stringify(record),
  );
  await driver.get('app://localhost/index.html');
  await shellStarted(driver);
}

const storedRecord = (driver) => driver.executeScript('return localStorage.getItem(arguments[0]);', pendingKey);
const barCount = (driver) => driver.executeScript(`return document.querySelectorAll('.update-ready-bar').length;`);

describe('update notice', () => {
  let home;
  let app;
  before(async () => {
    home = tempHome();
    app = await startSession(home);
    await app.driver.get('app://localhost/index.html');
    await shellStarted(app.driver);
  });
  after(async () => {
    await app?.stop();
    home?.cleanup();
  });

  it('drops a stored record of an older schema at start and shows no bar', async () => {
    await restartWith(app.driver, pendingRecord(1));
    await app.driver.wait(async () => (await storedRecord(app.driver)) === null, 10000);
    assert.equal(await barCount(app.driver), 0);
  });

  it('offers a downloaded newer version in the ready bar, accessible', async () => {
    const { driver } = app;
    await restartWith(driver, pendingRecord(2));
    const bar = await driver.wait(until.elementLocated(By.css('.update-ready-bar[role="status"]')), 10000);
    await waitForText(driver, '.update-ready-bar__message', 'New version v99.0.0 is ready');
    const { blocking } = await checkAccessibility(driver, 'update ready bar');
    assert.deepEqual(blocking, []);
    await saveScreenshot(driver, 'update-ready-bar');
    // Closing hides it for this run; the record stays for the next start.
    await bar.findElement(By.css('.update-ready-bar__close')).click();
    await driver.wait(async () => (await barCount(driver)) === 0, 5000);
    assert.notEqual(await storedRecord(driver), null);
  });

  it('shows the release notes, and an upgrade that cannot start removes the update and says so', async () => {
    const { driver } = app;
    await driver.get('app://localhost/index.html');
    await shellStarted(driver);
    const notes = await driver.wait(until.elementLocated(By.css('.update-ready-bar__notes')), 10000);
    await notes.click();
    const dialog = await driver.wait(until.elementLocated(By.css('.update-release-notes-dialog[role="dialog"]')), 5000);
    assert.equal(await dialog.findElement(By.css('.ui-dialog__title')).getText(), "What's new in Velmor v99.0.0");
    assert.equal(
      await driver.executeScript(`return document.querySelector('.update-release-notes-dialog__body').textContent;`),
      'Faster scans\nFewer clicks',
    );
    const { blocking } = await checkAccessibility(driver, 'release notes dialog');
    assert.deepEqual(blocking, []);
    await saveScreenshot(driver, 'update-release-notes');

    const upgrade = await dialog.findElement(By.xpath(".//button[normalize-space()='Restart and upgrade']"));
    await upgrade.click();
    await waitForText(driver, '.ui-toast__message', 'The upgrade could not start. Quit the app manually and open it again.');
    await driver.wait(async () => (await driver.findElements(By.css('.update-release-notes-dialog'))).length === 0, 5000);
    assert.equal(await barCount(driver), 0);
    assert.equal(await storedRecord(driver), null);
    assert.equal(existsSync(join(home.env.XDG_CACHE_HOME, 'com.velmor.desktop', 'app-updates')), false);
  });
});
