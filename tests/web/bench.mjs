// The page's frame rate in software rendering (SwiftShader's WebGL in headless chromium): the
// whole show played as a viewer plays it, frames counted per 10 s of heard music. Prints
// key: value lines; compare with native `build/demo-capture --bench`. Run: node bench.mjs
import { launchChromium, openPage, serve } from './browser.mjs';

const site = await serve();
const browser = await launchChromium();
const page = await openPage(browser);
await page.evaluateOnNewDocument(() => {
  window.framesShown = 0;
  const request = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (callback) => request((time) => {
    ++window.framesShown;
    callback(time);
  });
});
await page.goto(site.url + 'index.html');
await page.waitForFunction(() => !document.getElementById('play').disabled);
await page.click('#play');
await page.waitForFunction(async () => (await window.demo)._pagePlaybackPosition() > 0);
const sample = () => page.evaluate(async () => ({
  frames: window.framesShown,
  seconds: (await window.demo)._pagePlaybackPosition() / 176400,
  ended: !document.getElementById('ended').hidden,
}));
let last = await sample();
const first = last;
let slowest = Infinity;
for (;;) {
  await new Promise((resolve) => setTimeout(resolve, 10000));
  const now = await sample();
  if (now.ended) break;
  const fps = (now.frames - last.frames) / (now.seconds - last.seconds);
  slowest = Math.min(slowest, fps);
  console.log(`fps_${Math.round(last.seconds)}s_to_${Math.round(now.seconds)}s: ${fps.toFixed(1)}`);
  last = now;
}
console.log(`page_fps: ${((last.frames - first.frames) / (last.seconds - first.seconds)).toFixed(1)}`);
console.log(`page_slowest_10s_fps: ${slowest.toFixed(1)}`);
await browser.close();
site.close();
