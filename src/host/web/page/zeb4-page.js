// The page around the web edition: loads the container, shows the frames
// the machine sends, plays its sound through Web Audio, and reports what it
// does in window.zeb4 (for the reader's curiosity and for the tests).
//
// Page parameters: ?nosb runs without sound, as "ZEB-4 nosb" does;
// ?test=FILE runs the script FILE in the test mode (virtual time, captures
// kept in window.zeb4.shots and .states, the sound stream in .sound).
'use strict';
(function () {
  const params = new URLSearchParams(location.search);
  const testScript = params.get('test');
  const noSound = params.has('nosb');
  const DOS_DIRECTORY = '/magazine';
  const CONTAINER = 'ZEB-4.EXE';

  const status = {
    phase: 'loading',       // loading, running, ended; failed: the load failed, retry offered
    loadedBytes: 0,
    firstFrameMs: null,     // page time of the first frame
    firstPictureMs: null,   // ... and of the first frame that is not black
    frames: 0,
    sleeps: 0,              // the machine's sleeps (wake-ups of the page)
    busyMs: 0,              // time the machine ran between them
    shots: {},              // test mode: name -> {width, height, rgba}
    states: {},             // test mode: name -> JSON text
    sound: [],              // test mode: the sound card's bytes, in chunks
    audio: 'off',           // off, waiting (for the reader's first input), playing
    audioPath: null,        // once playing: 'ring' (one looping buffer) or 'chain' (a buffer a piece)
    underruns: 0,
    audioReports: 0,
    audioPosts: 0,          // pieces of the stream played
    latency: null,          // the sound's: {leadMs, madeToPlayedMs, baseMs, outputMs, rate} once playing
    console: '',
    exitStatus: null,
    error: null,
  };
  window.zeb4 = status;

  const page = document.getElementById('zeb4-page');
  const screen = document.getElementById('zeb4-screen');
  const progress = document.getElementById('zeb4-progress');
  const hint = document.getElementById('zeb4-hint');
  const message = document.getElementById('zeb4-message');
  const fullscreenButton = document.getElementById('zeb4-fullscreen');

  // --- the picture ---------------------------------------------------------
  // The frame as the machine made it, 1:1; then nearest-neighbour to a whole
  // multiple at least as large as the picture on screen, then a linear
  // down-scale to the picture's size: sharp edges and even strokes at any
  // size, 720x400 text shown at 4:3 like 640x480 pictures.
  const frameCanvas = document.createElement('canvas');
  const frameContext = frameCanvas.getContext('2d');
  const multipleCanvas = document.createElement('canvas');
  const multipleContext = multipleCanvas.getContext('2d');
  const screenContext = screen.getContext('2d', { alpha: false });
  const picture = { x: 0, y: 0, width: 0, height: 0 };  // CSS pixels
  status.picture = picture;
  let frameImage = null;
  let frameShown = () => {};  // the text layer's, once it runs

  function draw() {
    const ratio = window.devicePixelRatio || 1;
    const width = Math.max(1, Math.round(screen.clientWidth * ratio));
    const height = Math.max(1, Math.round(screen.clientHeight * ratio));
    if (screen.width !== width || screen.height !== height) {
      screen.width = width;
      screen.height = height;
    }
    let w = width;
    let h = Math.round(width * 3 / 4);
    if (h > height) {
      h = height;
      w = Math.round(height * 4 / 3);
    }
    const x = (width - w) >> 1;
    const y = (height - h) >> 1;
    picture.x = x / ratio;
    picture.y = y / ratio;
    picture.width = w / ratio;
    picture.height = h / ratio;
    screenContext.fillStyle = '#000';
    screenContext.fillRect(0, 0, width, height);
    if (!frameImage) return;
    const kx = Math.max(1, Math.ceil(w / frameCanvas.width));
    const ky = Math.max(1, Math.ceil(h / frameCanvas.height));
    const mw = frameCanvas.width * kx;
    const mh = frameCanvas.height * ky;
    if (multipleCanvas.width !== mw || multipleCanvas.height !== mh) {
      multipleCanvas.width = mw;
      multipleCanvas.height = mh;
    }
    multipleContext.imageSmoothingEnabled = false;
    multipleContext.drawImage(frameCanvas, 0, 0, mw, mh);
    screenContext.imageSmoothingEnabled = true;
    screenContext.imageSmoothingQuality = 'low';  // bilinear
    screenContext.drawImage(multipleCanvas, x, y, w, h);
  }

  function notBlack(rgba) {
    for (let i = 0; i < rgba.length; i += 4 * 97) {
      if (rgba[i] | rgba[i + 1] | rgba[i + 2]) return true;
    }
    return false;
  }

  // The frame as the machine made it (RGBA), for the tests.
  status.framePixels = () => frameImage &&
      { width: frameImage.width, height: frameImage.height, rgba: frameImage.data };

  let lastFrameAt = -Infinity;
  function present(rgba, width, height) {
    if (frameCanvas.width !== width || frameCanvas.height !== height) {
      frameCanvas.width = width;
      frameCanvas.height = height;
    }
    frameImage = new ImageData(new Uint8ClampedArray(rgba), width, height);
    frameContext.putImageData(frameImage, 0, 0);
    draw();
    frameShown();
    status.frames++;
    const now = performance.now();
    lastFrameAt = now;
    if (status.firstFrameMs === null) status.firstFrameMs = now;
    if (status.firstPictureMs === null && notBlack(frameImage.data)) status.firstPictureMs = now;
  }

  new ResizeObserver(draw).observe(screen);

  function pointOnPicture(x, y) {
    const fx = (x - picture.x) / picture.width;
    const fy = (y - picture.y) / picture.height;
    if (!(picture.width > 0 && picture.height > 0)) return -1;
    // 15 bits each, so that the packed value stays a positive 32-bit int.
    const clamp = (v) => Math.min(32767, Math.max(0, Math.floor(v * 32768)));
    return (clamp(fx) << 15) | clamp(fy);
  }

  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
    } else if (page.requestFullscreen) {
      page.requestFullscreen().catch(() => {});
    }
  }
  fullscreenButton.addEventListener('click', () => {
    toggleFullscreen();
    screen.focus();
  });

  let screenshots = 0;
  function screenshot() {
    if (!frameImage) return;
    frameCanvas.toBlob((blob) => {
      const link = document.createElement('a');
      link.href = URL.createObjectURL(blob);
      link.download = 'zeb4-' + String(++screenshots).padStart(4, '0') + '.png';
      link.click();
      setTimeout(() => URL.revokeObjectURL(link.href), 1000);
    }, 'image/png');
  }

  // --- the text layer ---------------------------------------------------------
  // The text screen's text, mirrored into the page over the picture: a screen
  // reader reads it, Ctrl+A and Ctrl+C select and copy it (with nothing
  // selected, Ctrl+C copies the whole screen), and while Shift is held the
  // mouse selects in it instead of reaching the magazine. The letters are
  // transparent: the picture stays the magazine's own.
  const TEXT_LOOK_GAP_MS = 250;  // the layer follows a changing screen this often at most
  const TEXT_COLUMNS = 80;
  const TEXT_ROWS = 25;
  const MONOSPACE_ADVANCE = 0.6;  // a monospace letter's width in em
  function startTextLayer(Module) {
    const layer = document.createElement('pre');
    layer.id = 'zeb4-text';
    layer.setAttribute('role', 'document');
    layer.setAttribute('aria-label', 'The screen\'s text');
    layer.setAttribute('aria-live', 'polite');
    Object.assign(layer.style, {
      position: 'absolute', margin: '0', overflow: 'hidden', whiteSpace: 'pre',
      fontFamily: 'monospace', color: 'transparent', pointerEvents: 'none',
      userSelect: 'text', webkitUserSelect: 'text',
    });
    const selection = document.createElement('style');
    selection.textContent = '#zeb4-text::selection { background: rgba(90, 170, 255, 0.4); }';
    document.head.appendChild(selection);
    page.insertBefore(layer, screen.nextSibling);
    status.screenText = '';
    function place() {
      Object.assign(layer.style, {
        left: picture.x + 'px', top: picture.y + 'px',
        width: picture.width + 'px', height: picture.height + 'px',
        fontSize: (picture.width / TEXT_COLUMNS / MONOSPACE_ADVANCE) + 'px',
        lineHeight: (picture.height / TEXT_ROWS) + 'px',
      });
    }
    const decoder = new TextDecoder();
    // Called straight, not through ccall, which while the machine sleeps
    // would wait for it to wake.
    function screenText() {
      const start = Module._zeb4_web_screen_text();
      const heap = Module.HEAPU8;
      let end = start;
      while (heap[end] !== 0) end++;
      return decoder.decode(heap.subarray(start, end));
    }
    function look() {
      if (status.phase !== 'running') return;
      const text = screenText();
      place();
      if (text === status.screenText) return;
      status.screenText = text;
      layer.textContent = text;
    }
    // The text changes only with the picture: a frame asks for a look,
    // so that a screen that stands still costs the page no wake-ups.
    let lookWaiting = false;
    let lookedAt = -Infinity;
    frameShown = () => {
      if (lookWaiting) return;
      lookWaiting = true;
      setTimeout(() => {
        lookWaiting = false;
        lookedAt = performance.now();
        look();
      }, Math.max(0, lookedAt + TEXT_LOOK_GAP_MS - performance.now()));
    };
    frameShown();
    new ResizeObserver(place).observe(screen);
    const shiftHeld = (e) => { layer.style.pointerEvents = e.shiftKey ? 'auto' : 'none'; };
    window.addEventListener('keydown', shiftHeld, { capture: true });
    window.addEventListener('keyup', shiftHeld, { capture: true });
    document.addEventListener('copy', (e) => {
      const chosen = document.getSelection();
      if (chosen && !chosen.isCollapsed) return;  // the browser copies the selection
      if (!status.screenText) return;
      e.clipboardData.setData('text/plain', status.screenText);
      e.preventDefault();
    });
  }

  // --- the machine's sleep --------------------------------------------------
  // A sleep ends at its time or at the next input, whichever is first. Zero
  // waits (the machine yielding while busy) go through a message, which the
  // browser does not hold back as it does nested timers.
  let wakeSleeper = null;
  const yieldChannel = new MessageChannel();
  let yieldWaiting = null;
  yieldChannel.port1.onmessage = () => {
    const f = yieldWaiting;
    yieldWaiting = null;
    if (f) f();
  };
  let resumedAt = 0;
  function sleep(ms, wakeUp) {
    status.sleeps++;
    status.busyMs += performance.now() - resumedAt;
    let done = false;
    let timer = null;
    const finish = () => {
      if (done) return;
      done = true;
      if (timer !== null) clearTimeout(timer);
      wakeSleeper = null;
      resumedAt = performance.now();
      wakeUp();
    };
    wakeSleeper = finish;
    if (ms <= 0) {
      yieldWaiting = finish;
      yieldChannel.port2.postMessage(0);
    } else {
      timer = setTimeout(finish, ms);
    }
  }
  function wake() {
    // Called from inside an input handler: resume once it has returned.
    const f = wakeSleeper;
    if (f) queueMicrotask(f);
  }

  // --- sound ------------------------------------------------------------------
  // Browsers start sound only after the reader's first input. Until then the
  // stream is dropped: the music starts from where the magazine is.
  //
  // The context runs at the card's own rate where the browser allows, with a
  // short device buffer. Where the browser plays what is written into a
  // playing buffer (Zeb4RingPlayer.playsWrites), the sound goes into one
  // looping ring, whose lead's low point is held at RING_LOW_SECONDS (the
  // device's period and the machine's lateness) where pieces come
  // Zeb4RingPlayer.longestSpacing (80 ms) apart: nothing but the machine
  // wakes the page. Elsewhere each piece is a buffer source of its own,
  // scheduled LEAD_SECONDS ahead of the context's clock. The reader hears each sample the lead after its piece
  // (the ring's low point + 80 ms, or LEAD_SECONDS) + the device's latency
  // after the machine made it.
  const DEVICE_SECONDS = 0.02;
  const LEAD_SECONDS = 0.12;
  const RING_LOW_SECONDS = 0.045;
  const REPORT_SECONDS = 1;  // how often window.zeb4 learns the underruns and latency
  // The sound's pieces come at a steady pace once the screen has stood
  // still this long (the ring then answers running dry with more lead).
  const STEADY_SOUND_AFTER_MS = 1000;
  let audioContext = null;
  let audioSink = null;  // (Uint8Array, rate) -> void, once playing
  let cardRate = 16129;  // the sound card's rate, as its stream says

  function openContext(Context) {
    try {
      return new Context({ latencyHint: DEVICE_SECONDS, sampleRate: cardRate });
    } catch (e) {
      return new Context({ latencyHint: DEVICE_SECONDS });  // a rate the browser refuses
    }
  }

  function startAudio() {
    if (audioContext || noSound || testScript !== null) return;
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return;
    audioContext = openContext(Context);
    const script = document.createElement('script');
    script.src = 'zeb4-audio.js';
    script.onload = async () => {
      const Offline = window.OfflineAudioContext || window.webkitOfflineAudioContext;
      const ring = Offline ? await window.Zeb4RingPlayer.playsWrites(Offline).catch(() => false) : false;
      const player = ring ? new window.Zeb4RingPlayer(audioContext, RING_LOW_SECONDS)
                          : new window.Zeb4ScheduledPlayer(audioContext, LEAD_SECONDS);
      status.audioPath = ring ? 'ring' : 'chain';
      let reportedAt = 0;
      audioSink = (samples, rate) => {
        player.push(samples, rate, performance.now() - lastFrameAt > STEADY_SOUND_AFTER_MS);
        status.audioPosts++;
        if (audioContext.currentTime < reportedAt + REPORT_SECONDS) return;
        reportedAt = audioContext.currentTime;
        status.underruns = player.underruns;
        status.audioReports++;
        status.latency = {
          leadMs: 1000 * player.averageLead(), madeToPlayedMs: 1000 * player.madeToPlayed(),
          rate: audioContext.sampleRate,
          baseMs: 1000 * (audioContext.baseLatency || 0),
          outputMs: 1000 * (audioContext.outputLatency || 0),
        };
      };
      status.audio = 'playing';
    };
    script.onerror = () => { status.error = 'audio: zeb4-audio.js did not load'; };
    document.head.appendChild(script);
    audioContext.resume().catch(() => {});
  }

  function audio(samples, rate) {
    if (rate > 0) cardRate = rate;
    if (testScript !== null) {
      status.sound.push(samples.slice());
    } else if (audioSink && audioContext.state === 'running') {
      audioSink(samples, rate);
    }
  }

  let inputSeen = false;
  function onFirstInput() {
    if (inputSeen) return;
    inputSeen = true;
    hint.hidden = true;
    startAudio();
  }
  for (const type of ['keydown', 'mousedown', 'touchstart']) {
    window.addEventListener(type, onFirstInput, { capture: true });
  }

  // On a touch screen the back gesture is Esc, as a two-finger tap is: the
  // page keeps one history entry of its own to step back from.
  function pressEscape() {
    for (const type of ['keydown', 'keyup']) {
      window.dispatchEvent(new KeyboardEvent(type, { code: 'Escape', key: 'Escape' }));
    }
  }
  window.addEventListener('touchstart', () => {
    if (history.state && history.state.zeb4) return;
    history.pushState({ zeb4: true }, '');
    window.addEventListener('popstate', () => {
      if (status.phase !== 'running') return;
      pressEscape();
      history.pushState({ zeb4: true }, '');
    });
  }, { once: true });
  screen.addEventListener('contextmenu', (e) => e.preventDefault());

  // --- the magazine's text, and the end --------------------------------------
  function showMessage(text) {
    message.querySelector('pre').textContent = text;
    message.hidden = false;
  }
  function hostError(text) {
    status.error = text;
    showMessage('zeb4: ' + text);
  }

  // The machine's state (as a script's `state` writes it), taken in its own
  // flow at its next service.
  let snapshotWanted = false;
  const snapshotWaiting = [];
  status.snapshot = () => new Promise((resolve) => {
    snapshotWaiting.push(resolve);
    snapshotWanted = true;
    wake();
  });

  // --- loading ------------------------------------------------------------------
  // A load that fails says what failed, in place of the progress bar; "Read it
  // again" then loads afresh.
  class LoadError extends Error {}
  const bytes = (n) => n.toLocaleString('en-US');
  const SERVE_HINT = 'Serve its folder with any web server, for example\n' +
                     '    python3 -m http.server\n' +
                     'in that folder, and open http://localhost:8000/';

  function loadFailed(text) {
    progress.hidden = true;
    status.phase = 'failed';
    status.error = text;
    showMessage(text);
  }

  message.querySelector('a').addEventListener('click', (e) => {
    if (status.phase !== 'failed') return;  // after the end: the link reloads the page
    e.preventDefault();
    message.hidden = true;
    status.phase = 'loading';
    status.error = null;
    status.loadedBytes = 0;
    progress.querySelector('.bar div').style.width = '0';
    progress.hidden = false;
    run();
  });

  async function loadProgram(pageObject) {
    try {
      return await createZeb4({ page: pageObject });
    } catch (e) {
      throw new LoadError('The magazine\'s program (zeb4.js, zeb4.wasm) could not be loaded: ' +
                          String(e && e.message ? e.message : e));
    }
  }

  async function fetchContainer() {
    let response;
    try {
      response = await fetch(CONTAINER);
    } catch (e) {
      throw new LoadError(CONTAINER + ' could not be fetched: ' + String(e && e.message ? e.message : e) +
                          '. Is the server still there?');
    }
    if (response.status === 404) return null;  // the magazine itself says it is missing
    if (!response.ok) {
      throw new LoadError(CONTAINER + ': the server answered ' + response.status + ' ' +
                          response.statusText);
    }
    const total = Number(response.headers.get('Content-Length')) || 0;
    const reader = response.body.getReader();
    const parts = [];
    const bar = progress.querySelector('.bar div');
    for (;;) {
      let chunk;
      try {
        chunk = await reader.read();
      } catch (e) {
        throw new LoadError(CONTAINER + ': the connection broke after ' + bytes(status.loadedBytes) +
                            ' bytes');
      }
      const { done, value } = chunk;
      if (done) break;
      parts.push(value);
      status.loadedBytes += value.length;
      if (total) bar.style.width = Math.min(100, 100 * status.loadedBytes / total) + '%';
    }
    const bytes = new Uint8Array(status.loadedBytes);
    let at = 0;
    for (const part of parts) {
      bytes.set(part, at);
      at += part.length;
    }
    return bytes;
  }

  async function fetchScript() {
    // Only a script beside the page: a link must not steer the page elsewhere.
    const url = new URL(testScript, location.href);
    if (url.origin !== location.origin) throw new Error('the test script must come from this site');
    const response = await fetch(url);
    if (!response.ok) throw new Error('cannot read script ' + testScript);
    return response.text();
  }

  async function start() {
    const pageObject = {
      present, audio, sleep, wake, pointOnPicture, toggleFullscreen, screenshot, hostError,
      pictureHeight: () => picture.height,
      // How long the machine may sleep over its timer for the sound's sake:
      // a chain wants every piece on time; no sound, any time.
      soundSpacingMs: () => {
        if (status.audio !== 'playing') return Infinity;
        return status.audioPath === 'ring' ? 1000 * window.Zeb4RingPlayer.longestSpacing : 0;
      },
      console: (text) => { status.console += text; },
      shot: (name, rgba, width, height) => { status.shots[name] = { width, height, rgba }; },
      state: (name, json) => {
        if (name === 'snapshot' && testScript === null) {
          const waiting = snapshotWaiting.splice(0);
          for (const resolve of waiting) resolve(JSON.parse(json));
        } else {
          status.states[name] = json;
        }
      },
      takeSnapshotRequest: () => {
        const wanted = snapshotWanted;
        snapshotWanted = false;
        return wanted ? 1 : 0;
      },
    };
    if (location.protocol === 'file:') {
      throw new LoadError('This page reads its magazine over the web, not from a file:// address. ' +
                          SERVE_HINT + '.');
    }
    const [Module, container, script] = await Promise.all([
      loadProgram(pageObject), fetchContainer(),
      testScript !== null ? fetchScript() : Promise.resolve(''),
    ]);
    const whole = Module._zeb4_container_bytes();
    if (container && container.length < whole) {
      throw new LoadError(CONTAINER + ' arrived cut short: ' + bytes(container.length) + ' of ' +
                          bytes(whole) + ' bytes. Read it again; if it stays short, the file on ' +
                          'the server is not whole.');
    }
    progress.hidden = true;
    if (testScript === null) startTextLayer(Module);
    Module.FS.mkdir(DOS_DIRECTORY);
    // A missing container is left missing: the magazine says so itself.
    if (container) Module.FS.writeFile(DOS_DIRECTORY + '/' + CONTAINER, container);
    status.phase = 'running';
    if (!noSound && testScript === null && !inputSeen) {
      hint.hidden = false;
      status.audio = 'waiting';
    }
    screen.focus();
    const exitStatus = await Module.ccall('zeb4_web_run', 'number',
                                          ['string', 'string', 'string'],
                                          [noSound ? 'nosb' : '', DOS_DIRECTORY, script],
                                          { async: true });
    status.exitStatus = exitStatus;
    status.phase = 'ended';
    hint.hidden = true;
    if (audioContext) audioContext.close().catch(() => {});
    if (testScript === null) {
      const text = status.console.trim();
      showMessage((text ? text + '\n\n' : '') + 'The magazine has ended.');
    }
  }

  function run() {
    start().catch((e) => {
      if (e instanceof LoadError) {
        loadFailed(e.message);
        return;
      }
      progress.hidden = true;
      status.phase = 'ended';
      hostError(String(e && e.message ? e.message : e));
    });
  }
  run();
})();
