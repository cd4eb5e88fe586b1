// The web edition in real headless Chromium (the system's, through
// puppeteer-core; nothing is downloaded). Serves a site folder from
// localhost with python3 -m http.server and checks:
//   1. the test mode: reader.script in virtual time gives the very pixels,
//      states and sound stream of `zeb4 --headless` with the same script,
//      and the sound after the ring's first pass is `zeb4-tool render`'s;
//      the page's sound path, on an offline context, plays that song;
//   2. a reader: real key presses and mouse moves in real time bring the
//      screens the headless run shows at the same steps;
//   3. the reader's wheel (a title picture, a menu), keys typed faster than
//      the magazine reads them, and the mouse moving in an article (also
//      past the picture's edge) bring what keys.script brings headless;
//   4. a page without its container shows the magazine's message; a page
//      whose container arrives cut short, whose WebAssembly is missing, or
//      that is opened from file:// says what failed without its progress
//      bar, and "Read it again" loads afresh once the file is there.
//
// usage: node browser_test.js --site DIR --zeb4 PROGRAM --tool ZEB4_TOOL --work DIR
'use strict';
const { execFileSync } = require('child_process');
const fs = require('fs');
const path = require('path');
const { launchBrowser, serve } = require('./browser.js');

const args = {};
for (let i = 2; i + 1 < process.argv.length; i += 2) args[process.argv[i].slice(2)] = process.argv[i + 1];
for (const need of ['site', 'zeb4', 'tool', 'work']) {
  if (!args[need]) {
    console.error('usage: node browser_test.js --site DIR --zeb4 PROGRAM --tool ZEB4_TOOL --work DIR');
    process.exit(2);
  }
}
const SCRIPT = path.join(__dirname, 'reader.script');
const KEYS_SCRIPT = path.join(__dirname, 'keys.script');
const SONG = 2;              // the song the walk plays from start to end
const RING_BYTES = 2048;     // the DMA ring's first pass: silence
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

let failures = 0;
function check(ok, what, detail) {
  console.log((ok ? 'ok - ' : 'FAIL - ') + what + (ok || detail === undefined ? '' : ': ' + detail));
  if (!ok) failures++;
}

// The headless run's captures and WAV, zeb4-tool render's song, and the
// folder the server serves: the site, the same page without its container,
// the headless results.
function prepare() {
  const work = path.resolve(args.work);
  fs.rmSync(work, { recursive: true, force: true });
  const native = path.join(work, 'served', 'native');
  fs.mkdirSync(native, { recursive: true });
  const served = path.join(work, 'served');
  const missing = path.join(served, 'missing');
  const damaged = path.join(served, 'damaged');
  const noWasm = path.join(served, 'no-wasm');
  for (const folder of [missing, damaged, noWasm]) fs.mkdirSync(folder);
  for (const name of fs.readdirSync(args.site)) {
    fs.copyFileSync(path.join(args.site, name), path.join(served, name));
    if (name !== 'zeb4.wasm') fs.copyFileSync(path.join(args.site, name), path.join(noWasm, name));
    if (name === 'ZEB-4.EXE') continue;
    fs.copyFileSync(path.join(args.site, name), path.join(missing, name));
    fs.copyFileSync(path.join(args.site, name), path.join(damaged, name));
  }
  // Cut short in its first song.
  const container = fs.readFileSync(path.join(args.site, 'ZEB-4.EXE'));
  fs.writeFileSync(path.join(damaged, 'ZEB-4.EXE'), container.subarray(0, 100000));
  fs.copyFileSync(SCRIPT, path.join(served, 'reader.script'));
  fs.copyFileSync(path.join(args.site, 'ZEB-4.EXE'), path.join(native, 'ZEB-4.EXE'));
  const started = Date.now();
  try {
    execFileSync(path.resolve(args.zeb4), ['--headless', '--script', SCRIPT, '--wav', 'run.wav',
                                           '--max-time', '30'], { cwd: native });
  } catch (e) {
    if (e.status !== 124) throw new Error('zeb4 --headless ended with status ' + e.status);
  }
  console.log(`# natively: the script ran in ${((Date.now() - started) / 1000).toFixed(2)} s`);
  const keys = path.join(served, 'native-keys');
  fs.mkdirSync(keys);
  fs.copyFileSync(path.join(args.site, 'ZEB-4.EXE'), path.join(keys, 'ZEB-4.EXE'));
  try {
    execFileSync(path.resolve(args.zeb4), ['--headless', '--script', KEYS_SCRIPT, '--max-time', '40'],
                 { cwd: keys });
  } catch (e) {
    if (e.status !== 124) throw new Error('zeb4 --headless keys.script ended with status ' + e.status);
  }
  execFileSync(path.resolve(args.tool), ['render', 'ZEB-4.EXE', '--song', String(SONG),
                                         '--seconds', '30', '-o', 'render.wav'], { cwd: native });
  return { served, native, keys };
}

// Compares the page's pixels (a shot of the test mode, or the frame the
// reader sees now) with a PNG the headless host wrote; in the page, where
// the browser decodes the PNG. Returns the count of differing pixels, or a
// message.
function comparePixels(page, png, shotName) {
  return page.evaluate(async (url, name) => {
    const mine = name ? window.zeb4.shots[name] : window.zeb4.framePixels();
    if (!mine) return 'no picture';
    const image = await createImageBitmap(await (await fetch(url)).blob());
    if (image.width !== mine.width || image.height !== mine.height) {
      return `size ${mine.width}x${mine.height}, the PNG's ${image.width}x${image.height}`;
    }
    const canvas = new OffscreenCanvas(image.width, image.height);
    const context = canvas.getContext('2d');
    context.drawImage(image, 0, 0);
    const theirs = context.getImageData(0, 0, image.width, image.height).data;
    let differ = 0;
    for (let i = 0; i < theirs.length; i += 4) {
      if (theirs[i] !== mine.rgba[i] || theirs[i + 1] !== mine.rgba[i + 1] ||
          theirs[i + 2] !== mine.rgba[i + 2]) differ++;
    }
    return differ;
  }, png, shotName || null);
}

async function testMode(browser, base, native) {
  const page = await browser.newPage();
  const started = Date.now();
  await page.goto(base + '?test=reader.script');
  await page.waitForFunction(() => window.zeb4.phase === 'ended', { timeout: 180000 });
  console.log(`# test mode: the script ran in ${((Date.now() - started) / 1000).toFixed(2)} s`);
  check(await page.evaluate(() => window.zeb4.exitStatus) === 0, 'test mode: the script runs through',
        await page.evaluate(() => window.zeb4.error));
  for (const file of fs.readdirSync(native).sort()) {
    if (file.endsWith('.png')) {
      const differ = await comparePixels(page, 'native/' + file, file);
      check(differ === 0, `test mode: ${file} has the headless host's pixels`, differ + ' pixels differ');
    } else if (file.endsWith('.json')) {
      const mine = await page.evaluate((name) => window.zeb4.states[name], file);
      check(mine === fs.readFileSync(path.join(native, file), 'utf8'),
            `test mode: ${file} is the headless host's state`);
    }
  }
  const sound = await page.evaluate(async (ringBytes) => {
    const wavData = async (url) => {
      const bytes = new Uint8Array(await (await fetch(url)).arrayBuffer());
      const view = new DataView(bytes.buffer);
      for (let at = 12; at + 8 <= bytes.length; at += 8 + view.getUint32(at + 4, true)) {
        if (String.fromCharCode(...bytes.subarray(at, at + 4)) === 'data') {
          return bytes.subarray(at + 8, at + 8 + view.getUint32(at + 4, true));
        }
      }
      return new Uint8Array(0);
    };
    const chunks = window.zeb4.sound;
    const played = new Uint8Array(chunks.reduce((n, c) => n + c.length, 0));
    let at = 0;
    for (const c of chunks) { played.set(c, at); at += c.length; }
    const headless = await wavData('native/run.wav');
    const rendered = await wavData('native/render.wav');
    const firstDifference = (a, b, n) => {
      for (let i = 0; i < n; i++) if (a[i] !== b[i]) return i;
      return -1;
    };
    return {
      played: played.length,
      headless: headless.length,
      vsHeadless: firstDifference(played, headless, Math.min(played.length, headless.length)),
      ringSilent: played.subarray(0, ringBytes).every((b) => b === 0x80),
      vsRender: firstDifference(played.subarray(ringBytes), rendered,
                                Math.min(played.length - ringBytes, rendered.length)),
    };
  }, RING_BYTES);
  check(sound.played > 16000 * 20, 'test mode: the sound stream covers the walk',
        sound.played + ' bytes');
  check(sound.vsHeadless === -1 && sound.headless >= sound.played,
        `test mode: the ${sound.played} bytes of the sound stream are the headless host's`,
        'first difference at byte ' + sound.vsHeadless);
  check(sound.ringSilent, "test mode: the ring's first pass is silence");
  check(sound.vsRender === -1, "test mode: after the ring's first pass the stream is zeb4-tool render's",
        'first difference at byte ' + sound.vsRender);
  await soundPath(page);
  await page.close();
}

// The page's sound paths in this browser: zeb4-tool render's song, fed to
// a player in pieces as the machine makes them and played on an offline
// context at the card's rate, whose clock stops for each piece: the chain
// (a buffer source a piece) in pieces of about 48 ms, the ring (one looping
// buffer written in place, its stop moved on with each piece) in pieces of
// about 48 and of 79 ms. What it renders is the song, sample for sample
// but for the steering's fractional phase: each second matches the song at
// one lag. And the ring, held up, plays silence, not its old sound; the
// page's test says this browser plays a ring.
async function soundPath(page) {
  const SECONDS = 12;
  const PATHS = [['chain', 6], ['ring', 6], ['ring', 10]];  // pieces of 128-frame blocks
  await page.evaluate(() => {
    // zeb4-tool render's song: its 8-bit samples and their rate.
    window.songOfRender = async () => {
      const bytes = new Uint8Array(await (await fetch('native/render.wav')).arrayBuffer());
      const view = new DataView(bytes.buffer);
      const song = { data: null, rate: 0 };
      for (let at = 12; at + 8 <= bytes.length; at += 8 + view.getUint32(at + 4, true)) {
        const id = String.fromCharCode(...bytes.subarray(at, at + 4));
        if (id === 'fmt ') song.rate = view.getUint32(at + 12, true);
        if (id === 'data') song.data = bytes.subarray(at + 8, at + 8 + view.getUint32(at + 4, true));
      }
      return song;
    };
    return new Promise((resolve, reject) => {
      const script = document.createElement('script');
      script.src = 'zeb4-audio.js';
      script.onload = resolve;
      script.onerror = reject;
      document.head.appendChild(script);
    });
  });
  for (const [kind, blocks] of PATHS) {
    const result = await page.evaluate(async (seconds, kind, blocks) => {
      const song = await songOfRender();
      const rate = song.rate;
      const frames = seconds * rate;
      const context = new OfflineAudioContext(1, frames, rate);
      const player = kind === 'ring' ? new Zeb4RingPlayer(context, 0.045) : new Zeb4ScheduledPlayer(context, 0.12);
      const piece = 128 * blocks;  // an offline context stops at whole blocks
      let fed = 0;
      for (let t = piece; t < frames; t += piece) {
        context.suspend(t / rate).then(() => {
          player.push(song.data.subarray(fed, t), rate);
          fed = t;
          context.resume();
        });
      }
      const out = (await context.startRendering()).getChannelData(0);
      // Each second after the first two, at its best lag (the lead: a tenth
      // of a second or so), against the song.
      const input = (i) => (song.data[i] - 128) / 128;
      const worst = { snr: Infinity, lags: new Set() };
      for (let second = 2; second < seconds - 1; second++) {
        const from = second * rate;
        let best = { error: Infinity, lag: -1 };
        for (let lag = 0; lag < rate / 4; lag++) {
          let error = 0;
          for (let i = from; i < from + rate; i += 7) {  // a sparse look first
            const d = out[i] - input(i - lag);
            error += d * d;
          }
          if (error < best.error) best = { error, lag };
        }
        let error = 0;
        let energy = 0;
        for (let i = from; i < from + rate; i++) {
          const d = out[i] - input(i - best.lag);
          error += d * d;
          energy += input(i - best.lag) * input(i - best.lag);
        }
        worst.snr = Math.min(worst.snr, 10 * Math.log10(energy / Math.max(error, 1e-12)));
        worst.lags.add(best.lag);
      }
      return { snr: worst.snr, lags: [...worst.lags], underruns: player.underruns, rate };
    }, SECONDS, kind, blocks);
    const where = `the page's sound path (the ${kind}, pieces of ${(128 * blocks / result.rate * 1000).toFixed(0)} ms)`;
    console.log(`# ${where}: worst second ${result.snr.toFixed(1)} dB over the difference, ` +
                `lags ${result.lags.join(', ')}`);
    check(result.underruns === 0, `${where} at ${result.rate} Hz plays without an underrun`,
          result.underruns + ' underruns');
    // A gap or an overlap between pieces, or a pitch off by a sample in
    // 16,000 over a second, moves the lag within the second and costs its match.
    check(result.snr > 30, `${where} plays zeb4-tool render's song (each second 30 dB over the difference)`,
          `worst second ${result.snr.toFixed(1)} dB, lags ${result.lags.join(', ')}`);
  }

  // The ring held up for half a second from 1 s: once the written sound
  // ends, silence until the pieces come again; then the song plays on.
  const held = await page.evaluate(async () => {
    const song = await songOfRender();
    const rate = song.rate;
    const context = new OfflineAudioContext(1, 3 * rate, rate);
    const player = new Zeb4RingPlayer(context, 0.045);
    const piece = 128 * 10;
    let fed = 0;
    for (let t = piece; t < 3 * rate; t += piece) {
      if (t > rate && t < 1.5 * rate) continue;
      context.suspend(t / rate).then(() => {
        player.push(song.data.subarray(fed, t), rate);
        fed = t;
        context.resume();
      });
    }
    const out = (await context.startRendering()).getChannelData(0);
    const loud = (from, to) => out.subarray(Math.round(from * rate), Math.round(to * rate)).some((v) => v !== 0);
    return { silent: !loud(1.25, 1.5), before: loud(0.5, 1), after: loud(2, 3), underruns: player.underruns,
             ring: await Zeb4RingPlayer.playsWrites(OfflineAudioContext) };
  });
  check(held.silent && held.before && held.after && held.underruns === 1,
        'the ring held up for 0.5 s plays silence once its written sound ends, and the song after',
        JSON.stringify(held));
  check(held.ring, 'this browser plays what is written into a playing buffer');
}

// Polls `test` (given the page's machine state) until it holds.
async function waitForScreen(page, test, timeoutMs = 8000) {
  const until = Date.now() + timeoutMs;
  for (;;) {
    const state = await page.evaluate(() => window.zeb4.snapshot());
    if (await test(state)) return true;
    if (Date.now() > until) return false;
    await sleep(100);
  }
}

async function reader(browser, base, native) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 720 });
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(base);
  const nativeState = (name) => JSON.parse(fs.readFileSync(path.join(native, name), 'utf8'));
  const sameText = (name) => (state) => state.text === nativeState(name).text;
  const samePixels = (png) => async () => (await comparePixels(page, 'native/' + png)) === 0;
  const step = async (what, keys, test) => {
    for (const key of keys) await page.keyboard.press(key);
    check(await waitForScreen(page, test), 'reader: ' + what);
  };

  await page.waitForFunction(() => window.zeb4.firstPictureMs !== null, { timeout: 20000 });
  check(await waitForScreen(page, samePixels('01-intro1.png')), 'reader: the first intro picture');
  await step('Space: the second intro picture', ['Space'], samePixels('02-intro2.png'));
  await step('Space: the intro article', ['Space'], sameText('03-intro-article.json'));
  await step('Esc: the main menu, the bar on its first item', ['Escape'], sameText('04-main-menu.json'));
  await step('Down: the bar on the second item', ['ArrowDown'], sameText('05-main-menu-2.json'));
  await step('Enter: the Previews menu', ['Enter'], sameText('06-previews-menu.json'));
  await step('Enter: an article', ['Enter'], sameText('07-article.json'));
  // The text layer mirrors the article: its first row with words, as the
  // state's text memory holds it (ASCII only), laid over the picture.
  const article = nativeState('07-article.json');
  const memory = Buffer.from(article.text, 'hex');
  let topRow = '';
  for (let row = 0; row < 24 && !/[A-Za-z]{3}/.test(topRow); row++) {
    const at = (article.crtc.start_address + row * 80) * 2;
    topRow = memory.subarray(at, at + 160).filter((_, i) => i % 2 === 0).toString('latin1')
        .replace(/[^ -~]/g, ' ').trim();
  }
  const layerShows = async () => page.evaluate((row) => {
    const layer = document.getElementById('zeb4-text');
    const p = window.zeb4.picture;
    const box = layer && layer.getBoundingClientRect();
    return !!layer && layer.textContent.split('\n').length >= 20 && layer.textContent.includes(row) &&
        Math.abs(box.width - p.width) < 2 && Math.abs(box.left - p.x) < 2;
  }, topRow);
  let shown = false;
  for (let i = 0; i < 20 && !(shown = await layerShows()); i++) await sleep(100);
  check(topRow.length > 0 && shown, 'reader: the text layer holds the article, over the picture',
        JSON.stringify(topRow));
  await step('Esc: back to the Previews menu', ['Escape'], sameText('06-previews-menu.json'));
  await step('F1: the Options screen, font Small', ['F1'], sameText('08-options.json'));
  await step(']: the font is Normal, in name and glyphs', [']'], async (state) =>
    sameText('09-options-normal.json')(state) && await samePixels('09-options-normal.png')());
  await step('Esc: the Previews menu again', ['Escape'], sameText('06-previews-menu.json'));
  await step('Esc: the main menu, the bar on the second item', ['Escape'],
             sameText('05-main-menu-2.json'));
  await step('Down, Down: the bar on the fourth item', ['ArrowDown', 'ArrowDown'],
             sameText('10-main-menu-4.json'));

  // The pointer onto the fourth item, then dragged up three rows with the
  // left button held: the bar follows it to the first item.
  const cell = (column, row) => page.evaluate((c, r) => {
    const p = window.zeb4.picture;
    return { x: p.x + (c + 0.5) * p.width / 80, y: p.y + (r + 0.5) * p.height / 25 };
  }, column, row);
  const item4 = await cell(25, 13);
  const item1 = await cell(25, 10);
  await page.mouse.move(item4.x, item4.y, { steps: 4 });
  await sleep(200);
  await page.mouse.down();
  await page.mouse.move(item1.x, item1.y, { steps: 6 });
  await sleep(200);
  await page.mouse.up();
  check(await waitForScreen(page, sameText('11-main-menu-1-by-mouse.json')),
        'reader: the mouse moves the bar with the left button held');
  await step('Enter: the Cover Story menu opens', ['Enter'],
             (state) => state.text !== nativeState('11-main-menu-1-by-mouse.json').text &&
                        state.mode === 3);
  // The keys started the sound, on the path this browser can take.
  const audioPath = await page.waitForFunction(() => window.zeb4.audioPath, { timeout: 5000 })
    .then((handle) => handle.jsonValue(), () => null);
  check(audioPath === 'ring', 'reader: the sound plays through the ring in this browser', audioPath);
  check(errors.length === 0, 'reader: no page errors', errors.join('; '));
  await page.close();
}

// The article's scroll position in scan lines, from a state.
function scanLine(state) {
  const kFirstRowAddress = 80, kWordsPerRow = 80, kScanLinesPerRow = 16;
  return (state.crtc.start_address - kFirstRowAddress) / kWordsPerRow * kScanLinesPerRow +
         state.crtc.preset_row_scan;
}

// The wheel, fast keys and the mouse in an article, against keys.script.
// Without sound, the main menu standing still wakes the page about every
// second tick of the machine's timer (18.2 Hz), whose ticks then run late:
// no look at the screen, no text layer poll of its own.
async function stillScreenWakes(browser, base) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 720 });
  await page.goto(base + '?nosb');
  await page.waitForFunction(() => window.zeb4.firstPictureMs !== null, { timeout: 20000 });
  const counts = () => page.evaluate(() => ({ sleeps: window.zeb4.sleeps, frames: window.zeb4.frames }));
  const settle = async () => {  // a second without a frame
    let was = await counts();
    for (let i = 0; i < 10; i++) {
      await sleep(1000);
      const now = await counts();
      if (now.frames === was.frames) return;
      was = now;
    }
  };
  for (const key of ['Space', 'Space', 'Escape']) {
    await settle();
    await page.keyboard.press(key);
  }
  await settle();
  const before = await counts();
  const seconds = 3;
  await sleep(seconds * 1000);
  const after = await counts();
  const perSecond = (after.sleeps - before.sleeps) / seconds;
  check(after.frames === before.frames && perSecond < 18.2 / 2 * 1.2,
        'the still main menu without sound wakes the page about every second tick of the timer',
        `${perSecond.toFixed(1)} wake-ups a second, ${after.frames - before.frames} frames`);
  await page.close();
}

async function wheelKeysAndMouse(browser, base, keys) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 720 });
  await page.goto(base);
  const nativeState = (name) => JSON.parse(fs.readFileSync(path.join(keys, name), 'utf8'));
  const sameText = (name) => (state) => state.text === nativeState(name).text;
  const typeFast = async (names, gapMs) => {
    for (const key of names) {
      await page.keyboard.down(key);
      await sleep(2);
      await page.keyboard.up(key);
      await sleep(gapMs);
    }
  };
  await page.waitForFunction(() => window.zeb4.firstPictureMs !== null, { timeout: 20000 });
  await sleep(2500);
  const middle = { x: 640, y: 360 };
  await page.mouse.move(middle.x, middle.y);
  await page.mouse.wheel({ deltaY: 100 });
  check(await waitForScreen(page, async () =>
    (await comparePixels(page, 'native-keys/k01-intro2.png')) === 0),
        'wheel: a notch on the title picture goes on');
  await page.keyboard.press('Space');
  await sleep(3500);
  await page.keyboard.press('Escape');
  check(await waitForScreen(page, sameText('k02-main-menu.json')), 'wheel: the main menu');
  await page.mouse.wheel({ deltaY: 100 });
  await page.mouse.wheel({ deltaY: 100 });
  check(await waitForScreen(page, sameText('k03-main-menu-3.json')),
        'wheel: two notches toward the reader move the bar two items, as headless');
  await page.mouse.wheel({ deltaY: -200 });
  check(await waitForScreen(page, sameText('k02-main-menu.json')), 'wheel: two notches back');
  await typeFast(['ArrowDown', 'ArrowDown', 'Enter'], 23);
  check(await waitForScreen(page, sameText('k04-reviews.json')),
        'keys: Down Down Enter 25 ms apart open the third section, as headless');
  await typeFast(Array(10).fill('ArrowDown'), 10);
  check(await waitForScreen(page, sameText('k05-reviews-11.json')),
        'keys: ten Downs 12 ms apart move the bar ten items, as headless');
  await page.keyboard.press('Enter');
  check(await waitForScreen(page, sameText('k06-article.json')), 'mouse: the article');
  // The pointer to the picture's right part, then four moves to the right,
  // the last two past the picture's edge (into the black beside it).
  let x = 1000;
  await page.mouse.move(x, middle.y);
  await sleep(300);
  let before = scanLine(await page.evaluate(() => window.zeb4.snapshot()));
  let nativeBefore = scanLine(nativeState('k06-article.json'));
  for (let i = 1; i <= 4; i++) {
    x += 60;
    await page.mouse.move(x, middle.y, { steps: 3 });
    await sleep(300);
    const now = scanLine(await page.evaluate(() => window.zeb4.snapshot()));
    const nativeNow = scanLine(nativeState(`k${String(6 + i).padStart(2, '0')}-moved-${i}.json`));
    check(now > before && nativeNow > nativeBefore,
          `mouse: move ${i} scrolls the article, as headless`,
          `page ${before} -> ${now}, headless ${nativeBefore} -> ${nativeNow}`);
    console.log(`   move ${i}: page ${now - before} scan lines, headless ${nativeNow - nativeBefore}`);
    before = now;
    nativeBefore = nativeNow;
  }
  await page.close();
}

// A touch screen: a tap goes on like a key, and so does the back gesture.
async function touch(browser, base, native) {
  const page = await browser.newPage();
  await page.setViewport({ width: 800, height: 600, hasTouch: true, isMobile: true });
  await page.goto(base);
  const samePixels = (png) => async () => (await comparePixels(page, 'native/' + png)) === 0;
  const nativeText = JSON.parse(fs.readFileSync(path.join(native, '03-intro-article.json'), 'utf8')).text;
  check(await waitForScreen(page, samePixels('01-intro1.png')), 'touch: the first intro picture');
  await page.touchscreen.tap(400, 300);
  check(await waitForScreen(page, samePixels('02-intro2.png')), 'touch: a tap goes on');
  await page.goBack();
  check(await waitForScreen(page, (state) => state.text === nativeText),
        'touch: the back gesture goes on, and the page stays');
  await page.close();
}

async function withoutContainer(browser, base, folder) {
  const page = await browser.newPage();
  await page.goto(base + folder + '/');
  await page.waitForFunction(() => window.zeb4.phase === 'ended', { timeout: 30000 });
  const shown = await page.evaluate(() => {
    const box = document.getElementById('zeb4-message');
    return { hidden: box.hidden, text: box.textContent, status: window.zeb4.exitStatus };
  });
  check(!shown.hidden && shown.text.includes('File "ZEB-4.EXE" Not Found') && shown.status === 1,
        `${folder} container: the page shows the magazine's message`, JSON.stringify(shown));
  await page.close();
}

// The page's word on a load that failed, and whether the progress bar is gone.
async function failedLoad(page) {
  await page.waitForFunction(() => window.zeb4.phase === 'failed', { timeout: 30000 });
  return page.evaluate(() => ({
    text: document.getElementById('zeb4-message').textContent,
    message: !document.getElementById('zeb4-message').hidden,
    progress: !document.getElementById('zeb4-progress').hidden,
  }));
}

async function failingLoads(browser, base, served) {
  const whole = fs.statSync(path.join(args.site, 'ZEB-4.EXE')).size.toLocaleString('en-US');
  const arrived = fs.statSync(path.join(served, 'damaged', 'ZEB-4.EXE')).size.toLocaleString('en-US');
  let page = await browser.newPage();
  await page.goto(base + 'damaged/');
  let shown = await failedLoad(page);
  check(shown.message && !shown.progress && shown.text.includes(`${arrived} of ${whole} bytes`),
        'a short container: how many bytes arrived of the whole', JSON.stringify(shown));
  await page.close();

  page = await browser.newPage();
  await page.goto('file://' + path.join(served, 'index.html'));
  shown = await failedLoad(page);
  check(shown.message && !shown.progress && shown.text.includes('web server') &&
        shown.text.includes('python3 -m http.server'),
        'file://: the page needs a web server, and says how to start one', JSON.stringify(shown));
  await page.close();

  page = await browser.newPage();
  await page.goto(base + 'no-wasm/');
  shown = await failedLoad(page);
  check(shown.message && !shown.progress && shown.text.includes('zeb4.wasm'),
        'a missing zeb4.wasm: the page says what failed', JSON.stringify(shown));
  fs.copyFileSync(path.join(args.site, 'zeb4.wasm'), path.join(served, 'no-wasm', 'zeb4.wasm'));
  await page.click('#zeb4-message a');
  await page.waitForFunction(() => window.zeb4.phase === 'running' && window.zeb4.frames > 0,
                             { timeout: 30000 }).catch(() => {});
  const after = await page.evaluate(() => ({ phase: window.zeb4.phase, frames: window.zeb4.frames,
                                             url: location.href }));
  check(after.phase === 'running' && after.frames > 0,
        '"Read it again" loads afresh once zeb4.wasm is there', JSON.stringify(after));
  await page.close();
}

(async () => {
  const { served, native, keys } = prepare();
  const server = await serve(served);
  const browser = await launchBrowser(path.join(path.resolve(args.work), 'profile'));
  try {
    await testMode(browser, server.url, native);
    await reader(browser, server.url, native);
    await wheelKeysAndMouse(browser, server.url, keys);
    await touch(browser, server.url, native);
    await stillScreenWakes(browser, server.url);
    await withoutContainer(browser, server.url, 'missing');
    await failingLoads(browser, server.url, served);
  } finally {
    await browser.close();
    server.stop();
  }
  console.log(failures === 0 ? 'all browser checks passed' : failures + ' browser checks failed');
  process.exit(failures === 0 ? 0 : 1);
})().catch((e) => {
  console.error('browser test: ' + (e && e.stack ? e.stack : e));
  process.exit(1);
});
