// The sound card's stream on its way to the speakers. Each piece of the
// card's 8-bit samples (about 16,129 a second) that the page receives is
// resampled on the page's thread and scheduled as a buffer source right
// after the one before, on the audio context's clock: the browser's audio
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
  constructor(outputRate, targetSeconds) {
    this.outputRate = outputRate;
    this.targetSeconds = targetSeconds;
    this.inputRate = 16129;
    this.targetFill = Math.round(targetSeconds * this.inputRate);  // input samples
    // The lead's error e moves at -(correction - 1) / targetSeconds a second:
    // these gains put both of the loop's poles at -STEER_LOOP_RATE.
    this.proportional = 2 * STEER_LOOP_RATE * targetSeconds;
    this.integral = STEER_LOOP_RATE * STEER_LOOP_RATE * targetSeconds;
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

  // `queued`: input samples' worth already scheduled ahead of the clock.
  steer(seconds, queued) {
    let fill = this.write - this.base;
    if (fill + queued > LEAD_OVERFULL * this.targetFill) {
      const cut = Math.max(0, Math.min(fill - TAPS, fill + queued - this.targetFill));
      this.dropped += cut;
      this.base += cut;
      fill -= cut;
    }
    const error = (fill + queued - this.targetFill) / this.targetFill;
    this.smoothedError += (1 - Math.exp(-seconds / STEER_SMOOTHING_SECONDS)) *
                          (error - this.smoothedError);
    this.drift = Math.max(-STEER_LARGEST, Math.min(STEER_LARGEST,
        this.drift + this.integral * seconds * this.smoothedError));
    this.correction = 1 + Math.max(-STEER_LARGEST, Math.min(STEER_LARGEST,
        this.proportional * this.smoothedError + this.drift));
  }

  // Everything the FIFO holds, resampled (but the cubic's last samples,
  // which the next piece continues from).
  take(queued) {
    this.steer(this.taken / this.outputRate, queued);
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

// The stream scheduled on a context: `context` needs sampleRate,
// currentTime, destination, createBuffer and createBufferSource.
class Zeb4ScheduledPlayer {
  constructor(context, targetSeconds) {
    this.context = context;
    this.stream = new Zeb4StreamPlayer(context.sampleRate, targetSeconds);
    this.targetSeconds = targetSeconds;
    this.endFrame = -1;       // the context frame where the scheduled sound ends; -1: not started
    this.underruns = 0;
    // The lead over time, for the latency: between two pieces it falls
    // linearly from what the last one left to what the next one finds.
    this.leadArea = 0;        // frame-seconds
    this.leadTime = 0;        // seconds
    this.lastLead = 0;        // frames
    this.lastTime = -1;       // context seconds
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
      this.lastTime = -1;
    }
    const lead = this.endFrame - nowFrame;
    const out = stream.take(lead / sampleRate * stream.inputRate);
    if (this.lastTime >= 0) {
      this.leadArea += (this.lastLead + lead) / 2 * (now - this.lastTime);
      this.leadTime += now - this.lastTime;
    }
    this.lastTime = now;
    this.lastLead = lead + out.length;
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
    return this.leadTime > 0 ? this.leadArea / this.leadTime / this.context.sampleRate : 0;
  }
}

if (typeof module === 'object' && module.exports) {
  module.exports = { Zeb4StreamPlayer, Zeb4ScheduledPlayer };  // Node, for the tests
} else {
  self.Zeb4StreamPlayer = Zeb4StreamPlayer;
  self.Zeb4ScheduledPlayer = Zeb4ScheduledPlayer;
}
