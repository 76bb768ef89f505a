#include "ui/messages.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <new>

#include "archive/imgerror.h"
#include "archive/imgformat.h"
#include "archive/paths.h"
#include "game/archivenames.h"
#include "game/codepage.h"
#include "game/cp1251.h"
#include "game/gamebuild.h"
#include "game/gamecheck.h"
#include "game/gtadatedit.h"
#include "game/limitadjuster.h"
#include "game/loader.h"
#include "game/registration.h"
#include "game/streamfaults.h"
#include "split/merge.h"
#include "split/runerror.h"
#include "split/split.h"
#include "split/tidy.h"

namespace brisvane {

const char* MessageKeyName(TMsg Key) noexcept {
#define BRISVANE_MESSAGE_NAME(Name) #Name,
  static constexpr std::array<const char*, MessageCount> Names = {BRISVANE_MESSAGE_KEYS(BRISVANE_MESSAGE_NAME)};
#undef BRISVANE_MESSAGE_NAME
  const auto index = static_cast<std::size_t>(Key);
  return index < Names.size() ? Names[index] : "?";
}

TMessages::TMessages(std::span<const TMessageText> Catalogue) {
  for (std::size_t i = 0; i < MessageCount; ++i) FTexts[i] = MessageKeyName(static_cast<TMsg>(i));
  for (const TMessageText& entry : Catalogue) FTexts[static_cast<std::size_t>(entry.Key)] = entry.Text;
}

const TMessages& TMessages::Of(TLanguage Language) {
  static const TMessages Russian(RussianCatalogue());
  static const TMessages English(EnglishCatalogue());
  return Language == TLanguage::Russian ? Russian : English;
}

std::string TMessages::Format(TMsg Key, std::initializer_list<std::string_view> Arguments) const {
  const std::string& text = Text(Key);
  std::string result;
  result.reserve(text.size() + 64);
  for (std::size_t i = 0; i < text.size(); ++i) {
    // "{N}" with N from 1 to 9 is the Nth argument; any other brace is text.
    if (text[i] == '{' && i + 2 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9' && text[i + 2] == '}') {
      const auto n = static_cast<std::size_t>(text[i + 1] - '1');
      if (n < Arguments.size()) {
        result += *(Arguments.begin() + n);
        i += 2;
        continue;
      }
    }
    result += text[i];
  }
  return result;
}

namespace {

TMsg OperationKey(TIMGOperation operation) {
  switch (operation) {
    case TIMGOperation::Open: return TMsg::OpOpen;
    case TIMGOperation::Create: return TMsg::OpCreate;
    case TIMGOperation::Read: return TMsg::OpRead;
    case TIMGOperation::Write: return TMsg::OpWrite;
    case TIMGOperation::Seek: return TMsg::OpSeek;
    case TIMGOperation::Size: return TMsg::OpSize;
    case TIMGOperation::Sync: return TMsg::OpSync;
    case TIMGOperation::Close: return TMsg::OpClose;
    case TIMGOperation::Delete: return TMsg::OpDelete;
    case TIMGOperation::Rename: return TMsg::OpRename;
    case TIMGOperation::Validate: return TMsg::OpValidate;
    case TIMGOperation::Add: return TMsg::OpAdd;
    case TIMGOperation::Rebuild: return TMsg::OpRebuild;
    case TIMGOperation::Attributes: return TMsg::OpAttributes;
    case TIMGOperation::Link: return TMsg::OpLink;
    case TIMGOperation::Space: return TMsg::OpSpace;
  }
  return TMsg::OpOther;
}

// The reason for a common system error code; ReasonSystem for any other.
TMsg SystemReasonKey(int code) {
#ifdef _WIN32
  // GetLastError codes, by number so that this file needs no <windows.h>.
  switch (code) {
    case 2: return TMsg::ReasonFileNotFound;                            // ERROR_FILE_NOT_FOUND
    case 3: return TMsg::ReasonPathNotFound;                            // ERROR_PATH_NOT_FOUND
    case 4: return TMsg::ReasonTooManyFiles;                            // ERROR_TOO_MANY_OPEN_FILES
    case 5: return TMsg::ReasonAccessDenied;                            // ERROR_ACCESS_DENIED
    case 8: case 14: return TMsg::ReasonOutOfMemory;                    // ERROR_NOT_ENOUGH_MEMORY, ERROR_OUTOFMEMORY
    case 19: return TMsg::ReasonWriteProtected;                         // ERROR_WRITE_PROTECT
    case 21: return TMsg::ReasonNotReady;                               // ERROR_NOT_READY
    case 23: case 29: case 30: case 1117: return TMsg::ReasonIo;        // CRC, WRITE_FAULT, READ_FAULT, IO_DEVICE
    case 32: return TMsg::ReasonHeldByProgram;                          // ERROR_SHARING_VIOLATION
    case 33: return TMsg::ReasonLockedPart;                             // ERROR_LOCK_VIOLATION
    case 39: case 112: return TMsg::ReasonDiskFull;                     // ERROR_HANDLE_DISK_FULL, ERROR_DISK_FULL
    case 80: case 183: return TMsg::ReasonExists;                       // ERROR_FILE_EXISTS, ERROR_ALREADY_EXISTS
    case 123: return TMsg::ReasonBadName;                               // ERROR_INVALID_NAME
    case 206: return TMsg::ReasonNameTooLong;                           // ERROR_FILENAME_EXCED_RANGE
    case 1224: return TMsg::ReasonOpenElsewhere;                        // ERROR_USER_MAPPED_FILE
    default: break;
  }
#else
  switch (code) {
    case ENOSPC: return TMsg::ReasonDiskFull;
#ifdef EDQUOT
    case EDQUOT: return TMsg::ReasonQuota;
#endif
    case EACCES: case EPERM: return TMsg::ReasonAccessDenied;
    case ENOENT: return TMsg::ReasonFileNotFound;
    case EROFS: return TMsg::ReasonWriteProtected;
    case EIO: return TMsg::ReasonIo;
    case EBUSY: case ETXTBSY: return TMsg::ReasonBusy;
    case EMFILE: case ENFILE: return TMsg::ReasonTooManyFiles;
    case ENAMETOOLONG: return TMsg::ReasonNameTooLong;
    case ENOTDIR: return TMsg::ReasonNotAFolder;
    case EISDIR: return TMsg::ReasonIsAFolder;
    case EEXIST: return TMsg::ReasonExists;
    case EFBIG: return TMsg::ReasonFileTooBig;
    case ENOMEM: return TMsg::ReasonOutOfMemory;
    case EILSEQ: return TMsg::ReasonBadName;
    case EWOULDBLOCK: return TMsg::ReasonHeldByProgram;
    default: break;
  }
#endif
  return TMsg::ReasonSystem;
}

TMsg ImgReasonKey(TIMGErrorKind kind) {
  switch (kind) {
    case TIMGErrorKind::System: break;  // worded by its code
    case TIMGErrorKind::InUse: return TMsg::ReasonInUse;
    case TIMGErrorKind::ShortRead: return TMsg::ReasonShortRead;
    case TIMGErrorKind::TooLarge: return TMsg::ReasonTooLarge;
    case TIMGErrorKind::EntryTooLarge: return TMsg::ReasonEntryTooLarge;
    case TIMGErrorKind::BadMagic: return TMsg::ReasonBadMagic;
    case TIMGErrorKind::BadCount: return TMsg::ReasonBadCount;
    case TIMGErrorKind::DirectoryPastEnd: return TMsg::ReasonDirectoryPastEnd;
    case TIMGErrorKind::DataPastEnd: return TMsg::ReasonDataPastEnd;
    case TIMGErrorKind::DirectoryOverlapsData: return TMsg::ReasonDirectoryOverlapsData;
    case TIMGErrorKind::FileTooLarge: return TMsg::ReasonFileTooLarge;
    case TIMGErrorKind::ReadOnly: return TMsg::ReasonReadOnly;
    case TIMGErrorKind::EnhancedFormat: return TMsg::EnhancedArchive;
  }
  return TMsg::ReasonUnknown;
}

// A refusal: its text, and whether it is about the archive's name (its text
// then follows "the name is invalid: NAME."). A merge's refusals speak of
// merging where they differ.
struct TRefusal {
  TMsg Key;
  bool AboutName;
};

TRefusal RefusalOf(const TRunError& error, TFrontEnd frontEnd) {
  using K = TRunErrorKind;
  const bool merge = error.Action() == TRunAction::Merge;
  const bool cli = frontEnd == TFrontEnd::CommandLine;
  switch (error.Kind()) {
    case K::NameBlank: return {merge ? TMsg::MergeNameBlank : TMsg::NameBlank, false};
    case K::NameIsSource: return {merge ? TMsg::MergeNameIsSource : TMsg::NameIsSource, true};
    case K::NameHasSeparator: return {TMsg::NameHasSeparator, true};
    case K::NameBadCharacter: return {TMsg::NameBadCharacter, true};
    case K::NameNotInCodePage: return {TMsg::NameNotInCodePage, true};
    case K::NameNotAscii: return {TMsg::NameNotAscii, true};
    case K::NameReserved: return {TMsg::NameReserved, true};
    case K::NameBadEnding: return {TMsg::NameBadEnding, true};
    case K::NameTooLong: return {TMsg::NameTooLong, true};
    case K::NameTooLongForGame: return {TMsg::NameTooLongForGame, true};
    case K::NameIsGameArchive:
      if (merge) return {TMsg::MergeNameIsGameArchive, true};
      switch (OwnArchiveNamed(error.Subject())) {
        case TOwnArchive::Interiors: return {TMsg::NameIsInteriors, true};
        case TOwnArchive::Player: return {TMsg::NameIsGameArchive, true};
        case TOwnArchive::Cutscenes: return {TMsg::NameIsCutscenes, true};
        case TOwnArchive::Gta3:
        case TOwnArchive::None: break;
      }
      return {TMsg::NameIsOwnArchive, true};
    case K::NameIsOwnFile: return {TMsg::NameIsOwnFile, true};
    case K::RecordPlaceTaken: return {TMsg::MergeRecordPlaceTaken, false};
    case K::NoSuchArchive: return {TMsg::NoSuchArchive, false};
    case K::TidyAfterSplit: return {TMsg::TidyAfterSplit, false};
    case K::TidyAfterMerge: return {TMsg::TidyAfterMerge, false};
    case K::NoRoomOnDisk: return {TMsg::NoRoomOnDisk, false};
    case K::TidyWouldChange: return {TMsg::TidyWouldChange, false};
    case K::ModelsFolderMissing: return {TMsg::ModelsFolderMissing, false};
    case K::GtaDatMissing: return {merge ? TMsg::MergeGtaDatMissing : TMsg::GtaDatMissing, false};
    case K::GtaDatEmpty: return {merge ? TMsg::MergeGtaDatEmpty : TMsg::GtaDatEmpty, false};
    case K::GtaDatHasZeroByte: return {merge ? TMsg::MergeGtaDatHasZeroByte : TMsg::GtaDatHasZeroByte, false};
    case K::NoFreeSlot: return {TMsg::NoFreeSlot, false};
    case K::TargetWouldHide: return {TMsg::TargetWouldHide, false};
    case K::ArchiveMissing: return {TMsg::ArchiveMissing, false};
    case K::ArchiveNotRegistered: return {TMsg::ArchiveNotRegistered, false};
    case K::MergeWouldHide: return {TMsg::MergeWouldHide, false};
    case K::GtaDatChanged: return {TMsg::GtaDatChanged, false};
    case K::NamedByDefaultDat: return {merge ? TMsg::MergeNamedByDefaultDat : TMsg::NamedByDefaultDat, false};
    case K::NoKindTicked: return {cli ? TMsg::NoKindTickedCli : TMsg::NoKindTicked, false};
    case K::NothingToMove: return {TMsg::NothingToMove, false};
    case K::MergeWouldShow: return {TMsg::MergeWouldShow, false};
    case K::MergeUnderWay: return {cli ? TMsg::MergeUnderWayCli : TMsg::MergeUnderWay, false};
    case K::MergeUnfinished: return {cli ? TMsg::MergeUnfinishedCli : TMsg::MergeUnfinished, false};
    case K::UndoFailed: return {error.Action() == TRunAction::Tidy ? TMsg::TidyUndoFailed : TMsg::UndoFailed, false};
    case K::FolderProtected: return {merge ? TMsg::MergeFolderProtected : TMsg::FolderProtected, false};
    case K::DefinitiveEdition: return {TMsg::DefinitiveEdition, false};
    case K::ViceCityFolder: return {TMsg::ViceCityFolder, false};
    case K::Gta3Folder: return {TMsg::Gta3Folder, false};
    case K::ModLoaderGtaDat: return {TMsg::ModLoaderGtaDat, false};
    case K::ModLoaderReplaces: return {merge ? TMsg::MergeModLoaderReplaces : TMsg::ModLoaderReplaces, false};
    case K::ImgListUnknown: return {merge ? TMsg::MergeImgListUnknown : TMsg::ImgListUnknown, false};
    case K::IplOrderChanges: return {merge ? TMsg::MergeIplOrderChanges : TMsg::IplOrderChanges, false};
    case K::ColOrderChanges: return {merge ? TMsg::MergeColOrderChanges : TMsg::ColOrderChanges, false};
  }
  return {TMsg::SplitErrorOther, false};
}

}  // namespace

std::string TMessages::SystemReason(int Code) const {
  const TMsg key = SystemReasonKey(Code);
  if (key != TMsg::ReasonSystem) return Text(key);
  return Format(TMsg::ReasonSystem, {std::to_string(Code), brisvane::SystemReason(Code)});
}

std::string TMessages::DescribeError(const std::exception& Error, TFrontEnd FrontEnd) const {
  if (const auto* img = dynamic_cast<const TIMGError*>(&Error)) {
    // Another format altogether: named as such, not as a damaged archive.
    if (img->Kind() == TIMGErrorKind::EnhancedFormat) return Format(TMsg::EnhancedArchive, {Quoted(img->File())});
    const std::string reason =
        img->Kind() == TIMGErrorKind::System ? SystemReason(img->SystemCode()) : Text(ImgReasonKey(img->Kind()));
    return Format(TMsg::FileError, {Format(OperationKey(img->Operation()), {Quoted(img->File())}), reason});
  }
  if (const auto* run = dynamic_cast<const TRunError*>(&Error)) {
    const TRefusal refusal = RefusalOf(*run, FrontEnd);
    if (refusal.Key == TMsg::SplitErrorOther) return Format(refusal.Key, {run->Subject()});
    std::string text = Format(refusal.Key, {Quoted(run->Subject()), run->Detail()});
    // Where the game's limit comes from, when a refusal for want of slots has more to say than the number.
    if (const TSlotLimit* limit = run->Limit()) {
      if (const std::string reason = LimitReason(*limit); !reason.empty()) text += ". " + reason;
    }
    if (refusal.AboutName) {
      text = Format(run->Action() == TRunAction::Merge ? TMsg::MergeNameInvalid : TMsg::NameInvalid,
                    {Quoted(run->Subject()), text});
    }
    // The failure that left the run as it is.
    if (const std::exception_ptr cause = NestedCause(*run)) {
      try {
        std::rethrow_exception(cause);
      } catch (const std::exception& reason) {
        text = Format(TMsg::WithCause, {text, DescribeError(reason, FrontEnd)});
      } catch (...) {
      }
    }
    return text;
  }
  if (dynamic_cast<const TOperationCancelled*>(&Error) != nullptr) return Text(TMsg::Cancelled);
  if (dynamic_cast<const std::bad_alloc*>(&Error) != nullptr) return Text(TMsg::OutOfMemory);
  return Format(TMsg::OtherError, {Error.what()});
}

std::string TMessages::Size(std::int64_t Sectors) const { return SizeOfBytes(Sectors * SectorSize); }

std::string TMessages::SizeOfBytes(std::int64_t Bytes) const {
  const double mib = static_cast<double>(Bytes) / (1024.0 * 1024.0);
  const double tenths = std::round(mib * 10.0);
  std::string figure;
  if (tenths < 100.0) {
    const auto whole = static_cast<long long>(tenths) / 10;
    const auto decimal = static_cast<long long>(tenths) % 10;
    figure = std::to_string(whole) + Text(TMsg::DecimalMark) + std::to_string(decimal);
  } else {
    figure = std::to_string(static_cast<long long>(std::round(mib)));
  }
  return Format(TMsg::SizeMb, {figure});
}

std::string TMessages::SplitDone(const TSplitResult& Result) const {
  std::string text = Result.StopCameTooLate ? Text(TMsg::SplitStopTooLate) + "\r\r" : std::string();
  if (Result.Unconfirmed) text += Text(TMsg::SplitUnconfirmed) + "\r\r";
  text += StoppedSplitLine(Result.StoppedSplit, Result.ArchiveName);
  text += Format(TMsg::SplitDone, {Result.SourcePath, Size(Result.SourceSectors), Result.TargetPath,
                                   Size(Result.TargetSectors)});
  const std::string moved = std::to_string(Result.Moved);
  // The line as gta.dat holds it: only ASCII letters change case, so it
  // reads the same made from the name's UTF-8.
  text += "\r\r" + (Result.LineAdded ? Format(TMsg::SplitMovedLineAdded, {moved, RegistrationLine(Result.ArchiveName)})
                                      : Format(TMsg::SplitMovedLineKept, {moved}));
  for (const std::string& line : {StayedLine(Result.Stayed), DroppedLine(Result.Stayed)}) {
    if (!line.empty()) text.append("\r").append(line);
  }
  if (!Result.Leftovers.empty()) text.append("\r").append(LeftoversLine(Result.Leftovers));
  text.append("\r").append(GameLines(Result.Limit));
  if (Result.ModLoaderFiles > 0) text.append("\r").append(ModLoaderLine(Result.ModLoaderFiles));
  return text;
}

std::string TMessages::BuildName(const TSlotLimit& Limit) const {
  const auto fileName = [](const TExecutable& e) { return FileNamePart(e.Path); };
  std::string files;
  for (const TExecutable& e : Limit.Executables) files += (files.empty() ? "" : ", ") + fileName(e);
  switch (Limit.Build) {
    case TGameBuild::None: return Text(TMsg::BuildNone);
    case TGameBuild::Unknown:
      return Limit.Executables.size() > 1 ? Format(TMsg::BuildMixed, {files}) : Format(TMsg::BuildUnknown, {files});
    case TGameBuild::Encrypted: return Format(TMsg::BuildEncrypted, {files});
    default: break;
  }
  return std::string(GameBuildName(Limit.Build)) + ", " + files;
}

std::string TMessages::LimitReason(const TSlotLimit& Limit) const {
  std::string others;
  for (const std::string& other : Limit.OtherPlugins) others += (others.empty() ? "" : ", ") + FileNamePart(other);
  const std::string build(GameBuildName(Limit.Build));
  std::string text;
  switch (Limit.Source) {
    case TLimitSource::Game: break;
    case TLimitSource::Plugin: text = Format(TMsg::LimitByAdjuster, {Limit.Plugin, Limit.Ini}); break;
    case TLimitSource::PluginKept: text = Format(TMsg::LimitAdjusterKept, {Limit.Plugin}); break;
    case TLimitSource::IniOnly: text = Format(TMsg::LimitIniOnly, {Limit.Ini}); break;
    case TLimitSource::NotLoaded: text = Format(TMsg::LimitNotLoaded, {Limit.Plugin}); break;
    case TLimitSource::BuildKeeps: text = Format(TMsg::LimitBuildKeeps, {build}); break;
    case TLimitSource::BuildStops: text = Format(TMsg::LimitBuildStops, {build}); break;
    case TLimitSource::BuildUnknown: text = Text(TMsg::LimitBuildUnknown); break;
    case TLimitSource::OtherPlugin: text = Format(TMsg::LimitOtherPlugin, {others}); break;
  }
  if (!others.empty() && Limit.Source != TLimitSource::OtherPlugin)
    text += (text.empty() ? "" : ". ") + Format(TMsg::LimitOtherPluginToo, {others});
  const TModLoaderLines& modLoader = Limit.ModLoaderLines;
  if (!modLoader.Files.empty()) {
    std::string files;
    for (const TModDat& dat : modLoader.Files) files += (files.empty() ? "" : ", ") + ModLoaderPath(dat.File);
    text += (text.empty() ? "" : ". ") + Format(TMsg::LimitModLoaderLines, {files});
  }
  if (!modLoader.GtaDatInPlace.empty())
    text += (text.empty() ? "" : ". ") + Format(TMsg::LimitModLoaderGtaDat, {ModLoaderPath(modLoader.GtaDatInPlace)});
  return text;
}

std::string TMessages::ShortBuildName(const TSlotLimit& Limit) const {
  switch (Limit.Build) {
    case TGameBuild::None:
    case TGameBuild::Unknown:
    case TGameBuild::Encrypted: return Text(TMsg::BuildShortUnknown);
    default: break;
  }
  return GameBuildShortName(Limit.Build);
}

std::string TMessages::BuildTip(const TSlotLimit& Limit) const {
  std::string text = BuildName(Limit);
  if (const std::string reason = LimitReason(Limit); !reason.empty()) text.append(". ").append(reason);
  return text;
}

std::string TMessages::GameLines(const TSlotLimit& Limit) const {
  std::string text = Format(TMsg::GameLine, {BuildName(Limit)});
  if (const std::string reason = LimitReason(Limit); !reason.empty()) text += "\r" + reason;
  return text;
}

std::string TMessages::ModLoaderLine(std::int64_t Files) const {
  return Files > 0 ? Format(TMsg::ModLoaderNote, {std::to_string(Files)}) : std::string();
}

namespace {

// Lists under a line of the preview and the question stand this far in.
constexpr const char* Indent = "    ";

// "*.TXD", as the kind's check box reads.
std::string KindLabel(std::size_t kind) { return std::string("*").append(UpperAscii(KindExtensions[kind])); }

// The last part of a path, either separator.
std::string FileNameOf(const std::string& path) { return std::string(LastPathPart(path, "/\\")); }

}  // namespace

std::string TMessages::StayedReason(const TStayedEntry& Entry) const {
  const std::string name = Cp1251ToUtf8(Entry.Name);
  switch (Entry.Reason) {
    case TStayReason::Shadowed: return Format(TMsg::PreviewStayedShadowed, {name, Cp1251ToUtf8(Entry.ShadowedBy)});
    case TStayReason::Skipped: return Format(TMsg::PreviewStayedSkipped, {name});
    case TStayReason::RemovedSlot: break;
  }
  return Format(TMsg::PreviewStayedRemoved, {name});
}

std::string TMessages::Preview(const TSplitPlan& Plan) const {
  const std::string br = "\r";
  std::string text = Text(TMsg::PreviewHeader) + br + br;
  if (Plan.StoppedSplit != TSettled::None) text += Format(TMsg::PreviewStoppedSplit, {Plan.ArchiveName}) + br + br;
  std::int64_t bytes = 0;
  for (const TKindPlan& kind : Plan.Kinds) bytes += kind.Bytes;
  text += Format(TMsg::PreviewMoved, {Plan.ArchiveName, std::to_string(Plan.Moved), SizeOfBytes(bytes)});
  for (std::size_t k = 0; k < Plan.Kinds.size(); ++k) {
    const TKindPlan& kind = Plan.Kinds[k];
    if (kind.Entries == 0) continue;
    text +=
        br + Indent + Format(TMsg::PreviewKind, {KindLabel(k), std::to_string(kind.Entries), SizeOfBytes(kind.Bytes)});
  }
  // The entries that stay, and apart from them the removed slots, which hold none.
  for (const bool removed : {false, true}) {
    std::string list;
    std::size_t count = 0;
    for (const TStayedEntry& entry : Plan.Stayed) {
      if ((entry.Reason == TStayReason::RemovedSlot) != removed) continue;
      ++count;
      list += br + Indent + StayedReason(entry);
    }
    if (count > 0)
      text += br + br + Format(removed ? TMsg::PreviewDropped : TMsg::PreviewStayed, {std::to_string(count)}) + list;
  }
  text += br + br +
          Format(TMsg::PreviewArchive, {FileNameOf(Plan.SourcePath), SizeOfBytes(Plan.SourceBytesBefore),
                                        SizeOfBytes(Plan.SourceBytesAfter)});
  const std::string target = FileNameOf(Plan.TargetPath);
  text += br + (Plan.TargetExists ? Format(TMsg::PreviewArchive, {target, SizeOfBytes(Plan.TargetBytesBefore),
                                                                  SizeOfBytes(Plan.TargetBytesAfter)})
                                  : Format(TMsg::PreviewNewArchive, {target, SizeOfBytes(Plan.TargetBytesAfter)}));
  const std::string line = FromGameText(Plan.Line);
  text += br + (Plan.LineAdded ? Format(TMsg::PreviewLineAdded, {line}) : Format(TMsg::PreviewLineKept, {target}));
  const std::size_t used = std::min(Plan.SlotsUsed, Plan.SlotLimit);
  text += br + Format(TMsg::PreviewSlots, {std::to_string(Plan.SlotsUsed), std::to_string(Plan.SlotLimit),
                                           std::to_string(Plan.SlotLimit - used)});
  text += br + GameLines(Plan.Limit);
  if (Plan.ModLoaderFiles > 0) text += br + ModLoaderLine(Plan.ModLoaderFiles);
  return text;
}

namespace {

// Each pool's name, in TPool's order.
constexpr TMsg PoolNames[PoolCount] = {TMsg::CheckPoolExtraObjects, TMsg::CheckPoolTxd, TMsg::CheckPoolCol,
                                       TMsg::CheckPoolIpl, TMsg::CheckPoolDat, TMsg::CheckPoolIfp,
                                       TMsg::CheckPoolRrr, TMsg::CheckPoolScm, TMsg::CheckPoolClothes,
                                       TMsg::CheckPoolSlots};

// How many of a list the window names before it counts the rest.
constexpr std::size_t CheckListed = 10;

std::string OriginName(TArchiveOrigin origin) {
  return origin == TArchiveOrigin::DefaultDat ? "default.dat" : origin == TArchiveOrigin::GtaDat ? "gta.dat" : "";
}

}  // namespace

std::string TMessages::ArchiveStateText(TArchiveState State, const std::string& Why, std::size_t Slots) const {
  switch (State) {
    case TArchiveState::Ok: break;
    case TArchiveState::Missing: return Text(TMsg::CheckMissing);
    case TArchiveState::NotLoaded: return Format(TMsg::CheckNotLoaded, {std::to_string(Slots)});
    case TArchiveState::AfterIpl: return Text(TMsg::CheckAfterIpl);
    case TArchiveState::List: return Text(TMsg::CheckList);
    case TArchiveState::NoSlot: return Text(TMsg::CheckNoSlot);
    case TArchiveState::Enhanced: return Text(TMsg::CheckEnhanced);
    case TArchiveState::Version1: return Text(TMsg::CheckVersion1);
    case TArchiveState::Invalid: return Format(TMsg::CheckInvalid, {Why});
    case TArchiveState::Unreadable: return Format(TMsg::CheckUnreadable, {Why});
  }
  return {};
}

std::string TMessages::GameCheck(const TGameCheck& Check) const {
  const std::string br = "\r";
  const auto entryName = [&](TEntryRef at) {
    return Cp1251ToUtf8(
        EntryName(Check.Directories[static_cast<std::size_t>(at.Archive)][static_cast<std::size_t>(at.Index)]));
  };
  const auto archiveName = [&](std::int32_t a) { return Cp1251ToUtf8(Check.Archives[static_cast<std::size_t>(a)].Name); };
  const auto why = [&](const std::exception_ptr& failure, const std::string& fallback) {
    if (!failure) return fallback;
    try {
      std::rethrow_exception(failure);
    } catch (const std::exception& e) {
      return DescribeError(e);
    }
  };
  std::string text = Text(TMsg::CheckHeader) + br + GameLines(Check.Limit) + br + br + Text(TMsg::CheckArchives);
  bool explain = false;
  for (std::size_t a = 0; a < Check.Archives.size(); ++a) {
    const TArchiveCheck& c = Check.Checks[a];
    std::string state;
    switch (c.State) {
      case TArchiveState::Ok: {
        state = Format(TMsg::CheckArchiveRead, {std::to_string(c.Live), SizeOfBytes(c.Bytes)});
        if (!c.Streaming) {
          state += Text(TMsg::ListSeparator) + Text(TMsg::CheckClothes);
          break;
        }
        const TStreamFaults& f = *c.Streaming;
        std::vector<std::string> faults;
        const auto add = [&](TMsg key, std::int64_t n) {
          if (n > 0) faults.push_back(Format(key, {std::to_string(n)}));
        };
        add(TMsg::CheckBroken, static_cast<std::int64_t>(f.Broken.size()));
        add(TMsg::CheckHeldBetween, static_cast<std::int64_t>(f.HeldBetween.size()));
        add(TMsg::CheckRemoved, c.RemovedSlots);
        add(TMsg::CheckEmpty, static_cast<std::int64_t>(c.Empty.size()));
        if (c.Room.Unreferenced > 0) faults.push_back(Format(TMsg::CheckGaps, {std::to_string(c.Room.Unreferenced / 1024)}));
        add(TMsg::CheckSecondSizes, static_cast<std::int64_t>(f.SecondSizes.size()));
        add(TMsg::CheckNames, static_cast<std::int64_t>(f.Names.size()));
        explain = explain || !f.Broken.empty() || !f.HeldBetween.empty() || c.RemovedSlots > 0;
        if (faults.empty()) faults.push_back(Text(TMsg::CheckStreamedRight));
        for (const std::string& fault : faults) state += Text(TMsg::ListSeparator) + fault;
        break;
      }
      default: state = ArchiveStateText(c.State, why(c.Failure, c.Error), Check.Limit.Slots); break;
    }
    text += br + Indent + Format(TMsg::CheckArchive, {std::to_string(a + 1), archiveName(static_cast<std::int32_t>(a)), state});
  }
  if (explain) text += br + br + Text(TMsg::CheckLinksMean);

  // The names the game reads otherwise than they look, each with its reason.
  const auto takenFor = [&](const TNameReading& r) {
    constexpr TMsg Words[] = {TMsg::TakenDff, TMsg::TakenTxd, TMsg::TakenCol, TMsg::TakenIpl,
                              TMsg::TakenDat, TMsg::TakenIfp, TMsg::TakenRrr, TMsg::TakenScm};
    const std::string what = r.Kind == TGameKind::Dat && r.Number ? std::to_string(*r.Number) : Cp1251ToUtf8(r.Stem);
    return Format(Words[static_cast<std::size_t>(r.Kind)], {what});
  };
  const auto reason = [&](TNameFinding finding, const TNameReading& r) {
    const std::string read = Cp1251ToUtf8(r.Read);
    switch (finding) {
      case TNameFinding::NoExtension: return Text(TMsg::NameNoDot);
      case TNameFinding::DotPastByte20: return Text(TMsg::NameDotPast20);
      case TNameFinding::NameFills24Bytes:
        return r.Skip != TNameSkip::None ? Format(TMsg::NameFills24Skipped, {read})
                                         : Format(TMsg::NameFills24As, {read, takenFor(r)});
      case TNameFinding::OtherExtension: return Format(TMsg::NameOtherKind, {Cp1251ToUtf8(r.KindBytes)});
      case TNameFinding::FirstDot: return Format(TMsg::NameFirstDot, {read, takenFor(r)});
      case TNameFinding::KindPrefix: return Format(TMsg::NameKindPrefix, {read, takenFor(r)});
      case TNameFinding::DatNumber: return Format(TMsg::NameDatNumber, {read, takenFor(r)});
      case TNameFinding::DatNoNumber: return Text(TMsg::NameDatNoNumber);
      case TNameFinding::DatOutOfRange: return Format(TMsg::NameDatOutOfRange, {read, takenFor(r)});
    }
    return std::string();
  };
  std::vector<std::string> names;
  for (std::size_t a = 0; a < Check.Archives.size(); ++a) {
    const TArchiveCheck& c = Check.Checks[a];
    if (c.State != TArchiveState::Ok || !c.Streaming) continue;
    for (const TNameReadFault& fault : c.Streaming->Names) {
      const TEntryRef at{static_cast<std::int32_t>(a), fault.Index};
      const TDirEntry& entry = Check.Directories[a][static_cast<std::size_t>(fault.Index)];
      names.push_back(Format(TMsg::CheckNameRead, {archiveName(at.Archive), entryName(at),
                                                   reason(fault.Finding, ReadEntryName(entry))}));
    }
  }
  if (!names.empty()) {
    text += br + br + Format(TMsg::CheckNamesRead, {std::to_string(names.size())});
    for (std::size_t i = 0; i < names.size() && i < CheckListed; ++i) text += br + Indent + names[i];
    if (names.size() > CheckListed) text += br + Indent + Format(TMsg::CheckMore, {std::to_string(names.size() - CheckListed)});
  }

  const std::vector<TIdeFile>& files = Check.Definitions.Files;
  if (!files.empty()) {
    std::size_t read = 0;
    for (const TIdeFile& f : files) read += f.Read() ? 1u : 0u;
    text += br + br + Format(TMsg::CheckIdeFiles, {std::to_string(read), std::to_string(files.size())});
    for (const TIdeFile& f : files) {
      const std::string name = Cp1251ToUtf8(f.Name);
      const std::string origin = OriginName(f.Origin);
      const std::string line = std::to_string(f.Line + 1);
      if (!f.Path) {
        text += br + Indent + Format(TMsg::CheckIdeMissing, {name, origin, line});
      } else if (!f.Read()) {
        text += br + Indent + Format(TMsg::CheckIdeUnreadable, {name, origin, line, why(f.Failure, f.Error)});
      } else if (!f.BeforeStreaming) {
        text += br + Indent + Format(TMsg::CheckIdeLate, {name, origin, line});
      }
    }
  }

  text += br + br + Text(TMsg::CheckPools);
  std::string adjusterNotes;
  for (const TPoolUse& use : Check.Pools) {
    const std::string name = Text(PoolNames[static_cast<std::size_t>(use.Pool)]);
    std::string limit = std::to_string(use.Limit);
    if (use.LimitSource == TPoolLimitSource::Adjuster) limit = Format(TMsg::CheckByAdjuster, {limit});
    if (use.Counted) {
      text += br + Indent + Format(TMsg::CheckPool, {name, limit, std::to_string(use.Used), std::to_string(use.Left())});
    } else {
      text += br + Indent +
              Format(use.Pool == TPool::Clothes ? TMsg::CheckUncountedPlayer : TMsg::CheckUncountedIde, {name, limit});
    }
    if (!use.AdjusterValue) continue;
    const std::string key = AdjusterKeyOf(use.Pool);
    const std::string value = std::to_string(*use.AdjusterValue);
    switch (use.LimitSource) {
      case TPoolLimitSource::Game:
      case TPoolLimitSource::Adjuster: break;
      case TPoolLimitSource::NotOnBuild:
        adjusterNotes += br + Format(TMsg::CheckAdjusterNotOnBuild, {name, key, value});
        break;
      case TPoolLimitSource::PatchOff: adjusterNotes += br + Format(TMsg::CheckAdjusterPatchOff, {name, key, value}); break;
      case TPoolLimitSource::BuildUnsure:
        adjusterNotes += br + Format(TMsg::CheckAdjusterUnsure, {name, key, value, BuildName(Check.Limit)});
        break;
    }
  }
  if (!adjusterNotes.empty()) text += br + adjusterNotes;

  const auto itemText = [&](const TPoolItem& item) {
    if (item.Archive >= 0) return archiveName(item.Archive);
    if (item.Entry) return Format(TMsg::CheckItem, {archiveName(item.Entry.Archive), entryName(item.Entry)});
    const std::string name = Cp1251ToUtf8(item.Name);
    if (item.IdeFile >= 0)
      return Format(TMsg::CheckItemIde, {name, Cp1251ToUtf8(files[static_cast<std::size_t>(item.IdeFile)].Name)});
    return Format(TMsg::CheckItemGame, {name});
  };
  const auto list = [&](const std::vector<TPoolItem>& items) {
    std::string out;
    for (std::size_t i = 0; i < items.size() && i < CheckListed; ++i) out += br + Indent + itemText(items[i]);
    if (items.size() > CheckListed) out += br + Indent + Format(TMsg::CheckMore, {std::to_string(items.size() - CheckListed)});
    return out;
  };
  for (const TPoolUse& use : Check.Pools) {
    if (use.Over.empty()) continue;
    TMsg effect = TMsg::CheckDropped;
    switch (use.Overflow) {
      case TOverflow::Dropped: effect = use.Pool == TPool::ArchiveSlots ? TMsg::CheckSlotsDropped : TMsg::CheckDropped; break;
      case TOverflow::Crashes: effect = TMsg::CheckCrashes; break;
      case TOverflow::WritesPastArray: effect = TMsg::CheckPastArray; break;
      case TOverflow::LandsOnOtherKind: effect = TMsg::CheckOtherKind; break;
    }
    const std::string name = Text(PoolNames[static_cast<std::size_t>(use.Pool)]);
    text += br + br +
            Format(use.Pool == TPool::DatFiles ? TMsg::CheckOverDat : TMsg::CheckOver,
                   {name, std::to_string(use.Over.size()), Text(effect)}) +
            list(use.Over);
  }
  for (const TPoolUse& use : Check.Pools) {
    if (use.TooLong.empty()) continue;
    text += br + br +
            Format(use.Pool == TPool::IplSlots ? TMsg::CheckTooLongIpl : TMsg::CheckTooLongIfp,
                   {Text(PoolNames[static_cast<std::size_t>(use.Pool)]), std::to_string(use.TooLong.size())}) +
            list(use.TooLong);
  }
  text += br + br + Text(Check.Problems() ? TMsg::CheckProblems : TMsg::CheckAllWell);
  return text;
}

std::string TMessages::MergeQuestion(const TMergePlan& Plan) const {
  const std::string br = "\r";
  if (Plan.StoppedSplitFirst)
    return Format(TMsg::MergeAskStoppedSplit, {Plan.ArchiveName}) + br + br + Text(TMsg::MergeAskGoOn);
  std::string text = Format(TMsg::MergeAskWhat, {Plan.ArchiveName}) + br + br;
  text += Plan.AlreadyBack ? Text(TMsg::MergeAskAlreadyBack)
                           : Format(TMsg::MergeAskEntries, {std::to_string(Plan.Entries)});
  if (Plan.Lines.empty()) {
    text += br + Text(TMsg::MergeAskNoLines);
  } else {
    text += br + Text(TMsg::MergeAskLines);
    for (const std::string& line : Plan.Lines) text += br + Indent + FromGameText(line);
  }
  for (const std::string& file : Plan.Removed) text += br + Format(TMsg::MergeAskRemoved, {Quoted(file)});
  return text + br + br + Text(TMsg::MergeAskGoOn);
}

std::string TMessages::StoppedSplitLine(TSettled Settled, const std::string& ArchiveName) const {
  if (Settled == TSettled::None) return {};
  return Format(Settled == TSettled::TookBack ? TMsg::StoppedSplitTakenBack : TMsg::StoppedSplitFinished,
                {ArchiveName}) +
         "\r\r";
}

std::string TMessages::MergeDone(const TMergeResult& Result) const {
  if (Result.OnlyStoppedSplit) return Format(TMsg::StoppedSplitOnlyTakenBack, {Result.ArchiveName});
  std::string text = Result.StopCameTooLate ? Text(TMsg::MergeStopTooLate) + "\r\r" : std::string();
  text += StoppedSplitLine(Result.StoppedSplit, Result.ArchiveName);
  text += Format(Result.Resumed ? TMsg::MergeResumed : TMsg::MergeDone,
                 {Result.ArchiveName, Result.SourcePath, Size(Result.SourceSectors), std::to_string(Result.Moved)});
  if (!Result.Leftovers.empty()) text += "\r\r" + LeftoversLine(Result.Leftovers);
  if (Result.ModLoaderFiles > 0) text += "\r\r" + ModLoaderLine(Result.ModLoaderFiles);
  return text;
}

std::string TMessages::TidyQuestion(const TTidyPlan& Plan) const {
  const std::string br = "\r";
  std::string text = Text(TMsg::TidyAskWhat);
  std::string left;
  std::int64_t givenBack = 0;
  for (const TTidyArchive& a : Plan.Archives) {
    const std::string slot = std::to_string(a.Slot + 1);
    const std::string name = Cp1251ToUtf8(a.Name);
    if (a.Rewritten) {
      std::string mends;
      const auto add = [&](TMsg key, std::string n) {
        mends += (mends.empty() ? "" : Text(TMsg::ListSeparator)) + Format(key, {std::move(n)});
      };
      if (a.BrokenLinks > 0) add(TMsg::CheckBroken, std::to_string(a.BrokenLinks));
      if (a.HeldBetween > 0) add(TMsg::CheckHeldBetween, std::to_string(a.HeldBetween));
      if (a.RemovedSlots > 0) add(TMsg::CheckRemoved, std::to_string(a.RemovedSlots));
      if (a.GapBytes > 0) add(TMsg::CheckGaps, std::to_string(a.GapBytes / 1024));
      mends += Text(TMsg::ListSeparator) +
               Format(TMsg::TidyAskSizes, {SizeOfBytes(a.BytesBefore), SizeOfBytes(a.BytesAfter)});
      text += br + Indent + Format(TMsg::CheckArchive, {slot, name, mends});
      givenBack += a.BytesBefore - a.BytesAfter;
    } else if (a.State != TArchiveState::Ok && a.State != TArchiveState::Missing) {  // a file the tidy leaves
      left += br + Indent + Format(TMsg::CheckArchive, {slot, name, ArchiveStateText(a.State, a.Error, 0)});
    }
  }
  if (!left.empty()) text += br + br + Text(TMsg::TidyAskLeft) + left;
  text += br + br + Format(TMsg::TidyAskRoom, {SizeOfBytes(givenBack), SizeOfBytes(Plan.BytesWritten)});
  return text + br + br + Text(TMsg::TidyAskGoOn);
}

std::string TMessages::TidyDone(const TTidyResult& Result) const {
  std::string text = Result.StopCameTooLate ? Text(TMsg::TidyStopTooLate) + "\r\r" : std::string();
  std::int64_t givenBack = 0;
  for (const TTidyArchive& a : Result.Archives) {
    if (a.Rewritten) givenBack += a.BytesBefore - a.BytesAfter;
  }
  text += Format(TMsg::TidyDone, {std::to_string(Result.Rewritten()), SizeOfBytes(givenBack)});
  if (!Result.Leftovers.empty()) text += "\r\r" + LeftoversLine(Result.Leftovers);
  return text;
}

std::string TMessages::LeftoversLine(const std::vector<TLeftover>& Leftovers) const {
  if (Leftovers.empty()) return {};
  std::int64_t bytes = 0;
  for (const TLeftover& leftover : Leftovers) bytes += leftover.Bytes;
  return Format(TMsg::LeftoversLine, {std::to_string(Leftovers.size()), SizeOfBytes(bytes)});
}

namespace {

std::size_t CountOf(const std::vector<TStayedEntry>& stayed, TStayReason reason) {
  return static_cast<std::size_t>(
      std::count_if(stayed.begin(), stayed.end(), [reason](const TStayedEntry& e) { return e.Reason == reason; }));
}

}  // namespace

std::string TMessages::StayedLine(const std::vector<TStayedEntry>& Stayed) const {
  const std::size_t shadowed = CountOf(Stayed, TStayReason::Shadowed);
  const std::size_t empty = CountOf(Stayed, TStayReason::Skipped);
  if (shadowed + empty == 0) return {};
  std::string why;
  for (const auto& [count, key] : {std::pair{shadowed, TMsg::StayedShadowed}, std::pair{empty, TMsg::StayedSkipped}}) {
    if (count == 0) continue;
    if (!why.empty()) why += Text(TMsg::ListSeparator);
    why += Format(key, {std::to_string(count)});
  }
  return Format(TMsg::StayedLine, {std::to_string(shadowed + empty), why});
}

std::string TMessages::DroppedLine(const std::vector<TStayedEntry>& Stayed) const {
  const std::size_t removed = CountOf(Stayed, TStayReason::RemovedSlot);
  return removed == 0 ? std::string() : Format(TMsg::DroppedLine, {std::to_string(removed)});
}

std::string SystemErrorText(int Code) { return SystemReason(Code); }

std::string ErrorBoxText(const std::string& Message) {
  // Every byte of a character outside ASCII is above "." in UTF-8, as every
  // such character is in the single-byte code page the rule was made for.
  if (!Message.empty() && static_cast<unsigned char>(Message.back()) > static_cast<unsigned char>('.'))
    return Message + ".";
  return Message;
}

}  // namespace brisvane
