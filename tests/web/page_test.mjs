// The page in a real headless chromium: build-web/ as scripts/web made it, served on loopback, with
// real clicks and keys. scripts/test runs it (node --test).
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { decodePng, launchChromium, openPage, serve, sourceDir } from './browser.mjs';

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

const visible = (selector) => `!document.querySelector('${selector}').hidden`;

// Mean brightness of the canvas as the viewer sees it, 0 .. 255.
async function canvasBrightness(page) {
  const canvas = await page.$('#canvas');
  const image = decodePng(Buffer.from(await canvas.screenshot({ type: 'png' })));
  let sum = 0;
  for (const value of image.rgb) sum += value;
  return sum / image.rgb.length;
}

// The AudioContexts the page makes, and the context time at which the first sound was scheduled
// to start, kept where the test can read them.
function watchAudio(page) {
  return page.evaluateOnNewDocument(() => {
    const Original = window.AudioContext;
    window.audioContextsMade = [];
    window.AudioContext = class extends Original {
      constructor(...args) {
        super(...args);
        window.audioContextsMade.push(this);
      }
    };
    const start = AudioBufferSourceNode.prototype.start;
    AudioBufferSourceNode.prototype.start = function (when, ...rest) {
      if (window.firstSoundAt === undefined) window.firstSoundAt = when;
      return start.call(this, when, ...rest);
    };
  });
}

// In one task: the position the timeline reads, and the time of the context's clock heard now.
const readClocks = async () => {
  const program = await window.demo;
  const context = window.audioContextsMade[0];
  return {
    position: program._pagePlaybackPosition(),
    heard: context.currentTime - (context.outputLatency || 0),
    firstSoundAt: window.firstSoundAt,
  };
};

describe('the show on the page', () => {
  test('loads with no console error, shows the start screen, starts on a click, plays the ' +
       'music by what is heard, stops on Escape and plays again', async (t) => {
    if (canSkip(t)) return;
    const page = await openPage(browser);
    await watchAudio(page);
    await page.goto(site.url + 'index.html');
    await page.waitForFunction(() => !document.getElementById('play').disabled);
    assert.equal(await page.evaluate(visible('#start')), true, 'the start screen is shown');
    assert.equal(await page.$('#canvas'), null, 'nothing runs before the click');

    await page.click('#play');
    await page.waitForFunction(visible('#start') + ' === false');
    await page.waitForFunction(async () => (await window.demo)._pagePlaybackPosition() > 0,
                               { timeout: 10000 });
    // 44,100 Hz 16-bit stereo: 176,400 bytes a second. What the timeline reads is what has been
    // heard since the first sound began, to the sample: not what was decoded ahead of it, and
    // not what the context has rendered but the device not yet played out.
    for (let i = 0; i < 4; ++i) {
      const clocks = await page.evaluate(readClocks);
      const playedFor = clocks.heard - clocks.firstSoundAt;
      assert.ok(Math.abs(clocks.position / 176400 - playedFor) < 0.001,
                `position ${clocks.position} bytes (${(clocks.position / 176400).toFixed(4)} s) ` +
                `after ${playedFor.toFixed(4)} s heard`);
      await new Promise((resolve) => setTimeout(resolve, 300));
    }
    assert.ok((await canvasBrightness(page)) > 3, 'the show draws');
    assert.equal(await page.evaluate(visible('#ended')), false);
    await page.keyboard.press('Escape');
    await page.waitForFunction(visible('#ended'), { timeout: 5000 });

    await page.click('#again');
    await page.waitForFunction(visible('#ended') + ' === false');
    await page.waitForFunction(async () => (await window.demo)._pagePlaybackPosition() > 0,
                               { timeout: 10000 });
    await page.keyboard.press('Escape');
    await page.waitForFunction(visible('#ended'), { timeout: 5000 });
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

// The golden frames' numbers, from the native build's own show plan (build/web_golden_frames).
function goldenFrames() {
  const buildDir = process.env.DEMO_BUILD_DIR || path.join(sourceDir, 'build');
  const lines = execFileSync(path.join(buildDir, 'web_golden_frames'), { cwd: buildDir });
  return lines.toString().trim().split('\n').map((line) => line.split(' ').map(Number));
}

const kLevels = 3; // per channel: a difference of more than this counts
// Per scene, the largest share of pixels (%) that may differ by more than kLevels from the native
// frame: the share measured on SwiftShader, rounded up. SwiftShader and llvmpipe rasterise edges
// and sample texel boundaries differently; scene 1's tower is 75,000 triangles a frame, most of
// them smaller than a pixel, so that frame differs most.
const kMostDiffering = [null, 11.1, 0.14, 0.02, 0.01, 0.08, 0.04, 0.46, 0.07, 0.04, 0.13, 0.16];

function share(got, want) {
  let beyond = 0, largest = 0;
  for (let p = 0; p < got.rgb.length; p += 3) {
    let worst = 0;
    for (let c = p; c < p + 3; ++c) worst = Math.max(worst, Math.abs(got.rgb[c] - want.rgb[c]));
    if (worst > kLevels) ++beyond;
    largest = Math.max(largest, worst);
  }
  return { percent: (100 * beyond) / (got.width * got.height), largest };
}

describe('the deterministic mode, index.html?frame=N, against the native frames',
         { concurrency: 3 }, () => {
  const frames = goldenFrames();
  for (const [scene, frame] of frames) {
    test(`scene ${scene}, frame ${frame}`, async (t) => {
      if (canSkip(t)) return;
      const page = await openPage(browser);
      await page.goto(`${site.url}index.html?frame=${frame}`);
      await page.waitForFunction(`document.title === 'frame ${frame}'`, { timeout: 600000 });
      const box = await page.$eval('#canvas', (canvas) => {
        const r = canvas.getBoundingClientRect();
        return [r.left, r.top, r.width, r.height];
      });
      assert.deepEqual(box, [0, 0, 800, 600], 'the canvas fills an 800 x 600 window');
      const got = decodePng(Buffer.from(await page.screenshot()));
      const name = `scene${String(scene).padStart(2, '0')}.png`;
      const want = decodePng(fs.readFileSync(path.join(sourceDir, 'tests', 'golden', name)));
      const d = share(got, want);
      console.log(`scene ${scene}, frame ${frame}: ${d.percent.toFixed(3)} % of the pixels more ` +
                  `than ${kLevels} levels off the native frame, largest ${d.largest}`);
      if (d.percent > kMostDiffering[scene]) {
        const kept = path.join(os.tmpdir(), `web-${name}`);
        fs.writeFileSync(kept, await page.screenshot());
        assert.fail(`scene ${scene}: ${d.percent.toFixed(3)} % off tests/golden/${name}, more ` +
                    `than ${kMostDiffering[scene]} %; the page's frame is in ${kept}`);
      }
      assert.deepEqual(page.errors, []);
      await page.close();
    });
  }
});

describe('the deterministic mode\'s errors', () => {
  test('a frame past the end of the show is refused by name', async (t) => {
    if (canSkip(t)) return;
    const page = await openPage(browser);
    await page.goto(`${site.url}index.html?frame=999999`);
    await page.waitForFunction(visible('#error'), { timeout: 10000 });
    assert.match(await page.$eval('#error-text', (e) => e.textContent), /frame=999999: .* 1 to \d+/);
    await page.close();
  });
});
