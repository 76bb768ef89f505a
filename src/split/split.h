#pragma once
// The split run: moves every entry of the ticked kinds from models/gta3.img
// into a second archive beside it, registers that archive in data/gta.dat,
// compacts the source and measures both archives. No toolkit; it reports
// through IFeedback and raises TIMGError / TSplitError on failure. The source
// archive file changes only in the final compaction, after every move and the
// registration have succeeded, so a failure loses no entry.

#include <array>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "archive/feedback.h"

namespace brisvane {

// The kinds of entries, in the order of the window's check boxes 1..6.
enum class TFileKind { Txd = 0, Dff, Dat, Ipl, Col, Ifp };
inline constexpr int FileKindCount = 6;
inline constexpr std::array<const char*, FileKindCount> KindExtensions = {".txd", ".dff", ".dat",
                                                                          ".ipl", ".col", ".ifp"};
inline constexpr const char* DefaultArchiveName = "gta3_2.img";

// The extension of an entry name after lower-casing A..Z: from its last "."
// to its end, empty when a "\" or ":" follows that dot or there is no dot.
std::string EntryExtension(std::string_view name);
// The kind whose extension equals Extension exactly; -1 when none.
int KindOfExtension(std::string_view extension);

// The size figure of the final message: sectors div 1024, times 2.
std::int32_t SizeFigure(std::int32_t sectors) noexcept;

enum class TSplitErrorKind {
  NameBlank,            // nothing but blanks
  NameIsSource,         // "gta3.img" in any letter case
  NameHasSeparator,     // "/" or "\" in it
  NameBadCharacter,     // a character the file system or gta.dat cannot hold
  NameNotCp1251,        // a character Windows-1251 cannot hold
  ModelsFolderMissing,  // GamePath/models is not there
  GtaDatMissing,        // data/gta.dat is not there
  GtaDatEmpty,          // gta.dat holds no line
  NameReserved,         // "." / "..", or a device name of Windows (CON, NUL, COM1, ...)
  NameBadEnding,        // ends in "." or a blank, which Windows drops from file names
  NameTooLong,          // longer than a file name may be (255 bytes)
};

class TSplitError : public std::runtime_error {
 public:
  TSplitError(TSplitErrorKind kind, std::string subject);
  TSplitErrorKind Kind() const noexcept { return FKind; }
  // The name or path the error is about.
  const std::string& Subject() const noexcept { return FSubject; }

 private:
  TSplitErrorKind FKind;
  std::string FSubject;
};

// Raises TSplitError when Name (UTF-8, as typed) cannot serve as the new
// archive's file name: blank; "gta3.img" in any ASCII case (also with trailing
// dots or blanks, which Windows drops); holding "/" or "\", a control
// character or one of < > : " | ? *; not representable in Windows-1251;
// longer than 255 bytes; "." or ".." or a Windows device name (CON, NUL,
// COM1, ... with or without extension); ending in a dot or a blank.
void CheckArchiveName(const std::string& Name);

struct TSplitRequest {
  std::string GamePath;     // as stored from the folder choice
  std::string ArchiveName;  // UTF-8, as typed; empty means DefaultArchiveName
  // Asked again for every entry, so a kind ticked during the run counts for
  // the entries not yet examined.
  std::function<bool(TFileKind)> KindTicked;
};

enum class TSplitOutcome { Done, SourceMissing, SourceEmpty };

struct TSplitResult {
  TSplitOutcome Outcome = TSplitOutcome::SourceMissing;
  std::string ArchiveName;  // the name used (the default when none was given)
  std::string SourcePath;   // the source archive as found
  std::string TargetPath;   // the new archive
  std::int32_t SourceSectors = 0;
  std::int32_t TargetSectors = 0;
  std::int32_t Moved = 0;   // entries moved
};

// Runs the whole split. Phases: Moving (one step per source entry), then the
// source's Compacting. The name, the models folder and gta.dat (there,
// writable, holding a line) are checked before any archive is opened. On a
// failure or a cancel both archives are closed, the source file is as it
// was, and a new archive this run created is removed unless gta.dat may
// already name it.
TSplitResult RunSplit(const TSplitRequest& Request, IFeedback& Feedback);

}  // namespace brisvane
