#include "platform/vector_level.h"

#include <cstdlib>
#include <string_view>

namespace zeb4::platform {
namespace {

struct LevelName {
  VectorLevel level;
  const char* name;
};
constexpr LevelName kNames[] = {
    {VectorLevel::kScalar, "scalar"}, {VectorLevel::kSse2, "sse2"},
    {VectorLevel::kSsse3, "ssse3"},   {VectorLevel::kAvx2, "avx2"},
    {VectorLevel::kAvx512, "avx512"}, {VectorLevel::kNeon, "neon"},
};

VectorLevel best_level() {
#if defined(__x86_64__)
  for (VectorLevel l : {VectorLevel::kAvx512, VectorLevel::kAvx2, VectorLevel::kSsse3})
    if (processor_runs(l)) return l;
  return VectorLevel::kSse2;  // every x86-64 processor has it
#elif defined(__aarch64__)
  return VectorLevel::kNeon;
#else
  return VectorLevel::kScalar;
#endif
}

}  // namespace

bool processor_runs(VectorLevel level) {
#if defined(__x86_64__)
  __builtin_cpu_init();  // may run before the constructors that would do it
  switch (level) {
    case VectorLevel::kScalar:
    case VectorLevel::kSse2:
      return true;
    case VectorLevel::kSsse3:
      return __builtin_cpu_supports("ssse3");
    case VectorLevel::kAvx2:
      return __builtin_cpu_supports("avx2");
    case VectorLevel::kAvx512:
      // The byte permutes of VBMI and BMI2's bit masks come with it here.
      return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
             __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("bmi2");
    case VectorLevel::kNeon:
      return false;
  }
  return false;
#elif defined(__aarch64__)
  return level == VectorLevel::kScalar || level == VectorLevel::kNeon;
#else
  return level == VectorLevel::kScalar;
#endif
}

const char* vector_level_name(VectorLevel level) {
  for (const LevelName& n : kNames)
    if (n.level == level) return n.name;
  return "scalar";
}

VectorLevel vector_level() {
  static const VectorLevel level = [] {
    const VectorLevel best = best_level();
    const char* wanted = std::getenv(kVectorLevelVariable);
    if (wanted == nullptr) return best;
    for (const LevelName& n : kNames) {
      // A cap below the best that this processor runs; neon and the x86
      // levels do not compare, so each caps only its own architecture.
      if (std::string_view(wanted) == n.name && processor_runs(n.level) &&
          (n.level == VectorLevel::kScalar || n.level <= best))
        return n.level;
    }
    return best;
  }();
  return level;
}

}  // namespace zeb4::platform
