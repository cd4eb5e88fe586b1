// Figures of the web edition in headless Chromium (a measuring script, not
// a test): the sizes of the script and the WebAssembly, raw and gzip; the
// time from page load to the first picture; the CPU of the page's renderer
// process while the main menu waits; the sound's underruns over a
// minute of music; and screenshots of the page at 1280x720 and 1920x1080.
// `--only cpu` measures the waiting main menu's CPU alone (with music and
// with ?nosb, RUNS times each, and the renderer's threads), for comparing
// two builds run by run.
//
// With `--record FILE --record-rate HZ` the browser plays into a PulseAudio
// null sink "zeb4" (scripts/measure-web starts it), which is recorded into
// FILE while the CPU is measured: the level and the longest silence of what
// the reader would have heard.
//
// usage: node measure.js --site DIR --out DIR [--seconds S] [--audio-seconds S]
//                        [--only cpu] [--runs N] [--settle S] [--record FILE --record-rate HZ]
'use strict';
const { spawn } = require('child_process');
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const { launchBrowser, serve } = require('./browser.js');

const args = {};
for (let i = 2; i + 1 < process.argv.length; i += 2) args[process.argv[i].slice(2)] = process.argv[i + 1];
if (!args.site || !args.out) {
  console.error('usage: node measure.js --site DIR --out DIR [--seconds S] [--audio-seconds S] ' +
                '[--only cpu] [--runs N] [--settle S] [--record FILE --record-rate HZ]');
  process.exit(2);
}
const cpuSeconds = Number(args.seconds || 20);
const audioSeconds = Number(args['audio-seconds'] || 60);
const cpuOnly = args.only === 'cpu';
const runs = Math.max(1, Number(args.runs || 1));
// Seconds at the main menu before its CPU is measured (`--only cpu`): the
// sound's latency settles after the start's screen changes.
const settleSeconds = Number(args.settle || 0);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
fs.mkdirSync(args.out, { recursive: true });

function sizes() {
  let raw = 0;
  let gzip = 0;
  for (const name of ['zeb4.wasm', 'zeb4.js', 'zeb4-page.js', 'zeb4-audio.js', 'index.html']) {
    const bytes = fs.readFileSync(path.join(args.site, name));
    const packed = zlib.gzipSync(bytes, { level: 9 }).length;
    console.log(`${name.padEnd(14)} ${String(bytes.length).padStart(8)} bytes, gzip ${String(packed).padStart(7)}`);
    raw += bytes.length;
    gzip += packed;
  }
  console.log(`${'together'.padEnd(14)} ${String(raw).padStart(8)} bytes, gzip ${String(gzip).padStart(7)}`);
}

// CPU time of a process, in seconds: its threads' run time as the scheduler
// counts it (schedstat, in nanoseconds; stat's ticks are 10 ms coarse).
function cpuTime(pid) {
  let sum = 0;
  for (const t of threadTimes(pid).values()) sum += t.cpu;
  return sum;
}

function processes(browser) {
  const all = [];
  for (const pid of fs.readdirSync('/proc').filter((p) => /^\d+$/.test(p))) {
    try {
      // Zygote children rewrite their command line as one string.
      const command = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8').replace(/\0/g, ' ');
      const parent = Number(fs.readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ')[1]);
      all.push({ pid: Number(pid), parent, command });
    } catch (e) { /* gone */ }
  }
  const root = browser.process().pid;
  const family = new Set([root]);
  for (let grew = true; grew;) {
    grew = false;
    for (const p of all) {
      if (!family.has(p.pid) && family.has(p.parent)) { family.add(p.pid); grew = true; }
    }
  }
  return all.filter((p) => family.has(p.pid)).map((p) => ({
    pid: p.pid,
    type: (/--type=(\S+)/.exec(p.command) || [null, 'browser'])[1],
  }));
}

// CPU time (s) and wake-ups (context switches) of a process's threads,
// summed by thread name (Chromium names them: CrRendererMain, AudioWorklet,
// Compositor, ...).
function threadTimes(pid) {
  const times = new Map();
  for (const tid of fs.readdirSync(`/proc/${pid}/task`)) {
    try {
      const stat = fs.readFileSync(`/proc/${pid}/task/${tid}/stat`, 'utf8');
      const name = stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')'));
      const ran = fs.readFileSync(`/proc/${pid}/task/${tid}/schedstat`, 'utf8').split(' ')[0];
      const switches = /voluntary_ctxt_switches:\s+(\d+)/.exec(
          fs.readFileSync(`/proc/${pid}/task/${tid}/status`, 'utf8'));
      const sum = times.get(name) || { cpu: 0, wakes: 0 };
      sum.cpu += Number(ran) / 1e9;
      sum.wakes += switches ? Number(switches[1]) : 0;
      times.set(name, sum);
    } catch (e) { /* gone */ }
  }
  return times;
}

// The renderer's CPU (and the other processes') over cpuSeconds, and where
// in the page's renderer (the busiest; spare and closed pages' renderers
// idle) it went; returns that renderer's share of a core.
async function measureCpu(browser, what, page) {
  const family = processes(browser);
  const before = family.map((p) => cpuTime(p.pid));
  const threadsBefore = family.map((p) => (p.type === 'renderer' ? threadTimes(p.pid) : null));
  const sleepsBefore = await page.evaluate(() => window.zeb4.sleeps);
  const recording = startRecording();
  const started = Date.now();
  await sleep(cpuSeconds * 1000);
  const wall = (Date.now() - started) / 1000;
  const heard = await recording.stop();
  const sleeps = await page.evaluate(() => window.zeb4.sleeps) - sleepsBefore;
  let busiest = -1;
  let rendererShare = NaN;
  family.forEach((p, i) => {
    const share = 100 * (cpuTime(p.pid) - before[i]) / wall;
    if (p.type === 'renderer' && !(share <= rendererShare)) {
      rendererShare = share;
      busiest = i;
    }
    if (share >= 0.05) {
      console.log(`CPU while the main menu waits (${what}), ${p.type} process: ${share.toFixed(1)} % of a core`);
    }
  });
  if (busiest >= 0) {
    const was = threadsBefore[busiest];
    const threads = [...threadTimes(family[busiest].pid)]
        .map(([name, t]) => {
          const old = was.get(name) || { cpu: 0, wakes: 0 };
          return [name, 100 * (t.cpu - old.cpu) / wall, (t.wakes - old.wakes) / wall];
        })
        .filter(([, share, wakes]) => share >= 0.05 || wakes >= 5)
        .sort((a, b) => b[1] - a[1]);
    console.log(`  the page's renderer (${rendererShare.toFixed(2)} %), thread: CPU, wake-ups a second: ` +
                threads.map(([n, s, w]) => `${n} ${s.toFixed(2)} % ${w.toFixed(0)}/s`).join(', '));
  }
  console.log(`  the machine's sleeps: ${(sleeps / wall).toFixed(1)} a second`);
  if (heard) console.log(`  the sink heard: ${heard}`);
  return rendererShare;
}

// Records the null sink (when the script started one) until stop(), which
// says what was heard: the level over the whole take and its longest run of
// digital silence (a gap in the stream plays as zeros; music rarely has one).
function startRecording() {
  if (!args.record) return { stop: async () => null };
  const rate = Number(args['record-rate']);
  const file = fs.openSync(args.record, 'w');
  const recorder = spawn('parec', ['--device=zeb4.monitor', '--format=s16le', `--rate=${rate}`,
                                   '--channels=1', '--latency-msec=100'],
                         { stdio: ['ignore', file, 'inherit'] });
  return {
    stop: () => new Promise((resolve) => {
      recorder.on('exit', () => {
        fs.closeSync(file);
        const bytes = fs.readFileSync(args.record);
        const samples = new Int16Array(bytes.buffer, bytes.byteOffset, bytes.length >> 1);
        let energy = 0;
        let run = 0;
        let longest = 0;
        for (const v of samples) {
          energy += v * v;
          run = v === 0 ? run + 1 : 0;
          longest = Math.max(longest, run);
        }
        const rms = Math.sqrt(energy / Math.max(1, samples.length)) / 32768;
        resolve(`${(samples.length / rate).toFixed(1)} s, level ${(20 * Math.log10(rms || 1e-9)).toFixed(1)} dBFS, ` +
                `longest silence ${(1000 * longest / rate).toFixed(0)} ms`);
      });
      recorder.kill();
    }),
  };
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};

function summarise(what, shares) {
  if (shares.length < 2) return;
  console.log(`renderer CPU (${what}) over ${shares.length} runs: median ${median(shares).toFixed(2)} % ` +
              `(${shares.map((s) => s.toFixed(2)).join(', ')})`);
}

async function toMainMenu(page) {
  await page.waitForFunction(() => window.zeb4.firstPictureMs !== null, { timeout: 20000 });
  for (const key of ['Space', 'Space', 'Escape']) {
    await sleep(3500);
    await page.keyboard.press(key);
  }
  await sleep(2500);  // the main menu fades in
}

async function musicAtMainMenu(browser, url) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 720 });
  await page.goto(url);
  await page.waitForFunction(() => window.zeb4.firstPictureMs !== null, { timeout: 20000 });
  return page;
}

const underrunsOf = (page) => page.evaluate(() => ({
  u: window.zeb4.underruns, r: window.zeb4.audioReports,
  a: window.zeb4.audio + (window.zeb4.audioPath ? ', ' + window.zeb4.audioPath : ''),
  p: window.zeb4.audioPosts, latency: window.zeb4.latency,
}));

// The sound's latency as the page gives it: how long after the machine made
// a sample the context plays it (the lead after the sample's piece), and the
// context's and the device's latency.
function latencyOf(audio) {
  const l = audio.latency;
  if (!l) return 'latency not reported';
  const device = l.baseMs + l.outputMs;
  return `a sample heard ${(l.madeToPlayedMs + device).toFixed(0)} ms after the machine made it ` +
         `(${l.madeToPlayedMs.toFixed(0)} ms in the page, context ${l.baseMs.toFixed(1)} ms, ` +
         `output ${l.outputMs.toFixed(1)} ms, at ${l.rate} Hz; average lead ${l.leadMs.toFixed(0)} ms)`;
}

// The waiting main menu's CPU alone, with music and without, run after run.
async function measureCpuOnly(browser, server) {
  const music = [];
  const silent = [];
  for (let run = 1; run <= runs; run++) {
    const page = await musicAtMainMenu(browser, server.url);
    await toMainMenu(page);
    await sleep(settleSeconds * 1000);
    await page.screenshot({ path: path.join(args.out, 'main-menu-1280x720.png') });
    const before = await underrunsOf(page);
    music.push(await measureCpu(browser, `run ${run}, the music playing`, page));
    const after = await underrunsOf(page);
    console.log(`  audio (${before.a}): ${after.u - before.u} underruns in ${cpuSeconds} s ` +
                `(${after.r - before.r} reports, ${((after.p - before.p) / cpuSeconds).toFixed(0)} ` +
                `posts a second), ${latencyOf(after)}`);
    await page.close();
    const quiet = await browser.newPage();
    await quiet.setViewport({ width: 1280, height: 720 });
    await quiet.goto(server.url + '?nosb');
    await toMainMenu(quiet);
    silent.push(await measureCpu(browser, `run ${run}, nosb`, quiet));
    await quiet.close();
  }
  summarise('the music playing', music);
  summarise('nosb', silent);
}

async function measureAll(browser, server) {
  // Load time: a fresh page each time, from navigation start.
  const times = [];
  for (let i = 0; i < 5; i++) {
    const page = await browser.newPage();
    await page.setViewport({ width: 1280, height: 720 });
    await page.goto(server.url + '?nosb');
    await page.waitForFunction(() => window.zeb4.firstPictureMs !== null, { timeout: 20000 });
    times.push(await page.evaluate(() => window.zeb4.firstPictureMs));
    await page.close();
  }
  times.sort((a, b) => a - b);
  console.log(`first picture after page load: median ${times[2].toFixed(0)} ms ` +
              `(of 5: ${times.map((t) => t.toFixed(0)).join(', ')})`);

  const page = await musicAtMainMenu(browser, server.url);
  await sleep(2500);
  await page.screenshot({ path: path.join(args.out, 'intro-1280x720.png') });
  await page.setViewport({ width: 1920, height: 1080 });
  await sleep(300);
  await page.screenshot({ path: path.join(args.out, 'intro-1920x1080.png') });
  await page.setViewport({ width: 1280, height: 720 });
  await toMainMenu(page);
  await page.screenshot({ path: path.join(args.out, 'main-menu-1280x720.png') });
  await page.setViewport({ width: 1920, height: 1080 });
  await sleep(300);
  await page.screenshot({ path: path.join(args.out, 'main-menu-1920x1080.png') });

  await measureCpu(browser, 'the music playing', page);

  // Audio: underruns over a minute of music.
  const audioBefore = await underrunsOf(page);
  await sleep(audioSeconds * 1000);
  const audioAfter = await underrunsOf(page);
  console.log(`audio (${audioBefore.a}): ${audioAfter.u - audioBefore.u} underruns in ${audioSeconds} s ` +
              `(${audioAfter.r - audioBefore.r} reports), ${latencyOf(audioAfter)}`);

  await page.keyboard.press('Enter');
  await sleep(2500);
  await page.keyboard.press('Enter');
  await sleep(3500);
  await page.screenshot({ path: path.join(args.out, 'article-1920x1080.png') });
  await page.setViewport({ width: 1280, height: 720 });
  await sleep(300);
  await page.screenshot({ path: path.join(args.out, 'article-1280x720.png') });
  await page.close();

  const silent = await browser.newPage();
  await silent.setViewport({ width: 1280, height: 720 });
  await silent.goto(server.url + '?nosb');
  await toMainMenu(silent);
  await measureCpu(browser, 'nosb', silent);
}

(async () => {
  sizes();
  const server = await serve(args.site);
  const browser = await launchBrowser(path.join(path.resolve(args.out), 'profile'));
  try {
    await (cpuOnly ? measureCpuOnly(browser, server) : measureAll(browser, server));
  } finally {
    await browser.close();
    server.stop();
  }
})().catch((e) => {
  console.error('measure: ' + (e && e.stack ? e.stack : e));
  process.exit(1);
});
