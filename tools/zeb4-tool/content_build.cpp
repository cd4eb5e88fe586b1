/*
 * Builds a container from source folders: the DOS program first, then every catalogue slot in
 * order. import_item finds, reads and converts one source, and build_container runs it for each
 * row, some on their own threads, then joins the results on the calling thread. A failed item
 * becomes an entry in the errors while its slot is filled with zeros, so the caller must look at
 * the errors before using the bytes.
 */
#include <future>
#include <stdexcept>
#include <string>

#include "io/printable.h"
#include "zeb4-tool/container.h"
#include "zeb4-tool/dos_program.h"
#include "zeb4-tool/file_io.h"
#include "zeb4-tool/importer.h"

namespace zeb4::tool {

namespace fs = std::filesystem;

namespace {

using control::CatalogueRow;

constexpr char kBuiltIn[] = "(built in)";

// An importer's bytes must fill the slot exactly, or every item behind it
// would move.
Bytes fitted(const CatalogueRow& row, Bytes bytes) {
  // A wrong length is the importer's fault and not the author's, hence logic_error. import_one
  // catches it as a std::exception and puts the row's name in front.
  if (bytes.size() != row.length) {
    throw std::logic_error("the importer made " + std::to_string(bytes.size()) +
                           " bytes for a slot of " + std::to_string(row.length));
  }
  return bytes;
}

// The slot's bytes for one item, with its report filled in.
Bytes import_item(const CatalogueRow& row, const std::vector<fs::path>& folders,
                  SlotReport& report) {
  const Importer& importer = importer_for(row.kind);
  // An importer without extensions has no source file, so it gets an empty path and no bytes.
  if (importer.extensions.empty()) {
    report.source = kBuiltIn;
    ImportedItem item = importer.import({row, fs::path(), {}, folders});
    report.note = std::move(item.note);
    return fitted(row, std::move(item.bytes));
  }
  const auto source = find_source(folders, row.name, importer.extensions);
  if (!source) {
    std::string names;
    for (const auto& extension : importer.extensions) {
      names += (names.empty() ? "" : " or ") + std::string(row.name) + std::string(extension);
    }
    std::string where;
    for (const auto& folder : folders)
      where += (where.empty() ? "" : ", ") + io::printable_name(folder.string());
    throw ImportError(names + ": missing (looked in " + where + ")");
  }
  report.source = io::printable_name(source->string());
  // This read stands outside the try below, so its errors do not get the source name put in front
  // there.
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
    // Such an error names its file already. This handler must stay ahead of the general one, which
    // would add the source name again.
    throw;
  } catch (const ImportError& e) {
    throw ImportError(report.source + ": " + e.what());
  }
}

}  // namespace

std::optional<fs::path> find_source(const std::vector<fs::path>& folders, std::string_view name,
                                    const std::vector<std::string_view>& extensions) {
  // Folder order outranks extension order: any form in the first folder beats every form in the
  // second.
  for (const auto& folder : folders) {
    for (const auto& extension : extensions) {
      fs::path candidate = folder / (std::string(name) + std::string(extension));
      // Anything at the name counts: a link loop, a dangling link or a file
      // that cannot be reached is the source, and reading it says what is
      // wrong with it, rather than "missing".
      std::error_code error;
      const fs::file_status status = fs::symlink_status(candidate, error);
      if (status.type() != fs::file_type::not_found &&
          (!error || error != std::errc::no_such_file_or_directory)) {
        return candidate;
      }
    }
  }
  return std::nullopt;
}

BuildResult build_container(const std::vector<fs::path>& folders) {
  BuildResult result;
  result.container = make_dos_program();
  result.container.reserve(control::kContainerBytes);
  // Sized once, before a thread starts: each import keeps a reference to its own element, and a
  // later resize would leave those references dangling.
  result.slots.resize(control::kCatalogue.size());

  // Items are independent: the slow ones (pictures, for quantising) are
  // imported on threads of their own while the others run here.
  struct Import {
    Bytes bytes;
    std::string error;
  };
  // Failures become text here, so one bad item does not stop the rest and get() does not rethrow
  // them.
  const auto import_one = [&](size_t i) {
    const CatalogueRow& row = control::kCatalogue[i];
    SlotReport& report = result.slots[i];
    report.row = &row;
    Import out;
    try {
      out.bytes = import_item(row, folders, report);
    } catch (const ImportError& e) {
      out.error = e.what();
    } catch (const std::exception& e) {
      out.error = std::string(row.name) + ": " + e.what();
    }
    return out;
  };
  std::vector<std::future<Import>> threaded(control::kCatalogue.size());
  for (size_t i = 0; i < control::kCatalogue.size(); ++i) {
    // A future left empty marks a row for the calling thread, which the next loop picks up after
    // all threads have started.
    if (importer_for(control::kCatalogue[i].kind).own_thread) {
      threaded[i] = std::async(std::launch::async, import_one, i);
    }
  }
  std::vector<Import> imports(control::kCatalogue.size());
  for (size_t i = 0; i < control::kCatalogue.size(); ++i) {
    if (!threaded[i].valid()) imports[i] = import_one(i);
  }
  for (size_t i = 0; i < control::kCatalogue.size(); ++i) {
    // get() waits for its thread, so the slots are joined in catalogue order whichever finishes
    // first.
    if (threaded[i].valid()) imports[i] = threaded[i].get();
    Import& import = imports[i];
    // Zeros of the slot's full length keep the later items at their offsets.
    if (!import.error.empty()) {
      result.errors.push_back(import.error);
      import.bytes.assign(control::kCatalogue[i].length, 0);
    }
    result.container.insert(result.container.end(), import.bytes.begin(), import.bytes.end());
  }
  return result;
}

}  // namespace zeb4::tool
