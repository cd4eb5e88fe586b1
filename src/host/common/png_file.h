// PNG files of emulated frames: written with a pHYs chunk that records the
// pixel aspect, so that viewers can show the picture at 4:3.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "io/files.h"
#include "platform/frame.h"
#include "platform/types.h"

namespace zeb4::host {

struct PngAspect {
  uint32_t x_pixels_per_unit = 1;
  uint32_t y_pixels_per_unit = 1;
};

// The pHYs ratio for a pixel aspect (pixel width / pixel height), in lowest
// terms: 0.7407... (720x400 at 4:3) gives 27:20.
PngAspect png_aspect(double pixel_aspect);

// Writes through a temporary renamed over path once the whole picture is on
// disk; an output the rules refuse (the container, a device) is not written.
// Throws platform::HostError when the file cannot be written.
void write_png(const std::filesystem::path& path, const platform::Frame& frame,
               const io::OutputRules& rules = {});
// The same into an output that is moved into place later: the picture is
// written and the file closed, not renamed.
void write_png(io::OutputFile& file, const platform::Frame& frame);

// Reads an 8-bit RGB or RGBA PNG back (for tests and checks); the pixel
// aspect comes from its pHYs chunk, 1 without one. Throws HostError.
platform::Frame read_png(const std::filesystem::path& path);

}  // namespace zeb4::host
