// Full screen in a real (headed) chromium window on an Xvfb screen, with real key presses from
// xdotool: headless chromium has no browser-side full screen, so it cannot show what Escape does
// there. scripts/test runs it (node --test) beside page_test.mjs.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { after, before, describe, test } from 'node:test';

import { holdPageThread, launchChromium, openPage, serve, startXvfb } from './browser.mjs';

const kScreen = [1280, 720];
let xvfb = null;
let display = null;
let skipReason = null;
let site = null;

function xdotool(...args) {
  execFileSync('xdotool', args, { env: { ...process.env, DISPLAY: display }, stdio: 'ignore' });
}

before(async () => {
  try {
    ({ server: xvfb, display } = await startXvfb(kScreen));
    xdotool('version');
  } catch (error) {
    skipReason = 'no Xvfb or xdotool here: ' + error.message.split('\n')[0];
    console.log('SKIP: ' + skipReason);
    return;
  }
  site = await serve();
});

after(() => {
  if (site) site.close();
  if (xvfb) xvfb.kill();
});

const visible = (selector) => `!document.querySelector('${selector}').hidden`;
const position = async () => (await window.demo)._pagePlaybackPosition();

describe('full screen in a headed chromium', () => {
  const cases = [
    { name: 'with Keyboard Lock, one Escape ends the show', lock: true, key: 'Escape', ends: true },
    { name: 'without Keyboard Lock, the Escape that leaves full screen ends the show', lock: false,
      key: 'Escape', ends: true },
    { name: 'F leaves full screen and the show plays on', lock: true, key: 'f', ends: false },
  ];
  for (const { name, lock, key, ends } of cases) {
    test(name, async (t) => {
      if (skipReason) {
        t.skip(skipReason);
        return;
      }
      const browser = await launchChromium({ headed: true, display, windowSize: kScreen });
      try {
        const page = await openPage(browser, null);
        if (!lock) await page.evaluateOnNewDocument(() => { delete Keyboard.prototype.lock; });
        await page.goto(site.url + 'index.html');
        await page.waitForFunction(() => !document.getElementById('play').disabled);
        await page.click('#play');
        await page.waitForFunction(position, { timeout: 20000 });
        // The keys go to the window under the pointer (Xvfb has no window manager).
        xdotool('mousemove', String(kScreen[0] / 2), String(kScreen[1] / 2));
        xdotool('key', 'f');
        await page.waitForFunction(() => document.fullscreenElement !== null, { timeout: 10000 });
        // Drawn at the pixels it covers on the screen, not an 800 x 600 picture stretched. (Xvfb has
        // no window manager to make the window the whole screen.)
        await page.waitForFunction(() => {
          const c = document.getElementById('canvas');
          const box = c.getBoundingClientRect();
          const ratio = window.devicePixelRatio;
          return c.width > 800 && Math.abs(c.width - box.width * ratio) <= 1 &&
                 Math.abs(c.height - box.height * ratio) <= 1;
        }, { timeout: 10000 });
        assert.equal(await page.evaluate(() => typeof navigator.keyboard?.lock === 'function'), lock);
        await new Promise((resolve) => setTimeout(resolve, 500));  // the lock is granted
        xdotool('key', key);
        await page.waitForFunction(() => document.fullscreenElement === null, { timeout: 10000 });
        if (ends) {
          await page.waitForFunction(visible('#ended'), { timeout: 10000 });
        } else {
          const then = await page.evaluate(position);
          await page.waitForFunction((p) => window.demo.then((m) => m._pagePlaybackPosition() > p),
                                     { timeout: 10000 }, then);
          assert.equal(await page.evaluate(visible('#ended')), false, 'the show plays on');
          assert.deepEqual(await page.$eval('#canvas', (c) => [c.width, c.height]), [800, 600]);
        }
        assert.deepEqual(page.errors.filter((e) => !/keyboard/i.test(e)), []);
      } finally {
        await browser.close();
      }
    });
  }
});

describe('the page in a headed chromium, with its real compositing', () => {
  test('a damaged picture is named before Play', async (t) => {
    if (skipReason) {
      t.skip(skipReason);
      return;
    }
    const errorPage = { type: 'text/html', bytes: Buffer.from('<html><body>Not found</body></html>\n') };
    const damagedSite = await serve(new Set(), new Map([['/data/tex5.jpg', errorPage]]));
    const browser = await launchChromium({ headed: true, display, windowSize: kScreen });
    try {
      const page = await openPage(browser, null);
      await page.goto(damagedSite.url + 'index.html');
      await page.waitForFunction(visible('#error'), { timeout: 30000 });
      assert.match(await page.$eval('#error-text', (e) => e.textContent), /^\/?data\/tex5\.jpg: /);
      assert.equal(await page.$('#canvas'), null, 'nothing started');
    } finally {
      await browser.close();
      damagedSite.close();
    }
  });

  test('in full screen, the music runs on with the audio clock through a 2 s stall of the ' +
       'page\'s thread', async (t) => {
    if (skipReason) {
      t.skip(skipReason);
      return;
    }
    const browser = await launchChromium({ headed: true, display, windowSize: kScreen });
    try {
      const page = await openPage(browser, null);
      await page.goto(site.url + 'index.html');
      await page.waitForFunction(() => !document.getElementById('play').disabled, { timeout: 30000 });
      await page.click('#play');
      await page.waitForFunction(position, { timeout: 20000 });
      xdotool('mousemove', String(kScreen[0] / 2), String(kScreen[1] / 2));
      xdotool('key', 'f');
      await page.waitForFunction(() => document.fullscreenElement !== null, { timeout: 10000 });
      const held = await holdPageThread(page, 2000);
      assert.ok(Math.abs(held.heard - held.clock) < 0.01 && held.clock > 1.9,
                `through a 2 s stall the music moved ${held.heard.toFixed(3)} s, the audio clock ` +
                `${held.clock.toFixed(3)} s`);
      const then = await page.evaluate(position);
      await page.waitForFunction((p) => window.demo.then((m) => m._pagePlaybackPosition() > p),
                                 { timeout: 10000 }, then);
      assert.deepEqual(page.errors, []);
    } finally {
      await browser.close();
    }
  });
});
