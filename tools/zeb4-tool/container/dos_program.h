// The first 45,428 bytes of a container: a small DOS program that says the
// file is a magazine that needs its reader, and ends.
#pragma once

#include "zeb4-tool/common/bytes.h"

namespace zeb4::tool {

inline constexpr char kDosMessage[] = "This is a ZEB-4 magazine. Open it with the zeb4 reader.";

// A valid MZ executable: a 512-byte header and a 44,916-byte image whose
// code prints kDosMessage through DOS and exits with status 1.
Bytes make_dos_program();

}  // namespace zeb4::tool
