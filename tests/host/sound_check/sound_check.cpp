// Compares the window's sound, recorded from an audio sink, with the
// headless stream of the same run, and prints what a listener would hear
// wrong: every silence with the level just before it (a fade leaves at most
// a third in the last 2 ms) and the largest jump in the 3 ms after it, which
// silences are dropouts (the headless stream plays there), and the speed of
// every song segment against the headless stream.
//
//   zeb4_sound_check RECORDED.raw RATE HEADLESS.wav
//   zeb4_sound_check --hard-gaps RECORDED.raw RATE [HEADLESS.wav]
//   zeb4_sound_check --muted-after RECORDED.raw RATE SAMPLE...
//
// RECORDED.raw is signed 16-bit little-endian mono at RATE; HEADLESS.wav is
// the 8-bit stream that `zeb4 --headless --wav` writes.
//
// --hard-gaps lists the zero runs that the sound drops into with a step
// above 5 % of full scale, where no fade reached: a device that ran dry;
// with HEADLESS.wav, also those of the music itself (its stream resampled
// to RATE), which has a few short ones of its own.
// --muted-after gives, for each sample position (where a mute key was
// pressed), the milliseconds until the sound has fallen silent for good
// (a silence of at least 200 ms).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr double kFullScale = 32768;
constexpr int kSilentLevel = 1;           // |sample| at most this is silence
constexpr double kShortestSilenceMs = 2;  // shorter runs of silence are waveform
constexpr double kSegmentGapMs = 100;     // songs are apart by at least the card's silent ring
constexpr double kShortestSegmentS = 5;   // long enough to measure a speed
constexpr double kWindowS = 0.2;          // correlation window
constexpr double kStepS = 1.0;            // between two windows
// The first window of a segment is searched around every headless
// segment's start, as far as the window may lag behind its machine; the
// next ones around where the last one was, as far as a second can drift.
constexpr double kFirstSearchMs = 400;
constexpr double kNextSearchMs = 40;
constexpr double kAfterMs = 3;
constexpr double kMatch = 0.8;  // correlation that counts as the same music

struct Run {
  size_t begin = 0, end = 0;  // [begin, end)
};

std::vector<double> read_recording(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<double> out(bytes.size() / 2);
  for (size_t i = 0; i < out.size(); ++i) {
    int16_t v;
    std::memcpy(&v, &bytes[2 * i], 2);
    out[i] = v;
  }
  return out;
}

uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
         uint32_t(b[at + 3]) << 24;
}

// The WAV's 8-bit samples widened to 16 bits, and its rate.
std::optional<std::pair<std::vector<double>, double>> read_wav(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0) return std::nullopt;
  double rate = 0;
  for (size_t at = 12; at + 8 <= b.size();) {
    uint32_t size = le32(b, at + 4);
    if (std::memcmp(&b[at], "fmt ", 4) == 0 && at + 16 <= b.size()) rate = le32(b, at + 12);
    if (std::memcmp(&b[at], "data", 4) == 0) {
      size_t n = std::min<size_t>(size, b.size() - at - 8);
      std::vector<double> out(n);
      for (size_t i = 0; i < n; ++i) out[i] = (int(b[at + 8 + i]) - 0x80) * 256.0;
      if (rate <= 0) return std::nullopt;
      return std::pair{std::move(out), rate};
    }
    at += 8 + size + (size & 1);
  }
  return std::nullopt;
}

// Linear interpolation to `rate`: the headless stream beside the recording.
std::vector<double> resample(const std::vector<double>& in, double from, double to) {
  std::vector<double> out(size_t(double(in.size()) * to / from));
  for (size_t i = 0; i < out.size(); ++i) {
    double x = double(i) * from / to;
    size_t k = size_t(x);
    double f = x - double(k);
    double a = in[k], b = k + 1 < in.size() ? in[k + 1] : a;
    out[i] = a + (b - a) * f;
  }
  return out;
}

std::vector<Run> silences(const std::vector<double>& s, size_t shortest) {
  std::vector<Run> runs;
  size_t i = 0;
  while (i < s.size()) {
    if (std::abs(s[i]) > kSilentLevel) {
      ++i;
      continue;
    }
    size_t j = i;
    while (j < s.size() && std::abs(s[j]) <= kSilentLevel) ++j;
    if (j - i >= shortest) runs.push_back({i, j});
    i = j;
  }
  return runs;
}

// Stretches of sound between silences of at least `gap`.
std::vector<Run> segments(const std::vector<double>& s, size_t gap) {
  std::vector<Run> out;
  size_t start = 0;
  for (const Run& r : silences(s, gap)) {
    if (r.begin > start) out.push_back({start, r.begin});
    start = r.end;
  }
  if (start < s.size()) out.push_back({start, s.size()});
  return out;
}

double rms(const std::vector<double>& s, size_t begin, size_t end) {
  if (end <= begin) return 0;
  double sum = 0;
  for (size_t i = begin; i < end; ++i) sum += s[i] * s[i];
  return std::sqrt(sum / double(end - begin));
}

double correlation(const std::vector<double>& a, size_t at, const std::vector<double>& b, size_t bt,
                   size_t n) {
  if (at + n > a.size() || bt + n > b.size()) return 0;
  double ab = 0, aa = 0, bb = 0;
  for (size_t i = 0; i < n; ++i) {
    ab += a[at + i] * b[bt + i];
    aa += a[at + i] * a[at + i];
    bb += b[bt + i] * b[bt + i];
  }
  return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0;
}

struct Match {
  size_t at = 0;
  double corr = 0;
};

// Where in `head` the window of `rec` at `at` is, near `guess`.
Match find(const std::vector<double>& rec, size_t at, const std::vector<double>& head, long guess,
           long reach, size_t n) {
  Match best;
  for (long b = std::max(0L, guess - reach); b <= guess + reach; ++b) {
    double c = correlation(rec, at, head, size_t(b), n);
    if (c > best.corr) best = {size_t(b), c};
  }
  return best;
}

struct Mapped {
  Run rec;
  size_t head_begin = 0;  // where rec.begin is in the headless stream
  double ratio = 1;       // recorded length per headless length
};

constexpr double kHardStep = 0.05 * kFullScale;
constexpr double kShortestGapMs = 0.1;
constexpr double kMutedMs = 200;

int hard_gaps(const char* what, const std::vector<double>& rec, double rate) {
  int count = 0;
  double longest_ms = 0;
  for (const Run& r : silences(rec, std::max<size_t>(1, size_t(kShortestGapMs * rate / 1000)))) {
    if (r.begin == 0 || r.end == rec.size()) continue;  // the recording's own edges
    const double step = std::abs(rec[r.begin - 1]);
    if (step <= kHardStep) continue;
    const double ms = double(r.end - r.begin) * 1000.0 / rate;
    std::printf("%s: hard gap at %.3f s: %.2f ms, entered with a step of %.1f %% of full scale\n",
                what, double(r.begin) / rate, ms, 100 * step / kFullScale);
    ++count;
    longest_ms = std::max(longest_ms, ms);
  }
  std::printf("%s: %d hard gaps in %.1f s (longest %.2f ms)\n", what, count,
              double(rec.size()) / rate, longest_ms);
  return 0;
}

int muted_after(const std::vector<double>& rec, double rate, int count, char** positions) {
  const size_t muted = size_t(kMutedMs * rate / 1000);
  for (int i = 0; i < count; ++i) {
    const size_t from = size_t(std::atoll(positions[i]));
    size_t quiet_from = from, at = from;
    for (; at < rec.size() && at - quiet_from < muted; ++at) {
      if (std::abs(rec[at]) > kSilentLevel) quiet_from = at + 1;
    }
    if (at - quiet_from < muted) {
      std::printf("%zu never muted\n", from);
    } else {
      std::printf("%zu %.1f\n", from, double(quiet_from - from) * 1000.0 / rate);
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 4 &&
      (std::strcmp(argv[1], "--hard-gaps") == 0 || std::strcmp(argv[1], "--muted-after") == 0)) {
    const std::vector<double> rec = read_recording(argv[2]);
    const double rate = std::atof(argv[3]);
    if (rec.empty() || rate <= 0) {
      std::fprintf(stderr, "sound_check: cannot read the recording\n");
      return 2;
    }
    if (argv[1][2] == 'h') {
      if (argc == 5) {
        auto wav = read_wav(argv[4]);
        if (!wav) {
          std::fprintf(stderr, "sound_check: cannot read %s\n", argv[4]);
          return 2;
        }
        hard_gaps("music", resample(wav->first, wav->second, rate), rate);
      }
      return hard_gaps("recording", rec, rate);
    }
    return muted_after(rec, rate, argc - 4, argv + 4);
  }
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s RECORDED.raw RATE HEADLESS.wav\n", argv[0]);
    return 2;
  }
  const double rate = std::atof(argv[2]);
  std::vector<double> rec = read_recording(argv[1]);
  auto wav = read_wav(argv[3]);
  if (rec.empty() || rate <= 0 || !wav) {
    std::fprintf(stderr, "sound_check: cannot read the recording or the WAV file\n");
    return 2;
  }
  const std::vector<double> head = resample(wav->first, wav->second, rate);
  auto samples = [&](double ms) { return size_t(ms * rate / 1000.0); };
  const double ms_per_sample = 1000.0 / rate;

  // Song segments and their speed: windows a second apart, each found near
  // where the last one was, and a straight line through their places.
  const size_t window = samples(kWindowS * 1000);
  const size_t step = samples(kStepS * 1000);
  const std::vector<Run> head_segments = segments(head, samples(kSegmentGapMs));
  std::vector<Mapped> mapped;
  size_t segment_number = 0;
  // speed: headless length per recorded length, below 1 when the window
  // plays slower; rms and largest: how far the windows lie off the line.
  std::printf("segment  start_s  length_s  windows_matched  speed     rms_ms  largest_ms\n");
  for (const Run& seg : segments(rec, samples(kSegmentGapMs))) {
    if (double(seg.end - seg.begin) < kShortestSegmentS * rate) continue;
    std::vector<std::pair<double, double>> places;  // recording, headless
    size_t tried = 0;
    for (size_t at = seg.begin + step; at + window + step / 2 < seg.end; at += step) {
      ++tried;
      Match m;
      if (places.empty()) {
        for (const Run& h : head_segments) {
          Match c = find(rec, at, head, long(h.begin + (at - seg.begin)),
                         long(samples(kFirstSearchMs)), window);
          if (c.corr > m.corr) m = c;
        }
      } else {
        const auto [r0, h0] = places.back();
        m = find(rec, at, head, long(h0 + (double(at) - r0)), long(samples(kNextSearchMs)), window);
      }
      if (m.corr >= kMatch) places.emplace_back(double(at), double(m.at));
    }
    ++segment_number;
    if (places.size() < 2) {
      std::printf("%7zu  %7.3f  %8.3f  %8zu of %-4zu  (no match)\n", segment_number,
                  double(seg.begin) / rate, double(seg.end - seg.begin) / rate, places.size(),
                  tried);
      continue;
    }
    // Least squares: recording = a + ratio * headless.
    double mh = 0, mr = 0;
    for (auto [r, h] : places) mr += r, mh += h;
    mr /= double(places.size());
    mh /= double(places.size());
    double shh = 0, shr = 0;
    for (auto [r, h] : places) shh += (h - mh) * (h - mh), shr += (h - mh) * (r - mr);
    const double ratio = shr / shh;
    double squares = 0, largest = 0;
    for (auto [r, h] : places) {
      const double residual = (r - (mr + ratio * (h - mh))) * ms_per_sample;
      squares += residual * residual;
      largest = std::max(largest, std::abs(residual));
    }
    Mapped m{seg, 0, ratio};
    const double head_at_begin = mh + (double(seg.begin) - mr) / ratio;
    m.head_begin = size_t(std::max(0.0, head_at_begin));
    std::printf("%7zu  %7.3f  %8.3f  %8zu of %-4zu  %.6f  %6.2f  %10.2f\n", segment_number,
                double(seg.begin) / rate, double(seg.end - seg.begin) / rate, places.size(), tried,
                1 / ratio, std::sqrt(squares / double(places.size())), largest);
    mapped.push_back(m);
  }

  // Every silence: faded before, clean after; a dropout where the headless
  // stream plays on.
  std::printf("\nsilence  at_s      length_ms  kind     before_2ms/10ms  faded  jump_3ms_%%fs\n");
  int dropouts = 0, unknown = 0, unfaded = 0;
  double dropout_ms = 0, worst_jump = 0;
  size_t n = 0;
  for (const Run& s : silences(rec, samples(kShortestSilenceMs))) {
    ++n;
    // Inside a segment that matched nothing the headless stream cannot say.
    const char* kind = "stop";
    for (const Run& seg : segments(rec, samples(kSegmentGapMs))) {
      if (s.begin >= seg.begin && s.end <= seg.end) kind = "gap?";
    }
    for (const Mapped& m : mapped) {
      if (s.begin < m.rec.begin || s.end > m.rec.end) continue;
      const size_t hb = m.head_begin + size_t(double(s.begin - m.rec.begin) / m.ratio);
      const size_t he = m.head_begin + size_t(double(s.end - m.rec.begin) / m.ratio);
      bool head_plays = false;
      for (size_t i = hb; i < std::min(he, head.size()); ++i) {
        head_plays = head_plays || std::abs(head[i]) > kSilentLevel;
      }
      kind = head_plays ? "dropout" : "stop";
    }
    const bool dropout = std::strcmp(kind, "dropout") == 0;
    unknown += std::strcmp(kind, "gap?") == 0;
    if (dropout) {
      ++dropouts;
      dropout_ms += double(s.end - s.begin) * ms_per_sample;
    }
    std::string before = "-", faded = "-", jump = "-";
    if (s.begin >= samples(12)) {
      const double last = rms(rec, s.begin - samples(2), s.begin);
      const double prior = rms(rec, s.begin - samples(12), s.begin - samples(2));
      if (prior > kFullScale / 1000) {
        char text[32];
        std::snprintf(text, sizeof text, "%.3f", last / prior);
        before = text;
        const bool ok = last <= prior / 3;
        faded = ok ? "yes" : "NO";
        unfaded += !ok;
      }
    }
    // The first 3 ms after a silence: where a restart clicks, or fades in.
    if (s.end + samples(kAfterMs) <= rec.size()) {
      double largest = 0;
      for (size_t i = s.end; i < s.end + samples(kAfterMs); ++i) {
        largest = std::max(largest, std::abs(rec[i] - rec[i - 1]));
      }
      char text[32];
      std::snprintf(text, sizeof text, "%.1f", 100 * largest / kFullScale);
      jump = text;
      if (dropout) worst_jump = std::max(worst_jump, 100 * largest / kFullScale);
    }
    std::printf("%7zu  %8.3f  %9.1f  %-7s  %15s  %5s  %12s\n", n, double(s.begin) / rate,
                double(s.end - s.begin) * ms_per_sample, kind, before.c_str(), faded.c_str(),
                jump.c_str());
  }
  std::printf(
      "\n%d dropouts, %.1f ms in all; largest jump after a dropout %.1f %% of full "
      "scale; %d silences without a fade before them; %d silences in segments that "
      "matched nothing\n",
      dropouts, dropout_ms, worst_jump, unfaded, unknown);
  return 0;
}
