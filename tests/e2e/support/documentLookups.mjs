// WebKitWebDriver answers a document-wide lookup with StaleElementReferenceError when a matching
// node is removed while it builds the answer (a dialog fading out, a list drawn anew). Such a
// lookup starts from the document, never from an old element, so asking again is always sound.
import { WebElementPromise } from 'selenium-webdriver';

const attempts = 5;

async function askAgainWhenStale(lookup) {
  for (let attempt = 1; ; attempt += 1) {
    try {
      return await lookup();
    } catch (failure) {
      if (failure.name !== 'StaleElementReferenceError' || attempt === attempts) throw failure;
    }
  }
}

export function retryStaleDocumentLookups(driver) {
  const findElements = driver.findElements.bind(driver);
  const findElement = driver.findElement.bind(driver);
  driver.findElements = (locator) => askAgainWhenStale(() => findElements(locator));
  driver.findElement = (locator) => new WebElementPromise(driver, askAgainWhenStale(() => findElement(locator)));
  return driver;
}
