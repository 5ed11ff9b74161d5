// The real program under WebDriver: the page renders from the app origin and IPC round trips.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';

import { invokeInPage, startSession, tempHome, waitForVisibleWindow } from './support/app.mjs';

describe('desktop shell', () => {
  let home;
  let session;
  before(async () => {
    home = tempHome();
    session = await startSession(home);
    await session.driver.get('app://localhost/index.html');
  });
  after(async () => {
    await session?.stop();
    home?.cleanup();
  });

  it('renders the page from the app origin and shows the window', async () => {
    const { driver } = session;
    // Asked in the page: a node found while the first render replaces it would be stale.
    await driver.wait(() => driver.executeScript(`return document.querySelector('#root *') !== null;`), 15000);
    assert.equal(await driver.getCurrentUrl(), 'app://localhost/index.html');
    await waitForVisibleWindow();
  });

  it('answers an own command through the IPC bridge', async () => {
    assert.deepEqual(await invokeInPage(session.driver, 'main_window_ready'), { ok: null });
  });

  it('answers an unknown name as not found', async () => {
    assert.deepEqual(await invokeInPage(session.driver, 'main_window_ready '), {
      err: 'Command main_window_ready  not found',
    });
  });

  it('refuses a host operation outside the grant', async () => {
    assert.deepEqual(await invokeInPage(session.driver, 'plugin:window|hide'), {
      err: 'plugin:window|hide not allowed',
    });
  });

  it('answers malformed messages with an error and keeps serving', async () => {
    const post = (message) =>
      session.driver.executeAsyncScript(
        `const [message, done] = arguments;
         window.webkit.messageHandlers.ipc.postMessage(message).then((ok) => done({ ok }), (e) => done({ err: e.message }));`,
        message,
      );
    assert.deepEqual(await post(42), { err: 'IPC message must be a JSON string' });
    assert.match((await post('{"cmd":')).err, /^malformed request/);
    assert.match((await post('['.repeat(100000))).err, /^malformed request/);
    assert.deepEqual(await invokeInPage(session.driver, 'main_window_ready'), { ok: null });
  });

  it('refuses a message that did not come through the bridge script', async () => {
    const result = await session.driver.executeAsyncScript(
      `const done = arguments[0];
       window.webkit.messageHandlers.ipc
         .postMessage(JSON.stringify({ id: 1, cmd: 'main_window_ready', args: {} }))
         .then((ok) => done({ ok }), (e) => done({ err: e.message }));`,
    );
    assert.match(result.err, /refused/);
  });
});
