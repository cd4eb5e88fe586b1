// Where the programs find the files installed with them: share/zeb4 beside
// their bin folder, found from the running executable, so that an installed
// tree keeps working when it is moved or copied elsewhere.
//
//   bin/zeb4, bin/zeb4-tool
//   share/zeb4/ZEB-4.EXE     the default magazine
//   share/zeb4/web/          the web edition, when it was built
#pragma once

#include <filesystem>

namespace zeb4::io {

inline constexpr char kInstalledDataFolder[] = "share/zeb4";
inline constexpr char kInstalledWebEditionFolder[] = "web";

// The running program's own file, or empty where the system cannot say.
std::filesystem::path own_executable();

// share/zeb4 of the tree `executable` was installed into (it need not exist).
std::filesystem::path installed_data_folder(const std::filesystem::path& executable);

}  // namespace zeb4::io
