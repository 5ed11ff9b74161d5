// The toasts a page has shown, also those already gone, and waiting for one shown after a mark.
import assert from 'node:assert/strict';

// Every toast shown since the page loaded, in the order they appeared.
export const toasts = (driver) =>
  driver.executeScript(`
    if (!window.__toastLog) {
      window.__toastLog = [];
      const seen = new WeakSet();
      const note = () => document.querySelectorAll('.ui-toast__message').forEach((t) => {
        if (!seen.has(t)) { seen.add(t); window.__toastLog.push(t.textContent); }
      });
      new MutationObserver(note).observe(document.body, { childList: true, subtree: true, characterData: true });
      note();
    }
    return window.__toastLog;`);

// A mark to wait for toasts shown after it: waitForToast(driver, message, await toastMark(driver)).
export const toastMark = async (driver) => (await toasts(driver)).length;

// Fails with the toasts that were shown instead.
export async function waitForToast(driver, message, since = 0, timeout = 20000) {
  try {
    await driver.wait(async () => (await toasts(driver)).slice(since).includes(message), timeout);
  } catch (failure) {
    if (failure.name !== 'TimeoutError') throw failure;
    assert.fail(`waiting for the toast "${message}"; shown: ${JSON.stringify((await toasts(driver)).slice(since))}`);
  }
}
