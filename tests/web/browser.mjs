// What the page tests share: build-web/ served on a loopback port with the MIME types a static
// host gives, a headless chromium on SwiftShader's WebGL, and PNG pixels read back in Node.
import fs from 'node:fs';
import { spawn } from 'node:child_process';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { fileURLToPath } from 'node:url';

import puppeteer from 'puppeteer-core';

export const sourceDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const webDir = process.env.DEMO_WEB_DIR || path.join(sourceDir, 'build-web');
const chromiumPath = process.env.CHROMIUM || '/usr/bin/chromium';

const mimeTypes = {
  '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm',
  '.txt': 'text/plain', '.jpg': 'image/jpeg', '.mp3': 'audio/mpeg',
};

// Serves webDir; paths in `missing` answer 404 as if the file had not been put on the host, and
// those in `replaced` (path -> { type, bytes }) answer 200 with other bytes, as a host that gives
// an error page or a damaged copy in a file's place.
export function serve(missing = new Set(), replaced = new Map()) {
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://host').pathname);
    const file = path.join(webDir, path.normalize(name));
    if (missing.has(name) || !file.startsWith(webDir)) {
      response.writeHead(404).end();
      return;
    }
    if (replaced.has(name)) {
      const { type, bytes } = replaced.get(name);
      response.writeHead(200, { 'Content-Type': type }).end(bytes);
      return;
    }
    fs.readFile(file, (error, bytes) => {
      if (error) {
        response.writeHead(404).end();
        return;
      }
      const type = mimeTypes[path.extname(file)] || 'application/octet-stream';
      response.writeHead(200, { 'Content-Type': type }).end(bytes);
    });
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      resolve({ url: `http://127.0.0.1:${server.address().port}/`, missing, close: () => server.close() });
    });
  });
}

// A fresh profile every time, nothing fetched from outside, WebGL on SwiftShader (this machine
// has no GPU; without that flag chromium falls back to it with a console warning), and no
// throttling of pages that are not in front: the tests open several at once, and a hidden
// page's frames and timers would otherwise slow to a crawl. headed: a real window on the X
// display `display` instead of headless; `env`, more of the browser's environment.
export async function launchChromium({ headed = false, display = null, windowSize = null,
                                       env: more = {} } = {}) {
  const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'demo-chromium-'));
  const args = [
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--no-first-run', '--disable-quic', '--enable-unsafe-swiftshader',
    '--disable-background-timer-throttling', '--disable-renderer-backgrounding',
    '--disable-backgrounding-occluded-windows',
  ];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  if (windowSize) args.push(`--window-size=${windowSize[0]},${windowSize[1]}`, '--window-position=0,0');
  const env = { ...process.env, ...more, ...(display ? { DISPLAY: display } : {}) };
  // A waitForFunction is one protocol call that lasts as long as the wait, so no call may give up
  // before the longest wait a test sets (10 minutes): puppeteer's own limit (3 minutes) ended a
  // deep frame's wait on a loaded machine with a bare "Waiting failed".
  const browser = await puppeteer.launch({
    executablePath: chromiumPath, headless: !headed, args, userDataDir, env,
    defaultViewport: headed ? null : undefined, protocolTimeout: 600000,
  });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    fs.rmSync(userDataDir, { recursive: true, force: true });
  };
  return browser;
}

// Xvfb on the first free display with one screen of `size`; resolves with ":N" once it accepts
// clients.
export function startXvfb(size) {
  return new Promise((resolve, reject) => {
    const server = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', `${size[0]}x${size[1]}x24`,
                                  '-nolisten', 'tcp'], { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] });
    let text = '';
    server.stdio[3].on('data', (chunk) => {
      text += chunk;
      if (text.includes('\n')) resolve({ server, display: ':' + text.trim() });
    });
    server.on('error', reject);
    server.on('exit', (code) => reject(new Error(`Xvfb exited with ${code}`)));
  });
}

// A page of a window of this size (800 x 600 unless asked) that records console errors and
// uncaught exceptions; null keeps the window as it is (a headed browser's).
export async function openPage(browser, size = [800, 600]) {
  const page = await browser.newPage();
  if (size) await page.setViewport({ width: size[0], height: size[1], deviceScaleFactor: 1 });
  page.errors = [];
  page.on('console', (message) => {
    if (message.type() === 'error') page.errors.push('console: ' + message.text());
  });
  page.on('pageerror', (error) => page.errors.push('exception: ' + error.message));
  return page;
}

// Holds the page's only thread in a busy loop for `ms` in one task, as a slow frame or a busy
// script does, and returns how far the music heard moved meanwhile (the show's position) against
// the audio context's own clock (its output timestamp moved on to now), in seconds.
export function holdPageThread(page, ms) {
  return page.evaluate(async (ms) => {
    const program = await window.demo;
    const context = program.webAudio.ctx;
    const clock = () => {
      const stamp = context.getOutputTimestamp();
      return stamp.contextTime + (performance.now() - stamp.performanceTime) / 1000;
    };
    const position = () => program._pagePlaybackPosition() / 176400;
    const before = [position(), clock()];
    const until = performance.now() + ms;
    while (performance.now() < until) { /* held */ }
    return { heard: position() - before[0], clock: clock() - before[1] };
  }, ms);
}

function paeth(a, b, c) {
  const p = a + b - c;
  const pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// 8-bit RGB or RGBA, not interlaced (what chromium's screenshots and the golden frames are), to
// { width, height, rgb } with the top row first.
export function decodePng(bytes) {
  const signature = '89504e470d0a1a0a';
  if (bytes.subarray(0, 8).toString('hex') !== signature) throw new Error('not a PNG');
  let offset = 8, width = 0, height = 0, colourType = 0;
  const data = [];
  while (offset < bytes.length) {
    const length = bytes.readUInt32BE(offset);
    const type = bytes.toString('latin1', offset + 4, offset + 8);
    const body = bytes.subarray(offset + 8, offset + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      colourType = body[9];
      if (body[8] !== 8 || (colourType !== 2 && colourType !== 6) || body[12] !== 0) {
        throw new Error('PNG of a kind this reader does not take');
      }
    } else if (type === 'IDAT') {
      data.push(body);
    }
    offset += 12 + length;
  }
  const channels = colourType === 6 ? 4 : 3;
  const stride = width * channels;
  const raw = zlib.inflateSync(Buffer.concat(data));
  const rows = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    const out = rows.subarray(y * stride, (y + 1) * stride);
    const up = y > 0 ? rows.subarray((y - 1) * stride, y * stride) : null;
    for (let x = 0; x < stride; ++x) {
      const a = x >= channels ? out[x - channels] : 0;
      const b = up ? up[x] : 0;
      const c = up && x >= channels ? up[x - channels] : 0;
      const predictor = [0, a, b, (a + b) >> 1, paeth(a, b, c)][filter];
      out[x] = (line[x] + predictor) & 255;
    }
  }
  const rgb = Buffer.alloc(width * height * 3);
  for (let i = 0; i < width * height; ++i) rows.copy(rgb, i * 3, i * channels, i * channels + 3);
  return { width, height, rgb };
}
