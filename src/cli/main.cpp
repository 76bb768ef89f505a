// brisvane-cli: the split run of the window from a shell, its preview and the
// way back, and read-only inspection of IMG archives and game folders.
//
// Exit codes: 0 success, 1 a refused or failed run or an invalid archive,
// 2 a usage error, 3 (check) a valid archive or game folder the game streams
// otherwise than it looks, 130 stopped by Ctrl+C.

#include <CLI/CLI.hpp>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "cli/archivecommands.h"
#include "cli/arguments.h"
#include "cli/checkcommand.h"
#include "cli/gamecommands.h"
#include "cli/help.h"
#include "cli/tidycommand.h"
#include "cli/output.h"
#include "archive/fileops.h"
#include "game/archivenames.h"
#include "split/split.h"

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <shellapi.h>
#endif

#ifndef BRISVANE_VERSION
#error "BRISVANE_VERSION must be defined by the build"
#endif

namespace {

using namespace brisvane;
using namespace brisvane::cli;

#ifdef _WIN32
// The narrow argv of Windows is in the ANSI code page, which loses every
// character outside it (a Cyrillic folder on a Western system, say); the
// program's strings are UTF-8, so the arguments come from the wide command line.
std::vector<std::string> Utf8Arguments() {
  std::vector<std::string> args;
  int count = 0;
  LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (wide == nullptr) return args;
  for (int i = 0; i < count; ++i) {
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
    std::string arg(static_cast<std::size_t>(size > 0 ? size : 1), '\0');
    if (size > 0) ::WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, arg.data(), size, nullptr, nullptr);
    arg.pop_back();  // the terminating zero
    args.push_back(std::move(arg));
  }
  ::LocalFree(wide);
  return args;
}

// The console shows what the program prints (UTF-8) for as long as it runs.
class TUtf8Console {
 public:
  TUtf8Console() : FOld(::GetConsoleOutputCP()) { ::SetConsoleOutputCP(CP_UTF8); }
  ~TUtf8Console() {
    if (FOld != 0) ::SetConsoleOutputCP(FOld);
  }
  TUtf8Console(const TUtf8Console&) = delete;
  TUtf8Console& operator=(const TUtf8Console&) = delete;

 private:
  UINT FOld;
};
#endif

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
  const TUtf8Console console;
  std::vector<std::string> utf8Args = Utf8Arguments();
  std::vector<char*> utf8Argv;
  for (std::string& arg : utf8Args) utf8Argv.push_back(arg.data());
  utf8Argv.push_back(nullptr);
  if (!utf8Args.empty()) {
    argc = static_cast<int>(utf8Args.size());
    argv = utf8Argv.data();
  }
#endif
  CLI::App app{"Splits GTA San Andreas' models/gta3.img in two, takes the split back and inspects IMG archives.",
               "brisvane-cli"};
  // Set first: each subcommand takes the formatter it finds.
  app.formatter(std::make_shared<THelpFormatter>(TerminalWidth()));
  app.set_version_flag("--version,-V", std::string("brisvane-cli ") + BRISVANE_VERSION);
  app.require_subcommand(1);
  app.footer("Examples:\n"
             "  brisvane-cli split \"C:\\Games\\GTA San Andreas\" --kinds txd,dff --dry-run\n"
             "  brisvane-cli split ~/games/gta-sa --kinds txd,dff\n"
             "  brisvane-cli merge ~/games/gta-sa\n"
             "  brisvane-cli info ~/games/gta-sa\n"
             "  brisvane-cli list ~/games/gta-sa/models/gta3.img\n"
             "  brisvane-cli check ~/games/gta-sa/models/gta3_2.img\n"
             "  brisvane-cli check ~/games/gta-sa\n"
             "  brisvane-cli tidy ~/games/gta-sa --dry-run\n"
             "Run 'brisvane-cli help SUBCOMMAND' (or 'brisvane-cli SUBCOMMAND --help') for the options of each.");

  TSplitOptions splitOptions;
  splitOptions.Name = DefaultArchiveName;
  splitOptions.Kinds = {"txd"};
  CLI::App* split = app.add_subcommand(
      "split",
      "Move every entry of the given kinds from GAME_DIR/models/gta3.img into a new archive beside it, register "
      "it at the top of GAME_DIR/data/gta.dat and compact gta3.img. Entries the game would then find elsewhere "
      "stay.");
  split->footer("Examples:\n"
                "  brisvane-cli split ~/games/gta-sa --kinds txd,dff --dry-run\n"
                "  brisvane-cli split ~/games/gta-sa --kinds txd,dff --name gta3_2.img");
  split->add_option("GAME_DIR", splitOptions.GameDir, "The game folder (holding models/gta3.img and data/gta.dat)")
      ->required();
  split->add_option("--name", splitOptions.Name, "File name of the new archive in models/")->capture_default_str();
  split->add_option("--kinds", splitOptions.Kinds,
                    "Comma-separated kinds of entries to move: txd,dff,dat,ipl,col,ifp, or all (letter case, blanks "
                    "and a leading *. aside: \"*.TXD, *.DFF\" works)")
      ->delimiter(',')
      ->transform(CLI::Validator(
          [](std::string& kind) {
            const std::optional<std::string> name = KindArgument(kind);
            if (!name) return KindArgumentError(kind);
            kind = *name;
            return std::string();
          },
          "KIND", "kind"))
      ->capture_default_str();
  split->add_flag("--verbose,-v", splitOptions.Verbose,
                  "Also name each entry of the ticked kinds that stays in gta3.img, and each removed slot the "
                  "compaction drops");
  split->add_flag("--dry-run", splitOptions.DryRun,
                  "Print what the split would do (per kind, what stays and why, both sizes, the gta.dat line, the "
                  "archive slots) and write nothing");
  const char* jsonHelp = "Print the same facts as one JSON object (docs/json.md); errors stay on stderr";
  split->add_flag("--json", splitOptions.Json, jsonHelp);

  std::string gameDir;
  bool json = false;
  TMergeOptions mergeOptions;
  mergeOptions.Name = DefaultArchiveName;
  CLI::App* merge = app.add_subcommand(
      "merge",
      "The way back: move every entry of GAME_DIR/models/NAME back into gta3.img, take its IMG line out of "
      "data/gta.dat and remove the archive. Run again after a failure, it finishes the job.");
  merge->footer("Examples:\n"
                "  brisvane-cli merge ~/games/gta-sa --dry-run\n"
                "  brisvane-cli merge ~/games/gta-sa --name gta3_2.img");
  merge->add_option("GAME_DIR", mergeOptions.GameDir, "The game folder")->required();
  merge->add_option("--name", mergeOptions.Name, "File name of the archive in models/")->capture_default_str();
  merge->add_flag("--dry-run", mergeOptions.DryRun,
                  "Print what the merge would do (the entries that go back, the lines that leave gta.dat, the files "
                  "removed) and write nothing");
  merge->add_flag("--json", mergeOptions.Json, jsonHelp);
  CLI::App* info = app.add_subcommand(
      "info", "Show the archives the game loads, in order, the archive slots and where their limit comes from, IMG "
              "lines naming missing archives, what gta3.img holds twice or as removed slots, the entries the game "
              "ignores, and what Mod Loader replaces. Never writes.");
  info->footer("Example:\n  brisvane-cli info ~/games/gta-sa");
  info->add_option("GAME_DIR", gameDir, "The game folder")->required();
  bool verbose = false;
  const std::string verboseHelp = "Also name the entries of each broken link, each entry held twice between linked "
                                  "entries and each second size field other than 0";
  info->add_flag("--verbose,-v", verbose, verboseHelp);
  info->add_flag("--json", json, jsonHelp);

  std::string archive;
  std::string filter;
  CLI::App* list = app.add_subcommand(
      "list", "List the directory of an IMG archive, one line per slot after a header line: index, offset and size "
              "in sectors of 2048 bytes, size in bytes and MiB, name. Never writes.");
  list->footer("Examples:\n"
               "  brisvane-cli list ~/games/gta-sa/models/gta3.img\n"
               "  brisvane-cli list ~/games/gta-sa/models/gta3.img --filter '*.txd'");
  list->add_option("ARCHIVE", archive, "The archive file")->required();
  list->add_option("--filter", filter,
                   "Only the entries whose names match PATTERN, letter case aside: * stands for any characters and ? "
                   "for one; a pattern with neither matches the names that hold it")
      ->option_text("PATTERN");
  list->add_flag("--json", json, jsonHelp);
  CLI::App* check = app.add_subcommand(
      "check", "Check an archive, or a whole game folder as the game loads it. An archive: whether it is a valid "
               "IMG archive of version 2, a summary, what a compaction gives back and where the game, reading it, "
               "streams other bytes than it seems to hold: broken links, entries held twice between linked "
               "entries, second size fields other than 0, names it reads otherwise. A game folder: the same of "
               "every archive the game loads, in its place, with gaps, removed slots and entries of size 0, the "
               "IDE files, and the game's pools (models without a definition, texture dictionaries, collision "
               "files, placement files, path nodes, animations, car recordings, scripts, clothes, archive slots) "
               "with their limits, what is used and left, and what does not fit and what the game then does. "
               "Exit status 0: everything as it looks; 3: valid, but not; 1: not a valid archive, or no game. "
               "Never writes.");
  check->footer("Examples:\n"
                "  brisvane-cli check ~/games/gta-sa/models/gta3_2.img --verbose\n"
                "  brisvane-cli check ~/games/gta-sa");
  check->add_option("PATH", archive, "The archive file, or the game folder")->required();
  check->add_flag("--verbose,-v", verbose, verboseHelp);
  check->add_flag("--json", json, jsonHelp);

  TTidyOptions tidyOptions;
  CLI::App* tidy = app.add_subcommand(
      "tidy", "Lay out afresh every archive the game loads that has a broken link, an entry held twice between "
              "linked entries, a gap or removed slots, as the game streams it: every entry keeps its bytes and the "
              "game finds for every name what it finds today, through links that hold. Archives of fastman92's "
              "enhanced format or of version 1 are left as they are and named. Refused before it writes when it "
              "cannot finish; taken back when it fails or is stopped; run again after a kill, it finishes the job.");
  tidy->footer("Examples:\n"
               "  brisvane-cli tidy ~/games/gta-sa --dry-run\n"
               "  brisvane-cli tidy ~/games/gta-sa --archive gta3.img");
  tidy->add_option("GAME_DIR", tidyOptions.GameDir, "The game folder")->required();
  tidy->add_option("--archive", tidyOptions.Archive,
                   "Only this archive: its file name (gta3.img) or its path as gta.dat names it (models\\gta3.img)")
      ->option_text("NAME");
  tidy->add_flag("--dry-run", tidyOptions.DryRun,
                 "Print what the tidy would do (each archive, what it mends, its size before and after) and write "
                 "nothing");
  tidy->add_flag("--json", tidyOptions.Json, jsonHelp);

  std::string helpFor;
  CLI::App* help = app.add_subcommand("help", "Show the help of brisvane-cli, or of one of its subcommands.");
  help->footer("Example:\n  brisvane-cli help split");
  help->add_option("SUBCOMMAND", helpFor, "The subcommand");

  // A mistyped subcommand or option is named with the nearest one, before
  // the parser words it in its own terms.
  const std::vector<std::string> arguments(argv + std::min(argc, 1), argv + argc);
  if (const std::string mistake = MistypedArgument(app, arguments); !mistake.empty()) {
    const CLI::App* named = nullptr;
    for (CLI::App* sub : app.get_subcommands({})) {
      if (std::find(arguments.begin(), arguments.end(), sub->get_name()) != arguments.end()) named = sub;
    }
    return UsageError(mistake, named != nullptr ? named->get_name() : "");
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // Help and version end with 0 and print what they print.
    if (e.get_exit_code() == 0) return app.exit(e);
    const std::vector<CLI::App*> parsed = app.get_subcommands();
    return UsageError(UsageErrorText(app, e), parsed.empty() ? "" : parsed.front()->get_name());
  }

  if (help->parsed()) {
    // The formatter itself: App::help() would show the help of the help subcommand, the one parsed.
    if (helpFor.empty()) {
      Write(stdout, app.get_formatter()->make_help(&app, app.get_name(), CLI::AppFormatMode::Normal));
      return 0;
    }
    std::vector<std::string> names;
    for (const CLI::App* sub : app.get_subcommands({})) names.push_back(sub->get_name());
    if (std::find(names.begin(), names.end(), helpFor) == names.end()) {
      const std::string nearest = Nearest(helpFor, names);
      return UsageError("no subcommand '" + helpFor + "'" +
                            (nearest.empty() ? std::string() : "; did you mean '" + nearest + "'?"),
                        "");
    }
    Write(stdout, app.get_subcommand(helpFor)->help(app.get_name()));
    return 0;
  }
  if (split->parsed()) return RunSplitCommand(splitOptions);
  if (merge->parsed()) return RunMergeCommand(mergeOptions);
  if (tidy->parsed()) return RunTidyCommand(tidyOptions);
  if (info->parsed()) return RunInfoCommand(gameDir, verbose, json);
  if (list->parsed()) return RunListCommand(archive, filter, json);
  if (FolderExists(archive)) return RunCheckGameCommand(archive, verbose, json);
  return RunCheckCommand(archive, verbose, json);
}
