// A library skill on the real program: its detail page with the rendered SKILL.md and the file
// browser (a binary and a 50 MiB file among the files), editing its display information and
// seeing the listing reflect it, and a custom icon through the real WebKit picture decoder and
// WebP encoder; with axe-core on the detail page and on the dialog.
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';

import { PNG } from 'pngjs';
import { By, Key, until } from 'selenium-webdriver';

import { invokeInPage, tempHome } from './support/app.mjs';
import { checkAccessibility, saveScreenshot, shellStarted, startAnswering, waitForText } from './support/ui.mjs';

const skillDocument = [
  '---',
  'name: notes',
  'description: Keeps notes',
  '---',
  '# Notes skill',
  '',
  '<b>x</b> <img src=x onerror="window.__pwned = 1">',
  '',
  '[bad link](javascript:window.__pwned=2) and [site](https://example.com/docs)',
  '',
  '![inert](data:image/svg+xml;base64,PHN2ZyBvbmxvYWQ9YWxlcnQoMSk+)',
  '',
  '```python',
  'def answer():',
  '    return 42',
  '```',
  '',
  '```',
  'def plain():',
  '    return 0',
  '```',
  '',
].join('\n');

// A PNG of the given size: a smooth gradient (compresses well) or noise (does not).
function png(width, height, noise = false) {
  const image = new PNG({ width, height });
  for (let i = 0; i < width * height; i += 1) {
    const x = i % width;
    image.data[i * 4] = noise ? Math.floor(Math.random() * 256) : (x * 255) / width;
    image.data[i * 4 + 1] = noise ? Math.floor(Math.random() * 256) : 120;
    image.data[i * 4 + 2] = noise ? Math.floor(Math.random() * 256) : 200;
    image.data[i * 4 + 3] = 255;
  }
  return PNG.sync.write(image);
}

function writeSkill(root) {
  const skill = join(root, 'notes');
  mkdirSync(join(skill, 'scripts'), { recursive: true });
  mkdirSync(join(skill, 'docs'), { recursive: true });
  writeFileSync(join(skill, 'SKILL.md'), skillDocument);
  writeFileSync(join(skill, 'scripts', 'run.sh'), `${'#'.repeat(1022)}\n`);
  writeFileSync(join(skill, 'docs', 'guide.md'), `---\ntitle: Guide\n---\n## Guide body\n${'g'.repeat(1536 - 33)}`);
  writeFileSync(join(skill, 'data.bin'), Buffer.from(Array.from({ length: 10240 }, (_, i) => (i * 37) % 256)));
  writeFileSync(join(skill, 'big.log'), Buffer.alloc(50 * 1024 * 1024, 'a'));
  return skill;
}

async function english(driver) {
  await driver.executeScript(
    `localStorage.setItem('velmor-settings', JSON.stringify({ state: { locale: 'en-US', theme: 'light' }, version: 0 }));`,
  );
  await driver.get('app://localhost/index.html');
  await shellStarted(driver);
}

const entryButton = (driver, label) => driver.wait(until.elementLocated(By.css(`.skill-card button[aria-label="${label}"]`)), 15000);

// Picks `entry` from the menu of the card named `name`.
async function cardMenu(driver, name, entry) {
  await (await entryButton(driver, `More actions: ${name}`)).click();
  await (await driver.wait(until.elementLocated(By.xpath(`//ul[@role="menu"]//button[@role="menuitem"][.="${entry}"]`)), 5000)).click();
}

async function listing(driver) {
  const answer = await invokeInPage(driver, 'list_library_skills', { refreshStatus: false, ownerUserId: null });
  assert.ok(answer.ok, answer.err);
  return answer.ok;
}

// Typing through the actions API: WebKitWebDriver drops a chord sent to an element.
async function replaceText(driver, element, text, ...after) {
  await element.click();
  await driver.actions().keyDown(Key.CONTROL).sendKeys('a').keyUp(Key.CONTROL).sendKeys(text, ...after).perform();
}

async function pickFile(driver, container, path) {
  const input = await driver.findElement(By.css(`${container} input[type="file"]`));
  await driver.executeScript('arguments[0].hidden = false;', input);
  await input.sendKeys(path);
}

// Starts the program on `home`, scans (which registers skill folders lying directly in the library
// folder as library skills) and shows the interface in English.
async function startScanned(home) {
  const app = await startAnswering(home);
  const scan = await invokeInPage(app.driver, 'scan_agents', { sources: [] });
  assert.ok(scan.ok, scan.err);
  await english(app.driver);
  return app;
}

describe('skill detail and display information', () => {
  let home;
  let app;
  let pictures;
  before(async () => {
    home = tempHome();
    writeSkill(join(home.env.HOME, '.agents', 'skills'));
    pictures = join(home.root, 'pictures');
    mkdirSync(pictures);
    writeFileSync(join(pictures, 'wide.png'), png(600, 300));
    writeFileSync(join(pictures, 'huge.png'), png(900, 800, true));
    writeFileSync(join(pictures, 'anim.gif'), Buffer.from('GIF89a\x01\x00\x01\x00\x00\x00\x00;', 'latin1'));
    writeFileSync(join(pictures, 'broken.png'), Buffer.from('\x89PNG\r\n\x1a\nthis is not a picture', 'latin1'));
    app = await startScanned(home);
  });
  after(async () => {
    await app?.stop();
    home?.cleanup();
  });

  it('opens the detail page and renders SKILL.md safely, highlighting only the marked block', async () => {
    const { driver } = app;
    await (await entryButton(driver, 'View details: notes')).click();
    const doc = await driver.wait(until.elementLocated(By.css('.skill-detail-page .skill-markdown')), 15000);
    const seen = await driver.executeScript(`
      const doc = arguments[0];
      const links = [...doc.querySelectorAll('a')];
      const blocks = [...doc.querySelectorAll('pre code')];
      return {
        text: doc.textContent,
        elements: doc.querySelectorAll('b, img[onerror], [onclick]').length,
        images: [...doc.querySelectorAll('img')].map((img) => img.getAttribute('src')),
        links: links.map((a) => [a.textContent, a.getAttribute('href'), a.target, a.rel]),
        python: blocks[0].querySelectorAll('.hljs-keyword').length,
        plain: blocks[1].querySelectorAll('[class^="hljs-"]').length,
        pwned: window.__pwned ?? null,
      };`, doc);
    assert.ok(seen.text.includes('<b>x</b>'));
    assert.ok(!seen.text.includes('description: Keeps notes'));
    assert.equal(seen.elements, 0);
    // The data address is emptied, and React leaves an empty address out entirely.
    assert.deepEqual(seen.images, [null]);
    assert.deepEqual(seen.links, [
      ['bad link', '', '_blank', 'noreferrer noopener'],
      ['site', 'https://example.com/docs', '_blank', 'noreferrer noopener'],
    ]);
    assert.ok(seen.python > 0);
    assert.equal(seen.plain, 0);
    assert.equal(seen.pwned, null);
    await saveScreenshot(driver, 'skill-detail-overview');
    const { blocking } = await checkAccessibility(driver, 'skill detail page');
    assert.deepEqual(blocking, []);
  });

  it('browses the files with their sizes, and previews text and binary files', async () => {
    const { driver } = app;
    await driver.findElement(By.xpath('//div[contains(@class,"skill-detail__tabs")]//button[.="Files"]')).click();
    await waitForText(driver, '.skill-file-browser__location', '5 files in total');
    const rows = await driver.executeScript(
      `return [...document.querySelectorAll('.skill-file-browser__row')].map((row) => row.textContent);`,
    );
    assert.deepEqual(rows, ['docs', 'scripts', 'big.log50 MB', 'data.bin10 KB', 'SKILL.md' + `${Buffer.byteLength(skillDocument)} B`]);
    await driver.findElement(By.xpath('//button[contains(@class,"skill-file-browser__row")][.="scripts"]')).click();
    await waitForText(driver, '.skill-file-browser__row', 'run.sh1023 B');
    await driver.findElement(By.xpath('//button[contains(@class,"skill-file-browser__row")][starts-with(.,"run.sh")]')).click();
    await driver.wait(until.elementLocated(By.css('.skill-detail__plain')), 10000);
    await driver.findElement(By.xpath('//nav[contains(@class,"skill-detail__path")]//button[.="scripts"]')).click();
    await driver.findElement(By.xpath('//div[contains(@class,"skill-file-browser__header")]//button')).click();
    await driver.findElement(By.xpath('//button[contains(@class,"skill-file-browser__row")][.="docs"]')).click();
    await driver.findElement(By.xpath('//button[contains(@class,"skill-file-browser__row")][starts-with(.,"guide.md")]')).click();
    await waitForText(driver, '.skill-markdown h2', 'Guide body');
    await waitForText(driver, '.skill-detail__front-matter p', 'title: Guide');
    await driver.findElement(By.css('.skill-detail__crumbs .ui-icon-button')).click();
    await driver.findElement(By.xpath('//div[contains(@class,"skill-file-browser__header")]//button')).click();

    await driver.findElement(By.xpath('//button[contains(@class,"skill-file-browser__row")][starts-with(.,"data.bin")]')).click();
    const binary = await driver.wait(until.elementLocated(By.css('.skill-detail__plain')), 10000);
    assert.ok((await binary.getText()).includes('\uFFFD'));
    await driver.findElement(By.css('.skill-detail__crumbs .ui-icon-button')).click();

    await driver.findElement(By.css('.skill-detail__back')).click();
    await driver.wait(async () => (await driver.findElements(By.css('.skill-detail-page'))).length === 0, 10000);
  });

  it('edits the display information and the listing shows it', async () => {
    const { driver } = app;
    await cardMenu(driver, 'notes', 'Edit display info');
    const dialog = await driver.wait(until.elementLocated(By.css('.skill-ingest-dialog')), 10000);
    // The fields come once the skill's display information is read.
    const name = await driver.wait(until.elementLocated(By.xpath('//*[contains(@class,"skill-ingest-dialog")]//input[@required][1]')), 10000);
    const version = await dialog.findElement(By.css('input[placeholder="1.0.0"]'));
    const save = await dialog.findElement(By.xpath('.//button[.="Save"]'));
    await replaceText(driver, version, '1.2', Key.TAB);
    await waitForText(driver, '.ui-field__error', 'Invalid semver format (e.g. 1.0.0)');
    assert.equal(await save.isEnabled(), false);
    const { blocking } = await checkAccessibility(driver, 'edit display info dialog');
    assert.deepEqual(blocking, []);
    await saveScreenshot(driver, 'edit-display-info');

    await replaceText(driver, name, 'Better Notes');
    await replaceText(driver, version, 'v2.1.0', Key.TAB);
    await dialog.findElement(By.css('.skill-tag-picker__trigger')).click();
    await driver.findElement(By.xpath('//button[contains(@class,"skill-tag-picker__pill")][.="Data Analysis"]')).click();
    await driver.findElement(By.xpath('//label[contains(.,"Web Scraping")]//input')).click();
    await driver.actions().sendKeys(Key.ESCAPE).perform();
    assert.equal(await save.isEnabled(), true);
    await save.click();
    await waitForText(driver, '.ui-toast__message', 'Display info of Better Notes updated.');
    const [skill] = await listing(driver);
    assert.equal(skill.title, 'Better Notes');
    assert.equal(skill.version, '2.1.0');
    assert.deepEqual(skill.tags, ['data-analysis', 'web-scraping']);
    await waitForText(driver, '.skill-card__name-text', 'Better Notes');
  });

  it('refuses a 2 MiB PNG, a GIF and a broken picture, and stages a 600 × 300 PNG as a 512 × 256 WebP icon', async () => {
    const { driver } = app;
    await (await entryButton(driver, 'View details: Better Notes')).click();
    await driver.wait(until.elementLocated(By.css('.skill-detail__icon-button')), 15000).click();
    await driver.wait(until.elementLocated(By.css('.skill-icon-editor .image-choice-popover__upload-tile')), 10000);
    for (const [file, text] of [
      ['huge.png', 'The original image must be 1MB or smaller'],
      ['anim.gif', 'Only PNG, JPG, and WebP images are supported'],
      ['broken.png', 'The image could not be processed. Try another image.'],
    ]) {
      await pickFile(driver, '.skill-icon-editor', join(pictures, file));
      await waitForText(driver, '.ui-toast__message', text);
    }
    assert.equal((await listing(driver))[0].icon, null);

    await pickFile(driver, '.skill-icon-editor', join(pictures, 'wide.png'));
    await driver.wait(until.elementLocated(By.css('.skill-icon-editor .image-choice-popover__preview')), 10000);
    const { blocking } = await checkAccessibility(driver, 'icon editor');
    assert.deepEqual(blocking, []);
    await driver.findElement(By.css('.skill-detail__title')).click();
    await driver.wait(async () => /^local:[0-9a-f]{64}$/.test((await listing(driver))[0].icon ?? ''), 10000);
    const [skill] = await listing(driver);
    assert.equal(skill.iconSource, 'custom');
    const staged = await invokeInPage(driver, 'read_staged_skill_icon', { reference: skill.icon });
    const bytes = Buffer.from(staged.ok);
    assert.equal(bytes.subarray(0, 4).toString('latin1'), 'RIFF');
    assert.equal(bytes.subarray(8, 12).toString('latin1'), 'WEBP');
    const size = await driver.wait(async () => driver.executeScript(`
      const img = document.querySelector('.skill-detail__icon-image--loaded');
      return img ? [img.naturalWidth, img.naturalHeight] : null;`), 10000);
    assert.deepEqual(size, [512, 256]);
    // The decoded icon holds the picture: red grows from left to right over constant green and blue.
    const samples = await driver.executeScript(`
      const img = document.querySelector('.skill-detail__icon-image--loaded');
      const canvas = document.createElement('canvas');
      canvas.width = img.naturalWidth;
      canvas.height = img.naturalHeight;
      const context = canvas.getContext('2d');
      context.drawImage(img, 0, 0);
      return [16, 256, 496].map((x) => [...context.getImageData(x, 128, 1, 1).data]);`);
    samples.forEach(([r, g, b, a], i) => {
      const expectedRed = (([16, 256, 496][i] + 0.5) * 600) / 512 / 600 * 255;
      assert.ok(Math.abs(r - expectedRed) <= 8 && Math.abs(g - 120) <= 4 && Math.abs(b - 200) <= 4 && a === 255,
        `pixel ${i}: ${[r, g, b, a]}`);
    });
    await driver.findElement(By.css('.skill-detail__back')).click();
    const entry = await driver.wait(until.elementLocated(By.css('.skill-card__icon img')), 10000);
    await driver.wait(async () => (await driver.executeScript('return arguments[0].naturalWidth', entry)) === 512, 10000);
  });
});

describe('a 50 MiB file in the skill detail page', () => {
  let home;
  let app;
  before(async () => {
    home = tempHome();
    writeSkill(join(home.env.HOME, '.agents', 'skills'));
    app = await startScanned(home);
  });
  after(async () => {
    await app?.stop();
    home?.cleanup();
  });

  it('lists it without reading it, and shows it, more as the reader scrolls, while the page keeps answering', async () => {
    const { driver } = app;
    await (await entryButton(driver, 'View details: notes')).click();
    await driver.wait(until.elementLocated(By.css('.skill-detail-page .skill-markdown')), 15000);
    await driver.findElement(By.xpath('//div[contains(@class,"skill-detail__tabs")]//button[.="Files"]')).click();
    await waitForText(driver, '.skill-file-browser__row', 'big.log50 MB');
    const started = Date.now();
    await driver.findElement(By.xpath('//button[contains(@class,"skill-file-browser__row")][starts-with(.,"big.log")]')).click();
    // The longest time the page took to answer a script while the file was read and shown.
    let slowest = 0;
    let shown = null;
    while (shown === null && Date.now() - started < 120000) {
      const asked = Date.now();
      shown = await driver.executeScript(
        `const pre = document.querySelector('.skill-detail__plain, .skill-detail__status--error');
         return pre ? pre.textContent.length : null;`,
      );
      slowest = Math.max(slowest, Date.now() - asked);
      if (shown === null) await driver.sleep(250);
    }
    console.log(`50 MiB preview: shown after ${Date.now() - started} ms; slowest answer of the page meanwhile ${slowest} ms`);
    assert.ok(shown > 0 && shown < 50 * 1024 * 1024, `the first part is shown at once (${shown} characters)`);
    assert.ok(slowest < 15000, `the page kept answering (slowest ${slowest} ms)`);
    // Scrolling on brings the rest of the file.
    for (let i = 0; i < 3; i += 1) {
      await driver.executeScript(`const panel = document.querySelector('.skill-detail-page'); panel.scrollTop = panel.scrollHeight;`);
      await driver.sleep(300);
    }
    const more = await driver.executeScript(`return document.querySelector('.skill-detail__plain').textContent.length`);
    assert.ok(more > shown, `scrolling shows more (${more} > ${shown} characters)`);
    const asked = Date.now();
    await driver.executeScript('return window.scrollY');
    assert.ok(Date.now() - asked < 2000, 'the page answers with the file shown');
    await driver.findElement(By.css('.skill-detail__crumbs .ui-icon-button')).click();
    await waitForText(driver, '.skill-file-browser__location', '5 files in total');
  });
});
