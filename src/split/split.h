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
#include <vector>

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
  GtaDatHasZeroByte,    // gta.dat holds a zero byte: its text would be cut there
  NameTooLongForGame,   // longer than the 32 bytes an IMG line of gta.dat can hold
  NameIsGameArchive,    // player.img, which the game keeps for the player's clothes
  NoFreeSlot,           // the game loads 8 archives at most, and all are named already
  TargetWouldHide,      // the existing target holds a name the game now finds elsewhere
  ArchiveMissing,       // the archive to merge back is not there
  ArchiveNotRegistered, // gta.dat names no archive of that name: nothing to take back
  MergeWouldHide,       // the archive holds a name the game finds in an archive loaded between it and gta3.img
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
// COM1, ... with or without extension); ending in a dot or a blank; longer
// than the 32 bytes an IMG line can hold; "player.img".
void CheckArchiveName(const std::string& Name);

struct TSplitRequest {
  std::string GamePath;     // as stored from the folder choice
  std::string ArchiveName;  // UTF-8, as typed; empty means DefaultArchiveName
  // Asked again for every entry, so a kind ticked during the run counts for
  // the entries not yet examined.
  std::function<bool(TFileKind)> KindTicked;
};

enum class TSplitOutcome { Done, SourceMissing, SourceEmpty };

// Why an entry of a ticked kind stayed in the source archive.
enum class TStayReason {
  RemovedSlot,  // a directory slot with Offset 0: no entry, dropped by the compaction
  Shadowed,     // an archive the game loads before the new one holds its name too
};

struct TStayedEntry {
  std::string Name;        // as stored (Windows-1251)
  TStayReason Reason = TStayReason::RemovedSlot;
  std::string ShadowedBy;  // Shadowed: the game's path of that archive (Windows-1251)
};

struct TSplitResult {
  TSplitOutcome Outcome = TSplitOutcome::SourceMissing;
  std::string ArchiveName;  // the name used (the default when none was given)
  std::string SourcePath;   // the source archive as found
  std::string TargetPath;   // the new archive
  std::int32_t SourceSectors = 0;
  std::int32_t TargetSectors = 0;
  std::int32_t Moved = 0;   // entries moved
  std::vector<TStayedEntry> Stayed;  // entries of ticked kinds that stayed, in directory order
  bool LineAdded = false;   // gta.dat gained the new archive's IMG line
};

// Runs the whole split so that the game finds every name as before:
// - a removed slot (Offset 0) is no entry and stays behind;
// - once a name moved, later entries of that name move too, each beside the
//   one before it, so the first stays the one the game finds; an entry
//   the target held before under that name is replaced, its first slot;
// - an entry whose name an archive loaded before the new one also holds
//   stays, since the game would find that archive's entry instead;
// - the new archive is registered at the top of gta.dat unless the game
//   loads it already (an IMG line of default.dat or gta.dat names it).
// Phases: Moving (one step per source entry), then the source's Compacting.
// Everything that can be checked up front (the name, the models folder,
// gta.dat, the game's archive slots, the other archives the game loads) is
// checked before any file is opened for writing. On a failure or a cancel
// both archives are closed, the source file is as it was, and a new archive
// this run created is removed unless gta.dat may already name it.
TSplitResult RunSplit(const TSplitRequest& Request, IFeedback& Feedback);

// What a split would do, worked out without writing anything: no file is
// created, changed or locked for writing (archives and gta.dat are read
// shared with other readers).
struct TKindPlan {
  std::int32_t Entries = 0;
  std::int64_t Bytes = 0;  // their data as stored, in whole sectors
};

struct TSplitPlan {
  TSplitOutcome Outcome = TSplitOutcome::SourceMissing;
  std::string ArchiveName;
  std::string SourcePath;
  std::string TargetPath;
  bool TargetExists = false;
  std::array<TKindPlan, FileKindCount> Kinds{};  // what would move, by kind
  std::int32_t Moved = 0;
  std::vector<TStayedEntry> Stayed;
  std::int64_t SourceBytesBefore = 0;
  std::int64_t SourceBytesAfter = 0;
  std::int64_t TargetBytesBefore = 0;  // 0 when it does not exist yet
  std::int64_t TargetBytesAfter = 0;
  std::string Line;  // the IMG line of gta.dat (Windows-1251)
  bool LineAdded = false;
  std::size_t SlotsUsed = 0;  // of the game's archive slots, after the split
};

// Plans the split RunSplit would make of Request with the kinds ticked now,
// and refuses what RunSplit would refuse, with the same errors. The plan
// moves exactly the entries the run then moves.
TSplitPlan PlanSplit(const TSplitRequest& Request);

}  // namespace brisvane
