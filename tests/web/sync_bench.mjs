// When each scene change is seen on the screen against when it is heard, and how much of the
// recorded sound is silence: the page in a headed chromium on an Xvfb screen, then the native show
// (build/demo --window) on the same screen, each played whole with its sound going to a PulseAudio
// null sink of its own. Everything is timed on CLOCK_MONOTONIC by build/sync_probe:
// - the sink's monitor is recorded by parec, a timestamp on each read (the sink's latency 10 ms:
//   a 5 ms one drops samples itself); a sample's time is the lower bound those reads give;
// - a change is heard when the soundtrack's 0.3 s from the change's row is found in the recording
//   (cross-correlation, coarse then to the sample);
// - the show's 800 x 600 picture is polled from the X server every 2 ms, each change kept in grey
//   boxes of 10 x 10 pixels; a screen frame is of the new scene when the nearest of the native
//   frames around the change (demo-capture --out ... --from CHANGE-1.5 --seconds 3) is;
// - silence: runs of 10 ms or more of digital zero between the music's first and last sound.
// Prints key: value lines, page_ and native_: cut_ms_each (seen - heard per change), cut_ms_median,
// cut_ms_sd, cut_frame_ms_each (the new scene's frame time on the screen), silence_total_ms,
// silence_longest_ms, and the load average. A bench that prints figures, not a test.
// Run: node sync_bench.mjs [--stall SECONDS] [--page-only | --native-only] [--keep DIR]
//   --keep DIR --analyse   the recordings a run kept in DIR looked at again, nothing played
//   --stall S  a 2 s busy loop on the page's main thread S seconds into the music
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { decodePng, launchChromium, openPage, serve, sourceDir, startXvfb } from './browser.mjs';

const kScreen = [1280, 900];
const kShow = [800, 600];
const kBox = 10;  // as sync_probe's boxes
const kRate = 44100;
const kFrameBytes = 4;  // the kit's soundtrack is 16-bit stereo at 44,100 Hz
const kTemplateSeconds = 0.3;
const kDecimate = 8;
const kSilenceFrames = kRate / 100;  // 10 ms
const kStallMs = 2000;

const args = process.argv.slice(2);
const option = (name) => {
  const at = args.indexOf(name);
  return at >= 0 ? args[at + 1] : null;
};
const stallAt = option('--stall') !== null ? Number(option('--stall')) : null;
const buildDir = process.env.DEMO_BINARY_DIR || path.join(sourceDir, 'build');
const probe = path.join(buildDir, 'sync_probe');
const work = option('--keep') || fs.mkdtempSync(path.join(os.tmpdir(), 'demo-sync-bench-'));
fs.mkdirSync(work, { recursive: true });

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
function exited(child) {
  return new Promise((resolve) => {
    if (child.exitCode !== null || child.signalCode !== null) resolve();
    else child.on('exit', resolve);
  });
}

// A sound server of our own: a null sink at 44,100 Hz, reached only through its socket.
async function startPulse() {
  const dir = path.join(work, 'pulse');
  fs.mkdirSync(dir, { recursive: true });
  const socket = path.join(dir, 'socket');
  const server = spawn('pulseaudio', [
    '-n', '--daemonize=no', '--exit-idle-time=-1', '--use-pid-file=no', '--disable-shm=yes',
    '-L', `module-null-sink sink_name=bench rate=${kRate} channels=2`,
    '-L', `module-native-protocol-unix socket=${socket} auth-anonymous=1`,
  ], { env: { ...process.env, HOME: dir, XDG_RUNTIME_DIR: dir }, stdio: 'ignore' });
  const address = 'unix:' + socket;
  for (let i = 0; i < 200 && !fs.existsSync(socket); ++i) await sleep(50);
  execFileSync('pactl', ['info'], { env: { ...process.env, PULSE_SERVER: address }, stdio: 'ignore' });
  return { server, address };
}

// parec's output goes straight to the probe, which times each read; stopping parec ends the
// probe's input, and the probe its files.
function startSoundRecording(pulse, name) {
  const raw = path.join(work, name + '.raw'), stamps = path.join(work, name + '.stamps');
  const parec = spawn('parec', ['-d', 'bench.monitor', '--latency-msec=10', '--raw', '--format=s16le',
                                `--rate=${kRate}`, '--channels=2'],
  { env: { ...process.env, PULSE_SERVER: pulse.address }, stdio: ['ignore', 'pipe', 'inherit'] });
  const recorder = spawn(probe, ['record-sound', raw, stamps], { stdio: [parec.stdout, 'ignore', 'inherit'] });
  return { raw, stamps, stop: async () => {
    parec.kill('SIGTERM');
    await Promise.all([exited(parec), exited(recorder)]);
  } };
}

function startScreenRecording(display, [x, y], name) {
  const file = path.join(work, name + '.screen');
  const recorder = spawn(probe, ['record-screen', String(x), String(y), String(kShow[0]),
                                 String(kShow[1]), file],
  { env: { ...process.env, DISPLAY: display }, stdio: ['ignore', 'ignore', 'inherit'] });
  return { file, stop: async () => {
    recorder.kill('SIGTERM');
    await exited(recorder);
  } };
}

// The page's own account of each scene change (when its first frame was handed to the browser)
// and of its animation frames, on CLOCK_MONOTONIC: performance.now() counts the same ticks from
// the page's origin, found from the round trip that took least.
async function pageTiming(page) {
  let offset = 0, best = Infinity;
  for (let i = 0; i < 50; ++i) {
    const before = process.hrtime.bigint();
    const now = await page.evaluate(() => performance.now());
    const after = process.hrtime.bigint();
    const trip = Number(after - before) / 1e6;
    if (trip < best) {
      best = trip;
      offset = (Number(before) / 1e6 + trip / 2) - now;
    }
  }
  const { changes, frameStarts } = await page.evaluate(async () => {
    const program = await window.demo;
    const list = [];
    for (let i = 0; i < program._pageChangeFigure(-1, 0); ++i) {
      list.push({ scene: program._pageChangeFigure(i, 0), msPastRow: program._pageChangeFigure(i, 1),
                  handedMs: program._pageChangeFigure(i, 2) });
    }
    return { changes: list, frameStarts: window.frameStarts };
  });
  const mono = (ms) => (ms + offset) / 1000;
  return { tripMs: best, changes: changes.map((c) => ({ scene: c.scene, msPastRow: c.msPastRow,
                                                       handed: mono(c.handedMs) })),
           frameStarts: frameStarts.map(mono) };
}

async function playPage(display, pulse) {
  const site = await serve();
  const browser = await launchChromium({ headed: true, display, windowSize: kScreen,
                                         env: { PULSE_SERVER: pulse.address } });
  const sound = startSoundRecording(pulse, 'page');
  let screen = null;
  try {
    const page = await openPage(browser, null);
    // When each animation frame began, in ms of performance.now().
    await page.evaluateOnNewDocument(() => {
      window.frameStarts = [];
      const request = window.requestAnimationFrame.bind(window);
      window.requestAnimationFrame = (callback) => request((time) => {
        window.frameStarts.push(performance.now());
        callback(time);
      });
    });
    await page.goto(site.url + 'index.html');
    await page.waitForFunction(() => !document.getElementById('play').disabled, { timeout: 120000 });
    // Where the canvas lies on the screen: Xvfb has no window manager, so the window's own
    // position and its toolbar's height place it.
    const origin = await page.evaluate(() => {
      const box = document.getElementById('play').closest('#screen').getBoundingClientRect();
      return [window.screenX + box.left, window.screenY + window.outerHeight - window.innerHeight + box.top];
    });
    console.log(`page_canvas_at: ${origin.map(Math.round).join(',')}`);
    screen = startScreenRecording(display, origin.map(Math.round), 'page');
    await page.click('#play');
    const started = Date.now();
    // Polled from here rather than waited for in the page: a wait that long outlasts the
    // browser protocol's own time limit.
    const heardSeconds = () => page.evaluate(async () => (await window.demo)._pagePlaybackPosition() / 176400);
    const ended = () => page.evaluate(() => !document.getElementById('ended').hidden);
    if (stallAt !== null) {
      while ((await heardSeconds()) < stallAt) await sleep(100);
      await page.evaluate((ms) => {
        const until = performance.now() + ms;
        while (performance.now() < until) { /* the main thread held */ }
      }, kStallMs);
      console.log(`page_stalled_at_s: ${stallAt}`);
    }
    while (!(await ended())) await sleep(500);
    fs.writeFileSync(path.join(work, 'page.timing.json'), JSON.stringify(await pageTiming(page)));
    console.log(`page_show_s: ${((Date.now() - started) / 1000).toFixed(1)}`);
  } finally {
    if (screen) await screen.stop();
    await sound.stop();
    await browser.close();
    site.close();
  }
  return { sound, screen };
}

async function playNative(display, pulse) {
  const sound = startSoundRecording(pulse, 'native');
  const env = { ...process.env, DISPLAY: display, PULSE_SERVER: pulse.address };
  delete env.SDL_AUDIODRIVER;
  const show = spawn(path.join(buildDir, 'demo'), ['--window'], { cwd: buildDir, env, stdio: 'ignore' });
  let screen = null;
  try {
    const id = execFileSync(path.join(buildDir, 'xprobe'), ['wait-window', 'OpenGL demo', '30'],
                            { env, encoding: 'utf8' }).trim();
    const info = execFileSync('xwininfo', ['-id', id], { env, encoding: 'utf8' });
    const at = (label) => Number(new RegExp(label + ':\\s*(-?\\d+)').exec(info)[1]);
    screen = startScreenRecording(display, [at('Absolute upper-left X'), at('Absolute upper-left Y')],
                                  'native');
    await exited(show);
  } finally {
    if (show.exitCode === null) show.kill();
    if (screen) await screen.stop();
    await sound.stop();
  }
  return { sound, screen };
}

// The soundtrack as the show decodes it, summed to one channel.
function soundtrack() {
  const pcm = execFileSync(probe, ['decode', path.join(buildDir, 'data', 'untitled.mp3')],
                           { maxBuffer: 1 << 27, stdio: ['ignore', 'pipe', 'ignore'] });
  return mono(pcm);
}

function mono(bytes) {
  const frames = Math.floor(bytes.length / kFrameBytes);
  const out = new Float32Array(frames);
  for (let i = 0; i < frames; ++i) out[i] = bytes.readInt16LE(i * 4) + bytes.readInt16LE(i * 4 + 2);
  return out;
}

function decimate(samples) {
  const out = new Float32Array(Math.floor(samples.length / kDecimate));
  for (let i = 0; i < out.length; ++i) {
    let sum = 0;
    for (let k = 0; k < kDecimate; ++k) sum += samples[i * kDecimate + k];
    out[i] = sum;
  }
  return out;
}

// Normalised correlation of `template` against `signal` from `at` on.
function correlation(signal, at, template, energy) {
  if (at < 0 || at + template.length > signal.length) return -1;
  let dot = 0, power = 0;
  for (let k = 0; k < template.length; ++k) {
    const s = signal[at + k];
    dot += s * template[k];
    power += s * s;
  }
  return power > 0 ? dot / Math.sqrt(power * energy) : -1;
}

const energyOf = (t) => t.reduce((a, v) => a + v * v, 0);

// The recording's sample index to CLOCK_MONOTONIC seconds. Each read ends no earlier than its last
// sample reached the sink, so the time of sample 0 is the least of (read time - samples before);
// taken over the first and the last minute, between which the two clocks may drift apart a little.
function sampleClock(stampsFile) {
  const reads = fs.readFileSync(stampsFile, 'utf8').trim().split('\n').map((line) => {
    const [ns, bytes] = line.split(' ').map(Number);
    return [ns / 1e9, bytes / kFrameBytes];
  }).filter(([t, frames]) => Number.isFinite(t) && Number.isFinite(frames));  // a line cut short
  const originOver = (list) => Math.min(...list.map(([t, frames]) => t - frames / kRate));
  const span = Math.min(reads.length, 6000);
  const head = originOver(reads.slice(0, span)), tail = originOver(reads.slice(-span));
  const headAt = reads[0][1], tailAt = reads[reads.length - 1][1];
  return (i) => {
    const f = tailAt > headAt ? Math.min(1, Math.max(0, (i - headAt) / (tailAt - headAt))) : 0;
    return head + (tail - head) * f + i / kRate;
  };
}

function silences(recording) {
  let first = 0, last = recording.length - 1;
  while (first < recording.length && recording[first] === 0) ++first;
  while (last > first && recording[last] === 0) --last;
  let total = 0, longest = 0, runs = 0;
  for (let i = first; i <= last;) {
    if (recording[i] !== 0) { ++i; continue; }
    let end = i;
    while (end <= last && recording[end] === 0) ++end;
    if (end - i >= kSilenceFrames) {
      total += end - i;
      longest = Math.max(longest, end - i);
      ++runs;
    }
    i = end;
  }
  return { first, totalMs: total * 1000 / kRate, longestMs: longest * 1000 / kRate, runs };
}

// Where in the recording each change's sound lies, as a lag (recording index - soundtrack index),
// which only grows (a gap delays what follows). The soundtrack is followed through the recording in
// half-second blocks, each looked for a little past the last block's lag: the generated music
// repeats its beats and bars, so a block is found only near where the last one was, and a block
// that a dropout spoils is passed over. Each change's own 0.3 s is then matched to the sample
// near the lag of its block.
function heardLags(recording, music, changes, firstSound) {
  const recordingCoarse = decimate(recording), musicCoarse = decimate(music);
  let musicFirst = 0;
  while (musicFirst < music.length && music[musicFirst] === 0) ++musicFirst;
  const block = Math.floor(0.5 * kRate / kDecimate);
  const tracked = [];  // [soundtrack index, lag]
  let lag = Math.floor((firstSound - musicFirst) / kDecimate);
  for (let m = Math.floor(musicFirst / kDecimate); m + block < musicCoarse.length; m += block) {
    const template = musicCoarse.subarray(m, m + block);
    const energy = energyOf(template);
    // Until the first block is found, the lag is known only from the first sound. After that a
    // block is first looked for within 0.1 s past the last (a gap of the music's beat, 0.46 s,
    // would otherwise match as well), and further on (to 3 s) only when it is not there.
    const search = (back, ahead) => {
      let best = -1, bestLag = lag;
      for (let l = lag - Math.floor(back * kRate / kDecimate); l <= lag + Math.floor(ahead * kRate / kDecimate); ++l) {
        const score = correlation(recordingCoarse, m + l, template, energy);
        if (score > best) { best = score; bestLag = l; }
      }
      return { best, bestLag };
    };
    let found = tracked.length ? search(0.03, 0.1) : search(2, 5);
    if (found.best < 0.8 && tracked.length) found = search(0.03, 0.6);
    // Lost after a long dropout: further on, but only for a near-perfect match.
    if (found.best < 0.8 && tracked.length) {
      found = search(0.03, 3);
      if (found.best < 0.95) continue;
    }
    if (found.best < 0.8) continue;
    lag = found.bestLag;
    tracked.push([m * kDecimate, lag * kDecimate]);
  }
  if (process.env.SYNC_BENCH_DEBUG) {
    console.log('tracked', tracked.length, tracked.filter((_, i) => i % 20 === 0).map(([m, l]) => `${(m / kRate).toFixed(1)}:${(l / kRate).toFixed(3)}`).join(' '));
  }
  return changes.map((change) => {
    const at = Math.floor(change.position / kFrameBytes);
    let near = null;
    for (const [m, l] of tracked) if (m <= at) near = l;
    if (near === null) return null;
    const fine = music.subarray(at, at + Math.floor(kTemplateSeconds * kRate));
    const fineEnergy = energyOf(fine);
    let bestLag = near, bestScore = -2;
    for (let l = near - Math.floor(0.05 * kRate); l <= near + Math.floor(0.05 * kRate); ++l) {
      const score = correlation(recording, at + l, fine, fineEnergy);
      if (score > bestScore) { bestScore = score; bestLag = l; }
    }
    return { lag: bestLag, score: bestScore };
  });
}

function readScreen(file) {
  const boxes = (kShow[0] / kBox) * (kShow[1] / kBox);
  const bytes = fs.readFileSync(file);
  const frames = [];
  for (let at = 0; at + 8 + boxes <= bytes.length; at += 8 + boxes) {
    frames.push({ t: Number(bytes.readBigInt64LE(at)) / 1e9, grey: bytes.subarray(at + 8, at + 8 + boxes) });
  }
  return frames;
}

function greyOfPng(file) {
  const image = decodePng(fs.readFileSync(file));
  const across = image.width / kBox, down = image.height / kBox;
  const sums = new Uint32Array(across * down);
  for (let y = 0; y < down * kBox; ++y) {
    for (let x = 0; x < across * kBox; ++x) {
      const i = (y * image.width + x) * 3;
      sums[Math.floor(y / kBox) * across + Math.floor(x / kBox)] += image.rgb[i] + image.rgb[i + 1] + image.rgb[i + 2];
    }
  }
  return Uint8Array.from(sums, (s) => Math.floor(s / (3 * kBox * kBox)));
}

// The native frames around each change, labelled by whether the timeline had passed its row:
// frame n is drawn with the position the virtual clock reached after frame n - 1.
function nativeFrames(change) {
  const seconds = change.position / (kRate * kFrameBytes);
  const from = Math.max(0, seconds - 1.5);
  const dir = path.join(work, 'native-frames', String(change.position));
  if (!fs.existsSync(dir)) {
    fs.mkdirSync(path.dirname(dir), { recursive: true });
    execFileSync(path.join(buildDir, 'demo-capture'), ['--out', dir, '--from', from.toFixed(3),
                 '--seconds', '3', '--jobs', '3'], { cwd: buildDir, stdio: 'ignore' });
  }
  const positionAfter = (n) => {
    const ms = Math.floor(n * 1000 / 60 + 0.5);
    return Math.floor(ms * kRate * kFrameBytes / 1000 / kFrameBytes) * kFrameBytes;
  };
  return fs.readdirSync(dir).filter((name) => name.endsWith('.png')).sort().map((name) => {
    const n = Number(name.replace('.png', ''));
    return { grey: greyOfPng(path.join(dir, name)), isNew: positionAfter(n - 1) > change.position };
  });
}

function nearestIsNew(grey, natives) {
  let best = Infinity, isNew = false;
  for (const native of natives) {
    let distance = 0;
    for (let i = 0; i < grey.length; ++i) distance += Math.abs(grey[i] - native.grey[i]);
    if (distance < best) { best = distance; isNew = native.isNew; }
  }
  return isNew;
}

const median = (list) => {
  const sorted = [...list].sort((a, b) => a - b);
  return sorted.length % 2 ? sorted[(sorted.length - 1) / 2] :
    (sorted[sorted.length / 2 - 1] + sorted[sorted.length / 2]) / 2;
};
const sd = (list) => {
  const mean = list.reduce((a, b) => a + b, 0) / list.length;
  return Math.sqrt(list.reduce((a, b) => a + (b - mean) ** 2, 0) / list.length);
};

function analyse(name, run, music, changes, nativeByChange) {
  const recording = mono(fs.readFileSync(run.sound.raw));
  const clock = sampleClock(run.sound.stamps);
  const quiet = silences(recording);
  console.log(`${name}_silence_total_ms: ${quiet.totalMs.toFixed(0)}`);
  console.log(`${name}_silence_longest_ms: ${quiet.longestMs.toFixed(0)}`);
  console.log(`${name}_silence_runs: ${quiet.runs}`);
  const screen = readScreen(run.screen.file);
  const lags = heardLags(recording, music, changes, quiet.first);
  const cuts = [], frameTimes = [], seenAt = [];
  changes.forEach((change, i) => {
    if (!lags[i]) {
      cuts.push(null);
      frameTimes.push(null);
      return;
    }
    const heard = clock(Math.floor(change.position / kFrameBytes) + lags[i].lag);
    const near = screen.filter((f) => f.t > heard - 1.5 && f.t < heard + 1.5);
    const labels = near.map((f) => nearestIsNew(f.grey, nativeByChange[i]));
    if (process.env.SYNC_BENCH_DEBUG) {
      console.log(name, i, heard.toFixed(3), near.length, labels.map((l) => (l ? 'N' : 'o')).join(''));
    }
    const first = labels.indexOf(true);
    if (first < 0) {
      cuts.push(null);
      frameTimes.push(null);
      return;
    }
    cuts.push((near[first].t - heard) * 1000);
    seenAt[i] = near[first].t;
    // The new scene's frame time: the median interval between its first screen frames.
    const after = near.slice(first, first + 6).map((f) => f.t);
    const gaps = after.slice(1).map((t, k) => (t - after[k]) * 1000);
    frameTimes.push(gaps.length ? median(gaps) : null);
  });
  const found = cuts.filter((c) => c !== null);
  const show = (list) => list.map((v) => (v === null || v === undefined ? '-' : v.toFixed(0))).join(' ');
  const timingFile = path.join(work, name + '.timing.json');
  if (fs.existsSync(timingFile)) {
    // From the frame pass's return to the screen, and the animation frames' length around then.
    const timing = JSON.parse(fs.readFileSync(timingFile, 'utf8'));
    const handedToSeen = changes.map((change, i) => {
      const c = timing.changes[i];
      return c && c.scene === change.scene && seenAt[i] !== undefined ? (seenAt[i] - c.handed) * 1000 : null;
    });
    const intervals = changes.map((change, i) => {
      const c = timing.changes[i];
      if (!c) return null;
      const starts = timing.frameStarts;
      const k = starts.findIndex((t) => t > c.handed);
      if (k < 4 || k >= starts.length) return null;
      return median(starts.slice(k - 4, k + 1).slice(1).map((t, j) => (t - starts[k - 4 + j]) * 1000));
    });
    // How far the page's own account of what was heard (its position when the frame was handed)
    // stood from the recording's: what the browser does not know of the output's latency.
    const heardError = changes.map((change, i) => {
      const c = timing.changes[i];
      return c && cuts[i] !== null && handedToSeen[i] !== null ? c.msPastRow - cuts[i] + handedToSeen[i] : null;
    });
    console.log(`${name}_clock_trip_ms: ${timing.tripMs.toFixed(2)}`);
    console.log(`${name}_heard_error_ms_each: ${show(heardError)}`);
    console.log(`${name}_handed_to_seen_ms_each: ${show(handedToSeen)}`);
    console.log(`${name}_frame_interval_ms_each: ${show(intervals)}`);
  }
  console.log(`${name}_cut_scenes: ${changes.map((c) => c.scene).join(' ')}`);
  console.log(`${name}_cut_ms_each: ${show(cuts)}`);
  console.log(`${name}_cut_frame_ms_each: ${show(frameTimes)}`);
  console.log(`${name}_heard_match_each: ${lags.map((l) => (l ? l.score.toFixed(2) : '-')).join(' ')}`);
  if (found.length > 0) {
    console.log(`${name}_cut_ms_median: ${median(found).toFixed(0)}`);
    console.log(`${name}_cut_ms_sd: ${sd(found).toFixed(0)}`);
    console.log(`${name}_cut_ms_range: ${Math.min(...found).toFixed(0)} to ${Math.max(...found).toFixed(0)}`);
    const over = cuts.filter((c, i) => c !== null && frameTimes[i] !== null && Math.abs(c) > frameTimes[i]);
    console.log(`${name}_cuts_off_by_more_than_a_frame: ${over.length}`);
  }
}

const changes = execFileSync(probe, ['cuts'], { encoding: 'utf8' }).trim().split('\n')
  .map((line) => line.split(' ').map(Number)).slice(1)
  .filter(([, scene]) => scene !== 0).map(([position, scene]) => ({ position, scene }));
const runs = [];
if (args.includes('--analyse')) {
  // The recordings a run with --keep DIR left in DIR, looked at again.
  for (const name of ['page', 'native']) {
    const at = (ext) => path.join(work, name + ext);
    if (fs.existsSync(at('.raw'))) {
      runs.push([name, { sound: { raw: at('.raw'), stamps: at('.stamps') }, screen: { file: at('.screen') } }]);
    }
  }
} else {
  console.log(`load_average_before: ${os.loadavg().map((l) => l.toFixed(1)).join(' ')}`);
  const { server: xvfb, display } = await startXvfb(kScreen);
  const pulse = await startPulse();
  try {
    if (!args.includes('--native-only')) runs.push(['page', await playPage(display, pulse)]);
    if (!args.includes('--page-only') && stallAt === null) runs.push(['native', await playNative(display, pulse)]);
  } finally {
    pulse.server.kill();
    xvfb.kill();
  }
  console.log(`load_average_after: ${os.loadavg().map((l) => l.toFixed(1)).join(' ')}`);
}
const music = soundtrack();
const nativeByChange = changes.map(nativeFrames);
for (const [name, run] of runs) analyse(name, run, music, changes, nativeByChange);
if (!option('--keep')) fs.rmSync(work, { recursive: true, force: true });
