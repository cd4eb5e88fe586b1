// The sound card's stream on its way to the speakers. Each piece of the
// card's 8-bit samples (about 16,129 a second) that the page receives is
// resampled on the page's thread and written into one looping ring buffer
// ahead of its play position (Zeb4RingPlayer, where the browser plays such
// writes), or else scheduled as a buffer source right after the one before
// (Zeb4ScheduledPlayer), on the audio context's clock: the browser's audio
// thread only plays what it was given, and no second audio thread (a
// worklet) wakes for each device block and each piece.
//
// The page opens its context at the card's own rate where the browser
// allows, so the resampler's ratio stays near 1 and only steers: the lead
// of the scheduled sound over the context's clock is held at its target,
// so that the stream neither drifts away nor runs dry while the machine's
// clock and the audio device's differ a little. The browser's own resampler
// does the rate change to the device.
'use strict';

// Steering: the lead's relative error, smoothed over a second, steers the
// ratio by a proportional term and an integral one (the two clocks' lasting
// difference), each within 2 %. The loop is critically damped with a time
// constant of 10 s, so that the page's ragged pieces and the context's clock
// moving a device period at a time move the pitch by hundredths of a
// percent, not a warble.
const STEER_SMOOTHING_SECONDS = 1;
const STEER_LOOP_RATE = 0.1;  // rad/s
const STEER_LARGEST = 0.02;
// A lead this many times its target (the machine caught up after a stall)
// is cut back to the target.
const LEAD_OVERFULL = 4;
// Samples the cubic looks at: one before the blended pair, one after.
const TAPS = 4;

// The card's samples in, resampled by a cubic (Catmull-Rom; at a ratio near 1
// a linear blend would dull the treble as the phase drifts) at a steered
// ratio out.
class Zeb4StreamPlayer {
  constructor(outputRate, targetSeconds, { loopRate = STEER_LOOP_RATE, smoothingSeconds = STEER_SMOOTHING_SECONDS } = {}) {
    this.outputRate = outputRate;
    this.loopRate = loopRate;
    this.smoothingSeconds = smoothingSeconds;
    this.inputRate = 16129;
    // The lead's error e moves at -(correction - 1) / targetSeconds a second:
    // retarget's gains put both of the loop's poles at -loopRate.
    this.retarget(targetSeconds);  // targetFill: input samples
    this.fifo = new Float32Array(1 << 16);
    this.mask = this.fifo.length - 1;
    this.base = 0;            // the cubic's first sample (a running count)
    this.write = 0;
    this.position = 0;        // between the cubic's 2nd and 3rd sample, 0..1
    this.smoothedError = 0;
    this.drift = 0;
    this.correction = 1;
    this.dropped = 0;
    this.taken = 0;           // outputs of the last take()
  }

  push(samples, rate) {
    if (rate !== this.inputRate) {
      this.inputRate = rate;
      this.targetFill = Math.round(this.targetSeconds * rate);
    }
    const fifo = this.fifo;
    const mask = this.mask;
    const room = fifo.length - (this.write - this.base);
    const count = Math.min(samples.length, room);  // full: drop the rest
    let w = this.write;
    for (let i = 0; i < count; i++) fifo[w++ & mask] = (samples[i] - 128) * (1 / 128);
    this.write = w;
  }

  // Drops the oldest input so that `lead` + what the FIFO holds (input
  // samples) is `keep`: the machine caught up after a stall, and playing
  // all of it would only add to the latency.
  cut(lead, keep) {
    const fill = this.write - this.base;
    const cut = Math.max(0, Math.min(fill - TAPS, fill + lead - keep));
    this.dropped += cut;
    this.base += cut;
  }

  // Steers the ratio so that `lead` (input samples), measured `seconds`
  // after the last measurement, moves to the target.
  steer(seconds, lead) {
    const error = (lead - this.targetFill) / this.targetFill;
    this.smoothedError += (1 - Math.exp(-seconds / this.smoothingSeconds)) *
                          (error - this.smoothedError);
    this.drift = Math.max(-STEER_LARGEST, Math.min(STEER_LARGEST,
        this.drift + this.integral * seconds * this.smoothedError));
    this.correction = 1 + Math.max(-STEER_LARGEST, Math.min(STEER_LARGEST,
        this.proportional * this.smoothedError + this.drift));
  }

  // A new target for the lead; the gains follow it, so the loop stays
  // critically damped at the same rate.
  retarget(targetSeconds) {
    this.targetSeconds = targetSeconds;
    this.targetFill = Math.round(targetSeconds * this.inputRate);
    this.proportional = 2 * this.loopRate * targetSeconds;
    this.integral = this.loopRate * this.loopRate * targetSeconds;
  }

  // Everything the FIFO holds, resampled, steered by the lead after the
  // piece: `queued` input samples' worth already scheduled ahead of the
  // clock, and what the FIFO holds.
  take(queued) {
    const fill = this.write - this.base;
    if (fill + queued > LEAD_OVERFULL * this.targetFill) this.cut(queued, this.targetFill);
    this.steer(this.taken / this.outputRate, this.write - this.base + queued);
    return this.resample();
  }

  // Everything the FIFO holds, resampled at the steered ratio (but the
  // cubic's last samples, which the next piece continues from).
  resample() {
    const step = this.inputRate / this.outputRate * this.correction;
    const last = this.write - this.base - TAPS;  // the last usable offset
    const count = last < 0 ? 0 : Math.floor((last - this.position) / step) + 1;
    const out = new Float32Array(count);
    // Each output from four samples at a known place: no test in the loop.
    const fifo = this.fifo;
    const mask = this.mask;
    const base = this.base;
    const position = this.position;
    for (let i = 0; i < count; i++) {
      const p = position + i * step;
      const k = Math.floor(p);
      const t = p - k;
      const at = base + k;
      const a = fifo[at & mask];
      const b = fifo[(at + 1) & mask];
      const c = fifo[(at + 2) & mask];
      const d = fifo[(at + 3) & mask];
      out[i] = b + 0.5 * t * (c - a + t * (2 * a - 5 * b + 4 * c - d + t * (3 * (b - c) + d - a)));
    }
    const end = position + count * step;
    const whole = Math.floor(end);
    this.base = base + whole;
    this.position = end - whole;
    this.taken = count;
    return out;
  }
}

// The lead over time, for the latency: between two pieces it falls
// linearly from what the last one left to what the next one finds. The
// latency a sample has is averaged over about this many seconds of sound.
const LATENCY_WINDOW_SECONDS = 5;
class Zeb4LeadAverage {
  constructor(sampleRate) {
    this.sampleRate = sampleRate;
    this.afterWindowFrames = LATENCY_WINDOW_SECONDS * sampleRate;
    this.area = 0;         // frame-seconds
    this.time = 0;         // seconds
    this.lastLead = 0;     // frames
    this.lastTime = -1;    // context seconds; -1: none since a (re)start
    this.after = -1;       // frames: the lead after a piece, averaged over the last samples; -1: none yet
  }

  // At context time `now` a piece finds `before` frames ahead of the clock
  // and leaves `after`.
  add(now, before, after) {
    const weight = 1 - Math.exp(-(after - before) / this.afterWindowFrames);
    this.after = this.after < 0 ? after : this.after + weight * (after - this.after);
    if (this.lastTime >= 0) {
      this.area += (this.lastLead + before) / 2 * (now - this.lastTime);
      this.time += now - this.lastTime;
    }
    this.lastTime = now;
    this.lastLead = after;
  }

  restart() { this.lastTime = -1; }

  seconds() { return this.time > 0 ? this.area / this.time / this.sampleRate : 0; }

  // The lead after its piece, averaged over the samples of the last few
  // seconds: with the machine on the clock, each sample of a piece plays
  // that long after the machine made it (the piece's first one waited
  // longest in the machine and plays soonest after the piece).
  afterSeconds() { return Math.max(0, this.after) / this.sampleRate; }
}

// The stream scheduled on a context: `context` needs sampleRate,
// currentTime, destination, createBuffer and createBufferSource.
class Zeb4ScheduledPlayer {
  constructor(context, targetSeconds) {
    this.context = context;
    this.stream = new Zeb4StreamPlayer(context.sampleRate, targetSeconds);
    this.targetSeconds = targetSeconds;
    this.endFrame = -1;       // the context frame where the scheduled sound ends; -1: not started
    this.underruns = 0;
    this.lead = new Zeb4LeadAverage(context.sampleRate);
  }

  push(samples, rate) {
    const stream = this.stream;
    stream.push(samples, rate);
    const sampleRate = this.context.sampleRate;
    const now = this.context.currentTime;
    const nowFrame = Math.ceil(now * sampleRate);
    if (this.endFrame < nowFrame) {
      // Not started, or ran dry: start (again) so that with this piece the
      // lead is the target, which the steering then only holds.
      if (this.endFrame >= 0) this.underruns++;
      const piece = (stream.write - stream.base) / stream.inputRate * sampleRate;
      this.endFrame = nowFrame + Math.max(0, Math.round(this.targetSeconds * sampleRate - piece));
      this.lead.restart();
    }
    const lead = this.endFrame - nowFrame;
    const out = stream.take(lead / sampleRate * stream.inputRate);
    this.lead.add(now, lead, lead + out.length);
    if (out.length === 0) return;
    const buffer = this.context.createBuffer(1, out.length, sampleRate);
    buffer.copyToChannel(out, 0);
    const source = this.context.createBufferSource();
    source.buffer = buffer;
    source.connect(this.context.destination);
    source.start(this.endFrame / sampleRate);
    this.endFrame += out.length;
  }

  // The scheduled sound's average lead over the context's clock, in seconds.
  averageLead() {
    return this.lead.seconds();
  }

  // How long after the machine made a sample the context plays it, in seconds.
  madeToPlayed() {
    return this.lead.afterSeconds();
  }
}

// The ring: a buffer of a few seconds, so that a stall never wraps onto
// sound not yet played.
const RING_SECONDS = 4;
// The audio thread may be rendering the block at the clock: a lead under
// one block counts as run dry.
const RENDER_QUANTUM = 128;
// A jitter buffer's answer to running dry: the lead's low point is held
// this much higher, up to the largest; after each 10 s without running dry
// it comes back down by a step (which the loop follows within 0.1 % of
// pitch), to where it started. The screen changes that hold the page up
// now and then (the magazine's start) leave the latency raised for a
// minute at most, not for a quarter of an hour.
const RING_TARGET_RAISE = 0.025;
const RING_TARGET_LARGEST = 0.1;
const RING_TARGET_CALM_SECONDS = 10;
const RING_TARGET_STEP_DOWN = 0.005;
// The lead jitters by the machine's lateness and the clock's device period
// (about as much as the low point's target): smoothed longer, and steered
// by a slower loop.
const RING_SMOOTHING_SECONDS = 2;
const RING_LOOP_RATE = 0.05;  // rad/s
// The longest spacing between pieces: at a still screen the machine wakes
// this often for the ring (the page tells it, Zeb4RingPlayer.longestSpacing),
// and a sample plays the low point + this after the machine made it, under
// 200 ms with the device's latency. A machine held up longer runs the sound
// dry, and the target is raised. The pieces' spacing is learnt over about a second
// (time-weighted, so that a piece brought early by a key counts little)
// for cutting a catch-up back.
const RING_LONGEST_SPACING = 0.08;
const RING_SPACING_SECONDS = 1;

// The stream written into one looping buffer source, in place: where the
// browser plays what is written into a buffer after it was handed to a
// source (Chromium shares the buffer's memory; Zeb4RingPlayer.playsWrites
// tells), no source ends for each piece, and so no task wakes the page's
// thread for it. Each piece is written at the end of the written sound,
// and the source's stop is moved there: held up, the page plays silence,
// never the ring's old sound.
//
// The steering holds the lead's low point, where the longest spacing
// between pieces leaves it, at a small target (the device's period and the
// machine's lateness): the lead after each piece is held at the target and
// the spacing. Pieces coming more often (the screen changing) then find a
// higher low point; the latency stays where it was, and so does the
// pitch. `context` needs what the scheduled player's does, and
// createBuffer's getChannelData.
class Zeb4RingPlayer {
  constructor(context, targetSeconds) {
    this.context = context;
    this.targetSeconds = targetSeconds;  // the low point's
    this.firstTarget = targetSeconds;
    this.calmSince = 0;     // context seconds: the last time the target moved
    this.interval = RING_LONGEST_SPACING;  // the pieces' spacing, seconds
    this.stream = new Zeb4StreamPlayer(context.sampleRate, this.leadSeconds(),
                                       { loopRate: RING_LOOP_RATE, smoothingSeconds: RING_SMOOTHING_SECONDS });
    this.ring = context.createBuffer(1, Math.round(RING_SECONDS * context.sampleRate), context.sampleRate);
    this.data = this.ring.getChannelData(0);
    this.source = null;
    this.origin = 0;        // the context frame where the source plays the ring's first frame
    this.written = -1;      // the context frame where the written sound ends; -1: not started
    this.lastTime = -1;     // context seconds of the last piece
    this.underruns = 0;
    this.lead = new Zeb4LeadAverage(context.sampleRate);
  }

  // The lead after a piece that the steering holds.
  leadSeconds() { return this.targetSeconds + RING_LONGEST_SPACING; }

  // `steady`: the pieces come at their still screen's pace. Only then does
  // running dry raise the target: while the screen changes, the page or the
  // machine is now and then held up longer than any target would cover
  // (a song loaded, a picture drawn), and a raise would only add latency.
  push(samples, rate, steady = true) {
    const stream = this.stream;
    const sampleRate = this.context.sampleRate;
    const now = this.context.currentTime;
    const nowFrame = Math.ceil(now * sampleRate);
    stream.push(samples, rate);
    const toInput = stream.inputRate / sampleRate;
    const steered = this.written >= nowFrame + RENDER_QUANTUM;
    if (steered) {
      const since = now - this.lastTime;
      this.interval += (1 - Math.exp(-since / RING_SPACING_SECONDS)) * (since - this.interval);
      if (now - this.calmSince > RING_TARGET_CALM_SECONDS && this.targetSeconds > this.firstTarget) {
        this.targetSeconds = Math.max(this.firstTarget, this.targetSeconds - RING_TARGET_STEP_DOWN);
        this.calmSince = now;
      }
    } else {
      // Not started, or ran dry (and so stopped): a new source, with the
      // lead after this piece at its target.
      if (this.written >= 0) {
        this.underruns++;
        if (steady) this.targetSeconds = Math.min(RING_TARGET_LARGEST, this.targetSeconds + RING_TARGET_RAISE);
      }
      this.calmSince = now;
      const piece = (stream.write - stream.base) / stream.inputRate;
      this.written = nowFrame + Math.max(RENDER_QUANTUM, Math.round((this.leadSeconds() - piece) * sampleRate));
      this.origin = this.written;
      this.source = this.context.createBufferSource();
      this.source.buffer = this.ring;
      this.source.loop = true;
      this.source.connect(this.context.destination);
      this.source.start(this.origin / sampleRate);
      this.lead.restart();
    }
    if (Math.abs(this.leadSeconds() - stream.targetSeconds) > 0.001) stream.retarget(this.leadSeconds());
    const before = this.written - nowFrame;
    const queued = before * toInput;
    // A catch-up after a stall is cut back to the target.
    if (queued + stream.write - stream.base > stream.targetFill + this.interval * stream.inputRate) {
      stream.cut(queued, stream.targetFill);
    }
    // Weighted by the time since the last piece: one that a key brought
    // early says little.
    if (steered) stream.steer(now - this.lastTime, queued + stream.write - stream.base);
    this.lastTime = now;
    const out = stream.resample();
    this.writeOut(out);
    this.lead.add(now, before, before + out.length);
  }

  // Writes `out` at the end of the written sound and stops the source there.
  writeOut(out) {
    const data = this.data;
    const size = data.length;
    const at = (this.written - this.origin) % size;
    const first = Math.min(out.length, size - at);
    data.set(out.subarray(0, first), at);
    data.set(out.subarray(first), 0);
    this.written += out.length;
    this.source.stop(this.written / this.context.sampleRate);
  }

  // The lead's average over the context's clock, in seconds.
  averageLead() {
    return this.lead.seconds();
  }

  // How long after the machine made a sample the context plays it, in seconds.
  madeToPlayed() {
    return this.lead.afterSeconds();
  }

  // Seconds between the pieces the ring needs at the least.
  static get longestSpacing() { return RING_LONGEST_SPACING; }

  // Whether this browser plays what is written into a buffer after a
  // source took it: an offline context renders a source of zeros, and
  // the buffer is filled while its clock is stopped a quarter of the way.
  static async playsWrites(OfflineContext) {
    const rate = 16129;
    const context = new OfflineContext(1, 1024, rate);
    const buffer = context.createBuffer(1, 1024, rate);
    const source = context.createBufferSource();
    source.buffer = buffer;
    source.connect(context.destination);
    source.start(0);
    context.suspend(256 / rate).then(() => {
      buffer.getChannelData(0).fill(0.5);
      context.resume();
    });
    const rendered = await context.startRendering();
    return rendered.getChannelData(0)[900] === 0.5;
  }
}

if (typeof module === 'object' && module.exports) {
  module.exports = { Zeb4StreamPlayer, Zeb4ScheduledPlayer, Zeb4RingPlayer };  // Node, for the tests
} else {
  self.Zeb4StreamPlayer = Zeb4StreamPlayer;
  self.Zeb4ScheduledPlayer = Zeb4ScheduledPlayer;
  self.Zeb4RingPlayer = Zeb4RingPlayer;
}
