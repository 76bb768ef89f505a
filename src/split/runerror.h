#pragma once
// TRunError: a split or a merge refused before it changes anything, with the
// reason as a kind and the name or path it is about, so that each front end
// can word it in its own language (what() is the English wording).

#include <stdexcept>
#include <string>

namespace brisvane {

enum class TRunErrorKind {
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
  GtaDatChanged,        // another program kept changing gta.dat while it was being written
};

class TRunError : public std::runtime_error {
 public:
  TRunError(TRunErrorKind kind, std::string subject);
  TRunErrorKind Kind() const noexcept { return FKind; }
  // The name or path the error is about.
  const std::string& Subject() const noexcept { return FSubject; }

 private:
  TRunErrorKind FKind;
  std::string FSubject;
};

}  // namespace brisvane
