// zeb4-tool web: a container as a folder that any static web server can
// serve: the web edition's page, script and WebAssembly, and ZEB-4.EXE.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "control/catalogue.h"
#include "io/installed_files.h"
#include "io/printable.h"
#include "zeb4-tool/commands/command.h"
#include "zeb4-tool/commands/command_line.h"
#include "zeb4-tool/common/file_io.h"
#include "zeb4-tool/container/container.h"

#ifndef ZEB4_WEB_EDITION_DIR
// Without a path from the build, edition_places has one place fewer to offer.
#define ZEB4_WEB_EDITION_DIR ""
#endif

namespace zeb4::tool {

namespace {

namespace fs = std::filesystem;

constexpr char kSynopsis[] = "web FILE -o DIR [--title TITLE] [--from EDITION]";
constexpr char kHelp[] =
    "usage: zeb4-tool web FILE -o DIR [--title TITLE] [--from EDITION]\n"
    "\n"
    "Writes the magazine FILE as a web page into DIR: index.html, the web\n"
    "edition's script and WebAssembly, and the container as ZEB-4.EXE. Any\n"
    "static web server can serve DIR (python3 -m http.server in it, for one).\n"
    "Files of DIR that are not the page's own are left alone. The site is\n"
    "written whole or not at all: FILE must pass 'zeb4-tool check', DIR must\n"
    "not be the edition itself, and a failure keeps DIR as it was.\n"
    "\n"
    "  --title TITLE    the page's title (default ZEB-4)\n"
    "  --from EDITION   the web edition's folder (default: zeb4-web beside this\n"
    "                   program, then share/zeb4/web where it is installed,\n"
    "                   then the web preset's build/web/edition)\n";

// The web edition's files, as the web preset builds them.
constexpr const char* kEditionFiles[] = {"index.html", "zeb4-page.js", "zeb4-audio.js", "zeb4.js",
                                         "zeb4.wasm"};
// An edition's index.html must hold this mark. run_web refuses the edition without it, since the
// title would have nowhere to go.
constexpr char kTitleMark[] = "@TITLE@";
constexpr char kContainerName[] = "ZEB-4.EXE";

// Makes text fit for HTML content and quoted attributes. It works one character at a time into a
// new string, so the ampersand of an entity just added is not escaped again: the 3 characters a<b
// become the 6 characters a&lt;b.
std::string html_escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Tests presence alone; what the files hold is not looked at. The error_code form makes a folder
// that cannot be reached count as no edition instead of throwing.
bool is_edition(const fs::path& dir) {
  std::error_code error;
  for (const char* name : kEditionFiles) {
    if (!fs::is_regular_file(dir / name, error)) return false;
  }
  return true;
}

// Where the edition is looked for when --from is not given.
std::vector<fs::path> edition_places() {
  std::vector<fs::path> places;
  std::error_code error;
  // This link exists on Linux. Where it cannot be read, the two places derived from the program's
  // own path are left out. The order of the list is the order of preference.
  fs::path self = fs::read_symlink("/proc/self/exe", error);
  if (!error) {
    places.push_back(self.parent_path() / "zeb4-web");
    places.push_back(io::installed_data_folder(self) / io::kInstalledWebEditionFolder);
  }
  // An empty path must not get into the list, because is_edition would then look in the current
  // folder.
  if (*ZEB4_WEB_EDITION_DIR) places.emplace_back(ZEB4_WEB_EDITION_DIR);
  return places;
}

int refuse(const std::string& what) {
  std::fprintf(stderr, "zeb4-tool web: %s\n", what.c_str());
  return 1;
}

int run_web(const std::vector<std::string>& args) {
  if (wants_help(args)) {
    std::fputs(kHelp, stdout);
    return 0;
  }
  std::string input, output, title = "ZEB-4", from;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the argument after the option and moves i onto it, so the loop does not see it again
    // as a file name. It is taken as it stands, even with a leading dash, and a repeated option
    // overwrites the earlier value.
    auto value = [&](std::string& into) {
      if (i + 1 >= args.size()) return false;
      into = args[++i];
      return true;
    };
    if (a == "-o") {
      if (!value(output)) return usage_error(kSynopsis, "-o needs a folder");
    } else if (a == "--title") {
      if (!value(title)) return usage_error(kSynopsis, "--title needs a title");
    } else if (a == "--from") {
      if (!value(from)) return usage_error(kSynopsis, "--from needs a folder");
    } else if (a.starts_with("-") && a.size() > 1) {
      // A lone "-" does not get here: the size test lets it through as a file name.
      return usage_error(kSynopsis, "unknown option " + a);
    } else if (input.empty()) {
      input = a;
    } else {
      return usage_error(kSynopsis, "web takes one container");
    }
  }
  if (input.empty() || output.empty()) return usage_error(kSynopsis, "web needs FILE and -o DIR");

  // For messages only; file work below uses the unaltered output.
  const std::string shown_output = io::printable_name(output);
  fs::path edition;
  if (!from.empty()) {
    // A folder given with --from has no fallback: if it is incomplete the command stops, rather
    // than publish a different edition than the one asked for.
    if (!is_edition(from)) {
      return refuse(io::printable_name(from) +
                    " is not a web edition (it needs index.html, zeb4-page.js, "
                    "zeb4-audio.js, zeb4.js and zeb4.wasm)");
    }
    edition = from;
  } else {
    for (const fs::path& place : edition_places()) {
      if (is_edition(place)) {
        edition = place;
        break;
      }
    }
    if (edition.empty()) {
      return refuse(
          "the web edition is not built; build it with "
          "'cmake --preset web && cmake --build --preset web', or give --from EDITION");
    }
  }
  // The site never replaces what it is made from: the edition's folder (by
  // any name) nor any of its files or the container (by any link).
  if (const auto out_id = io::file_id(output); out_id && out_id == io::file_id(edition)) {
    return refuse(shown_output + " is the web edition's own folder; publish into another one");
  }
  std::vector<fs::path> inputs = {input};
  for (const char* name : kEditionFiles) inputs.push_back(edition / name);
  io::OutputRules rules;
  // Paths without an identity are dropped here without a word; a missing FILE is reported by
  // read_file below.
  rules.inputs = file_ids(inputs);

  try {
    Bytes container = read_file(input);
    // A longer file is checked on its container part alone, and first() may not be asked for more
    // than there is. With 100 bytes behind the container, the check skips those 100, but the site
    // still gets the file whole. A short file is passed as it is, and check_container reports its
    // size.
    const size_t checked = std::min<size_t>(container.size(), control::kContainerBytes);
    if (const auto problems = check_container(ByteView(container).first(checked));
        !problems.empty()) {
      const std::string shown_input = io::printable_name(input);
      for (const auto& problem : problems) {
        std::fprintf(stderr, "zeb4-tool web: %s: %s\n", shown_input.c_str(), problem.c_str());
      }
      return refuse(shown_input + " is no container the magazine reads (see 'zeb4-tool check'); " +
                    shown_output + " not written");
    }
    // Every file goes to a temporary first; they move into place together,
    // the container last, once all are written.
    std::vector<Bytes> pages;
    // The order of pages must follow kEditionFiles, because the writing loop finds the names again
    // by index.
    for (const char* name : kEditionFiles) {
      Bytes bytes = read_file(edition / name);
      if (std::string(name) == "index.html") {
        std::string text(bytes.begin(), bytes.end());
        size_t mark = text.find(kTitleMark);
        if (mark == std::string::npos) {
          return refuse(io::printable_name((edition / name).string()) + " has no title mark " +
                        kTitleMark);
        }
        // sizeof counts the terminating zero, so 8 - 1 = 7 characters are replaced. Only the first
        // mark is filled in.
        text.replace(mark, sizeof kTitleMark - 1, html_escaped(title));
        bytes.assign(text.begin(), text.end());
      }
      pages.push_back(std::move(bytes));
    }
    // With five edition files this is index 5, the first one past kEditionFiles, which is how the
    // loop below knows to name it kContainerName.
    pages.push_back(std::move(container));
    std::error_code error;
    // Done after the reading and checking, so a refusal up to here has not even made the folder. A
    // folder that already exists is no error.
    fs::create_directories(output, error);
    if (error) return refuse("cannot make " + shown_output + ": " + error.message());
    std::vector<std::unique_ptr<io::OutputFile>> files;
    // Plain pointers into files, which keeps ownership. They stay valid while files grows, since
    // the vector moves the unique_ptrs and not the objects.
    std::vector<io::OutputFile*> in_order;
    for (size_t i = 0; i < pages.size(); ++i) {
      const char* name = i < std::size(kEditionFiles) ? kEditionFiles[i] : kContainerName;
      // The rules carry the identities of the inputs, so that an output name linked to one of them
      // is refused.
      files.push_back(std::make_unique<io::OutputFile>(fs::path(output) / name, rules));
      files.back()->write(pages[i].data(), pages[i].size());
      in_order.push_back(files.back().get());
    }
    io::commit_together(in_order);
  } catch (const ImportError& e) {
    // These messages come from reading, where read_file has already turned io::FileError into
    // ImportError. The branch below is left for the outputs and so adds what became of DIR.
    return refuse(e.what());
  } catch (const io::FileError& e) {
    return refuse(std::string(e.what()) + "; " + shown_output + " is as it was");
  }
  std::printf("%s: the magazine's page; serve it with: cd %s && python3 -m http.server\n",
              shown_output.c_str(), shown_output.c_str());
  return 0;
}

}  // namespace

Command web_command() {
  return {"web", kSynopsis, "a container as a folder for a static web server", run_web};
}

}  // namespace zeb4::tool
