// The page's sound path (zeb4-audio.js) in Node, fed as the page feeds it
// (the card's 8-bit samples in pieces at the machine's pace) and scheduled
// on a stand-in audio context whose clock moves in device periods, as a
// browser's does; the scheduled buffers are laid out on the context's
// timeline. Over a minute it does not run dry and the buffers follow each
// other sample for sample; a sine keeps its pitch, its level and its
// purity, at the card's own rate (where the page opens its context) and at
// 48 kHz (where a browser refuses that rate); after a stall it plays on.
// The ring (one looping buffer written in place) on a stand-in whose render
// reads the ring: pieces every 55 and 80 ms, switching, ragged and early,
// without an underrun, at one latency and pitch; held up, it plays silence,
// never its old sound.
//
// usage: node audio_test.js
'use strict';
const path = require('path');
const { Zeb4ScheduledPlayer, Zeb4RingPlayer } = require(path.join(__dirname, '../../src/host/web/page/zeb4-audio.js'));

const CARD_RATE = 16129;
const LEAD_SECONDS = 0.12;  // the page's, for the chain
const RING_TARGET_SECONDS = 0.045;  // the page's, for the ring's low point

let failures = 0;
function check(ok, what, detail) {
  console.log((ok ? 'ok - ' : 'FAIL - ') + what + (ok || detail === undefined ? '' : ': ' + detail));
  if (!ok) failures++;
}

// A sine of the card: 8-bit, about 80 % of full scale.
function sine(frequency) {
  return (i) => Math.round(128 + 100 * Math.sin(2 * Math.PI * frequency * i / CARD_RATE));
}

// An audio context as the player uses it; its clock is set from outside.
class StandInContext {
  constructor(sampleRate) {
    this.sampleRate = sampleRate;
    this.currentTime = 0;
    this.destination = {};
    this.scheduled = [];  // [start frame, samples]
  }

  createBuffer(channels, length) {
    const data = new Float32Array(length);
    return { data, copyToChannel: (from) => data.set(from) };
  }

  createBufferSource() {
    const source = { connect: () => {} };
    source.start = (when) => this.scheduled.push([Math.round(when * this.sampleRate), source.buffer.data]);
    return source;
  }
}

// Runs the player for `seconds`: every `pieceMs` (give or take `jitterMs`)
// the page gets what the card made since; the context's clock moves a
// device period at a time. `stall` = [from, to] seconds without pieces (the
// machine held up), then all of it at once. Returns the timeline, the
// player, the buffers that did not follow the one before, and the underruns
// in the last two seconds.
function play({ outputRate, signal, seconds, pieceMs = 50, jitterMs = 8, devicePeriodMs = 24,
                stall = null }) {
  const context = new StandInContext(outputRate);
  const player = new Zeb4ScheduledPlayer(context, LEAD_SECONDS);
  let made = 0;
  let nextPost = 0;
  let seed = 1;
  let earlyUnderruns = 0;
  const swing = { lowest: Infinity, highest: -Infinity };  // the ratio's steering, after a third
  const random = () => ((seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648);
  const period = devicePeriodMs / 1000;
  for (let now = 0; now < seconds; now += 0.001) {
    if (now < seconds - 2) earlyUnderruns = player.underruns;
    context.currentTime = (Math.floor(now / period) + 1) * period;  // rendered a period ahead
    const stalled = stall && now >= stall[0] && now < stall[1];
    if (now >= nextPost && !stalled) {
      const upTo = Math.floor(now * CARD_RATE);
      const piece = new Uint8Array(upTo - made);
      for (let i = 0; i < piece.length; i++) piece[i] = signal(made + i);
      player.push(piece, CARD_RATE);
      made = upTo;
      if (now > seconds / 3) {
        swing.lowest = Math.min(swing.lowest, player.stream.correction);
        swing.highest = Math.max(swing.highest, player.stream.correction);
      }
      nextPost = now + (pieceMs + (2 * random() - 1) * jitterMs) / 1000;
    }
  }
  const [first] = context.scheduled[0];
  const [lastStart, lastData] = context.scheduled[context.scheduled.length - 1];
  const out = new Float32Array(lastStart + lastData.length - first);
  let seams = 0;
  let expected = first;
  for (const [start, data] of context.scheduled) {
    if (start !== expected) seams++;
    out.set(data, start - first);
    expected = start + data.length;
  }
  return { out, player, seams, swing, lateUnderruns: player.underruns - earlyUnderruns };
}

// The share of a stretch's energy within 2 Hz of `frequency` (a Hann window,
// bins next to it computed directly), and the sine's amplitude there.
function purity(samples, rate, frequency) {
  const n = samples.length;
  let total = 0;
  const windowed = new Float64Array(n);
  for (let i = 0; i < n; i++) {
    windowed[i] = samples[i] * (0.5 - 0.5 * Math.cos(2 * Math.PI * i / n));
    total += windowed[i] * windowed[i];
  }
  const centre = Math.round(frequency * n / rate);
  let near = 0;
  for (let k = centre - 4; k <= centre + 4; k++) {
    let re = 0;
    let im = 0;
    for (let i = 0; i < n; i++) {
      re += windowed[i] * Math.cos(2 * Math.PI * k * i / n);
      im -= windowed[i] * Math.sin(2 * Math.PI * k * i / n);
    }
    const power = (re * re + im * im) * 2 / n;  // Parseval, one side
    near += power;
  }
  // The tone's energy through a Hann window is its amplitude^2 / 2 * 3n/8.
  return { share: near / total, amplitude: Math.sqrt(2 * near / (3 * n / 8)) };
}

// The last four seconds of `out`, each 250 ms: the most energy off the
// tone (dB) and the tone's lowest and highest level (dB of the card's sine).
function lastSeconds(out, outputRate, frequency) {
  const stretch = out.subarray(out.length - 4 * outputRate);
  const window = 1 << Math.round(Math.log2(outputRate / 4));
  let off = 0;
  let lowest = Infinity;
  let highest = -Infinity;
  for (let at = 0; at + window <= stretch.length; at += window) {
    const p = purity(stretch.subarray(at, at + window), outputRate, frequency);
    off = Math.max(off, 1 - p.share);
    const level = 20 * Math.log10(p.amplitude / (100 / 128));
    lowest = Math.min(lowest, level);
    highest = Math.max(highest, level);
  }
  return { offDb: 10 * Math.log10(Math.max(off, 1e-12)), lowest, highest };
}

// Pitch, level and purity, at the card's rate (the page's context) and at
// 48 kHz (a browser that refuses it), of a low and two treble tones: the
// share of the energy off the tone (a pitch off by 0.05 % at 5 kHz already
// leaves the band), and the tone's level over the last four seconds, each
// 250 ms. The 8-bit card's own noise is about -45 dB; the cubic's image at
// 48 kHz (11 kHz for a 5 kHz tone) is the largest thing off the tone.
const TONES = [
  // output rate, frequency, most energy off the tone (dB), lowest level and
  // its steadiness (dB): a cubic's treble depends a little on the phase,
  // which wanders slowly at the card's rate
  [CARD_RATE, 997, -40, -0.5, 0.3], [CARD_RATE, 3001, -28, -1, 0.5], [CARD_RATE, 5003, -20, -2.5, 2],
  [48000, 997, -40, -0.5, 0.3], [48000, 3001, -28, -1, 0.5], [48000, 5003, -14, -1.5, 1],
];
for (const [outputRate, frequency, offLimit, lowestLimit, spreadLimit] of TONES) {
  const { out, player } = play({ outputRate, signal: sine(frequency), seconds: 12 });
  const { offDb, lowest, highest } = lastSeconds(out, outputRate, frequency);
  const where = `${frequency} Hz played at ${outputRate} Hz`;
  check(player.underruns === 0, `${where}: no underrun`, player.underruns + ' underruns');
  check(offDb < offLimit, `${where}: keeps its pitch and purity (off the tone under ${offLimit} dB)`,
        offDb.toFixed(1) + ' dB');
  check(lowest > lowestLimit && highest < 0.5 && highest - lowest < spreadLimit,
        `${where}: keeps its level (above ${lowestLimit} dB, steady within ${spreadLimit} dB)`,
        `${lowest.toFixed(2)} to ${highest.toFixed(2)} dB`);
}

// A minute as the page feeds it, and one with pieces twice as ragged.
for (const jitterMs of [8, 16]) {
  const { player, seams, swing } = play({ outputRate: CARD_RATE, signal: sine(440), seconds: 60, jitterMs });
  check(player.underruns === 0 && seams === 0,
        `a minute of pieces every 50 +- ${jitterMs} ms: no underrun, each buffer right after the one before`,
        `${player.underruns} underruns, ${seams} seams`);
  // A tenth of a percent is under two cents.
  check(swing.lowest > 0.999 && swing.highest < 1.001, '... the steering moves the pitch by under 0.1 %',
        `${swing.lowest.toFixed(5)} to ${swing.highest.toFixed(5)}`);
  const lead = player.averageLead();
  // The old 100 ms FIFO's latency, not more.
  check(lead > 0.06 && lead < 0.1, '... its average lead is between 60 and 100 ms',
        (1000 * lead).toFixed(1) + ' ms');
}

// A stall of half a second: the sound runs dry, the catch-up is cut back to
// the target lead, and the sound plays on without further underruns.
{
  const { out, player, lateUnderruns } = play({ outputRate: CARD_RATE, signal: sine(997), seconds: 5,
                                                stall: [1, 1.5] });
  const tail = out.subarray(out.length - CARD_RATE);
  let energy = 0;
  for (const v of tail) energy += v * v;
  check(player.underruns === 1 && lateUnderruns === 0,
        'a stall of 0.5 s runs the sound dry once, and it plays on without underruns after',
        `${player.underruns} underruns, ${lateUnderruns} in the last 2 s`);
  check(player.stream.dropped > 0, 'the catch-up after the stall is cut back to the target lead',
        player.stream.dropped);
  check(Math.sqrt(energy / tail.length) > 0.5, 'the sound plays on after the stall');
}

// --- the ring ----------------------------------------------------------------
// An audio context whose one looping source plays a ring in place: its
// render reads the ring as the audio thread would, a device period at a
// time, and marks each frame it read; a frame read again before the player
// wrote it anew is old sound played twice (or sound never written).
class RingContext {
  constructor(sampleRate, seconds) {
    this.sampleRate = sampleRate;
    this.currentTime = 0;
    this.destination = {};
    this.sources = [];
    this.out = new Float32Array(Math.ceil(seconds * sampleRate) + sampleRate);
    this.rendered = 0;
    this.stale = 0;
  }

  createBuffer(channels, length) {
    const data = new Float32Array(length).fill(NaN);
    return { getChannelData: () => data };
  }

  createBufferSource() {
    const source = { connect: () => {}, loop: false, startFrame: -1, stopFrame: Infinity, stopped: false };
    source.start = (when) => { source.startFrame = Math.round(when * this.sampleRate); };
    source.stop = (when) => { if (!source.stopped) source.stopFrame = Math.round(when * this.sampleRate); };
    this.sources.push(source);
    return source;
  }

  // Renders up to `frame`; the clock then says where it is.
  renderTo(frame) {
    for (const source of this.sources) {
      if (source.stopped || source.startFrame < 0) continue;
      const data = source.buffer.getChannelData(0);
      const from = Math.max(this.rendered, source.startFrame);
      const to = Math.min(frame, source.stopFrame);
      for (let f = from; f < to; f++) {
        const at = (f - source.startFrame) % data.length;
        if (Number.isNaN(data[at])) this.stale++;
        else this.out[f] += data[at];
        data[at] = NaN;
      }
      if (frame >= source.stopFrame) source.stopped = true;
    }
    this.rendered = frame;
    this.currentTime = frame / this.sampleRate;
  }
}

// Runs the ring player for `seconds`: pieces every `pieceMs(now)` ms (give
// or take `jitterMs`), and with `early`, now and then one that a key
// brought 5 to 20 ms after the one before; `stall` = [from, to] seconds
// without pieces. The lead's medians just before and just after each piece,
// and its average, are taken over `measure` = [from, to] seconds.
function playRing({ outputRate = CARD_RATE, signal, seconds, pieceMs, jitterMs = 8, early = false,
                    devicePeriodMs = 24, stall = null, measure = [seconds / 3, seconds], steady = true }) {
  const context = new RingContext(outputRate, seconds);
  const player = new Zeb4RingPlayer(context, RING_TARGET_SECONDS);
  const period = Math.round(devicePeriodMs / 1000 * outputRate);
  let made = 0;
  let nextPost = 0;
  let seed = 7;
  const random = () => ((seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648);
  const swing = { lowest: Infinity, highest: -Infinity };
  const lows = [];
  const highs = [];  // the lead after each piece: how long after the machine made it a sample plays
  let underrunsBefore = 0;
  let leadBefore = null;
  for (let now = 0; now < seconds; now += 0.001) {
    context.renderTo((Math.floor(now * outputRate / period) + 1) * period);  // a period ahead
    const stalled = stall && now >= stall[0] && now < stall[1];
    if (now < measure[0]) underrunsBefore = player.underruns;
    if (now >= nextPost && !stalled) {
      const upTo = Math.floor(now * CARD_RATE);
      const piece = new Uint8Array(upTo - made);
      for (let i = 0; i < piece.length; i++) piece[i] = signal(made + i);
      const lowFrames = player.written - context.currentTime * outputRate;
      player.push(piece, CARD_RATE, steady);
      made = upTo;
      if (now >= measure[0] && now < measure[1]) {
        if (leadBefore === null) leadBefore = { area: player.lead.area, time: player.lead.time };
        lows.push(lowFrames / outputRate);
        highs.push((player.written - context.currentTime * outputRate) / outputRate);
        swing.lowest = Math.min(swing.lowest, player.stream.correction);
        swing.highest = Math.max(swing.highest, player.stream.correction);
      }
      const gap = early && random() < 0.05 ? 5 + 15 * random() : pieceMs(now) + (2 * random() - 1) * jitterMs;
      nextPost = now + gap / 1000;
    }
  }
  const leadArea = player.lead.area - (leadBefore ? leadBefore.area : 0);
  const leadTime = player.lead.time - (leadBefore ? leadBefore.time : 0);
  const median = (values) => values.sort((a, b) => a - b)[values.length >> 1];
  return { context, player, swing, out: context.out.subarray(0, context.rendered),
           underruns: player.underruns - underrunsBefore,
           lead: leadArea / leadTime / outputRate, low: median(lows), high: median(highs) };
}

// Pitch, level and purity through the ring, at both rates, with pieces of
// 55 and of 80 ms.
for (const [outputRate, frequency, offLimit, lowestLimit, spreadLimit] of TONES) {
  for (const ms of [55, 80]) {
    const { out, player, context } = playRing({ outputRate, signal: sine(frequency), seconds: 12, pieceMs: () => ms });
    const { offDb, lowest, highest } = lastSeconds(out, outputRate, frequency);
    const where = `ring: ${frequency} Hz played at ${outputRate} Hz in pieces of ${ms} ms`;
    check(player.underruns === 0 && context.stale === 0 && offDb < offLimit &&
          lowest > lowestLimit && highest < 0.5 && highest - lowest < spreadLimit,
          `${where}: no underrun, keeps its pitch, purity and level`,
          `${player.underruns} underruns, ${context.stale} stale frames, off the tone ${offDb.toFixed(1)} dB, ` +
          `level ${lowest.toFixed(2)} to ${highest.toFixed(2)} dB`);
  }
}

// A minute each: pieces every 55 ms (the screen changing), every 80 ms (a
// still screen), switching between the two every 5 s, with early ones at
// keys, and twice as ragged. A sample plays as long after the machine made
// it at either spacing (the lead after a piece), so a change of spacing
// moves neither the latency nor the pitch; at 80 ms the lead's low point
// is at its target.
const RING_RUNS = [
  ['every 55 +- 8 ms', { pieceMs: () => 55 }],
  ['every 80 +- 8 ms', { pieceMs: () => 80 }, true],
  ['every 80 +- 16 ms, with early ones at keys', { pieceMs: () => 80, jitterMs: 16, early: true }, true],
  ['switching between 55 and 80 ms every 5 s, with early ones', {
    pieceMs: (now) => (Math.floor(now / 5) % 2 ? 80 : 55), early: true }],
];
for (const [what, options, still] of RING_RUNS) {
  const run = playRing({ signal: sine(440), seconds: 60, ...options });
  const { player } = run;
  check(player.underruns === 0 && run.context.stale === 0,
        `ring, a minute of pieces ${what}: no underrun, nothing played twice`,
        `${player.underruns} underruns, ${run.context.stale} stale frames`);
  check(run.swing.lowest > 0.999 && run.swing.highest < 1.001, '... the steering moves the pitch by under 0.1 %',
        `${run.swing.lowest.toFixed(5)} to ${run.swing.highest.toFixed(5)}`);
  check(Math.abs(run.high - 0.125) < 0.01, '... a sample plays 125 ms (45 + 80) after the machine made it, +- 10 ms',
        `median ${(1000 * run.high).toFixed(1)} ms`);
  check(Math.abs(player.madeToPlayed() - run.high) < 0.005, '... and the player reports that as its latency',
        `${(1000 * player.madeToPlayed()).toFixed(1)} ms reported`);
  if (still) {
    check(Math.abs(run.low - 0.045) < 0.01, "... the lead's low point is at its target of 45 ms, +- 10 ms",
          `median ${(1000 * run.low).toFixed(1)} ms`);
  }
  console.log(`# ring, pieces ${what}: lead after a piece ${(1000 * run.high).toFixed(1)} ms, ` +
              `before ${(1000 * run.low).toFixed(1)} ms, average ${(1000 * run.lead).toFixed(1)} ms`);
}

// A stall of half a second: the source stops where the written sound ends
// (silence, not the ring's old sound), a new one starts with the lead
// restored, and the catch-up is cut back.
{
  const { out, player, context, underruns } = playRing({ signal: sine(997), seconds: 5, pieceMs: () => 80,
                                                         stall: [2, 2.5], measure: [3, 5] });
  let silent = 0;
  for (let f = Math.round(2.2 * CARD_RATE); f < Math.round(2.45 * CARD_RATE); f++) if (out[f] === 0) silent++;
  const tail = out.subarray(out.length - CARD_RATE);
  let energy = 0;
  for (const v of tail) energy += v * v;
  check(player.underruns === 1 && underruns === 0 && context.stale === 0,
        'ring: a stall of 0.5 s runs the sound dry once, without playing old sound, and it plays on without underruns',
        `${player.underruns} underruns, ${underruns} after 3 s, ${context.stale} stale frames`);
  check(silent === Math.round(2.45 * CARD_RATE) - Math.round(2.2 * CARD_RATE), '... silence while the machine is held up',
        `${silent} silent frames`);
  check(player.stream.dropped > 0 && Math.sqrt(energy / tail.length) > 0.5,
        '... the catch-up is cut back, and the sound plays on', `${player.stream.dropped} dropped`);
  check(Math.abs(player.targetSeconds - 0.07) < 1e-9, "... and the lead's low point is held 25 ms higher",
        `${1000 * player.targetSeconds} ms`);
}

// The same stall while the screen changes (a song loaded, a picture drawn):
// it runs dry, and the lead stays where it was.
{
  const { player, underruns } = playRing({ signal: sine(997), seconds: 5, pieceMs: () => 55,
                                           stall: [2, 2.5], measure: [3, 5], steady: false });
  check(player.underruns === 1 && underruns === 0 && Math.abs(player.targetSeconds - 0.045) < 1e-9,
        'ring: a stall while the screen changes runs dry once and leaves the low point at 45 ms',
        `${player.underruns} underruns, target ${1000 * player.targetSeconds} ms`);
}

// After running dry the raised target comes back down in steps, within
// 0.1 % of pitch and without running dry again.
{
  const { player, swing, underruns, high } = playRing({ signal: sine(440), seconds: 120, pieceMs: () => 80,
                                                        stall: [2, 2.5], measure: [4, 120] });
  check(Math.abs(player.targetSeconds - 0.045) < 1e-9 && underruns === 0 &&
        swing.lowest > 0.999 && swing.highest < 1.001 && Math.abs(high - 0.125) < 0.01,
        'ring: the target raised by a stall comes back to 45 ms in steps 10 s apart, moving the pitch under 0.1 %, no underrun',
        `target ${1000 * player.targetSeconds} ms, ${underruns} underruns, ` +
        `pitch ${swing.lowest.toFixed(5)} to ${swing.highest.toFixed(5)}, lead after a piece ${(1000 * high).toFixed(1)} ms`);
}

if (failures) {
  console.log(`${failures} check(s) failed`);
  process.exit(1);
}
console.log('all audio checks passed');
