// The sound card's stream on its way to the speakers: a FIFO of the card's
// 8-bit samples (about 16,129 a second) and a linear resampler to the audio
// context's rate, whose ratio is steered slowly from the FIFO's fill, so
// that the stream neither drifts away nor runs dry while the machine's clock
// and the audio device's differ a little: the window host's idea, here for
// Web Audio. Runs in an AudioWorklet, or on the page's thread where there is
// no worklet.
'use strict';

class Zeb4StreamPlayer {
  constructor(outputRate) {
    this.outputRate = outputRate;
    this.inputRate = 16129;
    this.fifo = new Float32Array(1 << 16);
    this.mask = this.fifo.length - 1;
    this.read = 0;
    this.write = 0;
    this.targetFill = 1600;   // input samples, about 100 ms
    this.priming = true;      // waiting for the FIFO to reach its target
    this.position = 0;        // between previous and current, 0..1
    this.previous = 0;
    this.current = 0;
    this.smoothedError = 0;
    this.drift = 0;
    this.correction = 1;
    this.underruns = 0;
    this.dropped = 0;
    this.sinceReport = 0;
  }

  push(samples, rate) {
    this.inputRate = rate;
    for (let i = 0; i < samples.length; i++) {
      if (this.write - this.read >= this.fifo.length) break;  // full: drop the rest
      this.fifo[this.write++ & this.mask] = (samples[i] - 128) / 128;
    }
  }

  steer() {
    // Steering: the relative fill error, smoothed over about a second,
    // steers the ratio by a proportional term and a slowly built drift term
    // (the two clocks' lasting difference). A FIFO far over its target
    // (the machine caught up after a stall) is cut back to it.
    let fill = this.write - this.read;
    if (fill > 4 * this.targetFill) {
      this.dropped += fill - this.targetFill;
      this.read = this.write - this.targetFill;
      fill = this.targetFill;
    }
    const largest = 0.02;
    const error = (fill - this.targetFill) / this.targetFill;
    this.smoothedError += 0.02 * (error - this.smoothedError);
    this.drift = Math.max(-largest, Math.min(largest, this.drift + 0.0002 * this.smoothedError));
    this.correction = 1 + Math.max(-largest, Math.min(largest,
                                                      0.03 * this.smoothedError + this.drift));
  }

  glide(out, from) {
    // From the last level to silence, so that neither a stop nor the next
    // start clicks.
    for (let i = from; i < out.length; i++) {
      this.previous *= 63 / 64;
      out[i] = this.previous;
    }
    this.current = this.previous;
  }

  fill(out) {
    this.sinceReport += out.length;
    if (this.priming) {
      if (this.write - this.read < this.targetFill) {
        this.glide(out, 0);
        return;
      }
      this.priming = false;
    }
    this.steer();
    const step = this.inputRate / this.outputRate * this.correction;
    for (let i = 0; i < out.length; i++) {
      while (this.position >= 1) {
        this.previous = this.current;
        if (this.read === this.write) {
          this.underruns++;
          this.priming = true;
          this.position = 1;
          this.glide(out, i);
          return;
        }
        this.current = this.fifo[this.read++ & this.mask];
        this.position -= 1;
      }
      out[i] = this.previous + (this.current - this.previous) * this.position;
      this.position += step;
    }
  }

  reportDue() {
    return this.sinceReport >= this.outputRate;
  }

  report() {
    this.sinceReport = 0;
    return { underruns: this.underruns, dropped: this.dropped, fill: this.write - this.read,
             correction: this.correction };
  }
}

if (typeof registerProcessor === 'function') {
  class Zeb4StreamProcessor extends AudioWorkletProcessor {
    constructor() {
      super();
      this.player = new Zeb4StreamPlayer(sampleRate);
      this.port.onmessage = (e) => this.player.push(e.data.samples, e.data.rate);
    }

    process(inputs, outputs) {
      this.player.fill(outputs[0][0]);
      if (this.player.reportDue()) this.port.postMessage(this.player.report());
      return true;
    }
  }
  registerProcessor('zeb4-stream', Zeb4StreamProcessor);
} else {
  self.Zeb4StreamPlayer = Zeb4StreamPlayer;
}
