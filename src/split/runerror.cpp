#include "split/runerror.h"

#include <utility>

namespace brisvane {

namespace {

std::string EnglishText(TRunErrorKind kind, const std::string& subject) {
  const std::string quoted = "'" + subject + "'";
  switch (kind) {
    case TRunErrorKind::NameBlank: return "the new archive's name is blank";
    case TRunErrorKind::NameIsSource: return "the new archive cannot be named " + quoted + ": that is the source archive";
    case TRunErrorKind::NameHasSeparator: return "the new archive's name " + quoted + " holds a path separator";
    case TRunErrorKind::NameBadCharacter:
      return "the new archive's name " + quoted + " holds a character a file name cannot hold";
    case TRunErrorKind::NameNotCp1251:
      return "the new archive's name " + quoted + " holds a character Windows-1251 cannot hold";
    case TRunErrorKind::ModelsFolderMissing: return quoted + " not found: is this the GTA San Andreas folder?";
    case TRunErrorKind::GtaDatMissing:
      return quoted + " not found: the game folder keeps there the list of archives the game loads";
    case TRunErrorKind::GtaDatEmpty: return "the file " + quoted + " holds no line to register the archive in";
    case TRunErrorKind::NameReserved: return "the new archive's name " + quoted + " is reserved by the system";
    case TRunErrorKind::NameBadEnding:
      return "the new archive's name " + quoted + " ends in a dot or a blank, which Windows drops";
    case TRunErrorKind::NameTooLong: return "the new archive's name " + quoted + " is too long";
    case TRunErrorKind::GtaDatHasZeroByte:
      return "the file " + quoted + " holds a zero byte; the game's text would end there, so it is left alone";
    case TRunErrorKind::NameTooLongForGame:
      return "the new archive's name " + quoted + " is longer than the 32 bytes an IMG line of gta.dat can hold";
    case TRunErrorKind::NameIsGameArchive:
      return "the new archive cannot be named " + quoted + ": the game keeps that archive for the player's clothes";
    case TRunErrorKind::NoFreeSlot:
      return "the game loads at most 8 archives and " + quoted + " with default.dat names them all already";
    case TRunErrorKind::TargetWouldHide:
      return "the existing new archive holds " + quoted +
             ", which the game now finds in another archive; once registered it would take that one's place";
    case TRunErrorKind::ArchiveMissing: return "archive not found: " + quoted;
    case TRunErrorKind::ArchiveNotRegistered:
      return "data/gta.dat names no archive " + quoted + ", so there is nothing to take back";
    case TRunErrorKind::MergeWouldHide:
      return "the archive holds " + quoted +
             ", which the game finds in an archive it loads before; in gta3.img it would take that one's place";
    case TRunErrorKind::GtaDatChanged:
      return "another program kept changing " + quoted + " while it was being written; it was left as that program wrote it";
  }
  return "split error: " + quoted;
}

}  // namespace

TRunError::TRunError(TRunErrorKind kind, std::string subject)
    : std::runtime_error(EnglishText(kind, subject)), FKind(kind), FSubject(std::move(subject)) {}

}  // namespace brisvane
