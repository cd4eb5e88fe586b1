/*
 * Splits a whole container into files an author can edit, plus a manifest of their stamps.
 * extract_files only builds names and bytes in memory; extract_container turns those into files on
 * disk. It stamps them, looks for names it must refuse, writes every output, and commits them as
 * one group. A refusal or a failed write reaches the caller as ImportError.
 */
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <string>

#include "io/printable.h"
#include "zeb4-tool/common/file_io.h"
#include "zeb4-tool/container/container.h"
#include "zeb4-tool/container/manifest.h"
#include "zeb4-tool/importers/importer.h"

namespace zeb4::tool {

namespace fs = std::filesystem;

std::vector<ExtractedFile> extract_files(ByteView container) {
  // The exact size is required before any slot is cut out, because the offsets below come from the
  // fixed catalogue and not from the data.
  if (container.size() != control::kContainerBytes) {
    throw ImportError("the file is " + std::to_string(container.size()) +
                      " bytes, a container is " + std::string(control::kContainerBytesText));
  }
  std::vector<ExtractedFile> files;
  for (const auto& row : control::kCatalogue) {
    const auto extract = importer_for(row.kind).extract;
    if (!extract) continue;  // the builder makes the item
    // One slot may give several files; they share the row's name and differ in extension.
    for (auto& file : extract(container.subspan(row.offset, row.length))) {
      files.push_back({std::string(row.name) + std::string(file.extension), std::move(file.bytes)});
    }
  }
  // The bytes ahead of the catalogue's items belong to no row, so they are added by hand.
  files.push_back({std::string(kProgramPartStem) + kProgramPartExtension,
                   Bytes(container.begin(), container.begin() + control::kProgramBytes)});
  return files;
}

std::vector<fs::path> extract_container(ByteView container, const fs::path& folder, bool replace,
                                        const std::vector<io::FileId>& inputs) {
  std::vector<ExtractedFile> files = extract_files(container);
  // Last, so that a manifest is only there when every file it names is.
  std::vector<std::pair<std::string, FileStamp>> stamps;
  // The stamps are taken before the manifest joins the list, so the manifest has no line about
  // itself.
  for (const auto& file : files) stamps.emplace_back(file.name, stamp_of(file.bytes));
  const std::string manifest = manifest_text(stamps);
  files.push_back({kManifestName, Bytes(manifest.begin(), manifest.end())});
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) {
    throw ImportError(io::printable_name(folder.string()) + ": cannot create: " + error.message());
  }
  // Refused names are found before anything is written, so that a refusal
  // leaves the folder as it was.
  size_t refused = 0;
  std::string first;
  for (const auto& file : files) {
    const fs::path path = folder / file.name;
    // lstat looks at a link itself and not at its target, so even a dangling link counts as an
    // existing name.
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) continue;
    // Device and inode identify the container, so it is recognised under another name, such as a
    // hard link.
    const bool input =
        std::find(inputs.begin(), inputs.end(), io::FileId{st.st_dev, st.st_ino}) != inputs.end();
    // Only a plain file that is not an input may be replaced, and only when replace is set.
    // Anything else that exists is refused.
    if (replace && S_ISREG(st.st_mode) && !input) continue;
    // The first refused name is spelled out and the others only counted: three refusals end in
    // "(and 2 more)".
    if (refused++ == 0) {
      first = io::printable_name(path.string()) +
              (S_ISLNK(st.st_mode)   ? " is a link; outputs are not written through links"
               : input               ? " is the container being extracted"
               : S_ISREG(st.st_mode) ? " already exists"
                                     : " is not a regular file");
    }
  }
  if (refused > 0) {
    throw ImportError(first +
                      (refused > 1 ? " (and " + std::to_string(refused - 1) + " more)" : "") +
                      "; nothing written" + (replace ? "" : " (--force replaces existing files)"));
  }
  // Every file goes to a temporary first, and all move into place together:
  // a failure (a full disk) leaves the folder as it was.
  io::OutputRules rules;
  rules.inputs = inputs;
  rules.replace = replace;
  rules.follow_link = false;
  std::vector<fs::path> written;
  std::vector<std::unique_ptr<io::OutputFile>> outputs;
  std::vector<io::OutputFile*> in_order;
  try {
    for (const auto& file : files) {
      written.push_back(folder / file.name);
      outputs.push_back(std::make_unique<io::OutputFile>(written.back(), rules));
      outputs.back()->write(file.bytes.data(), file.bytes.size());
      // The plain pointers stay valid while outputs grows, since only the unique_ptrs move and not
      // the files they own.
      in_order.push_back(outputs.back().get());
    }
    io::commit_together(in_order);
  } catch (const io::FileError& e) {
    throw ImportError(std::string(e.what()) + "; nothing written");
  }
  return written;
}

}  // namespace zeb4::tool
