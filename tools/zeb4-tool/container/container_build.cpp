/*
 * Assembles a container in memory: the program part, then the catalogue's items in order, each at
 * exactly its row's length. For an item, a source is chosen and read, its importer converts it,
 * and fitted checks the size. A failure becomes a line in the result's errors and zeros take the
 * place of the bytes, so the run goes on to the other items. Some imports run on threads, but the
 * results are joined in catalogue order, so the output does not depend on timing.
 */
#include <future>
#include <stdexcept>
#include <string>

#include "io/printable.h"
#include "zeb4-tool/common/file_io.h"
#include "zeb4-tool/container/container.h"
#include "zeb4-tool/container/dos_program.h"
#include "zeb4-tool/container/manifest.h"
#include "zeb4-tool/container/source_choice.h"
#include "zeb4-tool/importers/importer.h"

namespace zeb4::tool {

namespace fs = std::filesystem;

namespace {

using control::CatalogueRow;

constexpr char kBuiltIn[] = "(built in)";

// An importer's bytes must fill the slot exactly, or every item behind it
// would move.
Bytes fitted(const CatalogueRow& row, Bytes bytes) {
  // A wrong size is a fault of the importer and not of the input, hence logic_error. It passes the
  // ImportError handlers of import_item and is reported by import_one under the row's name.
  if (bytes.size() != row.length) {
    throw std::logic_error("the importer made " + std::to_string(bytes.size()) +
                           " bytes for a slot of " + std::to_string(row.length));
  }
  return bytes;
}

// The slot's bytes for one item, with its report filled in.
Bytes import_item(const CatalogueRow& row, const std::vector<fs::path>& folders,
                  const FolderManifests& manifests, SlotReport& report) {
  const Importer& importer = importer_for(row.kind);
  // An importer without extensions needs no source file, so the search is skipped and the importer
  // gets an empty path and no bytes.
  if (importer.extensions.empty()) {
    report.source = kBuiltIn;
    ImportedItem item = importer.import({row, fs::path(), {}, folders});
    report.note = std::move(item.note);
    return fitted(row, std::move(item.bytes));
  }
  const auto choice = choose_source(folders, manifests, row.name, importer.extensions);
  if (!choice) {
    std::string names;
    for (const auto& extension : importer.extensions) {
      names += (names.empty() ? "" : " or ") + std::string(row.name) + std::string(extension);
    }
    std::string where;
    for (const auto& folder : folders)
      where += (where.empty() ? "" : ", ") + io::printable_name(folder.string());
    throw ImportError(names + ": missing (looked in " + where + ")");
  }
  const fs::path* source = &choice->path;
  // Filled in before the read, so the report names the chosen file even when reading it fails.
  report.source = io::printable_name(source->string());
  report.why = choice->why;
  // Kept outside the try below: read_file's message names the file already, and the handlers would
  // put the name in front a second time.
  const Bytes bytes = read_file(*source, importer.largest_source_bytes,
                                std::string(importer.source_is) + " is at most " +
                                    std::to_string(importer.largest_source_bytes) + " bytes");
  report.source_bytes = bytes.size();
  try {
    ImportedItem item = importer.import({row, *source, bytes, folders});
    report.padding_bytes = item.padding_bytes;
    report.note = std::move(item.note);
    return fitted(row, std::move(item.bytes));
  } catch (const NamedImportError&) {
    // Passed on unchanged, since the handlers below would add the file name again.
    throw;
  } catch (const SourceLineError& e) {
    throw ImportError(report.source + ":" + std::to_string(e.line()) + ": " + e.message());
  } catch (const ImportError& e) {
    throw ImportError(report.source + ": " + e.what());
  }
}

// The program part extract wrote, when a folder has it, or the builder's own.
Bytes program_part(const std::vector<fs::path>& folders, BuildResult& result) {
  const auto source = find_source(folders, kProgramPartStem, {kProgramPartExtension});
  // Made even when a folder has a program part, to compare the two below.
  Bytes own = make_dos_program();
  if (!source) return own;
  Bytes bytes = read_file(*source, control::kProgramBytes, "a program part is 45,428 bytes");
  // read_file has refused a larger file by its limit, so this catches the shorter ones.
  if (bytes.size() != control::kProgramBytes) {
    throw NamedImportError(io::printable_name(source->string()) + ": " +
                           std::to_string(bytes.size()) +
                           " bytes; the program part before the content is 45,428");
  }
  if (bytes != own) {
    result.notes.push_back(io::printable_name(source->string()) +
                           ": the program part, used in place of the builder's own");
  }
  return bytes;
}

}  // namespace

bool source_at(const fs::path& candidate) {
  // Anything at the name counts: a link loop, a dangling link or a file
  // that cannot be reached is the source, and reading it says what is
  // wrong with it, rather than "missing".
  std::error_code error;
  // symlink_status looks at the link itself, so a dangling link is found here where status would
  // call it missing.
  const fs::file_status status = fs::symlink_status(candidate, error);
  return status.type() != fs::file_type::not_found &&
         (!error || error != std::errc::no_such_file_or_directory);
}

std::optional<fs::path> find_source(const std::vector<fs::path>& folders, std::string_view name,
                                    const std::vector<std::string_view>& extensions) {
  // Folders are the outer loop, so an earlier folder wins whatever the extension: with extensions
  // .a and .b, the first folder's NAME.b is taken before the second folder's NAME.a.
  for (const auto& folder : folders) {
    for (const auto& extension : extensions) {
      fs::path candidate = folder / (std::string(name) + std::string(extension));
      if (source_at(candidate)) return candidate;
    }
  }
  return std::nullopt;
}

BuildResult build_container(const std::vector<fs::path>& folders) {
  BuildResult result;
  FolderManifests manifests;
  try {
    manifests = read_manifests(folders);
    result.container = program_part(folders, result);
  } catch (const ImportError& e) {
    result.errors.push_back(e.what());
    // Zeros of the same length keep the items behind at their offsets. A failure in read_manifests
    // also ends here, without program_part having run.
    result.container.assign(control::kProgramBytes, 0);
  }
  result.container.reserve(control::kContainerBytes);
  // Sized before any thread starts, because import_one keeps a reference to its own element;
  // growing the vector later would leave those references dangling.
  result.slots.resize(control::kCatalogue.size());

  // Items are independent: the slow ones (pictures, for quantising) are
  // imported on threads of their own while the others run here.
  struct Import {
    Bytes bytes;
    std::string error;
  };
  // Errors are handed back as text, so a std::exception from one import does not come out of get()
  // and end the build. An ImportError is taken as it is; other messages get the row's name in
  // front.
  const auto import_one = [&](size_t i) {
    const CatalogueRow& row = control::kCatalogue[i];
    SlotReport& report = result.slots[i];
    report.row = &row;
    Import out;
    try {
      out.bytes = import_item(row, folders, manifests, report);
    } catch (const ImportError& e) {
      out.error = e.what();
    } catch (const std::exception& e) {
      out.error = std::string(row.name) + ": " + e.what();
    }
    return out;
  };
  // Stays empty for items imported on this thread, and valid() tells the two kinds apart. It is
  // declared after the objects import_one refers to: futures from std::async wait when destroyed,
  // so the threads end before those objects go.
  std::vector<std::future<Import>> threaded(control::kCatalogue.size());
  for (size_t i = 0; i < control::kCatalogue.size(); ++i) {
    if (importer_for(control::kCatalogue[i].kind).own_thread) {
      threaded[i] = std::async(std::launch::async, import_one, i);
    }
  }
  std::vector<Import> imports(control::kCatalogue.size());
  for (size_t i = 0; i < control::kCatalogue.size(); ++i) {
    if (!threaded[i].valid()) imports[i] = import_one(i);
  }
  for (size_t i = 0; i < control::kCatalogue.size(); ++i) {
    // Waits for the thread if it is still at work. As this loop follows the catalogue, errors and
    // notes come out in its order too.
    if (threaded[i].valid()) imports[i] = threaded[i].get();
    Import& import = imports[i];
    if (!import.error.empty()) {
      result.errors.push_back(import.error);
      import.bytes.assign(control::kCatalogue[i].length, 0);
    }
    // Position comes from appending alone: behind a program part of 45,428 bytes the first item
    // starts at 45,428. That is why a failed item must still fill its length.
    result.container.insert(result.container.end(), import.bytes.begin(), import.bytes.end());
    const SlotReport& slot = result.slots[i];
    // Picks the note by the wording of the reason choose_source gave. A change to that phrase
    // there would silently drop these notes.
    if (import.error.empty() && slot.why.find("since extract") != std::string::npos) {
      result.notes.push_back(slot.source + ": " + slot.why);
    }
  }
  return result;
}

}  // namespace zeb4::tool
