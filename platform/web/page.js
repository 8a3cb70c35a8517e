// The page around the show: it loads the program and every data file, shows the start screen,
// runs the show in a fresh instance of the program on a click (browsers start sound only from
// one), offers to play again when the show stops, and shows the program's errors.
// Before Play is offered it fetches every file of the kit, with a progress bar, and has the
// program read each as the show will, so that a file missing or damaged is named before the click. Full screen draws
// at the screen's device pixels, and Escape ends the show there too.
// index.html?frame=N runs the deterministic mode at once: frame N, then the title "frame N";
// &size=WxH draws it at that size.
// index.html#t=72 (or ?t=72, or t=1:12) starts the show that far into the music on the click;
// while the show is paused (Space) the address holds the moment as #t=, to be shared as a link.
'use strict';
(function () {
  const params = new URLSearchParams(location.search);
  const frameMode = params.has('frame');

  // The fragment's t wins over the query's: it is the one a pause writes.
  function startTime() {
    const fragment = new URLSearchParams(location.hash.replace(/^#/, ''));
    if (fragment.has('t')) return fragment.get('t');
    return params.has('t') ? params.get('t') : null;
  }
  const stage = document.getElementById('stage');
  const screen = document.getElementById('screen');
  const panels = {
    start: document.getElementById('start'),
    silent: document.getElementById('silent'),
    ended: document.getElementById('ended'),
    error: document.getElementById('error'),
  };
  const playButton = document.getElementById('play');
  let audioContext = null;
  let program = null; // the compiled wasm, instantiated anew for every play
  let files = []; // [name, bytes] of every data file the server gave
  let missing = []; // 'data/NAME: STATUS' of every listed file it did not
  let showRunning = false; // a show (not the deterministic mode) is under way
  let leavingFullscreen = false; // the page itself asked to leave full screen

  function showPanel(name) {
    for (const key of Object.keys(panels)) panels[key].hidden = key !== name;
  }

  function showError(text, detail) {
    document.getElementById('error-text').textContent = text;
    document.getElementById('error-detail').textContent = detail || '';
    showPanel('error');
  }

  // What has been fetched of the kit and the program, for the progress bar: bytes arrived and
  // bytes announced (each response's Content-Length, once its headers are in).
  const fetched = { arrived: 0, announced: 0 };
  const progress = document.getElementById('progress');
  const progressText = document.getElementById('progress-text');

  function showProgress() {
    if (fetched.announced > 0) progress.value = Math.min(1, fetched.arrived / fetched.announced);
    const megabytes = (bytes) => (bytes / 1e6).toFixed(1);
    progressText.textContent = `${megabytes(fetched.arrived)} of ${megabytes(fetched.announced)} MB`;
  }

  // The body of a response read as it arrives, counted into `fetched`.
  async function readCounted(response) {
    const length = Number(response.headers.get('Content-Length')) || 0;
    fetched.announced += length;
    showProgress();
    if (!response.body) return new Uint8Array(await response.arrayBuffer());
    const reader = response.body.getReader();
    const parts = [];
    let size = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      parts.push(value);
      size += value.length;
      fetched.arrived += value.length;
      // A host that announced less (or nothing) moves the end on with what came.
      if (fetched.arrived > fetched.announced) fetched.announced = fetched.arrived;
      showProgress();
    }
    const bytes = new Uint8Array(size);
    let at = 0;
    for (const part of parts) {
      bytes.set(part, at);
      at += part.length;
    }
    return bytes;
  }

  // data/files.txt names the files, each fetched once. One the server does not give is left out
  // of the program's file system (the deterministic mode's loaders then report it by name, as
  // natively) and named in `missing`.
  async function loadData() {
    const list = await fetch('data/files.txt');
    if (!list.ok) throw new Error('data/files.txt: ' + list.status + ' ' + list.statusText);
    const names = (await list.text()).split('\n').filter((name) => name !== '');
    // A host that answers a missing file with an error page gives HTML here, not names.
    if (names.some((name) => !/^[\w.-]+$/.test(name))) {
      throw new Error('data/files.txt: not a list of the kit\'s files (the host gave something ' +
                      'else in its place)');
    }
    const loaded = await Promise.all(names.map(async (name) => {
      const response = await fetch('data/' + name);
      if (response.ok) return [name, await readCounted(response)];
      // The run-up's saved moments only make the moves quick: the show runs without them.
      if (name === 'moments.bin') return null;
      missing.push(`data/${name}: ${response.status} ${response.statusText}`.trim());
      return null;
    }));
    files = loaded.filter((file) => file !== null);
  }

  const isSoundtrack = (line) => /^\/?data\/[^:]*\.mp3:/.test(line);

  // Before Play: a missing picture or mesh, or one the show cannot read, stops the show here, by
  // name; a missing or unplayable soundtrack (the program plays silent without one) is said, and
  // Play silent offered.
  function offerPlay() {
    const needed = missing.filter((line) => !isSoundtrack(line));
    if (needed.length > 0) {
      showError(needed.join('\n'), 'The host does not give these files of the kit, or gives ' +
                'them damaged; the show cannot start without them.');
      return;
    }
    if (missing.length > 0) {
      document.getElementById('silent-text').textContent = missing.join('\n');
      showPanel('silent');
      document.getElementById('play-silent').focus();
      return;
    }
    progress.hidden = true;
    progressText.hidden = true;
    playButton.disabled = false;
    playButton.textContent = 'Play';
    playButton.focus();
  }

  async function loadProgram() {
    const response = await fetch('demo.wasm');
    if (!response.ok) throw new Error('demo.wasm: ' + response.status + ' ' + response.statusText);
    const bytes = await readCounted(response);
    // An error page in the program's place would otherwise be named only by its first bytes.
    if (bytes.length < 4 || bytes[0] !== 0 || bytes[1] !== 0x61 || bytes[2] !== 0x73 || bytes[3] !== 0x6d) {
      throw new Error('demo.wasm: not a WebAssembly program (the host gave something else in its place)');
    }
    program = await WebAssembly.compile(bytes);
  }

  // A fresh instance of the program on `canvas`, the kit in its file system; `callbacks` are the
  // page's answers to what it reports.
  function instantiate(canvas, args, callbacks) {
    return createDemo({
      canvas: canvas,
      arguments: args,
      audioContext: audioContext,
      instantiateWasm(imports, done) {
        WebAssembly.instantiate(program, imports).then((instance) => done(instance));
        return {};
      },
      preRun: [(module) => {
        module.FS.mkdir('/data');
        for (const [name, bytes] of files) module.FS.writeFile('/data/' + name, bytes);
      }],
      print: (text) => console.log(text),
      printErr: (text) => console.error(text),
      ...callbacks,
    });
  }

  // Every picture decoded and every mesh read by the program as the show will read them, in an
  // instance of its own: what the host gave but the show cannot use joins `missing`.
  function checkKit() {
    if (missing.some((line) => !isSoundtrack(line))) return Promise.resolve();
    playButton.textContent = 'Checking the pictures\u2026';
    return new Promise((resolve, reject) => {
      instantiate(document.createElement('canvas'), ['--check-kit'], {
        onKitChecked(faults, soundtrackFault) {
          missing.push(...faults.split('\n').filter((line) => line !== ''));
          if (soundtrackFault !== '') missing.push(soundtrackFault);
          resolve();
        },
        onError: (text) => reject(new Error(text)),
      }).catch(reject);
    });
  }

  function run(args) {
    const old = document.getElementById('canvas');
    if (old) old.remove();
    const canvas = document.createElement('canvas');
    canvas.id = 'canvas';
    canvas.width = 800;
    canvas.height = 600;
    screen.prepend(canvas);
    showPanel(null);
    showRunning = !frameMode;
    // The running instance stays reachable from the browser's console (and the tests) as demo.
    window.demo = instantiate(canvas, args, {
      onError(text, detail) {
        showRunning = false;
        showError(text, detail);
      },
      onShowEnded() {
        showRunning = false;
        leaveFullscreen();
        showPanel('ended');
        document.getElementById('again').focus();
      },
      onFrameShown(frame) {
        document.title = 'frame ' + frame;
      },
      onPause(paused, seconds) {
        const address = location.pathname + location.search;
        history.replaceState(null, '', paused ? address + '#t=' + seconds.toFixed(1) : address);
      },
    });
    window.demo.then(fitCanvas);
  }

  function play() {
    // Made and resumed inside the click, or the browser keeps it silent and its clock still. For
    // playback, not interaction: the browser's audio thread then keeps a longer buffer, which a
    // loaded machine empties less often, and what is heard is read from the output timestamp,
    // latency and all.
    if (!audioContext) audioContext = new AudioContext({ latencyHint: 'playback' });
    audioContext.resume();
    const t = startTime();
    // ?lead=0: the timeline reads what has been heard, without the lead of a frame being shown
    // (for the bench's comparison; from the start only).
    run(params.get('lead') === '0' ? ['--no-lead'] : t === null ? [] : ['--from', t]);
  }

  // In full screen the canvas's drawing buffer is the screen's device pixels and the program
  // draws the show at that size, its 4:3 frame centred; otherwise 800 x 600.
  function fitCanvas() {
    const canvas = document.getElementById('canvas');
    if (!canvas || frameMode) return;
    let width = 800, height = 600;
    if (document.fullscreenElement) {
      const ratio = window.devicePixelRatio || 1;
      width = Math.round(canvas.clientWidth * ratio);
      height = Math.round(canvas.clientHeight * ratio);
    }
    if (canvas.width === width && canvas.height === height) return;
    canvas.width = width;
    canvas.height = height;
    if (window.demo) window.demo.then((program) => program._pageCanvasResized(width, height));
  }

  // Chromium's Keyboard Lock hands a single Escape in full screen to the page, which ends the
  // show as natively (holding Escape still leaves full screen). Elsewhere the browser takes that
  // Escape to leave full screen, and onFullscreenChange ends the show instead.
  function enterFullscreen() {
    stage.requestFullscreen().then(() => {
      if (navigator.keyboard && navigator.keyboard.lock) {
        navigator.keyboard.lock(['Escape']).catch(() => {});
      }
    }, () => {});
  }

  function leaveFullscreen() {
    if (!document.fullscreenElement) return;
    leavingFullscreen = true;
    document.exitFullscreen().catch(() => {});
  }

  function onFullscreenChange() {
    if (!document.fullscreenElement) {
      if (navigator.keyboard && navigator.keyboard.unlock) navigator.keyboard.unlock();
      // Left by the browser (its Escape), not by the page: the show ends as Escape ends it.
      if (!leavingFullscreen && showRunning && window.demo) {
        window.demo.then((program) => program._pageEndShow());
      }
      leavingFullscreen = false;
    }
    fitCanvas();
  }

  function toggleFullscreen() {
    if (document.fullscreenElement) {
      leaveFullscreen();
    } else {
      enterFullscreen();
    }
  }

  document.addEventListener('fullscreenchange', onFullscreenChange);
  playButton.addEventListener('click', play);
  document.getElementById('play-silent').addEventListener('click', play);
  document.getElementById('again').addEventListener('click', play);
  document.getElementById('fullscreen').addEventListener('click', toggleFullscreen);
  window.addEventListener('keydown', (event) => {
    if (event.key === 'f' || event.key === 'F') toggleFullscreen();
  });

  if (frameMode) {
    document.body.classList.add('frame-mode');
    // The canvas shows its drawing buffer one to one at the page's top left.
    const size = /^(\d+)x(\d+)$/.exec(params.get('size') || '800x600');
    if (size) {
      screen.style.width = size[1] + 'px';
      screen.style.height = size[2] + 'px';
    }
  } else {
    showPanel('start');
  }
  Promise.all([loadData(), loadProgram()]).then(() => {
    if (frameMode) {
      run(['--frame', params.get('frame')].concat(params.has('size') ? ['--size', params.get('size')] : []));
    } else {
      return checkKit().then(offerPlay);
    }
  }).catch((error) => showError(error.message));
})();
