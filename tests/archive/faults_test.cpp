// Failing system calls (injected through the fault hook): each is reported
// with file, operation and reason, and nothing already stored is lost.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "archive/imgcompaction.h"
#include "archive/imglayout.h"
#include "archive/imglayoutwriter.h"
#include "archive/imgwriter.h"
#include "archive/native_io.h"
#include "archive_util.h"

namespace brisvane {
namespace {

using namespace test;

// Installs a fault hook for the lifetime of the object.
class TFaultScope {
 public:
  explicit TFaultScope(TIOFaultHook hook) { SetIOFaultHook(std::move(hook)); }
  explicit TFaultScope(TSystemCallHook hook) { SetSystemCallHook(std::move(hook)); }
  ~TFaultScope() { SetIOFaultHook(nullptr); }
  TFaultScope(const TFaultScope&) = delete;
  TFaultScope& operator=(const TFaultScope&) = delete;
};

// A hook that fails calls of one operation on one file (any byte count when
// bytes is negative) with code, after letting the first `skip` of them pass.
// A file ending in "*" stands for every file whose path starts with the rest.
TIOFaultHook FailOn(TIMGOperation operation, std::string file, int code, int skip = 0, std::int64_t bytes = -1) {
  auto seen = std::make_shared<int>(0);
  const bool prefix = !file.empty() && file.back() == '*';
  if (prefix) file.pop_back();
  return [=](TIMGOperation op, const std::string& f, std::int64_t n) {
    const bool match = prefix ? f.rfind(file, 0) == 0 : f == file;
    if (op != operation || !match || (bytes >= 0 && n != bytes)) return 0;
    return (*seen)++ >= skip ? code : 0;
  };
}

class FaultTest : public ::testing::Test {
 protected:
  TTempDir Dir;
  std::string Img = Dir.File("gta3.img");

  std::string Input(const std::string& name, const TBytes& bytes) {
    const std::string path = Dir.File(name);
    WriteBytes(path, bytes);
    return path;
  }

  // The data of entry f{Index}: 100, 2200 or 4300 bytes and zeros to whole sectors.
  static TBytes DataOfEntry(int index) {
    return Padded(Pattern(100 + 2100 * static_cast<std::size_t>(index % 3), static_cast<std::uint32_t>(index)));
  }

  // An archive of Count small entries (f0 .. f{Count-1}), packed in directory order.
  void MakeArchive(int count) {
    std::vector<TRawEntry> slots;
    std::int64_t next = DirectorySectors(count);
    for (int i = 0; i < count; ++i) {
      const auto sectors = static_cast<std::int32_t>(DataOfEntry(i).size() / SectorSize);
      slots.push_back({static_cast<std::int32_t>(next), sectors, Numbered("f", i)});
      next += sectors;
    }
    TBytes image = MakeImage(slots, next);
    for (int i = 0; i < count; ++i) {
      const TBytes data = DataOfEntry(i);
      std::copy(data.begin(), data.end(), image.begin() + std::int64_t{slots[static_cast<std::size_t>(i)].Offset} * SectorSize);
    }
    WriteBytes(Img, image);
  }
};

// A source archive that cannot be read: the failure names the source, not
// the archive being written, and the new file is gone.
TEST_F(FaultTest, AFailedSourceReadNamesTheSource) {
  MakeArchive(2);
  TIMGReader source(Img);
  const std::string target = Dir.File("new.img");
  TFaultScope fault(FailOn(TIMGOperation::Read, Img, EIO));
  try {
    TNullFeedback none;
    TLayoutWriter(target).Write(TCompaction::LiveOrder(source), none, TPhase::Moving, "new.img");
    FAIL();
  } catch (const TIMGError& e) {
    EXPECT_EQ(e.File(), Img);
    EXPECT_EQ(e.Operation(), TIMGOperation::Read);
    EXPECT_EQ(std::string(e.what()), "cannot read '" + Img + "': " + SystemReason(EIO));
  }
  EXPECT_EQ(FolderNames(Dir.Path()), std::set<std::string>{"gta3.img"});
}

TEST_F(FaultTest, AFailedExtractionLeavesNoHalfFile) {
  MakeArchive(3);
  const std::string out = Dir.File("out.bin");
  TIMGWriter a(Img);
  {
    TFaultScope fault(FailOn(TIMGOperation::Write, out, ENOSPC));
    EXPECT_THROW(ExtractFile(a, 1, out), TIMGError);
  }
  EXPECT_FALSE(FileExists(out));
  {
    TFaultScope fault(FailOn(TIMGOperation::Create, out, EACCES));
    EXPECT_THROW(ExtractFile(a, 1, out), TIMGError);
  }
  ExtractFile(a, 1, out);
  EXPECT_EQ(ReadBytes(out), DataOfEntry(1));
}

TEST_F(FaultTest, OpenFailuresAreReported) {
  MakeArchive(1);
  const TBytes before = ReadBytes(Img);
  {
    TFaultScope fault(FailOn(TIMGOperation::Open, Img, EACCES));
    try {
      TIMGWriter a(Img);
      FAIL();
    } catch (const TIMGError& e) {
      EXPECT_EQ(std::string(e.what()), "cannot open '" + Img + "': " + SystemReason(EACCES));
    }
  }
  {
    TFaultScope fault(FailOn(TIMGOperation::Read, Img, EIO, 1));  // the directory read
    EXPECT_THROW(TIMGWriter{Img}, TIMGError);
  }
  EXPECT_EQ(ReadBytes(Img), before);
  TIMGWriter a(Img);  // not left held
  EXPECT_EQ(a.EntryCount(), 1);
}

TEST_F(FaultTest, CloseWritesNothingAfterRemovals) {
  MakeArchive(2);
  const TBytes before = ReadBytes(Img);
  TIMGWriter a(Img);
  a.RemoveEntry(0);  // in memory only
  TFaultScope fault(FailOn(TIMGOperation::Write, Img, EIO));
  EXPECT_NO_THROW(a.Close());
  EXPECT_EQ(ReadBytes(Img), before);
}

TEST_F(FaultTest, RemoveFileReportsARefusal) {
  const std::string f = Input("f", Pattern(5, 1));
  TFaultScope fault(FailOn(TIMGOperation::Delete, f, EACCES));
  try {
    RemoveFile(f);
    FAIL();
  } catch (const TIMGError& e) {
    EXPECT_EQ(std::string(e.what()), "cannot delete '" + f + "': " + SystemReason(EACCES));
  }
  EXPECT_TRUE(FileExists(f));
}

struct TRebuildFault {
  const char* Name;
  TIMGOperation Operation;
  bool OnTemp;  // the temporary file, else the archive
  int Skip;
};

class RebuildFaultTest : public FaultTest, public ::testing::WithParamInterface<TRebuildFault> {};

// Whatever step of the rebuild fails, the archive file is untouched, the
// temporary file is gone and the object stays open with its removals pending.
TEST_P(RebuildFaultTest, LeavesTheArchiveAsItWas) {
  MakeArchive(6);
  const TBytes before = ReadBytes(Img);
  const std::set<std::string> FolderNamesBefore = FolderNames(Dir.Path());
  const std::string temp = Dir.File("IMGRebuild-") + "*";
  const TRebuildFault f = GetParam();
  TIMGWriter a(Img);
  a.RemoveEntry(2);
  {
    TFaultScope fault(FailOn(f.Operation, f.OnTemp ? temp : Img, ENOSPC, f.Skip));
    TRecordingFeedback feedback;
    bool replaced = true;
    try {
      TCompaction(a).Rebuild(feedback, replaced);
      FAIL() << "the rebuild did not fail";
    } catch (const TIMGError& e) {
      EXPECT_EQ(e.Operation(), f.Operation);
      EXPECT_EQ(e.SystemCode(), ENOSPC);
    }
    EXPECT_FALSE(replaced);
  }
  EXPECT_EQ(FolderNames(Dir.Path()), FolderNamesBefore);
  EXPECT_EQ(FileBytes(a), before);
  EXPECT_EQ(a.EntryCount(), 6);
  TDirEntry e = a.Entries().at(2);
  EXPECT_EQ(e.Offset, 0);
  EXPECT_EQ(a.SizeInSectors(), static_cast<std::int32_t>(before.size() / 2048));  // still open
  TNullFeedback none;
  TCompaction(a).Rebuild(none);
  EXPECT_EQ(a.EntryCount(), 5);
}

std::vector<TRebuildFault> RebuildFaults() {
  std::vector<TRebuildFault> faults = {
      {"CreateTemp", TIMGOperation::Create, true, 0},   {"WriteDirectoryArea", TIMGOperation::Write, true, 0},
      {"WriteData", TIMGOperation::Write, true, 1},  // the first after the directory's
      {"ReadData", TIMGOperation::Read, false, 1},  // the second run
      {"SyncTemp", TIMGOperation::Sync, true, 0},       {"Replace", TIMGOperation::Rename, true, 0}};
#ifdef _WIN32
  // Windows renames no open file: the copy is closed first. Elsewhere it stays
  // open (and locked) until it is in place, durable already.
  faults.push_back({"CloseTemp", TIMGOperation::Close, true, 0});
#endif
  return faults;
}

INSTANTIATE_TEST_SUITE_P(Steps, RebuildFaultTest, ::testing::ValuesIn(RebuildFaults()),
                         [](const auto& row) { return std::string(row.param.Name); });

// Once the new copy has taken the archive's place, a failure to make the
// folder durable (its flush after the rename), or to reopen the archive, is
// reported, and the caller learns that the copy is in place.
TEST_F(FaultTest, ARebuildThatFailsAfterTheRenameSaysTheCopyIsInPlace) {
  std::vector<std::pair<const char*, TSystemCallHook>> afterTheRename = {
      {"reopening", [this](TSystemCall call, TIMGOperation, const std::string& f, std::int64_t) {
         return call == TSystemCall::Open && f == Img ? ENOSPC : 0;
       }},
  };
#ifndef _WIN32
  // (Windows renames write-through: no folder flush of its own.)
  const std::string folder = Dir.Path().string();
  afterTheRename.emplace_back("folder flush",
                              [folder](TSystemCall call, TIMGOperation, const std::string& f, std::int64_t) {
                                return call == TSystemCall::FlushFolder && f == folder ? EIO : 0;
                              });
#endif
  for (const auto& [label, hook] : afterTheRename) {
    SCOPED_TRACE(label);
    MakeArchive(6);
    TIMGWriter a(Img);
    a.RemoveEntry(2);
    bool replaced = false;
    {
      TFaultScope fault(hook);
      TNullFeedback none;
      EXPECT_THROW(TCompaction(a).Rebuild(none, replaced), TIMGError);
    }
    EXPECT_TRUE(replaced);
    a.Close();
    EXPECT_EQ(HeaderOf(ReadBytes(Img)).Count, 5);
  }
}

// The system's code for a name that exists already.
#ifdef _WIN32
constexpr int ExistsCode = 80;  // ERROR_FILE_EXISTS
#else
constexpr int ExistsCode = EEXIST;
#endif

TEST_F(FaultTest, ATemporaryNameThatIsTakenIsSkipped) {
  MakeArchive(3);
  TIMGWriter a(Img);
  a.RemoveEntry(1);
  {
    // The first name tried exists by the time it is created.
    int creates = 0;
    TFaultScope fault([&](TSystemCall call, TIMGOperation, const std::string& f, std::int64_t) {
      if (call != TSystemCall::Open || f.find("IMGRebuild-") == std::string::npos) return 0;
      return creates++ == 0 ? ExistsCode : 0;
    });
    TNullFeedback none;
    TCompaction(a).Rebuild(none);
    EXPECT_EQ(creates, 2);
  }
  EXPECT_EQ(a.EntryCount(), 2);
  EXPECT_EQ(FolderNames(Dir.Path()).count("gta3.img"), 1u);
  for (const std::string& name : FolderNames(Dir.Path())) EXPECT_EQ(name.find("IMGRebuild"), std::string::npos);
}

}  // namespace
}  // namespace brisvane

namespace brisvane {
namespace {

using namespace test;

// ---------------------------------------------------------------------------
// Every system call of the backends asks the hook first, and one it fails
// goes the way a real failure of that call goes: reported with the file and
// the operation, or (where the failure changes nothing) passed over.

#ifdef _WIN32
constexpr int FailureCode = 29;  // ERROR_WRITE_FAULT
#else
constexpr int FailureCode = EIO;
#endif

struct TCallCase {
  TSystemCall Call;
  // Something that makes the call, in a folder holding "a" (a file of 5000
  // bytes); the file the call is made on, relative to that folder ("" for
  // the folder itself).
  std::function<void(const std::string& folder)> Act;
  const char* On;
  TIMGOperation Operation;  // what its failure is reported as
  bool PassedOver = false;  // its failure changes nothing, and nothing is reported
};

std::string In(const std::string& folder, const std::string& name) { return folder + PathSeparator() + name; }

// A stream of "a" positioned for a first read, which places the handle.
void ReadAt(const std::string& folder, std::int64_t at) {
  TAPIFileStream s(In(folder, "a"), TOpenMode::Read);
  char byte = 0;
  s.Seek(at);
  s.ReadExact(&byte, 1);
}

#ifndef _WIN32
void ReplaceA(const std::string& folder) {
  TReplacement r(In(folder, "a"), "t-");
  r.Stream().Write("new", 3);
  r.Commit();
}
#endif

std::vector<TCallCase> CallCases() {
  using C = TSystemCall;
  using O = TIMGOperation;
  const auto open = [](const std::string& f) { TAPIFileStream(In(f, "a"), TOpenMode::Open).Close(); };
  std::vector<TCallCase> cases = {
      {C::Open, open, "a", O::Open},
      {C::Inspect, open, "a", O::Open},
      {C::Truncate, [](const std::string& f) { TAPIFileStream(In(f, "a"), TOpenMode::Open).Truncate(10); }, "a",
       O::Write},
      {C::Read, [](const std::string& f) { ReadAt(f, 0); }, "a", O::Read},
      {C::Write, [](const std::string& f) { TAPIFileStream(In(f, "a"), TOpenMode::Open).Write("x", 1); }, "a",
       O::Write},
      {C::Seek, [](const std::string& f) { ReadAt(f, 100); }, "a", O::Seek},
      {C::Size, [](const std::string& f) { TAPIFileStream(In(f, "a"), TOpenMode::Read).GetSize(); }, "a", O::Size},
      {C::Flush, [](const std::string& f) { TAPIFileStream(In(f, "a"), TOpenMode::Open).Sync(); }, "a", O::Sync},
      {C::Close, open, "a", O::Close},
      {C::Rename, [](const std::string& f) { RenameNew(In(f, "a"), In(f, "b")); }, "a", O::Rename},
      {C::Unlink, [](const std::string& f) { RemoveFile(In(f, "a")); }, "a", O::Delete},
      {C::Status, [](const std::string& f) { FileExists(In(f, "a")); }, "a", O::Open},
      {C::ReadFolder, [](const std::string& f) { FolderEntries(f); }, "", O::Read},
      {C::FreeSpace, [](const std::string& f) { FreeSpace(f); }, "", O::Space},
  };
#ifdef _WIN32
  cases.push_back({C::Link, [](const std::string& f) { HardLink(In(f, "a"), In(f, "b")); }, "a", O::Link});
  cases.push_back({C::SetAttributes, [](const std::string& f) {
                     native::SetReadOnly(In(f, "a"), true);
                     try {
                       TReadOnlyFiles files({In(f, "a")});
                     } catch (...) {
                       native::SetReadOnly(In(f, "a"), false);  // the folder goes when the test ends
                       throw;
                     }
                   }, "a", O::Attributes});
#else
  const std::vector<TCallCase> posix = {
      {C::Lock, open, "a", O::Open},
      {C::StartWriteback, [](const std::string& f) { TAPIFileStream(In(f, "a"), TOpenMode::Open).StartWriteback(); },
       "a", O::Sync, true},
      // The folder's flush after a rename: the rename stands, its durability is what failed.
      {C::OpenFolder, [](const std::string& f) { ReplaceA(f); }, "", O::Sync},
      {C::FlushFolder, [](const std::string& f) { ReplaceA(f); }, "", O::Sync},
      {C::CloseFolder, [](const std::string& f) { ReplaceA(f); }, "", O::Close, true},
      {C::Link, [](const std::string& f) { HardLink(In(f, "a"), In(f, "b")); }, "a", O::Link},
      {C::Chmod, [](const std::string& f) { ReplaceA(f); }, "t-*", O::Write},
      {C::Chown, [](const std::string& f) { ReplaceA(f); }, "t-*", O::Write},
  };
  cases.insert(cases.end(), posix.begin(), posix.end());
#endif
  return cases;
}

class SystemCallTest : public ::testing::TestWithParam<TCallCase> {};

TEST_P(SystemCallTest, FailsOnItsOwnAsTheSystemWouldFailIt) {
  const TCallCase& c = GetParam();
  TTempDir dir;
  const std::string folder = dir.Path().string();
  WriteBytes(In(folder, "a"), Pattern(5000, 1));
  const std::string on = std::string(c.On).empty() ? folder : In(folder, c.On);
  const bool prefix = on.ends_with('*');
  const std::string file = prefix ? on.substr(0, on.size() - 1) : on;
  int asked = 0;
  TFaultScope fault([&](TSystemCall call, TIMGOperation op, const std::string& f, std::int64_t) {
    const bool match = prefix ? f.rfind(file, 0) == 0 : f == file;
    if (call != c.Call || !match || asked++ > 0) return 0;
    EXPECT_EQ(op, c.Operation) << "asked with another operation";
    return FailureCode;
  });
  if (c.PassedOver) {
    EXPECT_NO_THROW(c.Act(folder));
  } else {
    try {
      c.Act(folder);
      ADD_FAILURE() << "the failure was not reported";
    } catch (const TIMGError& e) {
      EXPECT_EQ(e.SystemCode(), FailureCode) << e.what();
      EXPECT_EQ(e.Operation(), c.Operation) << e.what();
      const std::string name = FileNamePart(e.File());
      EXPECT_TRUE(prefix ? name.starts_with(FileNamePart(file)) : name == FileNamePart(file)) << e.what();
    }
  }
  EXPECT_GT(asked, 0) << "the call never asked the hook";
}

INSTANTIATE_TEST_SUITE_P(Calls, SystemCallTest, ::testing::ValuesIn(CallCases()),
                         [](const auto& row) {
                           std::string name = SystemCallName(row.param.Call);
                           std::erase(name, ' ');
                           return name;
                         });

// Every call the backends make has its row above.
TEST(SystemCalls, EveryOneHasACase) {
  std::set<TSystemCall> covered;
  for (const TCallCase& c : CallCases()) covered.insert(c.Call);
  for (int i = 0; i <= static_cast<int>(TSystemCall::SetAttributes); ++i) {
    const auto call = static_cast<TSystemCall>(i);
#ifdef _WIN32
    const bool made = call != TSystemCall::Lock && call != TSystemCall::StartWriteback && call != TSystemCall::OpenFolder &&
                      call != TSystemCall::FlushFolder && call != TSystemCall::CloseFolder &&
                      call != TSystemCall::Chmod && call != TSystemCall::Chown;
#else
    const bool made = call != TSystemCall::SetAttributes;
#endif
    EXPECT_EQ(covered.count(call), made ? 1u : 0u) << SystemCallName(call);
  }
}

}  // namespace
}  // namespace brisvane
