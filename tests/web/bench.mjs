// The page's frame rate in software rendering (SwiftShader's WebGL in headless chromium): the
// whole show played as a viewer plays it, frames counted per 10 s of heard music, and per scene
// the frame rate, the draw calls and the bytes the GL layer uploaded a frame. Prints key: value
// lines; compare with native `build/demo-capture --bench` (the GLES 2 build's prints the same
// per-scene keys). And per scene change, how far the music had gone past the change when the new
// scene's first frame was handed to the browser (cut_ms_*; the browser shows it a refresh or two
// later). Run: node bench.mjs [--no-lead] (the timeline without its lead, as natively).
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
const noLead = process.argv.includes('--no-lead');
await page.goto(site.url + (noLead ? 'index.html?lead=0' : 'index.html'));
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
const scenes = await page.evaluate(async () => {
  const program = await window.demo;
  const rows = [];
  if (!program._pageSceneFigure) return rows;  // a page built before the figures were kept
  for (let scene = 1; scene <= 11; ++scene) {
    rows.push([0, 1, 2, 3, 4].map((which) => program._pageSceneFigure(scene, which)));
  }
  return rows;
});
scenes.forEach(([frames, heardBytes, draws, uploadBytes, largestUpload], index) => {
  if (frames === 0) return;
  const scene = `scene_${index + 1}`;
  console.log(`${scene}_page_fps: ${(frames / (heardBytes / 176400)).toFixed(1)}`);
  console.log(`${scene}_draws: ${(draws / frames).toFixed(1)}`);
  console.log(`${scene}_upload_bytes: ${Math.round(uploadBytes / frames)}`);
  console.log(`${scene}_upload_bytes_largest: ${largestUpload}`);
});
const cuts = await page.evaluate(async () => {
  const program = await window.demo;
  if (!program._pageChangeFigure) return [];
  const list = [];
  for (let i = 0; i < program._pageChangeFigure(-1, 0); ++i) list.push(program._pageChangeFigure(i, 1));
  return list;
});
if (cuts.length > 0) {
  const sorted = [...cuts].sort((a, b) => a - b);
  const mean = cuts.reduce((a, b) => a + b, 0) / cuts.length;
  const sd = Math.sqrt(cuts.reduce((a, b) => a + (b - mean) ** 2, 0) / cuts.length);
  console.log(`cut_ms_each: ${cuts.map((ms) => ms.toFixed(0)).join(' ')}`);
  console.log(`cut_ms_median: ${sorted[Math.floor(sorted.length / 2)].toFixed(0)}`);
  console.log(`cut_ms_sd: ${sd.toFixed(0)}`);
  console.log(`cut_ms_range: ${sorted[0].toFixed(0)} to ${sorted[sorted.length - 1].toFixed(0)}`);
}
await browser.close();
site.close();
