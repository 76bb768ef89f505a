// Windows only: share-mode exclusivity as other programs see it, file names
// outside ASCII, the atomic replace, and drive-letter game paths.

#include <windows.h>
#undef ReplaceFile  // the library's, not the Win32 macro

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "archive/apifilestream.h"
#include "archive/fileops.h"
#include "archive/imgcompaction.h"
#include "archive/imgwriter.h"
#include "archive/imgerror.h"
#include "archive/imgformat.h"
#include "archive/iofaults.h"
#include "archive/native_io.h"
#include "common/archiveaccess.h"
#include "common/images.h"
#include "common/testutil.h"
#include "game/folder.h"

namespace brisvane {
namespace {

using namespace test;
namespace fs = std::filesystem;

// The library takes paths as UTF-8; std::filesystem holds them as UTF-16.
std::string Utf8(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// Whole-file access by wide name, independent of the library.
TBytes ReadWide(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + Utf8(path));
  return TBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteWide(const fs::path& path, const TBytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + Utf8(path));
}

// Another program's open: full sharing on its side, so only our share mode can refuse it.
HANDLE ForeignOpen(const fs::path& path, DWORD access, DWORD share) {
  return ::CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

class Win32Test : public ::testing::Test {
 protected:
  TTempDir Dir;
};

TEST_F(Win32Test, AHeldFileKeepsEveryOtherOpenerOut) {
  const fs::path path = Dir.Path() / "gta3.img";
  WriteWide(path, Pattern(4096, 1));
  {
    TAPIFileStream holder(Utf8(path), TOpenMode::Open);
    for (const DWORD access : {DWORD{GENERIC_READ}, DWORD{GENERIC_READ | GENERIC_WRITE}, DWORD{DELETE}}) {
      const HANDLE other = ForeignOpen(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
      EXPECT_EQ(other, INVALID_HANDLE_VALUE) << "access " << access;
      EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
      if (other != INVALID_HANDLE_VALUE) ::CloseHandle(other);
    }
  }
  const HANDLE after = ForeignOpen(path, GENERIC_READ, 0);
  EXPECT_NE(after, INVALID_HANDLE_VALUE) << "the handle was not released";
  if (after != INVALID_HANDLE_VALUE) ::CloseHandle(after);
}

TEST_F(Win32Test, AFileAnotherProgramHoldsIsReportedInUseAndLeftAlone) {
  const fs::path path = Dir.Path() / "gta3.img";
  WriteWide(path, Pattern(2048, 2));
  const HANDLE other = ForeignOpen(path, GENERIC_READ, 0);
  ASSERT_NE(other, INVALID_HANDLE_VALUE);
  for (const TOpenMode mode : {TOpenMode::Open, TOpenMode::Create}) {
    try {
      TAPIFileStream stream(Utf8(path), mode);
      ADD_FAILURE() << "opened a file another program holds, mode " << static_cast<int>(mode);
    } catch (const TIMGError& e) {
      EXPECT_EQ(e.Kind(), TIMGErrorKind::InUse);
      EXPECT_EQ(e.SystemCode(), ERROR_SHARING_VIOLATION);
      EXPECT_NE(std::string(e.what()).find("in use"), std::string::npos) << e.what();
    }
  }
  try {
    RemoveFile(Utf8(path));
    ADD_FAILURE() << "deleted a held file";
  } catch (const TIMGError& e) {
    EXPECT_EQ(e.Kind(), TIMGErrorKind::InUse);
    EXPECT_EQ(e.Operation(), TIMGOperation::Delete);
  }
  ::CloseHandle(other);
  EXPECT_EQ(ReadWide(path), Pattern(2048, 2));  // TOpenMode::Create did not empty it
}

TEST_F(Win32Test, ReplaceFileReplacesAnExistingFile) {
  const fs::path from = Dir.Path() / "IMGRebuild.tmp";
  const fs::path to = Dir.Path() / "gta3.img";
  WriteWide(from, Pattern(300, 1));
  WriteWide(to, Pattern(5000, 2));
  ReplaceFile(Utf8(from), Utf8(to));
  EXPECT_FALSE(fs::exists(from));
  EXPECT_EQ(ReadWide(to), Pattern(300, 1));
}

TEST_F(Win32Test, ReplaceFileOverAHeldFileFailsAndKeepsBoth) {
  const fs::path from = Dir.Path() / "IMGRebuild.tmp";
  const fs::path to = Dir.Path() / "gta3.img";
  WriteWide(from, Pattern(300, 1));
  WriteWide(to, Pattern(5000, 2));
  {
    TAPIFileStream holder(Utf8(to), TOpenMode::Open);
    try {
      ReplaceFile(Utf8(from), Utf8(to));
      ADD_FAILURE() << "replaced a held file";
    } catch (const TIMGError& e) {
      EXPECT_EQ(e.Operation(), TIMGOperation::Rename);
      EXPECT_NE(e.SystemCode(), 0);
    }
  }
  EXPECT_EQ(ReadWide(from), Pattern(300, 1));
  EXPECT_EQ(ReadWide(to), Pattern(5000, 2));
}

// A game installed under a folder name outside ASCII (a Russian user's "Игры"):
// open, rebuild, reopen and extract there, and find the files under their
// real names with nothing written under a garbled one.
TEST_F(Win32Test, ArchivesInAFolderNamedOutsideAsciiWork) {
  const fs::path folder = Dir.Path() / fs::path(u8"Игры") / "models";
  fs::create_directories(folder);
  const fs::path img = folder / "gta3.img";
  TBytes car = Pattern(5000, 7);
  car.resize(3 * SectorSize, 0);
  TBytes image = MakeImage({{1, 3, "car.dff"}, {4, 1, "old.dff"}}, 5);
  std::copy(car.begin(), car.end(), image.begin() + SectorSize);
  WriteWide(img, image);
  EXPECT_TRUE(FolderExists(Utf8(folder)));
  EXPECT_TRUE(FileExists(Utf8(img)));

  TRecordingFeedback feedback;
  {
    TIMGWriter archive(Utf8(img));
    archive.RemoveEntry(1);
    TCompaction(archive).Rebuild(feedback);
    EXPECT_EQ(archive.EntryCount(), 1);
  }
  EXPECT_EQ(feedback.Phases, (std::vector<std::string>{"Compacting gta3.img"}));
  EXPECT_FALSE(fs::exists(folder / "IMGRebuild.tmp"));

  TIMGWriter reopened(Utf8(img));
  ASSERT_EQ(reopened.EntryCount(), 1);
  const fs::path extracted = folder / fs::path(u8"Извлечено.dff");
  test::ExtractFile(reopened, 0, Utf8(extracted));
  EXPECT_EQ(ReadWide(extracted), car);

  std::vector<fs::path> top;
  for (const auto& entry : fs::directory_iterator(Dir.Path())) top.push_back(entry.path().filename());
  EXPECT_EQ(top, std::vector<fs::path>{fs::path(u8"Игры")});
}

// A narrow path in the ANSI code page (what a narrow argv holds) is accepted
// too: Cyrillic on a Russian system (code page 1251), Latin elsewhere.
TEST_F(Win32Test, NamesInTheAnsiCodePageAreAccepted) {
  if (::GetACP() == CP_UTF8) GTEST_SKIP() << "the ANSI code page is UTF-8";
  std::wstring wide;
  std::string narrow;
  for (const wchar_t* candidate : {L"\u0418\u0433\u0440\u044b.img", L"caf\u00e9.img"}) {
    char bytes[64] = {};
    BOOL lossy = FALSE;
    const int length = ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, candidate, -1, bytes,
                                             static_cast<int>(sizeof bytes), nullptr, &lossy);
    if (length > 0 && !lossy) {
      wide = candidate;
      narrow = bytes;
      break;
    }
  }
  if (wide.empty()) GTEST_SKIP() << "no test name fits ANSI code page " << ::GetACP();
  const fs::path file = Dir.Path() / wide;
  WriteWide(file, Pattern(10, 1));
  const std::string path = Utf8(Dir.Path()) + "\\" + narrow;
  EXPECT_TRUE(FileExists(path)) << "code page " << ::GetACP();
  TAPIFileStream stream(path, TOpenMode::Open);
  EXPECT_EQ(stream.GetSize(), 10);
}

// A game path of a bare drive is stored as "C:\\", so paths formed from it by
// concatenation hold a doubled separator ("C:\\\\models\\gta3.img").
TEST_F(Win32Test, ADoubledSeparatorNamesTheSameFile) {
  fs::create_directory(Dir.Path() / "models");
  WriteWide(Dir.Path() / "models" / "gta3.img", Pattern(100, 3));
  const std::string doubled = Utf8(Dir.Path()) + "\\\\models\\gta3.img";
  EXPECT_TRUE(FileExists(doubled));
  EXPECT_TRUE(FolderExists(Utf8(Dir.Path()) + "\\\\models"));
  TAPIFileStream stream(doubled, TOpenMode::Open);
  EXPECT_EQ(stream.GetSize(), 100);
}

// The reason in an error message is the Windows text for the code (not the C
// library's text for an errno of the same number), as UTF-8 without the
// trailing period and line break.
TEST(Win32SystemReason, IsTheSystemsTextAsUtf8) {
  for (const DWORD code : {DWORD{ERROR_SHARING_VIOLATION}, DWORD{ERROR_ACCESS_DENIED}, DWORD{ERROR_DISK_FULL}}) {
    const std::string reason = SystemReason(static_cast<int>(code));
    ASSERT_FALSE(reason.empty()) << code;
    EXPECT_NE(reason, std::generic_category().message(static_cast<int>(code))) << code;
    EXPECT_EQ(reason.find_first_of("\r\n"), std::string::npos) << reason;
    EXPECT_NE(reason.back(), '.') << reason;
    EXPECT_GT(::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, reason.data(), static_cast<int>(reason.size()),
                                    nullptr, 0),
              0)
        << reason;
  }
  EXPECT_EQ(SystemReason(0x7FFFFF00), "system error 2147483392");
  TIMGError error(TIMGErrorKind::System, TIMGOperation::Write, "gta3.img", ERROR_DISK_FULL);
  EXPECT_NE(std::string(error.what()).find(SystemReason(ERROR_DISK_FULL)), std::string::npos) << error.what();
}

struct TPathCase {
  const char* Path;
  const char* Name;
  const char* Folder;
};

class Win32PathTest : public ::testing::TestWithParam<TPathCase> {};

TEST_P(Win32PathTest, NameAndFolderParts) {
  EXPECT_EQ(FileNamePart(GetParam().Path), GetParam().Name);
  EXPECT_EQ(FolderPart(GetParam().Path), GetParam().Folder);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Win32PathTest,
    ::testing::Values(TPathCase{"C:\\Games\\models\\gta3.img", "gta3.img", "C:\\Games\\models\\"},
                      TPathCase{"C:Foo.TXD", "Foo.TXD", "C:"},
                      TPathCase{"C:\\gta3.img", "gta3.img", "C:\\"},
                      TPathCase{"C:\\\\models\\gta3.img", "gta3.img", "C:\\\\models\\"},
                      TPathCase{"D:/Games/models/gta3.img", "gta3.img", "D:/Games/models/"},
                      TPathCase{"\\\\server\\share\\gta3.img", "gta3.img", "\\\\server\\share\\"}));

// The form of the paths the backend hands to the wide functions: as given
// below 260 characters; from there on absolute, normalised and prefixed
// ("\\\\?\\C:\\...", "\\\\?\\UNC\\server\\share\\..."), which lifts the limit.
TEST(Win32LongPaths, LongPathsGetThePrefix) {
  const std::string deep(280, 'd');
  const std::wstring wideDeep(280, L'd');
  const struct {
    std::string Given;
    std::wstring Passed;
  } Cases[] = {
      {"C:\\Games\\gta3.img", L"C:\\Games\\gta3.img"},
      {"C:/Games/gta3.img", L"C:/Games/gta3.img"},  // short: the system normalises it itself
      {"C:\\Games\\" + deep + "\\gta3.img", L"\\\\?\\C:\\Games\\" + wideDeep + L"\\gta3.img"},
      {"C:/Games//" + deep + "/./models/../models/gta3.img",
       L"\\\\?\\C:\\Games\\" + wideDeep + L"\\models\\gta3.img"},
      {"\\\\server\\share\\" + deep + "\\gta.dat", L"\\\\?\\UNC\\server\\share\\" + wideDeep + L"\\gta.dat"},
      {"\\\\?\\C:\\" + deep, L"\\\\?\\C:\\" + wideDeep},  // prefixed already
      {"C:\\\u0418\u0433\u0440\u044b\\" + deep, L"\\\\?\\C:\\\u0418\u0433\u0440\u044b\\" + wideDeep},
  };
  for (const auto& c : Cases) EXPECT_EQ(native::SystemPath(c.Given), c.Passed) << c.Given;
  // A relative path is made absolute first.
  const std::wstring relative = native::SystemPath(deep + "\\gta3.img");
  EXPECT_EQ(relative.rfind(L"\\\\?\\", 0), 0u);
  EXPECT_EQ(relative.substr(relative.size() - wideDeep.size() - 10), L"\\" + wideDeep + L"\\gta3.img");
  EXPECT_EQ(native::LongPathForm(L"\\\\server\\share\\" + wideDeep), L"\\\\?\\UNC\\server\\share\\" + wideDeep);
  EXPECT_EQ(native::LongPathForm(L"C:\\x"), L"C:\\x");
}

// The read-only attribute as the library reads and sets it.
TEST(Win32ReadOnly, TheAttributeIsClearedAndSetAgain) {
  TTempDir Dir;
  const fs::path path = Dir.Path() / "gta.dat";
  WriteWide(path, Pattern(10, 1));
  ASSERT_TRUE(::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE));
  {
    TReadOnlyFiles files({Utf8(path), Utf8(Dir.Path() / "missing.img")});
    EXPECT_EQ(files.Cleared(), std::vector<std::string>{Utf8(path)});
    EXPECT_EQ(::GetFileAttributesW(path.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
    TAPIFileStream writable(Utf8(path), TOpenMode::Open);  // opens for writing now
  }
  // Back, and its other attributes kept.
  EXPECT_EQ(::GetFileAttributesW(path.c_str()), DWORD{FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE});
  ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(Win32GamePath, ABareDriveGetsItsBackslash) {
  EXPECT_EQ(GamePathFromChoice("C:"), "C:\\");
  EXPECT_EQ(GamePathFromChoice("d:"), "d:\\");
  EXPECT_EQ(GamePathFromChoice("C:\\"), "C:\\");
  EXPECT_EQ(GamePathFromChoice("C:\\Games\\GTA San Andreas"), "C:\\Games\\GTA San Andreas");
}

}  // namespace
}  // namespace brisvane
