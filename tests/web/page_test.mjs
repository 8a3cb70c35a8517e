// The page in a real headless chromium: build-web/ as scripts/web made it, served on loopback, with
// real clicks and keys. scripts/test runs it (node --test).
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { decodePng, holdPageThread, launchChromium, openPage, serve, sourceDir, webDir } from './browser.mjs';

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

// Waits until the canvas shows a picture (a mean brightness above 3 of 255: the first scene
// fades in from black); returns how long that took, in ms. The bound only catches a hang.
async function waitForPicture(page, timeoutMs = 30000) {
  const start = Date.now();
  while ((await canvasBrightness(page)) <= 3) {
    assert.ok(Date.now() - start < timeoutMs, `the canvas stayed black for ${timeoutMs} ms`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  return Date.now() - start;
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

// In one task: the position heard and the one the timeline reads, and the time of the context's
// clock heard just before and just after: the sample its output timestamp says is leaving the
// device, moved on to that moment.
const readClocks = async () => {
  const program = await window.demo;
  const context = window.audioContextsMade[0];
  const heard = () => {
    const stamp = context.getOutputTimestamp();
    return stamp.contextTime + (performance.now() - stamp.performanceTime) / 1000;
  };
  const before = heard();
  const position = program._pagePlaybackPosition();
  const timeline = program._pageTimelinePosition();
  return { position, timeline, before, after: heard(), firstSoundAt: window.firstSoundAt };
};

describe('the show on the page', () => {
  test('loads with no console error, shows the start screen, starts on a click, plays the ' +
       'music by what is heard through a stall, stops on Escape and plays again', async (t) => {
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
    // 44,100 Hz 16-bit stereo: 176,400 bytes a second. The position is what has been heard since
    // the first sound began, to the sample: not what was decoded ahead of it, and not what the
    // context has rendered but the device not yet played out. The timeline reads ahead of it by
    // what will be heard before the frame it picks a scene for is shown: more than the browser's
    // refreshes, less than a second.
    for (let i = 0; i < 4; ++i) {
      const clocks = await page.evaluate(readClocks);
      const seconds = clocks.position / 176400;
      const from = clocks.before - clocks.firstSoundAt, to = clocks.after - clocks.firstSoundAt;
      assert.ok(seconds > from - 0.001 && seconds < to + 0.001,
                `position ${clocks.position} bytes (${seconds.toFixed(4)} s) heard between ` +
                `${from.toFixed(4)} and ${to.toFixed(4)} s`);
      const lead = (clocks.timeline - clocks.position) / 176400;
      if (i > 0) assert.ok(lead >= 0.03 && lead < 1, `the timeline reads ${lead.toFixed(3)} s ahead`);
      await new Promise((resolve) => setTimeout(resolve, 300));
    }
    assert.ok((await canvasBrightness(page)) > 3, 'the show draws');
    // A thread held for 2 s starves no queue: the music heard runs on with the audio clock, and
    // the show after it.
    const held = await holdPageThread(page, 2000);
    assert.ok(Math.abs(held.heard - held.clock) < 0.01 && held.clock > 1.9,
              `through a 2 s stall the music moved ${held.heard.toFixed(3)} s, the audio clock ` +
              `${held.clock.toFixed(3)} s`);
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

  // Each missing file, and each the host gives but the show cannot use, is named before Play is
  // offered; the soundtrack alone may be left out.
  const errorPage = () => ({ type: 'text/html', bytes: Buffer.from('<html><body>Not found</body></html>\n') });
  const damaged = (file, at) => {
    const bytes = Buffer.from(fs.readFileSync(path.join(webDir, file)));
    bytes.fill(0xff, at, at + 64);
    return { type: 'application/octet-stream', bytes };
  };
  const truncated = (file) => {
    const bytes = fs.readFileSync(path.join(webDir, file));
    return { type: 'application/octet-stream', bytes: bytes.subarray(0, bytes.length >> 1) };
  };
  const missingCases = [
    { file: '/data/obj2.sex', panel: '#error', text: /data\/obj2\.sex: 404/ },
    { file: '/data/tex3.jpg', panel: '#error', text: /data\/tex3\.jpg: 404/ },
    { file: '/data/untitled.mp3', panel: '#silent', text: /data\/untitled\.mp3: 404/ },
    { file: '/data/tex1.jpg', as: errorPage, panel: '#error', text: /data\/tex1\.jpg: / },
    { file: '/data/mask3.jpg', as: () => damaged('data/mask3.jpg', 600), panel: '#error',
      text: /data\/mask3\.jpg: / },
    { file: '/data/bla.sex', as: () => truncated('data/bla.sex'), panel: '#error', text: /data\/bla\.sex: / },
    // An error page for the list or the program is named as what it stands in for.
    { file: '/data/files.txt', as: errorPage, panel: '#error', text: /^data\/files\.txt: not a list/ },
    { file: '/demo.wasm', as: errorPage, panel: '#error', text: /^demo\.wasm: not a WebAssembly program/ },
  ];
  for (const { file, as, panel, text } of missingCases) {
    test(`${as ? 'with a damaged' : 'without'} ${file} the page says so before Play`, async (t) => {
      if (canSkip(t)) return;
      const missingSite = as ? await serve(new Set(), new Map([[file, as()]])) : await serve(new Set([file]));
      const page = await openPage(browser);
      await page.goto(missingSite.url + 'index.html');
      await page.waitForFunction(visible(panel), { timeout: 30000 });
      const shown = await page.$eval(panel + ' p', (element) => element.textContent);
      assert.match(shown, text);
      assert.equal(shown.split('\n').length, 1, `only the one file is named: ${shown}`);
      assert.equal(await page.evaluate(visible('#start')), false, 'no Play offered');
      assert.equal(await page.$('#canvas'), null, 'nothing started');
      if (panel === '#silent') {
        // Played silent, the show runs on the clock and Escape ends it.
        await page.click('#play-silent');
        await page.waitForFunction(async () => window.demo &&
                                   (await window.demo)._pagePlaybackPosition() > 0,
                                   { timeout: 10000 });
        t.diagnostic(`played silent, the picture showed ${await waitForPicture(page)} ms after ` +
                     'the position first moved');
        await page.keyboard.press('Escape');
        await page.waitForFunction(visible('#ended'), { timeout: 10000 });
      }
      await page.close();
      missingSite.close();
    });
  }

  test('starts at #t= after the click, pauses with the moment in the address, moves with the ' +
       'arrows and Home, and refuses a time past the end', async (t) => {
    if (canSkip(t)) return;
    const second = 176400; // bytes of the music a second
    const position = () => page.evaluate(async () => (await window.demo)._pagePlaybackPosition());
    const page = await openPage(browser);
    await page.goto(site.url + 'index.html#t=1:12');
    await page.waitForFunction(() => !document.getElementById('play').disabled);
    await page.click('#play');
    // The music waits for the run-up to 72 s and then starts there: the first sound heard is
    // 72 s in, not the start (a pass decoded after the move once played from 0 with the show).
    await page.waitForFunction(async () => (await window.demo)._pagePlaybackPosition() > 0,
                               { timeout: 120000 });
    const first = (await position()) / second;
    assert.ok(first >= 72 && first < 80, `the show started at ${first.toFixed(2)} s, not near 72 s`);

    await page.keyboard.press('Space');
    await page.waitForFunction(() => /^#t=7[2-9]\.\d$/.test(location.hash), { timeout: 10000 });
    const shown = Number(new URL(await page.url()).hash.slice(3));
    const held = await position();
    await new Promise((resolve) => setTimeout(resolve, 600));
    assert.equal(await position(), held, 'the music ran on while paused');
    assert.ok(Math.abs(held / second - shown) < 0.2, `#t=${shown} for ${held / second} s`);
    await page.keyboard.press('Space');
    await page.waitForFunction(() => location.hash === '', { timeout: 10000 });
    await page.waitForFunction((p) => window.demo.then((d) => d._pagePlaybackPosition() > p), {},
                               held);

    await page.keyboard.press('ArrowRight');
    await page.waitForFunction(async (p) => (await window.demo)._pagePlaybackPosition() > p,
                               { timeout: 120000 }, held + 9.5 * second);
    await page.keyboard.press('Home');
    await page.waitForFunction(async () => (await window.demo)._pagePlaybackPosition() < 5 * 176400,
                               { timeout: 30000 });
    await page.keyboard.press('Escape');
    await page.waitForFunction(visible('#ended'), { timeout: 10000 });
    assert.deepEqual(page.errors, []);

    await page.goto(site.url + 'index.html?t=139');
    await page.waitForFunction(() => !document.getElementById('play').disabled);
    await page.click('#play');
    await page.waitForFunction(visible('#error'), { timeout: 10000 });
    assert.match(await page.$eval('#error-text', (e) => e.textContent), /^t=139: past the end/);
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
// frame: the share measured on SwiftShader, a tenth more and 0.005 points. SwiftShader and
// llvmpipe rasterise edges and sample texel boundaries differently; scene 1's tower is 75,000
// triangles a frame, most of them smaller than a pixel, so that frame differs most.
const kMeasured = [null, 0.881, 0.131, 0.014, 0.003, 0.077, 0.031, 0.453, 0.063, 0.033, 0.124, 0.154];
const kMostDiffering = kMeasured.map((share) => share === null ? null : share * 1.1 + 0.005);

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

// The page draws at any size as demo-capture --size does: the show scaled by one factor, its 4:3
// frame centred, black around it (here pillarboxed, as full screen on a 16:9 screen).
describe('the deterministic mode at another size, against demo-capture --size', () => {
  // The share measured on SwiftShader (0.040 %), a tenth more and 0.005 points, as above.
  const cases = [{ frame: 443, size: [1280, 720], mostDiffering: 0.049 }];
  for (const { frame, size, mostDiffering } of cases) {
    test(`frame ${frame} at ${size[0]} x ${size[1]}`, async (t) => {
      if (canSkip(t)) return;
      const buildDir = process.env.DEMO_BUILD_DIR || path.join(sourceDir, 'build');
      const out = fs.mkdtempSync(path.join(os.tmpdir(), 'web-size-'));
      // Frame n is the first frame at or after (n - 1) / 60 s, to the millisecond.
      const from = Math.floor(((frame - 1) * 2000 + 60) / 120) / 1000;
      execFileSync(path.join(buildDir, 'demo-capture'),
                   ['--size', `${size[0]}x${size[1]}`, '--out', out, '--from', String(from),
                    '--frames', '1'], { cwd: buildDir, stdio: 'ignore' });
      const want = decodePng(fs.readFileSync(path.join(out, `${String(frame).padStart(6, '0')}.png`)));
      fs.rmSync(out, { recursive: true, force: true });
      const page = await openPage(browser, size);
      await page.goto(`${site.url}index.html?frame=${frame}&size=${size[0]}x${size[1]}`);
      await page.waitForFunction(`document.title === 'frame ${frame}'`, { timeout: 600000 });
      const canvas = await page.$eval('#canvas', (c) => [c.width, c.height]);
      assert.deepEqual(canvas, size, 'the drawing buffer is the size asked for');
      const got = decodePng(Buffer.from(await page.screenshot()));
      assert.deepEqual([got.width, got.height], size);
      const d = share(got, want);
      console.log(`frame ${frame} at ${size.join(' x ')}: ${d.percent.toFixed(3)} % of the pixels ` +
                  `more than ${kLevels} levels off demo-capture's, largest ${d.largest}`);
      assert.ok(d.percent <= mostDiffering, `${d.percent.toFixed(3)} % off, more than ${mostDiffering} %`);
      assert.deepEqual(page.errors, []);
      await page.close();
    });
  }
});

// Frame mode runs up from the kit's saved moment before the frame (one a second); without the
// moments file it runs from the start. The frames must be the same, byte for byte: on a moment,
// just after one and just before one.
describe('the deterministic mode from the saved moments, against a run from the start', () => {
  for (const frame of [601, 602, 600]) {
    test(`frame ${frame}`, async (t) => {
      if (canSkip(t)) return;
      const bare = await serve(new Set(['/data/moments.bin']));
      const shots = [];
      for (const url of [site.url, bare.url]) {
        const page = await openPage(browser);
        await page.goto(`${url}index.html?frame=${frame}`);
        await page.waitForFunction(`document.title === 'frame ${frame}'`, { timeout: 600000 });
        shots.push(decodePng(Buffer.from(await page.screenshot())));
        // Without the file the browser says the 404 on the console; nothing else may be said.
        if (url === site.url) assert.deepEqual(page.errors, []);
        await page.close();
      }
      bare.close();
      assert.ok(shots[0].rgb.equals(shots[1].rgb), `frame ${frame} differs`);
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

  test('a size that is not WIDTHxHEIGHT is refused by name', async (t) => {
    if (canSkip(t)) return;
    const page = await openPage(browser);
    await page.goto(`${site.url}index.html?frame=10&size=12x9000`);
    await page.waitForFunction(visible('#error'), { timeout: 10000 });
    assert.match(await page.$eval('#error-text', (e) => e.textContent), /size=12x9000: wants WIDTHxHEIGHT/);
    await page.close();
  });
});
