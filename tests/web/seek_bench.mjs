// How long each move takes in the page (SwiftShader's WebGL in headless chromium), as the
// program says it on the console ("demo: at 1:40.0, 212 ms after the key"): from #t= (the start)
// and from the keys, late in the show. Prints key: value lines. Pin it as the figures are given:
//   taskset -c 0,1 node seek_bench.mjs
// A bench, not a test: it prints figures, and checks only that each move landed.
import { launchChromium, openPage, serve } from './browser.mjs';

const site = await serve();
const browser = await launchChromium();

// The next "demo: at" line the page prints after `since` lines, within a minute.
async function landed(page, lines, since, what) {
  const start = Date.now();
  while (lines.length <= since) {
    if (Date.now() - start > 60000) throw new Error(`${what}: no move landed within 60 s`);
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
  const match = /^demo: at ([0-9:.]+), ([0-9]+) ms after the (key|start)$/.exec(lines[since]);
  if (!match) throw new Error(`${what}: ${lines[since]}`);
  return { at: match[1], ms: Number(match[2]) };
}

async function play(from) {
  const page = await openPage(browser);
  const lines = [];
  page.on('console', (message) => {
    if (message.text().startsWith('demo: at ')) lines.push(message.text());
  });
  await page.goto(site.url + 'index.html' + (from ? '#t=' + from : ''));
  await page.waitForFunction(() => !document.getElementById('play').disabled);
  await page.click('#play');
  return { page, lines };
}

for (const from of ['30', '100', '2:18.8']) {
  const { page, lines } = await play(from);
  const move = await landed(page, lines, 0, '#t=' + from);
  console.log(`page_from_${from.replace(':', 'm')}_ms: ${move.ms} (at ${move.at})`);
  await page.close();
}

const { page, lines } = await play('120');
await landed(page, lines, 0, '#t=120');
for (const key of ['ArrowLeft', 'ArrowLeft', 'ArrowRight', 'Home', 'ArrowRight']) {
  await new Promise((resolve) => setTimeout(resolve, 1000));
  const since = lines.length;
  await page.keyboard.press(key);
  const move = await landed(page, lines, since, key);
  console.log(`page_${key}_ms: ${move.ms} (at ${move.at})`);
}
await page.close();
await browser.close();
site.close();
