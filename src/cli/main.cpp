// brisvane-cli: the split run of the window from a shell, and read-only
// inspection of IMG archives.
//
// Exit codes: 0 success, 1 a refused or failed run or an invalid archive,
// 2 a usage error, 130 stopped by Ctrl+C.

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include "archive/imgerror.h"
#include "archive/imgformat.h"
#include "archive/imgarchive.h"
#include "cli/progress.h"
#include "split/cp1251.h"
#include "split/gamefolder.h"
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

constexpr int ExitFailed = 1;
constexpr int ExitUsage = 2;
constexpr int ExitInterrupted = 130;

bool StderrIsTerminal() {
#ifdef _WIN32
  return _isatty(_fileno(stderr)) != 0;
#else
  return isatty(STDERR_FILENO) != 0;
#endif
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "brisvane-cli: error: %s\n", message.c_str());
  return ExitFailed;
}

std::string Mib(std::int64_t bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f MiB", static_cast<double>(bytes) / (1024.0 * 1024.0));
  return text;
}

// A path given as UTF-8 text (the library's convention on every platform).
std::filesystem::path PathOf(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

// The game folder as the folder dialog would hand it over: an absolute path
// without a trailing separator, then stored like the window stores it.
std::string GamePathOf(const std::string& argument) {
  std::string text = argument;
  try {
    std::error_code ec;
    const std::filesystem::path path = std::filesystem::absolute(PathOf(argument), ec);
    const std::u8string utf8 = path.u8string();
    if (!ec) text.assign(utf8.begin(), utf8.end());
  } catch (const std::exception&) {
    // Not convertible: keep the argument as given.
  }
  while (text.size() > 1 && (text.back() == '/' || text.back() == '\\') &&
         !(text.size() == 3 && text[1] == ':')) {
    text.pop_back();
  }
  return GamePathFromChoice(text);
}

void PrintArchive(const char* role, const std::string& path, std::int32_t sectors) {
  std::error_code ec;
  auto bytes = static_cast<std::int64_t>(std::filesystem::file_size(PathOf(path), ec));
  if (ec) bytes = std::int64_t{sectors} * SectorSize;
  std::printf("%s: %s  %lld bytes  %s\n", role, path.c_str(), static_cast<long long>(bytes), Mib(bytes).c_str());
}

// The entries of ticked kinds that stayed in gta3.img: their count and why,
// and with verbose each of them.
void PrintStayed(const std::vector<TStayedEntry>& stayed, bool verbose) {
  if (stayed.empty()) return;
  std::size_t removed = 0;
  for (const TStayedEntry& e : stayed) removed += e.Reason == TStayReason::RemovedSlot ? 1 : 0;
  std::printf("kept %zu entries in gta3.img: %zu whose names an archive the game loads earlier holds too, "
              "%zu removed slots\n",
              stayed.size(), stayed.size() - removed, removed);
  if (!verbose) return;
  for (const TStayedEntry& e : stayed) {
    const std::string why = e.Reason == TStayReason::RemovedSlot ? std::string("a removed slot")
                                                                  : "also in " + Cp1251ToUtf8(e.ShadowedBy);
    std::printf("  kept %s: %s\n", Cp1251ToUtf8(e.Name).c_str(), why.c_str());
  }
}

int RunSplitCommand(const std::string& gameDir, const std::string& name, const std::vector<std::string>& kinds,
                    bool verbose) {
  bool ticked[FileKindCount] = {};
  for (const std::string& kind : kinds) {
    const int k = KindOfExtension("." + LowerAscii(kind));
    if (k >= 0) ticked[k] = true;
  }

  TSplitRequest request;
  request.GamePath = GamePathOf(gameDir);
  request.ArchiveName = name;
  request.KindTicked = [&ticked](TFileKind kind) { return ticked[static_cast<int>(kind)]; };

  cli::InstallInterruptHandler();
  cli::TTerminalProgress progress(StderrIsTerminal());
  TSplitResult result;
  try {
    result = RunSplit(request, progress);
  } catch (const TOperationCancelled&) {
    progress.Finish();
    std::fputs("brisvane-cli: interrupted; the source archive was left as it was\n", stderr);
    return ExitInterrupted;
  } catch (const std::exception& e) {
    progress.Finish();
    return Fail(e.what());
  }
  progress.Finish();

  switch (result.Outcome) {
    case TSplitOutcome::SourceMissing:
      return Fail("no models/gta3.img in " + request.GamePath);
    case TSplitOutcome::SourceEmpty:
      return Fail("'" + result.SourcePath + "' holds no entries: there is nothing to split");
    case TSplitOutcome::Done:
      break;
  }
  std::printf("moved %d entries into %s\n", result.Moved, result.ArchiveName.c_str());
  PrintStayed(result.Stayed, verbose);
  PrintArchive("source", result.SourcePath, result.SourceSectors);
  PrintArchive("target", result.TargetPath, result.TargetSectors);
  return 0;
}

int RunListCommand(const std::string& path) {
  std::string out;
  try {
    // Read only, shared with other readers: the file is never written.
    TIMGArchive archive(path, ModeRead);
    out.reserve(archive.Data.Entries.size() * 48);
    char line[64];
    for (std::size_t i = 0; i < archive.Data.Entries.size(); ++i) {
      const TDirEntry& e = archive.Data.Entries[i];
      std::snprintf(line, sizeof line, "%6zu %8d %6d  ", i, e.Offset, e.Size);
      out += line;
      out += Cp1251ToUtf8(EntryName(e));
      out += '\n';
    }
    archive.Close();
  } catch (const std::exception& e) {
    return Fail(e.what());
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}

int RunCheckCommand(const std::string& path) {
  std::int64_t entries = 0;
  std::int64_t live = 0;
  std::int64_t bytes = 0;
  std::int64_t liveSectors = 0;
  try {
    TIMGArchive archive(path, ModeRead);  // opening validates it
    bytes = archive.Data.Stream->GetSize();
    entries = archive.EntryCount();
    for (const TDirEntry& e : archive.Data.Entries) {
      if (e.Offset == 0) continue;
      ++live;
      liveSectors += std::max(e.Size, 0);
    }
    archive.Close();
  } catch (const std::exception& e) {
    return Fail(e.what());
  }
  // A rebuild writes the smallest directory area for the live entries, then
  // their data back to back.
  const std::int64_t rebuiltSectors = SectorsFor(HeaderSize + DirEntrySize * live) + liveSectors;
  const std::int64_t reclaimable = std::max<std::int64_t>(0, (bytes / SectorSize - rebuiltSectors) * SectorSize);
  std::printf("%s: valid, %lld entries (%lld live), %lld bytes (%s), %lld bytes unreferenced\n", path.c_str(),
              static_cast<long long>(entries), static_cast<long long>(live), static_cast<long long>(bytes),
              Mib(bytes).c_str(), static_cast<long long>(reclaimable));
  return 0;
}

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
  CLI::App app{"Splits GTA San Andreas' models/gta3.img in two and inspects IMG archives.", "brisvane-cli"};
  app.set_version_flag("--version", std::string("brisvane-cli ") + BRISVANE_VERSION);
  app.require_subcommand(1);

  std::string gameDir;
  std::string name = DefaultArchiveName;
  std::vector<std::string> kinds{"txd"};
  CLI::App* split = app.add_subcommand(
      "split",
      "Move every entry of the given kinds from GAME_DIR/models/gta3.img into a new archive beside it, register "
      "it at the top of GAME_DIR/data/gta.dat and compact gta3.img.");
  split->add_option("GAME_DIR", gameDir, "The game folder (holding models/gta3.img and data/gta.dat)")->required();
  split->add_option("--name", name, "File name of the new archive in models/")->capture_default_str();
  std::vector<std::string> kindNames;
  for (const char* ext : KindExtensions) kindNames.emplace_back(ext + 1);
  split->add_option("--kinds", kinds, "Comma-separated kinds of entries to move: txd,dff,dat,ipl,col,ifp")
      ->delimiter(',')
      ->check(CLI::IsMember(kindNames, CLI::ignore_case))
      ->capture_default_str();
  bool verbose = false;
  split->add_flag("--verbose,-v", verbose, "Also name each entry of the ticked kinds that stays in gta3.img, and why");

  std::string archive;
  CLI::App* list = app.add_subcommand("list", "List the directory of an IMG archive: index, offset and size in "
                                              "sectors, name. Never writes.");
  list->add_option("ARCHIVE", archive, "The archive file")->required();
  CLI::App* check = app.add_subcommand(
      "check", "Check that a file is a valid IMG archive of version 2 and summarise it. Never writes.");
  check->add_option("ARCHIVE", archive, "The archive file")->required();

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // Help and version end with 0; every other parse error is a usage error.
    return app.exit(e) == 0 ? 0 : ExitUsage;
  }

  if (split->parsed()) return RunSplitCommand(gameDir, name, kinds, verbose);
  if (list->parsed()) return RunListCommand(archive);
  return RunCheckCommand(archive);
}
