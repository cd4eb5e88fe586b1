// The instrument kinds: kick, snare, hat (noise drums with pitch and
// amplitude envelopes), pluck and bell (one-shot pitched voices) and tone (a
// looping or decaying oscillator voice).
#include "synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>

namespace zeb4::composer {
namespace {

// Computes 8-bit sample data from an instrument's parameters. synthesise reads the volume and
// hands a Params to the function for the kind, which computes the whole wave as doubles; to_bytes
// then scales it to signed bytes. Params remembers the keys it was asked for, so that finish can
// refuse the others, and finish therefore has to run after the last read. The noise seeds are
// fixed, so equal parameters give an equal wave.
constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Even, so the rounding up in to_bytes cannot pass it; its half, 32,767 words, fits the length
// field of a sample record.
constexpr int kLargestSample = 65'534;

// A fixed generator, so that a score always gives the same bytes.
class Noise {
 public:
  explicit Noise(uint32_t seed) : state_(seed) {}
  double next() {
    // Unsigned arithmetic wraps at 32 bits by definition. The upper 24 bits, 0 to 16,777,215,
    // divided by 2^23 and less 1, give a value from -1 to just under 1.
    state_ = state_ * 1'664'525u + 1'013'904'223u;
    return static_cast<double>(state_ >> 8) / static_cast<double>(1u << 23) - 1.0;
  }

 private:
  uint32_t state_;
};

// Reads parameters with defaults and records which keys the kind knows. It keeps references to the
// instrument and the file name, so both must outlive it.
class Params {
 public:
  Params(const Instrument& instrument, const std::string& file)
      : instrument_(instrument), file_(file) {}
  double get(const std::string& key, double fallback) {
    // Recorded even when the score leaves the key out: the mark means "known to this kind", not
    // "given".
    used_.insert(key);
    const auto found = instrument_.values.find(key);
    return found == instrument_.values.end() ? fallback : found->second;
  }
  std::string word(const std::string& key, const std::string& fallback) {
    used_.insert(key);
    const auto found = instrument_.words.find(key);
    return found == instrument_.words.end() ? fallback : found->second;
  }
  // Every parameter the score gives must mean something to the kind.
  void finish() const {
    for (const auto& [key, value] : instrument_.values) check(key);
    for (const auto& [key, value] : instrument_.words) check(key);
  }
  [[noreturn]] void refuse(const std::string& what) const {
    throw ScoreError(file_ + ":" + std::to_string(instrument_.line) + ": sample '" +
                     instrument_.name + "': " + what);
  }

 private:
  void check(const std::string& key) const {
    if (!used_.count(key)) refuse("no parameter '" + key + "' for kind " + instrument_.kind);
  }
  const Instrument& instrument_;
  const std::string& file_;
  std::set<std::string> used_;
};

// Scales to a peak of `level` x 127 so that quiet instruments are not left quiet:
// the mixer plays full volume at a quarter of the amplitude.
std::vector<int8_t> to_bytes(const std::vector<double>& wave, double level) {
  // Slightly above zero, so that a silent wave does not divide by zero.
  double peak = 1e-9;
  for (double v : wave) peak = std::max(peak, std::abs(v));
  // An odd length gets one zero byte more, as the module counts in two-byte words: 901 values
  // become 902 bytes.
  std::vector<int8_t> bytes(wave.size() + (wave.size() & 1), 0);
  for (size_t i = 0; i < wave.size(); ++i) {
    // With a peak of 0.5 and level 1, a value of 0.25 becomes 0.25 / 0.5 * 127 = 63.5, rounded to
    // 64. A level above 1 runs into the clamp.
    const double v = std::round(wave[i] / peak * 127.0 * level);
    bytes[i] = static_cast<int8_t>(std::clamp(v, -128.0, 127.0));
  }
  return bytes;
}

// Dividing by tanh(drive) keeps 1 at 1 while smaller values are lifted: at drive 2, 0.5 becomes
// 0.76 / 0.96, about 0.79. Drive 0 would divide by zero, so the value passes unchanged.
double soft_clip(double v, double drive) {
  return drive <= 0 ? v : std::tanh(v * drive) / std::tanh(drive);
}

// A one-pole low-pass over noise, its coefficient from a cut-off in Hz.
double one_pole(double cutoff, double rate) {
  return 1.0 - std::exp(-kTwoPi * cutoff / rate);
}

std::vector<double> kick(Params& p) {
  const double rate = p.get("rate", kBaseRate);
  const int length = static_cast<int>(p.get("len", 2400));
  const double f0 = p.get("f0", 160), f1 = p.get("f1", 45), sweep = p.get("sweep", 0.03);
  const double decay = p.get("decay", 0.18), click = p.get("click", 0.4);
  const double drive = p.get("drive", 2.0);
  Noise noise(11);
  std::vector<double> wave(length);
  double phase = 0;
  for (int i = 0; i < length; ++i) {
    const double t = i / rate;
    // With the defaults the pitch starts at 160 Hz and has fallen to 45 + 115 * 0.37, about 87 Hz,
    // after 0.03 s.
    const double f = f1 + (f0 - f1) * std::exp(-t / sweep);
    // Adding up f / rate keeps the wave continuous while f changes.
    phase += f / rate;
    const double body = std::sin(kTwoPi * phase) * std::exp(-t / decay);
    const double tick = click * noise.next() * std::exp(-t / 0.004);
    // The last 64 values ramp down to 1/64, so the sample does not break off with a click.
    wave[i] = soft_clip(body + tick, drive) * std::min(1.0, (length - i) / 64.0);
  }
  return wave;
}

std::vector<double> snare(Params& p) {
  const double rate = p.get("rate", kBaseRate);
  const int length = static_cast<int>(p.get("len", 3000));
  const double tone = p.get("tone", 190), tone_decay = p.get("tonedecay", 0.05);
  const double mix = p.get("noise", 0.7), decay = p.get("decay", 0.12);
  const double bright = p.get("bright", 3000), drive = p.get("drive", 1.5);
  Noise noise(23);
  const double a = one_pole(bright, rate);
  double low = 0, phase = 0;
  std::vector<double> wave(length);
  for (int i = 0; i < length; ++i) {
    const double t = i / rate;
    // The body starts at one and a half times its pitch, 285 Hz for the default 190, and drops
    // back with a time constant of 0.01 s.
    phase += tone * (1.0 + 0.5 * std::exp(-t / 0.01)) / rate;
    const double body = std::sin(kTwoPi * phase) * std::exp(-t / tone_decay);
    // low moves the share `a` of the way to each new noise value, so a higher `bright` lets more
    // treble through.
    low += a * (noise.next() - low);
    const double hiss = low * std::exp(-t / decay);
    wave[i] =
        soft_clip((1 - mix) * body + mix * 2.0 * hiss, drive) * std::min(1.0, (length - i) / 64.0);
  }
  return wave;
}

// High-passed noise, with `metal` of six square waves at unrelated pitches
// (`pitch` Hz the lowest) for the ring of a cymbal.
std::vector<double> hat(Params& p) {
  const double rate = p.get("rate", kBaseRate);
  const int length = static_cast<int>(p.get("len", 900));
  const double decay = p.get("decay", 0.02), metal = p.get("metal", 0);
  const double pitch = p.get("pitch", 540);
  static constexpr double kRatios[6] = {1.0, 1.483, 1.932, 2.546, 2.63, 3.897};
  Noise noise(37);
  double previous = 0;
  std::vector<double> wave(length);
  for (int i = 0; i < length; ++i) {
    const double t = i / rate;
    double ring = 0;
    for (double r : kRatios) ring += std::sin(kTwoPi * pitch * r * t) > 0 ? 1.0 : -1.0;
    const double source = (1 - metal) * noise.next() + metal * ring / 3.0;
    const double high = source - previous;  // first difference: a simple high-pass
    previous = source;
    wave[i] = high * std::exp(-t / decay) * std::min(1.0, (length - i) / 32.0);
  }
  return wave;
}

// A plucked string: a burst of noise, softened by `bright` (0..1), running
// round a delay line of exactly `cycle` bytes that loses `damp` of its high
// end on every pass, so the tone dulls as it fades; `decay` seconds to a
// tenth. One-shot, `len` bytes.
std::vector<double> pluck(Params& p) {
  const int cycle = static_cast<int>(p.get("cycle", 32));
  const int length = static_cast<int>(p.get("len", 4000));
  const double bright = std::clamp(p.get("bright", 0.7), 0.05, 1.0);
  const double damp = std::clamp(p.get("damp", 0.5), 0.0, 1.0);
  const double decay = p.get("decay", 0.4);
  if (cycle < 4) p.refuse("cycle is 4 bytes or more");
  Noise noise(53);
  std::vector<double> wave(length);
  double low = 0;
  // each pass loses this much, so that the level falls to a tenth in `decay` s
  const double loss = std::pow(0.1, cycle / (decay * kBaseRate));
  for (int i = 0; i < length; ++i) {
    if (i < cycle) {
      low += bright * (noise.next() - low);
      wave[i] = low;
      continue;
    }
    // a symmetric three-tap average keeps the period exactly `cycle` bytes
    const int back = i - cycle;
    const double before = back > 0 ? wave[back - 1] : wave[back];
    const double smooth = 0.5 * wave[back] + 0.25 * (before + wave[back + 1]);
    wave[i] = loss * ((1 - damp) * wave[back] + damp * smooth);
  }
  for (int i = 0; i < length; ++i) wave[i] *= std::min(1.0, (length - i) / 64.0);
  return wave;
}

// A bell: a sine carrier at the cycle's pitch, frequency-modulated by a sine
// `ratio` times higher whose depth `index` fades faster than the tone, so the
// strike is bright and the hum is pure. One-shot, `len` bytes.
std::vector<double> bell(Params& p) {
  const int cycle = static_cast<int>(p.get("cycle", 32));
  const int length = static_cast<int>(p.get("len", 6000));
  const double ratio = p.get("ratio", 3.5), index = p.get("index", 3.0);
  const double decay = p.get("decay", 0.8), bite = p.get("bite", 0.15);
  if (cycle < 4) p.refuse("cycle is 4 bytes or more");
  std::vector<double> wave(length);
  for (int i = 0; i < length; ++i) {
    const double t = i / kBaseRate;
    const double phase = static_cast<double>(i) / cycle;
    const double depth = index * std::exp(-t / bite);
    const double v = std::sin(kTwoPi * phase + depth * std::sin(kTwoPi * phase * ratio));
    wave[i] =
        v * std::exp(-t / decay) * std::min(1.0, t / 0.002) * std::min(1.0, (length - i) / 64.0);
  }
  return wave;
}

// A resonant filter's lift of harmonic k: 1 away from the peak, 1 + `lift`
// on it (no peak: 1 everywhere).
struct Resonance {
  double peak = 0, lift = 0;
  double gain(int k) const {
    if (peak <= 0) return 1.0;
    const double d = (k - peak) / 1.5;
    return 1.0 + lift * std::exp(-0.5 * d * d);
  }
};

// One cycle's shape at phase 0..1, band-limited to `harmonics`.
double oscillator(const std::string& shape, double phase, int harmonics, double width,
                  const Resonance& resonance = {}) {
  double v = 0;
  if (shape == "saw") {
    for (int k = 1; k <= harmonics; ++k) v += resonance.gain(k) * std::sin(kTwoPi * k * phase) / k;
  } else if (shape == "square") {
    for (int k = 1; k <= harmonics; k += 2)
      v += resonance.gain(k) * std::sin(kTwoPi * k * phase) / k;
  } else if (shape == "triangle") {
    for (int k = 1, sign = 1; k <= harmonics; k += 2, sign = -sign) {
      v += sign * std::sin(kTwoPi * k * phase) / (k * k);
    }
  } else if (shape == "pulse") {
    for (int k = 1; k <= harmonics; ++k) {
      v += resonance.gain(k) * std::sin(std::numbers::pi * k * width) / k *
           std::cos(kTwoPi * k * phase);
    }
  } else if (shape == "organ") {
    static constexpr double kDrawbars[8] = {1.0, 0.7, 0.45, 0.5, 0, 0.3, 0, 0.2};
    for (int k = 1; k <= std::min(8, harmonics); ++k) {
      v += kDrawbars[k - 1] * std::sin(kTwoPi * k * phase);
    }
  } else {
    v = std::sin(kTwoPi * phase);
  }
  return v;
}

// A pitched voice: `head` cycles of attack and decay, then a loop of `cycles`
// cycles at the sustain level (or, with loop=0, a decay to silence). A second
// oscillator `detune` cycles apart over the loop thickens the sound and still
// meets itself at the loop's ends; the pulse width swings once per loop.
SampleData tone(Params& p, SampleData sample) {
  static const std::set<std::string> kShapes = {"saw",   "square", "triangle",
                                                "pulse", "organ",  "sine"};
  const std::string shape = p.word("wave", "saw");
  if (!kShapes.count(shape)) p.refuse("no wave called '" + shape + "'");
  const int cycle = static_cast<int>(p.get("cycle", 32));
  const int cycles = static_cast<int>(p.get("cycles", 8));
  const int head = static_cast<int>(p.get("head", 16));
  const bool loops = p.get("loop", 1) != 0;
  const double detune = p.get("detune", 0), mix2 = p.get("mix2", 0.5);
  const double attack = p.get("attack", 0.005), decay = p.get("decay", 0.2);
  const double sustain = p.get("sustain", 0.7), drive = p.get("drive", 0);
  const double bright = p.get("bright", 1.0), width = p.get("width", 0.5);
  const double sweep = p.get("pwm", 0), octave = p.get("sub", 0);
  const Resonance resonance{p.get("peak", 0), p.get("lift", 2.0)};
  const int harmonics = std::max(1, static_cast<int>(cycle / 2 * bright));
  if (cycle < 4 || cycle % 2 || cycles < 1 || head < 0) p.refuse("bad cycle, cycles or head");
  const int loop_bytes = loops ? cycle * cycles : 0;
  const int head_bytes = cycle * head;
  const int length = head_bytes + loop_bytes;
  if (length > kLargestSample) p.refuse("longer than 65,534 bytes");

  std::vector<double> wave(length);
  const double ratio2 = loops ? (cycles + detune) / cycles : 1.0 + detune / 64.0;
  for (int i = 0; i < length; ++i) {
    const double t = i / kBaseRate;
    const double phase = static_cast<double>(i) / cycle;
    const double swing =
        loops ? std::sin(kTwoPi * (i - head_bytes) / std::max(1, loop_bytes)) : 0.0;
    const double w = std::clamp(width + sweep * swing, 0.05, 0.95);
    double v = oscillator(shape, phase, harmonics, w, resonance);
    if (detune != 0)
      v = (1 - mix2) * v + mix2 * oscillator(shape, phase * ratio2, harmonics, w, resonance);
    if (octave != 0) v += octave * std::sin(kTwoPi * phase / 2);
    double envelope;
    if (i >= head_bytes && loops) {
      envelope = sustain;
    } else {
      const double rise = std::min(1.0, t / std::max(attack, 1e-4));
      const double fall =
          loops ? sustain + (1 - sustain) * std::exp(-t / decay) : std::exp(-t / decay);
      envelope = rise * fall;
      if (loops && head_bytes > 0) {
        // meet the sustain level exactly where the loop begins
        const double end = static_cast<double>(i) / head_bytes;
        envelope = envelope * (1 - end * end) + sustain * end * end;
      }
    }
    if (!loops) envelope *= std::min(1.0, (length - i) / 64.0);
    wave[i] = soft_clip(v * envelope, drive);
  }
  sample.bytes = to_bytes(wave, p.get("level", 1.0));
  sample.loop_start = static_cast<uint32_t>(head_bytes);
  sample.loop_length = static_cast<uint32_t>(loop_bytes);
  return sample;
}

}  // namespace

SampleData synthesise(const Instrument& instrument, const std::string& file) {
  Params p(instrument, file);
  SampleData sample;
  sample.name = instrument.name;
  const double volume = p.get("vol", kMostVolume);
  if (volume < 0 || volume > kMostVolume) p.refuse("a volume is 0..64");
  sample.volume = static_cast<uint8_t>(volume);
  if (instrument.kind == "tone") {
    sample = tone(p, std::move(sample));
  } else {
    std::vector<double> wave;
    if (instrument.kind == "kick") {
      wave = kick(p);
    } else if (instrument.kind == "snare") {
      wave = snare(p);
    } else if (instrument.kind == "hat") {
      wave = hat(p);
    } else if (instrument.kind == "pluck") {
      wave = pluck(p);
    } else if (instrument.kind == "bell") {
      wave = bell(p);
    } else {
      p.refuse("no kind called '" + instrument.kind + "' (kick, snare, hat, pluck, bell, tone)");
    }
    if (wave.size() < 16 || wave.size() > kLargestSample) p.refuse("len is 16..65,534");
    sample.bytes = to_bytes(wave, p.get("level", 1.0));
  }
  p.finish();
  return sample;
}

}  // namespace zeb4::composer
