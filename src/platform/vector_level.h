// Which vector unit the renderer and the mixer may use: the best that the
// processor reports, capped by the environment variable ZEB4_VECTOR
// ("scalar", "sse2", "ssse3", "avx2", "avx512", "neon"), so that tests and
// benchmarks run every pass on one machine. A name the processor cannot run,
// or one not known, leaves the processor's best.
#pragma once

namespace zeb4::platform {

// In order of capability on each architecture; kNeon is AArch64's only level
// beyond the scalar one.
enum class VectorLevel { kScalar, kSse2, kSsse3, kAvx2, kAvx512, kNeon };

inline constexpr const char* kVectorLevelVariable = "ZEB4_VECTOR";

// Read once, at the first call.
VectorLevel vector_level();
// Whether this processor runs `level` (kScalar always).
bool processor_runs(VectorLevel level);
const char* vector_level_name(VectorLevel level);

}  // namespace zeb4::platform
