// A private folder of a command's own (mode 0700, unpredictable name) for
// one file, removed with it at the end or by a terminating signal.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "io/temporaries.h"

namespace zeb4::tool {

class PrivateFolder {
 public:
  // Named PREFIX-XXXXXX in the temporary folder; `file` is the one file it
  // will hold: a signal removes both. path() is empty when it cannot be made.
  PrivateFolder(const char* prefix, const char* file) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) return;
    path_ = pattern;
    folder_name_ = io::TemporaryName(path_, io::TemporaryName::Kind::kFolder);
    file_name_ = io::TemporaryName(path_ / file);
  }
  ~PrivateFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  io::TemporaryName folder_name_, file_name_;
};

}  // namespace zeb4::tool
