// The page in a real headless chromium: build-web/ as scripts/web made it, served on loopback, with
// real clicks and keys. scripts/test runs it (node --test).
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { decodePng, launchChromium, openPage, pixelAt, serve } from './browser.mjs';

let browser = null;
let skipReason = null;
let site = null;

before(async () => {
  try {
    browser = await launchChromium();
  } catch (error) {
    skipReason = 'chromium cannot run here: ' + error.message.split('\n')[0];
    console.log('SKIP: ' + skipReason);
    return;
  }
  site = await serve();
});

after(async () => {
  if (browser) await browser.close();
  if (site) site.close();
});

function canSkip(t) {
  if (!skipReason) return false;
  t.skip(skipReason);
  return true;
}

async function canvasPixel(page) {
  const canvas = await page.$('#canvas');
  return pixelAt(decodePng(Buffer.from(await canvas.screenshot({ type: 'png' }))), 400, 300);
}

const visible = (selector) => `!document.querySelector('${selector}').hidden`;

describe('the show on the page', () => {
  test('loads with no console error, shows the start screen, starts on a click, ' +
       'stops on Escape and plays again', async (t) => {
    if (canSkip(t)) return;
    const page = await openPage(browser);
    await page.goto(site.url + 'index.html');
    await page.waitForFunction(() => !document.getElementById('play').disabled);
    assert.equal(await page.evaluate(visible('#start')), true, 'the start screen is shown');
    assert.equal(await page.$('#canvas'), null, 'nothing runs before the click');

    for (const round of ['first play', 'play again']) {
      await page.click(round === 'first play' ? '#play' : '#again');
      // Green once the music position, what the AudioContext has played out, has moved.
      await page.waitForFunction(visible('#start') + ' === false');
      let pixel = null;
      for (let i = 0; i < 100; ++i) {
        pixel = await canvasPixel(page);
        if (pixel[1] === 200) break;
        await new Promise((resolve) => setTimeout(resolve, 50));
      }
      assert.deepEqual(pixel.slice(0, 2), [160, 200], `${round}: scene 8 with the music heard`);
      assert.equal(await page.evaluate(visible('#ended')), false);
      await page.keyboard.press('Escape');
      await page.waitForFunction(visible('#ended'), { timeout: 5000 });
    }
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('a missing data file shows the error that names it', async (t) => {
    if (canSkip(t)) return;
    site.missing.add('/data/obj2.sex');
    const page = await openPage(browser);
    await page.goto(site.url + 'index.html');
    await page.waitForFunction(() => !document.getElementById('play').disabled);
    await page.click('#play');
    await page.waitForFunction(visible('#error'), { timeout: 10000 });
    const text = await page.$eval('#error-text', (element) => element.textContent);
    assert.match(text, /data\/obj2\.sex/);
    assert.equal(await page.evaluate(visible('#ended')), false, 'no offer to play again');
    site.missing.clear();
    await page.close();
  });
});

describe('the deterministic mode, index.html?frame=N', () => {
  // At 60 fps the position after frame 884 is 2,598,900 bytes and after frame 885 2,601,720: the
  // timeline's first change (past 2,600,000) shows from frame 886, with the fade starting again.
  const cases = [
    { frame: 1, scene: 8, fading: true },
    { frame: 885, scene: 8, fading: false },
    { frame: 886, scene: 6, fading: true },
  ];
  for (const { frame, scene, fading } of cases) {
    test(`frame ${frame} shows scene ${scene}`, async (t) => {
      if (canSkip(t)) return;
      const page = await openPage(browser);
      await page.goto(`${site.url}index.html?frame=${frame}`);
      await page.waitForFunction(`document.title === 'frame ${frame}'`, { timeout: 60000 });
      const box = await page.$eval('#canvas', (canvas) => {
        const r = canvas.getBoundingClientRect();
        return [r.left, r.top, r.width, r.height];
      });
      assert.deepEqual(box, [0, 0, 800, 600], 'the canvas fills an 800 x 600 window');
      const pixel = pixelAt(decodePng(Buffer.from(await page.screenshot())), 400, 300);
      assert.deepEqual(pixel, [scene * 20, 200, fading ? 100 : 0]);
      assert.deepEqual(page.errors, []);
      await page.close();
    });
  }

  test('a frame past the end of the show is refused by name', async (t) => {
    if (canSkip(t)) return;
    const page = await openPage(browser);
    await page.goto(`${site.url}index.html?frame=999999`);
    await page.waitForFunction(visible('#error'), { timeout: 10000 });
    assert.match(await page.$eval('#error-text', (e) => e.textContent), /frame=999999: .* 1 to \d+/);
    await page.close();
  });
});
