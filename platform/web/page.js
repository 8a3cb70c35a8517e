// The page around the show: it loads the program and every data file, shows the start screen,
// runs the show in a fresh instance of the program on a click (browsers start sound only from
// one), offers to play again when the show stops, and shows the program's errors.
// index.html?frame=N runs the deterministic mode at once: frame N, then the title "frame N".
'use strict';
(function () {
  const params = new URLSearchParams(location.search);
  const frameMode = params.has('frame');
  const stage = document.getElementById('stage');
  const screen = document.getElementById('screen');
  const panels = {
    start: document.getElementById('start'),
    ended: document.getElementById('ended'),
    error: document.getElementById('error'),
  };
  const playButton = document.getElementById('play');
  let audioContext = null;
  let program = null; // the compiled wasm, instantiated anew for every play
  let files = []; // [name, bytes] of every data file the server gave

  function showPanel(name) {
    for (const key of Object.keys(panels)) panels[key].hidden = key !== name;
  }

  function showError(text, detail) {
    document.getElementById('error-text').textContent = text;
    document.getElementById('error-detail').textContent = detail || '';
    showPanel('error');
  }

  // data/files.txt names the files; one the server does not give is left out of the program's
  // file system, so that the program's own loaders report it by name, as they do natively.
  async function loadData() {
    const list = await fetch('data/files.txt');
    if (!list.ok) throw new Error('data/files.txt: ' + list.status + ' ' + list.statusText);
    const names = (await list.text()).split('\n').filter((name) => name !== '');
    const loaded = await Promise.all(names.map(async (name) => {
      const response = await fetch('data/' + name);
      return response.ok ? [name, new Uint8Array(await response.arrayBuffer())] : null;
    }));
    files = loaded.filter((file) => file !== null);
  }

  async function loadProgram() {
    const response = await fetch('demo.wasm');
    if (!response.ok) throw new Error('demo.wasm: ' + response.status + ' ' + response.statusText);
    program = await WebAssembly.compile(await response.arrayBuffer());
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
    // The running instance stays reachable from the browser's console (and the tests) as demo.
    window.demo = createDemo({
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
      onError: showError,
      onShowEnded() {
        if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
        showPanel('ended');
        document.getElementById('again').focus();
      },
      onFrameShown(frame) {
        document.title = 'frame ' + frame;
      },
    });
  }

  function play() {
    // Made and resumed inside the click, or the browser keeps it silent and its clock still.
    if (!audioContext) audioContext = new AudioContext();
    audioContext.resume();
    run([]);
  }

  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
    } else {
      stage.requestFullscreen().catch(() => {});
    }
  }

  playButton.addEventListener('click', play);
  document.getElementById('again').addEventListener('click', play);
  document.getElementById('fullscreen').addEventListener('click', toggleFullscreen);
  window.addEventListener('keydown', (event) => {
    if (event.key === 'f' || event.key === 'F') toggleFullscreen();
  });

  if (frameMode) {
    document.body.classList.add('frame-mode');
  } else {
    showPanel('start');
  }
  Promise.all([loadData(), loadProgram()]).then(() => {
    if (frameMode) {
      run(['--frame', params.get('frame')]);
    } else {
      playButton.disabled = false;
      playButton.textContent = 'Play';
      playButton.focus();
    }
  }, (error) => showError(error.message));
})();
