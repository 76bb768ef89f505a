#pragma once
// The texts of the windows in each language: one catalogue per language
// (messages_ru.cpp, messages_en.cpp) holding a text for every key, behind
// TMessages, which also words what is made of several texts: errors and the
// final messages. UTF-8; "\r" breaks a line in a message; "{1}", "{2}" ...
// stand for what is filled in.

#include <array>
#include <cstdint>
#include <exception>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ui/language.h"

namespace brisvane {

// What the texts are made of: the runs' plans and results (split/split.h, split/merge.h).
struct TLeftover;
struct TMergePlan;
struct TMergeResult;
struct TSplitPlan;
struct TSplitResult;
struct TStayedEntry;
enum class TSettled;
struct TSlotLimit;
struct TTidyPlan;
struct TTidyResult;
// The check of a game folder (game/gamecheck.h).
class TGameCheck;
enum class TArchiveState : std::uint8_t;

// Every key of the catalogues.
#define BRISVANE_MESSAGE_KEYS(X)                                                                          \
  /* The status line, the folder prompt and the window's own boxes. */                                    \
  X(StatusFound) X(StatusNotFound) X(StatusSourceEmpty) X(StatusCreating) X(StatusRebuilding)            \
  X(StatusMerging) X(StatusTidying) X(StatusDone) X(BrowsePrompt) X(SourceMissing) X(SourceEmpty) X(UnknownError)         \
  X(StatusDefinitiveEdition) X(StatusViceCity) X(StatusGta3) X(StatusFoundAbove)                         \
  X(StatusSplitStopped) X(StatusSplitUntidy)                                                              \
  /* The whole reason of a status line, shown where the pointer rests on it. */                          \
  X(TipDefinitiveEdition) X(TipViceCity) X(TipGta3) X(TipFoundAbove) X(TipSplitStopped) X(TipSplitUntidy) \
  /* The final messages: {1} a path, {2} its size ... */                                                  \
  X(SplitDone) X(MergeDone) X(SizeMb) X(DecimalMark) X(StayedLine) X(StayedShadowed)                     \
  X(StayedSkipped) X(ListSeparator) X(SplitMovedLineAdded) X(SplitMovedLineKept) X(OpenFolderFailed)      \
  X(ModLoaderNote)                                                                                        \
  /* The game's build and where its archive limit comes from. */                                         \
  X(GameLine) X(StatusFoundBuild) X(BuildShortUnknown) X(BuildNone) X(BuildUnknown) X(BuildMixed) X(BuildEncrypted)          \
  X(LimitByAdjuster) X(LimitAdjusterKept) X(LimitIniOnly) X(LimitNotLoaded) X(LimitBuildKeeps)            \
  X(LimitBuildStops) X(LimitBuildUnknown) X(LimitOtherPlugin) X(LimitOtherPluginToo) X(LimitModLoaderLines) X(LimitModLoaderGtaDat)                      \
  /* The preview of a split. */                                                                           \
  X(PreviewHeader) X(PreviewMoved) X(PreviewKind) X(PreviewStayed) X(PreviewStayedShadowed)               \
  X(PreviewStayedRemoved) X(PreviewStayedSkipped) X(PreviewArchive) X(PreviewNewArchive) X(PreviewLineAdded) \
  X(PreviewLineKept) X(PreviewSlots) X(PreviewDropped) X(DroppedLine)                                    \
  /* The check of the game. */                                                                           \
  X(CheckCaption) X(CheckHeader) X(CheckArchives) X(CheckArchive) X(CheckArchiveRead) X(CheckStreamedRight)  \
  X(CheckMissing) X(CheckNotLoaded) X(CheckAfterIpl) X(CheckList) X(CheckNoSlot) X(CheckEnhanced) X(CheckVersion1) X(CheckInvalid) X(CheckUnreadable)    \
  X(CheckClothes) X(CheckBroken) X(CheckHeldBetween) X(CheckRemoved) X(CheckEmpty) X(CheckGaps)             \
  X(CheckSecondSizes) X(CheckNames) X(CheckLinksMean) X(CheckIdeFiles) X(CheckIdeMissing)                   \
  /* A name the game reads otherwise: {1} the archive, {2} the name, {3} why; what it is taken for. */   \
  X(CheckNamesRead) X(CheckNameRead) X(NameNoDot) X(NameDotPast20) X(NameFills24Skipped) X(NameFills24As) \
  X(NameOtherKind) X(NameFirstDot) X(NameKindPrefix) X(NameDatNumber) X(NameDatNoNumber)                 \
  X(NameDatOutOfRange) X(TakenDff) X(TakenTxd) X(TakenCol) X(TakenIpl) X(TakenDat) X(TakenIfp)           \
  X(TakenRrr) X(TakenScm)                                                                                 \
  X(CheckIdeUnreadable) X(CheckIdeLate) X(CheckPools) X(CheckPool) X(CheckUncountedIde)                     \
  X(CheckUncountedPlayer) X(CheckByAdjuster) X(CheckAdjusterNotOnBuild) X(CheckAdjusterPatchOff)      \
  X(CheckAdjusterUnsure) X(CheckPoolExtraObjects) X(CheckPoolTxd) X(CheckPoolCol) X(CheckPoolIpl)         \
  X(CheckPoolDat) X(CheckPoolIfp) X(CheckPoolRrr) X(CheckPoolScm) X(CheckPoolClothes) X(CheckPoolSlots)    \
  X(CheckOver) X(CheckOverDat) X(CheckDropped) X(CheckCrashes) X(CheckPastArray) X(CheckOtherKind)         \
  X(CheckSlotsDropped) X(CheckItem) X(CheckItemIde) X(CheckItemGame) X(CheckMore) X(CheckTooLongIpl)       \
  X(CheckTooLongIfp) X(CheckAllWell) X(CheckProblems)                                                       \
  /* The way back's question. */                                                                          \
  X(MergeAskWhat) X(MergeAskEntries) X(MergeAskAlreadyBack) X(MergeAskLines) X(MergeAskNoLines)           \
  X(MergeAskRemoved) X(MergeAskGoOn)                                                                      \
  /* The question before a tidy (File -> Tidy the archives), and its final messages. */                 \
  X(TidyAskWhat) X(TidyAskSizes) X(TidyAskLeft) X(TidyAskRoom) X(TidyAskGoOn) X(TidyNothing) X(TidyDone)  \
  /* Errors of the archive library: "{operation on a quoted file}: {reason}". */                          \
  X(Quoted) X(FileError) X(OpOpen) X(OpCreate) X(OpRead) X(OpWrite) X(OpSeek) X(OpSize) X(OpSync)      \
  X(OpClose) X(OpDelete) X(OpRename) X(OpValidate) X(OpAdd) X(OpRebuild) X(OpAttributes) X(OpLink) X(OpSpace)       \
  X(OpOther)                                                                                             \
  X(ReasonInUse) X(ReasonShortRead) X(ReasonTooLarge) X(ReasonEntryTooLarge) X(ReasonBadMagic)           \
  X(ReasonBadCount) X(ReasonDirectoryPastEnd) X(ReasonDataPastEnd) X(ReasonDirectoryOverlapsData)        \
  X(ReasonFileTooLarge) X(ReasonReadOnly) X(ReasonUnknown) X(EnhancedArchive)                             \
  /* The system's reasons (errno on POSIX, GetLastError on Windows). */                                   \
  X(ReasonFileNotFound) X(ReasonPathNotFound) X(ReasonTooManyFiles) X(ReasonAccessDenied)               \
  X(ReasonOutOfMemory) X(ReasonWriteProtected) X(ReasonNotReady) X(ReasonIo) X(ReasonHeldByProgram)      \
  X(ReasonLockedPart) X(ReasonDiskFull) X(ReasonQuota) X(ReasonExists) X(ReasonBadName)                  \
  X(ReasonNameTooLong) X(ReasonOpenElsewhere) X(ReasonBusy) X(ReasonNotAFolder) X(ReasonIsAFolder)      \
  X(ReasonFileTooBig) X(ReasonSystem)                                                                     \
  /* Refusals of a split or a merge. */                                                                   \
  X(NameInvalid) X(NameBlank) X(NameIsSource) X(NameHasSeparator) X(NameBadCharacter) X(NameNotInCodePage)  \
  X(NameNotAscii) X(NameReserved) X(NameBadEnding) X(NameTooLong) X(NameTooLongForGame) X(NameIsGameArchive)            \
  X(ModelsFolderMissing) X(GtaDatMissing) X(GtaDatEmpty) X(GtaDatHasZeroByte) X(NoFreeSlot)             \
  X(TargetWouldHide) X(ArchiveMissing) X(ArchiveNotRegistered) X(MergeWouldHide) X(SplitErrorOther)     \
  X(GtaDatChanged) X(NameIsInteriors) X(NamedByDefaultDat) X(NoKindTicked) X(NothingToMove)             \
  X(MergeUnderWay) X(UndoFailed) X(TidyUndoFailed) X(NoSuchArchive) X(TidyAfterSplit) X(TidyAfterMerge) X(NoRoomOnDisk) X(TidyWouldChange) X(FolderProtected) X(MergeFolderProtected)                               \
  X(DefinitiveEdition) X(ViceCityFolder) X(Gta3Folder) X(ModLoaderReplaces) X(ModLoaderGtaDat) X(ImgListUnknown)            \
  X(IplOrderChanges) X(ColOrderChanges)                                                                   \
  X(NameIsCutscenes) X(NameIsOwnArchive) X(NameIsOwnFile)                                                 \
  /* A protected folder: the offer to start again with administrator rights. */                          \
  X(ElevateOffer) X(ElevateFailed)                                                                        \
  /* The same refusals worded for the way back, and what only it refuses. */                              \
  X(MergeNameInvalid) X(MergeNameBlank) X(MergeNameIsSource) X(MergeNameIsGameArchive)                   \
  X(MergeGtaDatMissing) X(MergeGtaDatEmpty) X(MergeGtaDatHasZeroByte) X(MergeNamedByDefaultDat)          \
  X(MergeWouldShow) X(MergeUnfinished) X(MergeModLoaderReplaces) X(MergeRecordPlaceTaken)                \
  X(MergeImgListUnknown) X(MergeIplOrderChanges) X(MergeColOrderChanges)                                  \
  /* The refusals whose advice is the window's, as brisvane-cli gives it; what a merge finds nothing to do. */ \
  X(NoKindTickedCli) X(MergeUnderWayCli) X(MergeUnfinishedCli) X(NothingToMerge)                          \
  /* A failure that left a run unfinished, and why: "{1}. {reason}". */                                   \
  X(WithCause)                                                                                            \
  /* A run that Exit stopped, the final messages' further lines. */                                      \
  X(SplitStopped) X(MergeStopped) X(TidyStopped) X(MergeResumed) X(LeftoversLine)                                        \
  /* A stop that came once the run could no longer stop: the first line of its final message. */         \
  X(SplitStopTooLate) X(MergeStopTooLate) X(TidyStopTooLate)                                             \
  /* A split stopped before, settled first; a split complete but not confirmed on disk. */               \
  X(StoppedSplitTakenBack) X(StoppedSplitFinished) X(StoppedSplitOnlyTakenBack) X(SplitUnconfirmed)       \
  X(MergeAskStoppedSplit) X(PreviewStoppedSplit)                                                         \
  /* Anything else. */                                                                                    \
  X(Cancelled) X(OutOfMemory) X(OtherError)

#define BRISVANE_MESSAGE_ENUM(Key) Key,
enum class TMsg { BRISVANE_MESSAGE_KEYS(BRISVANE_MESSAGE_ENUM) };
#undef BRISVANE_MESSAGE_ENUM

#define BRISVANE_MESSAGE_COUNT(Key) +1
inline constexpr std::size_t MessageCount = 0 BRISVANE_MESSAGE_KEYS(BRISVANE_MESSAGE_COUNT);
#undef BRISVANE_MESSAGE_COUNT

// The key's name ("StatusFound"), for tests and diagnostics.
const char* MessageKeyName(TMsg Key) noexcept;

struct TMessageText {
  TMsg Key;
  const char* Text;
};

// The catalogues, each a list of keys with their texts.
std::span<const TMessageText> RussianCatalogue() noexcept;
std::span<const TMessageText> EnglishCatalogue() noexcept;

// Who the texts speak to: the windows, or brisvane-cli. A few refusals say
// what to do next in the front end's own terms.
enum class TFrontEnd { Window, CommandLine };

class TMessages {
 public:
  // The texts of one catalogue; a key the catalogue lacks reads as its name.
  explicit TMessages(std::span<const TMessageText> Catalogue);
  // The messages of a language, made once.
  static const TMessages& Of(TLanguage Language);

  const std::string& Text(TMsg Key) const noexcept { return FTexts[static_cast<std::size_t>(Key)]; }
  // The text with {1}, {2} ... replaced by the arguments in turn.
  std::string Format(TMsg Key, std::initializer_list<std::string_view> Arguments) const;

  // A clear message for an error (TIMGError, TRunError or any other
  // exception): what failed, on which file, and why, for FrontEnd.
  std::string DescribeError(const std::exception& Error, TFrontEnd FrontEnd = TFrontEnd::Window) const;
  // The final message of a split, then how many entries moved and whether
  // gta.dat gained a line, and one more line each when entries of ticked
  // kinds stayed and when Mod Loader's loose files override entries.
  std::string SplitDone(const TSplitResult& Result) const;
  // The plan of a split as the preview window shows it: per kind what
  // moves, every entry that stays and why, both archives' sizes before and
  // after, gta.dat's line and the game's archive slots.
  std::string Preview(const TSplitPlan& Plan) const;
  // An entry that stays in gta3.img, and why, as the preview lists it.
  std::string StayedReason(const TStayedEntry& Entry) const;
  // The check of a game folder as the window shows it: each archive the
  // game loads and what is wrong with it, the IDE files it cannot read, the
  // pools with their limits, what does not fit and what the game then does.
  std::string GameCheck(const TGameCheck& Check) const;
  // What the way back will do, and the question whether to go on.
  std::string MergeQuestion(const TMergePlan& Plan) const;
  // The final message of the way back.
  std::string MergeDone(const TMergeResult& Result) const;
  // What a tidy will do (each archive it lays out afresh, what that mends,
  // its size before and after; those it leaves as they are, and why; what
  // it gives back and the room its copies take), and the question whether
  // to go on.
  std::string TidyQuestion(const TTidyPlan& Plan) const;
  // The final message of a tidy.
  std::string TidyDone(const TTidyResult& Result) const;
  // Why the game does not read an archive, or Brisvane leaves it as it is
  // (any state but Ok); Why: the reason of Invalid and Unreadable.
  std::string ArchiveStateText(TArchiveState State, const std::string& Why, std::size_t Slots) const;
  // The game's build as the status line, the preview and the final message name it.
  std::string BuildName(const TSlotLimit& Limit) const;
  // The build as short as the status line names it: its name, or that it is unknown.
  std::string ShortBuildName(const TSlotLimit& Limit) const;
  // The build with its executable, and where the archive slot limit comes
  // from when that is not simply the game's own, on one line.
  std::string BuildTip(const TSlotLimit& Limit) const;
  // "Game: <build>", and where the archive slot limit comes from when it is
  // not simply the game's own.
  std::string GameLines(const TSlotLimit& Limit) const;
  // Where the archive slot limit comes from; empty when it is simply the game's own.
  std::string LimitReason(const TSlotLimit& Limit) const;
  // That Mod Loader's loose files override archive entries; empty when it holds none.
  std::string ModLoaderLine(std::int64_t Files) const;
  // How many entries stayed in gta3.img, and why; empty when none did. A
  // removed slot is no entry: DroppedLine counts those.
  std::string StayedLine(const std::vector<TStayedEntry>& Stayed) const;
  // How many removed slots the compaction dropped; empty when none.
  std::string DroppedLine(const std::vector<TStayedEntry>& Stayed) const;
  // What became of a split into ArchiveName stopped before, which a run
  // settled first, and a paragraph break; empty when there was none.
  std::string StoppedSplitLine(TSettled Settled, const std::string& ArchiveName) const;
  // Which temporary files of killed runs were removed first: their number
  // and size; empty when none were.
  std::string LeftoversLine(const std::vector<TLeftover>& Leftovers) const;
  // An archive's size in the final messages: mebibytes, rounded to the
  // nearest whole number, with one decimal below 10 ("3,1 Mb", "896 Mb").
  std::string Size(std::int64_t Sectors) const;
  // The same for a size in bytes.
  std::string SizeOfBytes(std::int64_t Bytes) const;
  // A name or path in quotation marks («gta3.img», “gta3.img”).
  std::string Quoted(const std::string& Text) const { return Format(TMsg::Quoted, {Text}); }

 private:
  std::string SystemReason(int Code) const;

  std::array<std::string, MessageCount> FTexts;
};

// The system's own text for one of its error codes (errno on POSIX,
// GetLastError on Windows), for what the views report of the system.
std::string SystemErrorText(int Code);

// The text of the error box: a full stop is added when the message's last
// character sorts after "." (a letter or a digit gets one; ".", "!", ")" or
// a blank do not).
std::string ErrorBoxText(const std::string& Message);

}  // namespace brisvane
