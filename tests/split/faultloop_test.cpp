// Every call the library makes to the system fails in turn, for a split and
// for a merge: once (transient), from then on (persistent), and (POSIX) as a
// kill of the process there. Call N fails for N = 1, 2, ... until a run makes
// fewer than N calls. After each run one check: the game finds every name as
// before with the same bytes, no entry's data is lost, the files are either
// as before or as a clean run leaves them (no temporary file, gta.dat naming
// the new archive exactly when it holds the moved entries), and a rerun then
// finishes the job or refuses with nothing changed.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <ostream>
#include <optional>
#include <string>
#include <vector>

#include "archive/imgwriter.h"
#include "common/executables.h"
#include "common/faultloop.h"
#include "common/gamereference.h"
#include "common/gameview.h"
#include "game/loader.h"
#include "split/merge.h"
#include "split/preamble.h"
#include "split/journal.h"
#include "split/killpoints.h"
#include "split/split.h"
#include "split/split_testutil.h"

namespace brisvane::test {
namespace {

namespace fs = std::filesystem;

// Every file under a folder, by relative path, with its bytes; the game's
// executable by its size and its header alone: the runs only read a few of
// its bytes, and it is megabytes (of zeros, here) that every check would
// read again.
using TFiles = std::map<std::string, TBytes>;

TFiles FilesOf(const std::string& root) {
  TFiles files;
  for (const auto& item : fs::recursive_directory_iterator(fs::path(root))) {
    if (!item.is_regular_file()) continue;
    const std::u8string relative = fs::relative(item.path(), fs::path(root)).generic_u8string();
    const std::string path(relative.begin(), relative.end());
    if (path == "gta_sa.exe") {
      std::ifstream in(item.path(), std::ios::binary);
      TBytes head(4096);
      in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
      head.resize(static_cast<std::size_t>(in.gcount()));
      const std::string size = std::to_string(item.file_size());
      head.insert(head.end(), size.begin(), size.end());
      files[path] = std::move(head);
    } else {
      files[path] = ReadBytes(item.path().string());
    }
  }
  return files;
}

// A folder in memory where the system has one: the runs make their files
// durable, which costs a disk flush each time on a real disk.
std::filesystem::path FastFolder() {
  std::error_code ec;
  if (std::filesystem::is_directory("/dev/shm", ec)) return "/dev/shm";
  return std::filesystem::temp_directory_path();
}

// What the game loads is as before (the reference's rules). A split may
// show names that only an existing archive it registers holds; a merge may
// show none (Exact). A run stopped between its two file replacements may
// leave COL, RRR and SCM entries loaded twice with the same bytes (Between).
void ExpectViewKept(const TGameLoad& now, const TGameLoad& before, bool exact, bool between = true) {
  EXPECT_EQ(LoadDifference(before, now, TLoadLeeway{between, !exact}), "");
}

// The files of the archives the game loads.
std::vector<std::string> LoadedArchives(const TGame& game) {
  std::vector<std::string> paths;
  for (const TGameArchive& a : GameArchives(game.Path)) {
    if (a.Loaded && a.Path) paths.push_back(*a.Path);
  }
  return paths;
}

// ---------------------------------------------------------------------------
// The runs under test and their game folders.

const std::vector<TFixtureEntry> SourceEntries = {
    {"car.txd", 2}, {"car.dff", 1},   {"gone.txd", 2, true}, {"CAR.TXD", 1},
    {"shared.txd", 1}, {"empty.txd", 0}, {"map.ipl", 1},     {"road.dff", 1},
    {"road.col", 2},   {"car.dff.bak", 1},
};
// LF line ends and no end after the last line: both come back byte for byte.
const std::string LfGtaDat = "IMG MODELS\\GTA_INT.IMG\nIDE DATA\\MAPS\\GENERIC.IDE";

TGame NewArchiveGame(const TTempDir& dir, const std::string& name) {
  const TGame game = MakeGame(dir, name, SourceEntries, LfGtaDat);
  WriteBytes(game.Models() + "/gta_int.img", BuildImage({{"SHARED.TXD", 1}, {"int.dff", 1}}, 100));
  return game;
}

// An archive of that name exists already and gta.dat does not name it: its
// directory is full, so that the moves grow it over its lowest data.
TGame ExistingArchiveGame(const TTempDir& dir, const std::string& name) {
  const TGame game = NewArchiveGame(dir, name);
  std::vector<TFixtureEntry> own = {{"car.txd", 3}};
  for (int i = 0; own.size() < 62; ++i) own.push_back({"own" + std::to_string(i) + ".col", 1});
  WriteBytes(game.Target(), BuildImage(own, 300));
  return game;
}

// An archive of that name that gta.dat names already.
TGame RegisteredArchiveGame(const TTempDir& dir, const std::string& name) {
  const TGame game = MakeGame(dir, name, SourceEntries, "IMG MODELS\\GTA3_2.IMG\r\n" + LfGtaDat);
  WriteBytes(game.Target(), BuildImage({{"road.dff", 1}, {"own.col", 2}}, 400));
  return game;
}

// fastman92's limit adjuster gives the game 12 archive slots and gta.dat
// names 8 archives: with the fixed ones 11 are taken, and the new archive
// takes the 12th.
TGame AdjustedLimitGame(const TTempDir& dir, const std::string& name) {
  std::string gtaDat;
  for (int i = 0; i < 7; ++i) gtaDat += "IMG MODELS\\M" + std::to_string(i) + ".IMG\r\n";
  const TGame game = MakeGame(dir, name, SourceEntries, gtaDat + LfGtaDat);
  // On 1.0 US, the build whose archive limit the adjuster raises.
  WriteExecutable(game.Path + "/gta_sa.exe", TGameBuild::Us10Compact);
  WriteBytes(game.Path + "/$fastman92limitAdjuster.asi", AsBytes("MZ"));
  WriteBytes(game.Path + "/fastman92limitAdjuster_GTASA.ini",
             AsBytes("[IMG LIMITS]\r\nMax number of IMG archives = 12\r\n"));
  // The 9th archive, which only the plugin lets the game load.
  WriteBytes(game.Models() + "/m6.img", BuildImage({{"ninth.dff", 1}, {"road.dff", 2}}, 500));
  return game;
}

// COL entries too: the game loads each, from both archives for the moment
// between the new archive's registration and gta3.img's replacement.
const std::vector<TFileKind> MovedKinds = {TFileKind::Txd, TFileKind::Dff, TFileKind::Col};

// A split that is complete but says it could not confirm that on disk (a
// call failed after gta3.img was replaced): the failure is reported, as
// the loops want it, though not by an error.
struct TUnconfirmed : std::runtime_error {
  TUnconfirmed() : std::runtime_error("the split is complete, but unconfirmed on disk") {}
};

void Split(const TGame& game) {
  TNullFeedback quiet;
  const std::vector<TFileKind> kinds = MovedKinds;
  const TSplitResult result = RunSplit(TSplitRequest{game.Path, "", [kinds](TFileKind k) {
                                                       return std::find(kinds.begin(), kinds.end(), k) != kinds.end();
                                                     }},
                                       quiet);
  if (result.Unconfirmed) throw TUnconfirmed();
}

void Merge(const TGame& game) {
  TNullFeedback quiet;
  RunMerge(TMergeRequest{game.Path, ""}, quiet);
}

// A folder a split made, to be merged back.
TGame SplitGame(const TTempDir& dir, const std::string& name) {
  const TGame game = ExistingArchiveGame(dir, name);
  Split(game);
  return game;
}

// The same folder after a split into its 12th slot, to be merged back.
TGame AdjustedSplitGame(const TTempDir& dir, const std::string& name) {
  const TGame game = AdjustedLimitGame(dir, name);
  Split(game);
  return game;
}

using TMake = std::function<TGame(const TTempDir&, const std::string&)>;

struct TLoopCase {
  const char* Label;
  TMake Make;
  std::function<void(const TGame&)> Run;
  bool Merge = false;
  // The folder a killed split began from, when Make leaves one a split
  // killed right after registering the new archive left: the run takes that
  // split back first.
  TMake Unkilled = {};
};

#ifndef _WIN32
// Make's folder after a split killed right after it registered the new archive.
TMake Killed(const TMake& make) {
  return [make](const TTempDir& dir, const std::string& name) {
    const TGame game = make(dir, name);
    EXPECT_TRUE(KilledWhere(RightAfterRegistering(), [&game] { Split(game); })) << "the kill never came";
    return game;
  };
}
#endif

const std::vector<TLoopCase> LoopCases = {
    {"SplitIntoANewArchive", NewArchiveGame, Split},
    {"SplitIntoAnExistingArchive", ExistingArchiveGame, Split},
    {"SplitIntoARegisteredArchive", RegisteredArchiveGame, Split},
    {"MergeBack", SplitGame, Merge, true},
    {"SplitPastTheEighthSlot", AdjustedLimitGame, Split},
    {"MergeBackPastTheEighthSlot", AdjustedSplitGame, Merge, true},
#ifndef _WIN32
    // The takeback of a killed split: by the way back, and by a rerun.
    {"TakeBackOfAKilledSplit", Killed(NewArchiveGame), Merge, true, NewArchiveGame},
    {"TakeBackOfAKilledSplitOverAnExistingArchive", Killed(ExistingArchiveGame), Merge, true, ExistingArchiveGame},
    {"SplitAgainAfterAKilledSplit", Killed(NewArchiveGame), Split, false, NewArchiveGame},
#endif
};

// ---------------------------------------------------------------------------
// What a run must leave.

// The folder before the run and after a clean one.
struct TReference {
  TGameLoad View;  // what the game loads, before
  std::multiset<std::pair<std::string, TBytes>> Data;  // every entry's data, before
  TFiles Before;
  TFiles After;
  std::string AfterPath;  // the folder a clean run left
  TFiles Original;        // the folder a killed split began from (Unkilled)
};

TReference ReferenceOf(const TLoopCase& c, const TTempDir& dir) {
  TReference ref;
  const TGame game = c.Make(dir, "reference");
  ref.View = GameLoad(game.Path);
  ref.Data = LiveContents(c.Merge ? std::vector<std::string>{game.Source(), game.Target()}
                                  : std::vector<std::string>{game.Source()});
  ref.Before = FilesOf(game.Path);
  if (c.Unkilled) {
    // What the game loaded, and from what data, before the killed split.
    const TGame original = c.Unkilled(dir, "original");
    ref.View = GameLoad(original.Path);
    ref.Data = LiveContents(LoadedArchives(original));
    ref.Original = FilesOf(original.Path);
  }
  c.Run(game);
  ref.After = FilesOf(game.Path);
  ref.AfterPath = game.Path;
  // The killed split left COL entries loaded twice, which its takeback loads once.
  ExpectViewKept(GameLoad(game.Path), ref.View, c.Merge, bool(c.Unkilled));
  return ref;
}

bool IsMergeRecord(const std::string& path) { return path.ends_with(MergeRecordSuffix); }

// A merge stopped after gta3.img took the archive's entries: its record is
// there, gta3.img is as the clean run leaves it, and every other file is as
// before or as after.
bool IsHalfMerged(const TFiles& files, const TReference& ref) {
  bool record = false;
  for (const auto& [path, bytes] : files) {
    if (IsMergeRecord(path)) {
      record = true;
      continue;
    }
    const auto before = ref.Before.find(path);
    const auto after = ref.After.find(path);
    if (path == "models/gta3.img") {
      if (after == ref.After.end() || bytes != after->second) return false;
    } else if (!(before != ref.Before.end() && bytes == before->second) &&
               !(after != ref.After.end() && bytes == after->second)) {
      return false;
    }
  }
  return record;
}

// A temporary file of a run (its name as the runs make them), which a
// failure in its own removal leaves for the next run to remove, or the
// journal of a split that a failure after gta3.img's replacement left, which
// the next run finishes.
bool IsTemporaryFile(const std::string& path) {
  const std::string name = FileNamePart(path);
  if (name.ends_with(SplitJournalSuffix)) return true;
  for (const char* prefix : {RebuildTemporaryPrefix, NewArchiveTemporaryPrefix, GtaDatTemporaryPrefix,
                             MergeRecordTemporaryPrefix, ProbeTemporaryPrefix, BackupTemporaryPrefix,
                             SplitJournalTemporaryPrefix}) {
    if (IsTemporaryName(name, prefix)) return true;
  }
  return false;
}

TFiles WithoutTemporaryFiles(TFiles files) {
  std::erase_if(files, [](const auto& file) { return IsTemporaryFile(file.first); });
  return files;
}

// Every archive the run wrote (its file is not as before) is laid out so
// that no link the game reads along is broken.
void ExpectNoBrokenLinkWritten(const TGame& game, const TGameLoad& now, const TReference& ref) {
  // By relative path, letter case aside: the game's spelling of a path is
  // not the folder's where the file system ignores case.
  std::map<std::string, const TBytes*> before;
  for (const auto& [path, bytes] : ref.Before) before[LowerAscii(path)] = &bytes;
  for (const std::string& path : now.Paths) {
    if (path.empty()) continue;
    const std::string relative = LowerAscii(fs::relative(fs::path(path), fs::path(game.Path)).generic_string());
    const auto was = before.find(relative);
    if (was != before.end() && *was->second == ReadBytes(path)) continue;
    EXPECT_EQ(now.BrokenIn(path), 0) << relative << " has broken links";
  }
}

// The one check after a run that failed at some call.
void CheckPromise(const TLoopCase& c, const TGame& game, const TReference& ref, TFaultMode mode) {
  // (A killed split shows the entries of an existing archive it registered, until it is taken back.)
  ExpectViewKept(GameLoad(game.Path), ref.View, c.Merge && !c.Unkilled);
  ExpectNoBrokenLinkWritten(game, GameLoad(game.Path), ref);
  EXPECT_TRUE(Keeps(LiveContents(LoadedArchives(game)), ref.Data)) << "an entry's data is in no archive the game loads";
  const TFiles files = FilesOf(game.Path);
  if (mode == TFaultMode::Transient) {
    // One failure, and the run cleaned up after it: the files are as they
    // were, or as a clean run leaves them (the failure came after the last
    // step that matters), or a merge is half done and says so. A temporary
    // file whose own removal failed is left for the rerun (checked below).
    const TFiles kept = WithoutTemporaryFiles(files);
    const bool asBefore = kept == ref.Before;
    const bool asAfter = kept == ref.After;
    // A killed split is taken back as far as it went (its journal stays
    // while it is not taken back whole), or was, and the split began anew
    // and took itself back.
    const bool stopped =
        std::any_of(files.begin(), files.end(), [](const auto& f) { return f.first.ends_with(SplitJournalSuffix); });
    const bool killedSplit = c.Unkilled && (stopped || kept == ref.Original);
    EXPECT_TRUE(asBefore || asAfter || killedSplit || (c.Merge && IsHalfMerged(kept, ref)))
        << "the files are neither as before nor as after the run";
  }

  // A rerun finishes the job, or refuses and changes nothing.
  try {
    c.Run(game);
  } catch (const TRunError&) {
    // (The temporary files a failure left go first.)
    EXPECT_EQ(FilesOf(game.Path), WithoutTemporaryFiles(files)) << "a refused rerun changed a file";
  }
  const TFiles done = FilesOf(game.Path);
  EXPECT_EQ(LoadDifference(GameLoad(ref.AfterPath), GameLoad(game.Path)), "");
  ExpectNoBrokenLinkWritten(game, GameLoad(game.Path), ref);
  EXPECT_TRUE(Keeps(LiveContents(LoadedArchives(game)), ref.Data));
  // The same files as after a clean run: no temporary file, the same
  // gta.dat and gta3.img; a new archive that a killed run began may hold
  // bytes no entry names, but the same entries.
  std::set<std::string> names, expected;
  for (const auto& f : done) names.insert(f.first);
  for (const auto& f : ref.After) expected.insert(f.first);
  EXPECT_EQ(names, expected);
  for (const auto& [path, bytes] : ref.After) {
    const auto found = done.find(path);
    if (found == done.end()) continue;
    if (path.ends_with(".img") && path != "models/gta3.img" && path != "models/gta_int.img") {
      EXPECT_EQ(LiveContents({game.Path + "/" + path}), LiveContents({ref.AfterPath + "/" + path})) << path;
    } else {
      EXPECT_EQ(found->second, bytes) << path;
    }
  }
}

// What a split killed at some call left, as info and the way back find it
// (on a copy of the folder): info lists a stopped split exactly when its
// journal is there, and the way back takes it back (or finishes it and
// merges) or is refused with nothing changed; then the game loads what it
// loaded before the split, from the same data, and no journal is left.
void CheckWayBackAfterAKill(const TGame& game, const TReference& ref) {
  const TFiles killed = FilesOf(game.Path);
  const bool journal =
      std::any_of(killed.begin(), killed.end(), [](const auto& f) { return f.first.ends_with(SplitJournalSuffix); });
  const std::vector<TStoppedSplit> stopped = StoppedSplits(game.Path);
  ASSERT_EQ(stopped.size(), journal ? 1u : 0u);
  if (journal) {
    EXPECT_FALSE(stopped[0].Held);
  }
  const TGame back{game.Path + "-back"};
  fs::copy(fs::path(game.Path), fs::path(back.Path), fs::copy_options::recursive);
  try {
    Merge(back);
  } catch (const TRunError&) {
    // Nothing to take back, and nothing to merge: only leftovers may have gone.
    EXPECT_FALSE(journal) << "a stopped split not taken back";
    EXPECT_EQ(WithoutTemporaryFiles(FilesOf(back.Path)), WithoutTemporaryFiles(killed));
  }
  EXPECT_TRUE(StoppedSplits(back.Path).empty());
  // (An existing archive the split registered shows its own entries: the way back keeps them.)
  EXPECT_EQ(LoadDifference(ref.View, GameLoad(back.Path), TLoadLeeway{true, true}), "");
  EXPECT_TRUE(Keeps(LiveContents(LoadedArchives(back)), ref.Data)) << "the way back lost an entry's data";
  fs::remove_all(fs::path(back.Path));
}

// ---------------------------------------------------------------------------
// The loops.

struct TLoopParam {
  TLoopCase Case;
  TFaultMode Mode;
};

std::string ParamName(const ::testing::TestParamInfo<TLoopParam>& info) {
  return std::string(info.param.Case.Label) + FaultModeName(info.param.Mode);
}

void PrintTo(const TLoopParam& param, std::ostream* out) { *out << ParamName({param, 0}); }

std::vector<TLoopParam> LoopParams() {
  std::vector<TLoopParam> params;
  for (const TLoopCase& c : LoopCases) {
    for (const TFaultMode mode : FaultModes()) params.push_back({c, mode});
  }
  return params;
}

// Runs the case with call N failing as the mode says; true when call N came.
// Failing: what call N was (unknown to the killed run's parent).
bool FailedAt(const TLoopCase& c, const TGame& game, int n, TFaultMode mode, std::string& failing) {
  // (A merge that failed after gta3.img took the entries says it is unfinished: a TRunError.)
  const TFaultedRun run = RunFailingAt(n, mode, DiskFullCode, [&] { c.Run(game); });
  failing = run.Failing;
  return run.Reached;
}

class FaultLoopTest : public ::testing::TestWithParam<TLoopParam> {};

TEST_P(FaultLoopTest, EveryCallFailsInTurnAndThePromiseHolds) {
  const TLoopCase& c = GetParam().Case;
  const TFaultMode mode = GetParam().Mode;
  TTempDir dir(FastFolder());
  const TReference ref = ReferenceOf(c, dir);
  int n = 1;
  for (;; ++n) {
    SCOPED_TRACE("call " + std::to_string(n));
    std::string failing;
    const TGame game = c.Make(dir, "game" + std::to_string(n));
    const bool reached = FailedAt(c, game, n, mode, failing);
    SCOPED_TRACE("call " + std::to_string(n) + " was: " + (failing.empty() ? "(in the killed run)" : failing));
    if (!reached) {
      // The run made fewer calls: it ran to its end unfaulted.
      EXPECT_EQ(FilesOf(game.Path), ref.After);
      break;
    }
    // info and the way back after a split killed at call N.
    if (mode == TFaultMode::Kill && !c.Merge && !c.Unkilled) CheckWayBackAfterAKill(game, ref);
    CheckPromise(c, game, ref, mode);
    fs::remove_all(fs::path(game.Path));
    if (HasFailure()) break;  // one broken call is enough to read
  }
  EXPECT_GT(n, 20) << "the run made suspiciously few calls";
  std::printf("[ %s ] %d calls\n", ParamName({GetParam(), 0}).c_str(), n - 1);
}

INSTANTIATE_TEST_SUITE_P(Runs, FaultLoopTest, ::testing::ValuesIn(LoopParams()), ParamName);

}  // namespace
}  // namespace brisvane::test
