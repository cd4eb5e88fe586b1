/*
 * Turns a module of 15 or 31 samples into a 31-sample "M.K." module that fills its slot exactly,
 * and describes and checks modules already in slots. import_module reads the header, cuts overlong
 * loops, refuses what the reader cannot load, checks the sizes, decides where padding goes and
 * writes the result. These steps pass one ModuleHeader along and some change it, so their order
 * matters. Its sample lengths remain those of the source, since they locate the data there; the
 * added bytes are kept apart in Padding until write_module joins the two.
 */
#include "zeb4-tool/importers/module_import.h"

#include <algorithm>
#include <cstring>

#include "music/module_layout.h"

namespace zeb4::tool {

namespace {

constexpr uint32_t kUnstoredSampleBytes = 16;  // the loader gives shorter samples no storage
// Four characters without a terminating zero, so it must be copied by length and not used as a C
// string.
constexpr char kSignature[music::kSignatureBytes] = {'M', '.', 'K', '.'};
// Padding raises a sample's length at most this far: the mixer's 16-bit
// position must not wrap past 65,535 before it reaches the end of a one-shot
// sample, whatever the pitch (a step is below 256 bytes).
constexpr uint32_t kMaxPaddedSampleBytes = 0xFF00;

// Four-channel signatures of the 31-sample layout; all become "M.K.".
constexpr const char* kFourChannelSignatures[] = {"M.K.", "M!K!", "FLT4", "4CHN"};

// Loop lengths are stored in words, so a record with 0 or 1 there, 0 or 2 bytes here, has no loop.
bool one_shot(const SampleRecord& sample) {
  return sample.loop_length <= 2;
}

// The record counts length and loop in big-endian 16-bit words, here doubled to bytes. The result
// can reach 131,070, which is why the fields need more than 16 bits.
SampleRecord read_sample(ByteView module, size_t at) {
  SampleRecord sample;
  std::copy_n(module.begin() + static_cast<ptrdiff_t>(at), sample.name.size(), sample.name.begin());
  sample.length = uint32_t{read_be16(module, at + music::kRecordLengthAt)} * 2;
  sample.finetune = module[at + music::kRecordFinetuneAt];
  sample.volume = module[at + music::kRecordVolumeAt];
  sample.loop_start = uint32_t{read_be16(module, at + music::kRecordLoopStartAt)} * 2;
  sample.loop_length = uint32_t{read_be16(module, at + music::kRecordLoopLengthAt)} * 2;
  return sample;
}

// The reverse of read_sample, halving bytes back to words. It writes in place, so `out` must
// already hold the whole record.
void write_sample(Bytes& out, size_t at, const SampleRecord& sample) {
  std::copy(sample.name.begin(), sample.name.end(), out.begin() + static_cast<ptrdiff_t>(at));
  write_be16(out, at + music::kRecordLengthAt, static_cast<uint16_t>(sample.length / 2));
  out[at + music::kRecordFinetuneAt] = sample.finetune;
  out[at + music::kRecordVolumeAt] = sample.volume;
  write_be16(out, at + music::kRecordLoopStartAt, static_cast<uint16_t>(sample.loop_start / 2));
  write_be16(out, at + music::kRecordLoopLengthAt, static_cast<uint16_t>(sample.loop_length / 2));
}

bool is_digit(uint8_t c) {
  return c >= '0' && c <= '9';
}

}  // namespace

// Returns 0 when there is nothing to object to: a four-channel signature, one not recognised here,
// or a file too short to have one.
int other_channel_count(ByteView module) {
  if (module.size() < kModuleHeaderBytes) return 0;
  const uint8_t* s = module.data() + music::kSignatureAt;
  // Compares exactly the signature's bytes, as no zero follows them in the file.
  const auto is = [&](const char* tag) { return std::memcmp(s, tag, music::kSignatureBytes) == 0; };
  int channels = 0;
  if (is("FLT8") || is("CD81") || is("OKTA") || is("OCTA")) {
    channels = 8;
  } else if (is_digit(s[0]) && s[1] == 'C' && s[2] == 'H' && s[3] == 'N') {
    channels = s[0] - '0';  // 2CHN .. 9CHN
  } else if (is_digit(s[0]) && is_digit(s[1]) && s[2] == 'C' && (s[3] == 'H' || s[3] == 'N')) {
    // "16CN" gives 1 * 10 + 6 = 16.
    channels = (s[0] - '0') * 10 + (s[1] - '0');  // 10CH .. 32CH, 10CN
  } else if (s[0] == 'T' && s[1] == 'D' && s[2] == 'Z' && is_digit(s[3])) {
    channels = s[3] - '0';
  }
  // "4CHN" matches the digit pattern above and gives 4, but it is a layout the importer takes.
  return channels == 4 ? 0 : channels;
}

std::string other_channel_problem(ByteView module) {
  const int channels = other_channel_count(module);
  // Past this point the file is known to hold a whole signature, because a shorter one has already
  // given 0.
  if (channels == 0) return {};
  // Picks "an" for numbers spoken with a vowel first: 8, 11, 18 and 80 to 89. Two digits are the
  // most a signature gives.
  const bool vowel = channels == 8 || channels == 11 || channels == 18 || channels / 10 == 8;
  return std::string(vowel ? "is an " : "is a ") + std::to_string(channels) +
         "-channel module (signature \"" +
         std::string(reinterpret_cast<const char*>(module.data() + music::kSignatureAt),
                     music::kSignatureBytes) +
         "\"); only four-channel modules play";
}

// The size once written with a 31-sample header, even if the source has 15 samples; check_sizes
// works out the source's own size from data_offset.
size_t ModuleHeader::size() const {
  size_t total = kModuleHeaderBytes + static_cast<size_t>(pattern_count) * kPatternBytes;
  for (const auto& sample : samples) total += sample.length;
  return total;
}

ModuleHeader read_module_header(ByteView module) {
  // Must come before the layout is chosen: a signature of another channel count is not in the
  // four-channel list, so the file would be read as a 15-sample module.
  if (const std::string problem = other_channel_problem(module); !problem.empty()) {
    throw ImportError("the file " + problem);
  }
  ModuleHeader header;
  bool four_channel = false;
  if (module.size() >= kModuleHeaderBytes) {
    for (const char* signature : kFourChannelSignatures) {
      four_channel |=
          std::memcmp(module.data() + music::kSignatureAt, signature, music::kSignatureBytes) == 0;
    }
  } else if (module.size() > music::kSignatureAt) {
    // A four-channel module cut inside its signature: not a 15-sample one.
    const size_t present = module.size() - music::kSignatureAt;
    // Compares only the bytes that are there: a file of 1082 bytes has two, and "M." or "FL" is
    // enough to match. Without this test such a file would pass for a 15-sample module.
    for (const char* signature : kFourChannelSignatures) {
      if (std::memcmp(module.data() + music::kSignatureAt, signature, present) == 0) {
        throw ImportError("truncated: a module header is " + std::to_string(kModuleHeaderBytes) +
                          " bytes, the file ends at " + std::to_string(module.size()) +
                          ", inside its signature");
      }
    }
  }
  // The 15-sample layout has no signature to recognise it by, so whatever has no four-channel
  // signature is read that way.
  header.fifteen_samples = !four_channel;
  const size_t header_bytes = four_channel ? kModuleHeaderBytes : music::kShortPatternsAt;
  if (module.size() < header_bytes) {
    throw ImportError("truncated: a module header is " + std::to_string(header_bytes) +
                      " bytes, the file has " + std::to_string(module.size()));
  }
  std::copy_n(module.begin(), music::kTitleBytes, header.title.begin());
  // In the short layout the records behind the fifteenth are not read and keep the values
  // ModuleHeader starts with.
  const int records = four_channel ? music::kSampleCount : music::kShortLayoutSamples;
  for (int k = 0; k < records; ++k) {
    header.samples[static_cast<size_t>(k)] = read_sample(
        module, music::kSampleRecordsAt + music::kSampleRecordBytes * static_cast<size_t>(k));
  }
  const size_t song = four_channel ? music::kSongLengthAt : music::kShortSongLengthAt;
  header.song_length = module[song];
  // In both layouts the restart byte follows the song length and the order table follows that.
  header.restart = module[song + 1];
  std::copy_n(module.begin() + static_cast<ptrdiff_t>(song + 2), header.orders.size(),
              header.orders.begin());
  if (four_channel) {
    std::copy_n(module.begin() + music::kSignatureAt, music::kSignatureBytes,
                header.signature.begin());
  }
  // Takes the highest entry of the whole table, also behind the song's length, because the sample
  // data starts after all the patterns stored. A table of zeros still means one pattern.
  header.pattern_count = *std::max_element(header.orders.begin(), header.orders.end()) + 1;
  // Where the patterns start in the source, which for a 15-sample module is not where they start
  // in the output.
  header.data_offset = header_bytes;
  return header;
}

// Collects the problems instead of throwing, so check_module can list them all while import_module
// refuses with the first.
std::vector<std::string> module_problems(const ModuleHeader& header) {
  std::vector<std::string> problems;
  if (header.pattern_count > kMaxPatterns) {
    problems.push_back("the order table uses " + std::to_string(header.pattern_count) +
                       " patterns, the reader loads at most " + std::to_string(kMaxPatterns));
  }
  if (header.song_length < 1 || header.song_length > kMaxSongLength) {
    problems.push_back("song length " + std::to_string(header.song_length) + " is outside 1..128");
  }
  for (size_t k = 0; k < header.samples.size(); ++k) {
    const SampleRecord& sample = header.samples[k];
    const std::string which = "sample " + std::to_string(k + 1);
    if (sample.length > kMaxSampleBytes) {
      problems.push_back(which + " is " + std::to_string(sample.length) +
                         " bytes, the reader takes samples below 65,536 bytes");
    }
    if (sample.volume > kMaxVolume) {
      problems.push_back(which + " has volume " + std::to_string(sample.volume) + ", at most 64");
    }
    // A loop that ends exactly at the sample's end is fine. import_module has cut longer ones by
    // the time it asks, so this message is for modules checked in their slots.
    if (!one_shot(sample) && sample.loop_start + sample.loop_length > sample.length) {
      problems.push_back(which + "'s loop ends at byte " +
                         std::to_string(sample.loop_start + sample.loop_length) +
                         ", behind its end at " + std::to_string(sample.length));
    }
  }
  return problems;
}

// Stops at the first zero byte, leaves out characters that are not printable ASCII and drops
// trailing spaces, so the result may be empty.
std::string module_title(const ModuleHeader& header) {
  std::string title;
  for (const uint8_t c : header.title) {
    if (c == 0) break;
    if (c >= 0x20 && c < 0x7F) title += static_cast<char>(c);
  }
  while (!title.empty() && title.back() == ' ') title.pop_back();
  return title;
}

namespace {

// Many trackers wrote loops that run past the sample. The reader plays such a
// loop only up to the sample's end, so cut it there: that keeps the sound,
// and the padding behind the sample stays silent. Returns the note, or "".
std::string cut_overlong_loops(ModuleHeader& header) {
  std::string cut_loops;
  for (size_t k = 0; k < header.samples.size(); ++k) {
    SampleRecord& sample = header.samples[k];
    if (one_shot(sample) || sample.loop_start + sample.loop_length <= sample.length) continue;
    // A sample of 1,000 bytes whose loop starts at 600 and is 800 long keeps 400. A loop starting
    // at or behind the end keeps 0, where the plain subtraction would wrap around.
    const uint32_t kept = sample.loop_start < sample.length ? sample.length - sample.loop_start : 0;
    // Two bytes or fewer would count as no loop anyway, so the sample becomes a plain one-shot
    // with both loop fields zero.
    sample.loop_length = kept > 2 ? kept : 0;
    if (sample.loop_length == 0) sample.loop_start = 0;
    cut_loops +=
        (cut_loops.empty() ? "loop cut to the end of sample " : ", ") + std::to_string(k + 1);
  }
  return cut_loops;
}

// Refuses a module whose file is shorter than its header says, or that is
// larger than its slot.
void check_sizes(const ModuleHeader& header, ByteView module, uint32_t slot_bytes) {
  // Counted from the source's own header size, whereas the size compared with the slot below has
  // the 31-sample header. Bytes in the file behind the last sample are accepted and not copied.
  size_t needed = header.data_offset + static_cast<size_t>(header.pattern_count) * kPatternBytes;
  for (const auto& sample : header.samples) needed += sample.length;
  if (module.size() < needed) {
    throw ImportError("truncated: the header gives " + std::to_string(needed) +
                      " bytes, the file has " + std::to_string(module.size()));
  }
  const size_t size = header.size();
  // Once this has passed, import_module can subtract the size from the slot's without wrapping
  // around.
  if (size > slot_bytes) {
    throw ImportError("the module is " + std::to_string(size) + " bytes, its slot holds " +
                      std::to_string(slot_bytes) + ": " + std::to_string(size - slot_bytes) +
                      " bytes too many");
  }
}

struct Padding {
  std::array<uint32_t, music::kSampleCount> extra{};  // bytes added behind each sample
  std::string notes;
};

// Where the `bytes` that fill the slot go, behind what plays; empty records
// that take some become silent samples in `header`. `cut_loops` ends the notes.
Padding place_padding(ModuleHeader& header, uint32_t bytes, const std::string& cut_loops) {
  // Changes the header only for empty records. For samples that already have data, the added bytes
  // are recorded in padding.extra and their length stays as it was.
  Padding padding;
  uint32_t remaining = bytes;
  const auto note = [&](const std::string& text) {
    padding.notes += padding.notes.empty() ? text : "; " + text;
  };
  // First the samples that have storage, from the last: their added bytes lie
  // behind a one-shot end or a loop end and never play.
  for (int k = music::kSampleCount - 1; k >= 0 && remaining > 0; --k) {
    const SampleRecord& sample = header.samples[static_cast<size_t>(k)];
    // Padding behind such a sample would lengthen one the loader leaves out, so it is skipped.
    // This covers empty records too, which wait for the second pass.
    if (sample.length < kUnstoredSampleBytes) continue;
    // Also keeps the subtraction on the next line from wrapping around.
    if (sample.length >= kMaxPaddedSampleBytes) continue;
    // With 1,000 bytes to place, a sample of 65,024 bytes takes 256, up to the limit of 65,280,
    // and the other 744 go on to an earlier sample.
    const uint32_t take = std::min(remaining, kMaxPaddedSampleBytes - sample.length);
    padding.extra[static_cast<size_t>(k)] = take;
    remaining -= take;
    note(std::to_string(take) + " zero bytes appended to sample " + std::to_string(k + 1) +
         (one_shot(sample) ? " (one-shot)" : " (behind its loop end)"));
  }
  // Then empty records become silent samples of volume 0.
  for (int k = music::kSampleCount - 1; k >= 0 && remaining > 0; --k) {
    SampleRecord& sample = header.samples[static_cast<size_t>(k)];
    // Samples with a few bytes of their own are left alone. Those padded above have a length other
    // than 0, so none is chosen twice.
    if (sample.length != 0) continue;
    const uint32_t take = std::min(remaining, kMaxPaddedSampleBytes);
    padding.extra[static_cast<size_t>(k)] = take;
    remaining -= take;
    // The old record may hold a volume or loop although it is empty, and these would apply to the
    // new zero bytes.
    sample.volume = 0;
    sample.loop_start = 0;
    sample.loop_length = 0;
    note("silent sample " + std::to_string(k + 1) + " of " + std::to_string(take) +
         " bytes, volume 0");
  }
  if (!cut_loops.empty()) note(cut_loops);
  // Padding must come out exactly, so a module is refused when the samples and empty records
  // together cannot take it all.
  if (remaining > 0) {
    throw ImportError("no sample can take the " + std::to_string(bytes) +
                      " bytes that fill the slot");
  }
  return padding;
}

// The module as the magazine reads it: a 31-sample header, the patterns,
// and each sample followed by its padding.
Bytes write_module(const ModuleHeader& header, ByteView module, const Padding& padding,
                   uint32_t slot_bytes) {
  Bytes out(kModuleHeaderBytes, 0);
  std::copy(header.title.begin(), header.title.end(), out.begin());
  for (size_t k = 0; k < header.samples.size(); ++k) {
    // Works on a copy: the padded length belongs in the written record, while the loop below needs
    // the source's length to find the data.
    SampleRecord sample = header.samples[k];
    sample.length += padding.extra[k];
    write_sample(out, music::kSampleRecordsAt + music::kSampleRecordBytes * k, sample);
  }
  out[music::kSongLengthAt] = header.song_length;
  out[music::kRestartAt] = header.restart;
  std::copy(header.orders.begin(), header.orders.end(), out.begin() + music::kOrderTableAt);
  // Written whatever signature the source had, or if it had none; check_module accepts no other.
  std::copy_n(kSignature, music::kSignatureBytes, out.begin() + music::kSignatureAt);
  out.reserve(slot_bytes);
  const size_t pattern_bytes = static_cast<size_t>(header.pattern_count) * kPatternBytes;
  const auto from = module.begin() + static_cast<ptrdiff_t>(header.data_offset);
  out.insert(out.end(), from, from + static_cast<ptrdiff_t>(pattern_bytes));
  // Walks through the source by the original lengths, while the output also gets the zero bytes
  // behind each sample. Header, patterns, samples and padding then add up to slot_bytes.
  size_t at = header.data_offset + pattern_bytes;
  for (size_t k = 0; k < header.samples.size(); ++k) {
    const auto start = module.begin() + static_cast<ptrdiff_t>(at);
    out.insert(out.end(), start, start + static_cast<ptrdiff_t>(header.samples[k].length));
    out.insert(out.end(), padding.extra[k], 0);
    at += header.samples[k].length;
  }
  return out;
}

}  // namespace

ModuleImport import_module(ByteView module, uint32_t slot_bytes) {
  ModuleHeader header = read_module_header(module);
  // Comes before module_problems, which would otherwise refuse the very loops that can be mended
  // by cutting.
  const std::string cut_loops = cut_overlong_loops(header);
  const auto problems = module_problems(header);
  if (!problems.empty()) throw ImportError(problems.front());
  // Must come before the subtraction below and before write_module, which copies by the header's
  // lengths without checking them against the file.
  check_sizes(header, module, slot_bytes);
  const auto padding_bytes = static_cast<uint32_t>(slot_bytes - header.size());
  const Padding padding = place_padding(header, padding_bytes, cut_loops);

  ModuleImport result;
  result.converted = header.fifteen_samples;
  result.padding_bytes = padding_bytes;
  result.bytes = write_module(header, module, padding, slot_bytes);
  result.padding = padding.notes.empty() ? "none" : padding.notes;
  return result;
}

ImportedItem import_module_item(const ImportSource& source) {
  // The row's length is the size of the slot, which the module has to fill.
  ModuleImport module = import_module(source.bytes, source.row.length);
  // Moves the bytes and the padding text out of `module`; the converted flag read below is not
  // affected.
  ImportedItem item{std::move(module.bytes), module.padding_bytes, std::move(module.padding)};
  if (module.converted) item.note = "converted from 15 samples to M.K.; padding " + item.note;
  return item;
}

std::vector<ExtractedPart> extract_module(ByteView module) {
  // The slot's bytes go out unchanged. Padding is by now part of the sample lengths, so importing
  // the file again finds nothing left to fill.
  std::vector<ExtractedPart> files;
  files.push_back({".mod", Bytes(module.begin(), module.end())});
  return files;
}

std::string describe_module(ByteView module) {
  try {
    const ModuleHeader header = read_module_header(module);
    std::string text;
    if (header.fifteen_samples) {
      text = "15-sample module";
    } else {
      text += '"';
      text += module_title(header);
      text += '"';
    }
    text += ", ";
    text += std::to_string(header.pattern_count);
    text += " patterns, song length ";
    text += std::to_string(header.song_length);
    return text;
  } catch (const ImportError& e) {
    return e.what();
  }
}

std::vector<std::string> check_module(const control::CatalogueRow& row, ByteView module) {
  if (std::string problem = other_channel_problem(module); !problem.empty()) return {problem};
  // Stricter than read_module_header, which also takes "M!K!", "FLT4" and "4CHN", or no signature
  // at all. Such a module cannot have come from write_module.
  if (std::memcmp(module.data() + music::kSignatureAt, "M.K.", music::kSignatureBytes) != 0) {
    return {"no \"M.K.\" signature at module offset 1080"};
  }
  const ModuleHeader header = read_module_header(module);
  std::vector<std::string> problems;
  // Must match exactly, not just fit, because import pads a module to the full slot.
  if (header.size() != row.length) {
    problems.push_back("the module's header gives " + std::to_string(header.size()) +
                       " bytes, its slot is " + std::to_string(row.length));
  }
  for (auto& problem : module_problems(header)) problems.push_back(std::move(problem));
  return problems;
}

}  // namespace zeb4::tool
