#pragma once
// TRunError: a split or a merge refused (before it changes anything), or a
// run that failed and says in what state it left the files, with the reason
// as a kind and the name or path it is about, so that each front end can word
// it in its own language from one catalogue per language (src/ui/messages;
// what() only names the kind and the subject, for logs). The two kinds that
// report a failure after writing began (MergeUnfinished, UndoFailed) carry
// the failure that caused them as a nested exception.

#include <exception>
#include <memory>
#include <stdexcept>
#include <string>

#include "game/limitadjuster.h"

namespace brisvane {

enum class TRunErrorKind {
  NameBlank,            // nothing but blanks
  NameIsSource,         // "gta3.img" in any letter case
  NameHasSeparator,     // "/" or "\" in it
  NameBadCharacter,     // a character the file system or gta.dat cannot hold
  NameNotInCodePage,    // a character the system's code page cannot hold (Detail: its number)
  NameNotAscii,         // not ASCII, where the game's code page cannot be known (Wine, Proton)
  ModelsFolderMissing,  // GamePath/models is not there
  GtaDatMissing,        // data/gta.dat is not there
  GtaDatEmpty,          // gta.dat holds no line
  NameReserved,         // "." / "..", or a device name of Windows (CON, NUL, COM1, ...)
  NameBadEnding,        // ends in "." or a blank, which Windows drops from file names
  NameTooLong,          // longer than a file name may be (255 bytes)
  GtaDatHasZeroByte,    // gta.dat holds a zero byte: its text would be cut there
  NameTooLongForGame,   // longer than the 31 bytes an IMG line of gta.dat can hold
  NameIsGameArchive,    // one of the game's own archives (gta_int.img, player.img, cutscene.img, or a file the
                        // game opens itself under another name) (Subject: the name)
  NameIsOwnFile,        // a name this program keeps for its own files: a temporary file's or a record's
  NoFreeSlot,           // every archive slot the game has is named already, player.img's counted (Detail: how
                        // many it has; Limit: where that number comes from)
  ImgListUnknown,       // an IMGLIST line the limit adjuster reads names a list Brisvane cannot read (Subject:
                        // the list as the line names it; Detail: gta.dat or default.dat)
  IplOrderChanges,      // the game would number an IPL file otherwise, which savegames rely on (Subject: its name)
  ColOrderChanges,      // a model's COL files would load in another order: it would get the other collision
                        // (Subject: the model; Detail: its COL files, as the game loads them now)
  TargetWouldHide,      // the existing target holds a name the game now finds elsewhere
  ArchiveMissing,       // the archive to merge back is not there
  ArchiveNotRegistered, // gta.dat names no archive of that name: nothing to take back
  MergeWouldHide,       // the archive holds a name the game finds elsewhere today (Subject: "name (archive)")
  GtaDatChanged,        // another program kept changing gta.dat while it was being written
  NamedByDefaultDat,    // an IMG line of default.dat names the archive (Subject: that line)
  NoKindTicked,         // no kind of entries is ticked
  NothingToMove,        // no entry of the ticked kinds can move (Subject: gta3.img)
  MergeWouldShow,       // after the merge the game would find a name it does not load today ("name (archive)")
  MergeUnderWay,        // a merge of the target was stopped and not finished (Subject: the archive)
  MergeUnfinished,      // gta3.img took the archive's entries, then a later step failed (Subject: the archive)
  UndoFailed,           // a failed or stopped split could not undo what it had done (Subject: the new archive)
  FolderProtected,      // this user may not create files in a folder of the game (Subject: the folder)
  DefinitiveEdition,    // the folder holds the Definitive Edition, which keeps no gta3.img (Subject: the folder)
  ViceCityFolder,       // the folder holds GTA Vice City (Subject: the folder)
  Gta3Folder,           // the folder holds GTA III (Subject: the folder)
  ModLoaderReplaces,    // Mod Loader's archive takes the place of one the run writes (Subject: its file;
                        // Detail: the archive's file name)
  ModLoaderGtaDat,      // Mod Loader hands the game a mod's gta.dat in place of data/gta.dat, so the game would
                        // not read the registration (Subject: that file)
  RecordPlaceTaken,     // a file that is no merge record stands where the merge keeps its record (Subject: it)
  NoSuchArchive,        // the game loads no archive of the name a tidy was asked for (Subject: the name)
  TidyAfterSplit,       // a split was stopped and is not settled: a tidy waits for it (Subject: its archive)
  TidyAfterMerge,       // a merge was stopped and is not finished: a tidy waits for it (Subject: its archive)
  NoRoomOnDisk,         // a disk has less room than the new copies take (Subject: the folder; Detail: the bytes)
  TidyWouldChange,      // a new layout would change what the game streams for a name (Subject: the entry;
                        // Detail: its archive) -- a safeguard, never expected
};

// Whether the run was a split (or its preview) or a merge: the same refusal
// is worded for what the user asked for.
enum class TRunAction { Split, Merge, Tidy };

class TRunError : public std::runtime_error {
 public:
  TRunError(TRunErrorKind Kind, std::string Subject, TRunAction Action = TRunAction::Split, std::string Detail = {});
  // A refusal for want of slots, with the facts of the limit for its wording.
  TRunError(TRunErrorKind Kind, std::string Subject, TRunAction Action, std::string Detail, const TSlotLimit& Limit);
  TRunErrorKind Kind() const noexcept { return FKind; }
  // The name or path the error is about.
  const std::string& Subject() const noexcept { return FSubject; }
  TRunAction Action() const noexcept { return FAction; }
  // A second thing the error names, for the kinds that say so; else empty.
  const std::string& Detail() const noexcept { return FDetail; }
  // The game's slot limit and where it comes from, for the kinds that say so; else null.
  const TSlotLimit* Limit() const noexcept { return FLimit.get(); }

 private:
  TRunErrorKind FKind;
  std::string FSubject;
  std::string FDetail;
  TRunAction FAction;
  std::shared_ptr<const TSlotLimit> FLimit;
};

// The failure nested in Error (std::throw_with_nested), or null.
std::exception_ptr NestedCause(const std::exception& Error) noexcept;

}  // namespace brisvane
