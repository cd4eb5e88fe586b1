// zeb4-tool names: the catalogue's item names, one a line, for authors and
// for build scripts that make the items (the default magazine's pictures).
#include <cstdio>

#include "control/catalogue.h"
#include "zeb4-tool/commands/command.h"
#include "zeb4-tool/commands/command_line.h"
#include "zeb4-tool/importers/importer.h"

namespace zeb4::tool {

namespace {

// Prints catalogue item names one a line, needing no container file. run_names looks up the
// optional kind by its importer's name and then walks the catalogue in order, printing the rows of
// that kind, or all rows when no kind was given.
constexpr char kSynopsis[] = "names [KIND]";
constexpr char kHelp[] =
    "usage: zeb4-tool names [KIND]\n"
    "\n"
    "Prints the name of every catalogue item, one a line, in container order: the\n"
    "names build looks for in its folders. With KIND (module, article, blank row,\n"
    "text screen, picture or font; quote the names of two words) only the items of\n"
    "that kind.\n";

int run_names(const std::vector<std::string>& args) {
  if (wants_help(args)) {
    std::fputs(kHelp, stdout);
    return 0;
  }
  if (args.size() > 1) return usage_error(kSynopsis, "names takes at most one kind");
  const Importer* only = nullptr;
  if (!args.empty()) {
    for (const auto& importer : importers()) {
      // Keeps a pointer into the range importers() returns, so that range has to outlive this
      // loop. The name must match exactly, including case.
      if (importer.name == args[0]) only = &importer;
    }
    if (!only) return usage_error(kSynopsis, "no kind of that name");
  }
  for (const auto& row : control::kCatalogue) {
    // A null pointer here means no filter; an unknown kind has already been refused above.
    if (!only || row.kind == only->kind) {
      std::printf("%.*s\n", int(row.name.size()), row.name.data());
    }
  }
  return 0;
}

}  // namespace

Command names_command() {
  return {"names", kSynopsis, "the catalogue's item names, of one kind or all", run_names};
}

}  // namespace zeb4::tool
