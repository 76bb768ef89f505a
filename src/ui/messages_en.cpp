// The English catalogue: natural English for modders, key for key the
// Russian one's sibling.

#include "ui/messages.h"

namespace brisvane {

namespace {

using enum TMsg;

// Pairs message keys with their English wording, so the rest of the program reaches a text by key
// and never by its position here. Entries may stand in any order, since each carries its own key;
// a key left out compiles but shows as its bare name. Placeholders go by argument number, not by
// place in the sentence: NoFreeSlot uses {2} before {1}, so rewording must keep the numbers. Some
// texts are parts of others: OpOpen, Quoted, ReasonAccessDenied and FileError give "Could not open
// “gta3.img”: access denied". Refusals therefore end without a full stop, which WithCause and
// ElevateOffer put after {1} themselves.
constexpr TMessageText English[] = {
    {StatusFound, "Game files found..."},
    {StatusNotFound, "Game files not found..."},
    {StatusSourceEmpty, "gta3.img holds no files..."},
    {StatusCreating, "Creating archive... {1}"},
    {StatusRebuilding, "Rebuilding archive... {1}"},
    {StatusMerging, "Merging archive... {1}"},
    {StatusTidying, "Tidying archive... {1}"},
    {StatusDone, "Done..."},
    {BrowsePrompt, "Choose the folder where GTA San Andreas is installed"},
    {SourceMissing, "GTA3.IMG file not found"},
    {SourceEmpty, "gta3.img cannot be split because\rthe gta3.img archive holds no files..."},
    {UnknownError, "Unexpected error"},
    {StatusDefinitiveEdition, "Definitive Edition: not supported..."},
    {StatusViceCity, "GTA Vice City: not supported..."},
    {StatusGta3, "GTA III: not supported..."},
    {StatusFoundAbove, "Game files found a folder up..."},
    {StatusSplitStopped, "Stopped split: {1}..."},
    {StatusSplitUntidy, "Split to finish: {1}..."},
    {TipDefinitiveEdition, "This is GTA San Andreas Definitive Edition: that edition keeps no gta3.img, and Brisvane "
                           "does not support it"},
    {TipViceCity, "This is a GTA Vice City folder: Brisvane works on GTA San Andreas only"},
    {TipGta3, "This is a GTA III folder: Brisvane works on GTA San Andreas only"},
    {TipFoundAbove, "“{1}” lies inside the game folder: the game folder “{2}” is taken"},
    {TipSplitStopped, "A split into {1} was stopped before gta3.img was replaced. Start takes it back and splits "
                      "anew; “Move files back into gta3.img” takes it back"},
    {TipSplitUntidy, "A split into {1} replaced gta3.img, but was stopped before it tidied up. The next Start or "
                     "“Move files back into gta3.img” finishes it"},

    {SplitDone, "gta3.img was split into 2 parts:\r\r{1} - {2}\r{3} - {4}"},
    {MergeDone, "The files of {1} are back in gta3.img:\r\r{2} - {3}\r\rFiles moved back: {4}. "
                "{1} was removed, and its IMG line left gta.dat."},
    {SizeMb, "{1} MB"},
    {DecimalMark, "."},
    {StayedLine, "Kept in gta3.img: {1} ({2})"},
    {StayedShadowed, "their names are in archives the game loads before the new one: {1}"},
    {DroppedLine, "Removed directory slots the compaction dropped: {1} (they hold no file)"},
    {StayedSkipped, "entries the game skips for their names: {1}"},
    {MergeResumed, "The files of {1} are back in gta3.img:\r\r{2} - {3}\r\rA merge stopped earlier is finished: "
                   "its files ({4}) were in gta3.img already. {1} was removed, and its IMG line left gta.dat."},
    {LeftoversLine, "Removed the temporary files an interrupted run left: {1} ({2})"},
    {ListSeparator, "; "},
    {SplitMovedLineAdded, "Entries moved: {1}. gta.dat gained the line {2} at its top."},
    {SplitMovedLineKept, "Entries moved: {1}. gta.dat was not changed: the game loads this archive already."},
    {OpenFolderFailed, "Could not open the folder {1}"},
    {ModLoaderNote, "Mod Loader is installed: its loose files ({1}) override the files of the same names in "
                    "every archive."},

    {GameLine, "Game: {1}"},
    {StatusFoundBuild, "Game: {1}..."},
    {BuildShortUnknown, "unknown build"},
    {BuildNone, "no game executable found"},
    {BuildUnknown, "{1}, of a build Brisvane does not know"},
    {BuildMixed, "executables of different builds: {1}"},
    {BuildEncrypted, "{1}, an encrypted retail executable whose build the file does not show"},
    {LimitByAdjuster, "The limit is set by fastman92's limit adjuster ({1}) in {2}"},
    {LimitAdjusterKept, "fastman92's limit adjuster ({1}) is installed, but its ini sets no usable number of "
                        "archives: the game loads 8"},
    {LimitIniOnly, "{1} is there without fastman92's limit adjuster, so nothing reads it: the game loads 8 archives"},
    {LimitNotLoaded, "fastman92's limit adjuster ({1}) lies where the ASI loader's settings keep it from loading: "
                     "the game loads 8 archives"},
    {LimitBuildKeeps, "fastman92's limit adjuster is installed, but it does not raise the archive limit of the {1} "
                      "build: the game loads 8 archives"},
    {LimitBuildStops, "fastman92's limit adjuster is installed, but it does not let the {1} build start; without it "
                      "the game loads 8 archives"},
    {LimitBuildUnknown, "fastman92's limit adjuster is installed, but Brisvane cannot tell which build of the game "
                        "this is, so it counts the 8 archives the game loads without it"},
    {LimitOtherPlugin, "{1} is installed, but Brisvane cannot read its limit, so it counts the game's own 8 archives"},
    {LimitOtherPluginToo, "{1} is installed too; Brisvane cannot read its limit"},
    {LimitModLoaderLines, "Mod Loader adds the IMG lines of {1} to the game's gta.dat and default.dat: their archives "
                          "take slots too"},
    {LimitModLoaderGtaDat, "Mod Loader gives the game {1} in place of data\\gta.dat"},

    {PreviewHeader, "A preview of the split: no file was changed."},
    {PreviewMoved, "To be moved into {1}: {2} ({3})"},
    {PreviewKind, "{1}: {2} ({3})"},
    {PreviewStayed, "To stay in gta3.img: {1}"},
    {PreviewDropped, "Removed directory slots the compaction will drop (they hold no file): {1}"},
    {PreviewStayedShadowed, "{1}: the name is in {2}, which the game loads before the new archive"},
    {PreviewStayedRemoved, "{1}: a removed directory slot"},
    {PreviewStayedSkipped, "{1}: the game skips it for its name (it reads the kind from the first dot, in the first 23 bytes)"},
    {PreviewArchive, "{1}: {2} now, {3} after the split"},
    {PreviewNewArchive, "{1}: a new archive, {2} after the split"},
    {PreviewLineAdded, "gta.dat: the line {1} will be added at its top"},
    {PreviewLineKept, "gta.dat: the game loads {1} already, no line is added"},
    {PreviewSlots, "The game's archives: {1} of {2} slots used, {3} free"},

    {CheckCaption, "Check of the game"},
    {CheckHeader, "The game folder checked as the game loads it: no file was changed."},
    {CheckArchives, "The archives the game loads, in order:"},
    {CheckArchive, "{1}. {2}: {3}"},
    {CheckArchiveRead, "{1} files, {2}"},
    {CheckStreamedRight, "the game reads it as it looks"},
    {CheckMissing, "there is no such file: the game takes its slot and loads nothing from it"},
    {CheckNotLoaded, "not loaded: it comes past the last of the game's {1} slots"},
    {CheckAfterIpl, "not loaded: its line comes after the first IPL line, so it takes a slot, but the game never "
                    "reads its directory"},
    {CheckList, "an IMGLIST list, which fastman92's limit adjuster reads: Brisvane cannot read the archives it "
                "names"},
    {CheckNoSlot, "no slot of its own is left: the game gives it slot 0 and reads CJ's clothes from gta3.img"},
    {CheckEnhanced, "an archive of fastman92's enhanced format (VERF), left as it is"},
    {CheckVersion1, "an archive of version 1 (with a .dir file), which the game does not read here"},
    {CheckInvalid, "not a valid IMG archive of version 2: {1}"},
    {CheckUnreadable, "could not be read: {1}"},
    {CheckClothes, "CJ's clothes, in a directory of their own"},
    {CheckBroken, "broken links: {1}"},
    {CheckHeldBetween, "files held twice between linked files: {1}"},
    {CheckRemoved, "removed directory slots: {1}"},
    {CheckEmpty, "files of size 0: {1}"},
    {CheckGaps, "gaps: {1} KB"},
    {CheckSecondSizes, "second size fields: {1}"},
    {CheckNames, "names the game reads otherwise: {1}"},
    {CheckNamesRead, "Names the game reads otherwise than they look: {1}"},
    {CheckNameRead, "{1}, {2}: {3}"},
    {NameNoDot, "it has no dot: the game reads no kind from it and skips it"},
    {NameDotPast20, "more than 20 characters come before its first dot: the game reads no kind from it and skips it"},
    {NameFills24Skipped, "its name fills all 24 bytes: the game reads only the first 23 ({1}) and skips it"},
    {NameFills24As, "its name fills all 24 bytes: the game reads only the first 23 ({1}) as {2}"},
    {NameOtherKind, "the game reads its kind from the three letters after its first dot, “{1}”, none of DFF TXD "
                    "COL IPL DAT IFP RRR SCM, and skips it"},
    {NameFirstDot, "the game reads its kind from the first dot: {1} is {2}"},
    {NameKindPrefix, "the game reads only three letters after the dot: {1} is {2}"},
    {NameDatNumber, "the game reads the number of path nodes from its sixth character on: {1} is {2}"},
    {NameDatNoNumber, "no number follows its fifth character: the game's slot for these path nodes is undefined"},
    {NameDatOutOfRange, "the game has path nodes 0 to 63: {1} is {2} and lands on another kind's slot"},
    {TakenDff, "model {1}"},
    {TakenTxd, "texture dictionary {1}"},
    {TakenCol, "collision file {1}"},
    {TakenIpl, "placement file {1}"},
    {TakenDat, "path nodes {1}"},
    {TakenIfp, "animation file {1}"},
    {TakenRrr, "car recording {1}"},
    {TakenScm, "script {1}"},
    {CheckLinksMean, "A broken link: the game reads a file together with the next one in a single read and hands "
                     "the next one other bytes (missing textures, broken models, crashes). A file held twice lies "
                     "between two linked files; the game reads a removed slot at the start of the archive. "
                     "brisvane-cli check names each such file."},
    {CheckIdeFiles, "IDE files: {1} of {2} read"},
    {CheckIdeMissing, "{1} ({2}, line {3}): not found, the game cannot read it"},
    {CheckIdeUnreadable, "{1} ({2}, line {3}): could not be read: {4}"},
    {CheckIdeLate, "{1} ({2}, line {3}): after the first IPL line: its models are not defined yet when the game "
                   "reads the archives"},
    {CheckPools, "The game's pools: limit, used, left:"},
    {CheckPool, "{1}: {2}, {3}, {4}"},
    {CheckUncountedIde, "{1}: {2}, not counted: not every IDE file could be read"},
    {CheckUncountedPlayer, "{1}: {2}, not counted: player.img could not be read"},
    {CheckByAdjuster, "{1} (the limit set by fastman92 limit adjuster)"},
    {CheckAdjusterNotOnBuild, "{1}: fastman92 limit adjuster sets {2} = {3}, but on this build of the game it raises "
                              "no limit: the game's own is counted"},
    {CheckAdjusterPatchOff, "{1}: fastman92 limit adjuster sets {2} = {3}, which counts only with “Apply ID limit "
                            "patch = 1”: the game's own is counted"},
    {CheckAdjusterUnsure, "{1}: fastman92 limit adjuster sets {2} = {3}; whether it raises this limit on the {4} "
                          "executable Brisvane cannot tell: the game's own is counted"},
    {CheckPoolExtraObjects, "Models (DFF) without a definition in the IDE files"},
    {CheckPoolTxd, "Texture dictionaries (TXD)"},
    {CheckPoolCol, "Collision files (COL)"},
    {CheckPoolIpl, "Placement files (IPL)"},
    {CheckPoolDat, "Path node files (DAT)"},
    {CheckPoolIfp, "Animation files (IFP)"},
    {CheckPoolRrr, "Car recordings (RRR)"},
    {CheckPoolScm, "Streamed scripts (SCM)"},
    {CheckPoolClothes, "CJ's clothes in player.img"},
    {CheckPoolSlots, "Archive slots"},
    {CheckOver, "{1}: past the limit: {2}. {3}"},
    {CheckOverDat, "{1}: numbered outside 0 to 63: {2}. {3}"},
    {CheckDropped, "The game leaves out what does not fit, without a word:"},
    {CheckCrashes, "The game crashes while it loads, at the first of them:"},
    {CheckPastArray, "The game checks no limit and writes past the end of its array: it crashes, or breaks at "
                     "random:"},
    {CheckOtherKind, "The game registers each over a file of another kind:"},
    {CheckSlotsDropped, "The game drops an IMG line past its last slot; player.img past it gets slot 0, and CJ's "
                        "clothes are read from gta3.img:"},
    {CheckItem, "{1}: {2}"},
    {CheckItemIde, "{1} (named by {2})"},
    {CheckItemGame, "{1} (the game's own)"},
    {CheckMore, "… and {1} more"},
    {CheckTooLongIpl, "{1}: names of 18 characters or more, too long for the game's field: {2}. The game writes past "
                      "it:"},
    {CheckTooLongIfp, "{1}: names of 16 characters or more, too long for the game's field: {2}. The game cuts them "
                      "and may not find them again:"},
    {CheckAllWell, "The game loads every archive as it looks, and every pool has room."},
    {CheckProblems, "The game loads this folder otherwise than it looks (see above)."},

    {MergeAskWhat, "Moving the files of {1} back into gta3.img:"},
    {MergeAskEntries, "Entries to go back into gta3.img: {1}"},
    {MergeAskAlreadyBack, "gta3.img holds the archive's entries already: an earlier way back was stopped"},
    {MergeAskLines, "Lines to leave gta.dat:"},
    {MergeAskNoLines, "gta.dat stays as it is"},
    {MergeAskRemoved, "The file {1} will be removed"},
    {MergeAskGoOn, "Go on?"},

    {Quoted, "“{1}”"},
    {FileError, "{1}: {2}"},
    {OpOpen, "Could not open {1}"},
    {OpCreate, "Could not create {1}"},
    {OpRead, "Could not read {1}"},
    {OpWrite, "Could not write to {1}"},
    {OpSeek, "Could not move to a position in {1}"},
    {OpSize, "Could not find out the size of {1}"},
    {OpSync, "Could not save {1} to disk"},
    {OpClose, "Could not close {1}"},
    {OpDelete, "Could not delete {1}"},
    {OpRename, "Could not rename {1}"},
    {OpValidate, "{1} is not a valid IMG archive of version 2"},
    {OpAdd, "Could not add an entry to the archive {1}"},
    {OpRebuild, "Could not rebuild the archive {1}"},
    {OpAttributes, "Could not make {1} writable"},
    {OpLink, "Could not give {1} a second name"},
    {OpSpace, "Could not find out how much room is left on the disk of {1}"},
    {OpOther, "Could not work with {1}"},
    {ReasonInUse, "another program has it open, or it is in use already"},
    {ReasonShortRead, "the file is shorter than it should be: it is damaged or cut off"},
    {ReasonTooLarge, "the archive would reach the 2 GB limit"},
    {ReasonEntryTooLarge, "an entry larger than 65,535 sectors (128 MB) cannot be stored"},
    {ReasonBadMagic, "the file does not start with the VER2 signature"},
    {ReasonBadCount, "its header gives a negative number of entries"},
    {ReasonDirectoryPastEnd, "its entry directory runs past the end of the file"},
    {ReasonDataPastEnd, "an entry's data lies past the end of the file"},
    {ReasonDirectoryOverlapsData, "its entry directory runs into the files' data"},
    {ReasonFileTooLarge, "the file is 2 GB or larger"},
    {ReasonReadOnly, "the file is read-only, and Windows does not let this user change that. Clear “Read-only” "
                     "in the file's Properties, or ask the computer's administrator to"},
    {EnhancedArchive, "{1} is an archive of fastman92's enhanced format (VERF). Brisvane does not work on such "
                      "archives"},
    {ReasonUnknown, "unknown error"},

    {ReasonFileNotFound, "file not found"},
    {ReasonPathNotFound, "path not found"},
    {ReasonTooManyFiles, "too many files are open"},
    {ReasonAccessDenied, "access denied"},
    {ReasonOutOfMemory, "not enough memory"},
    {ReasonWriteProtected, "the disk is write-protected"},
    {ReasonNotReady, "the device is not ready"},
    {ReasonIo, "input/output error"},
    {ReasonHeldByProgram, "another program is using the file"},
    {ReasonLockedPart, "another program has locked part of the file"},
    {ReasonDiskFull, "not enough space on the disk"},
    {ReasonQuota, "disk quota exceeded"},
    {ReasonExists, "the file already exists"},
    {ReasonBadName, "invalid file name"},
    {ReasonNameTooLong, "the file name or path is too long"},
    {ReasonOpenElsewhere, "the file is open in another program"},
    {ReasonBusy, "the file is busy"},
    {ReasonNotAFolder, "part of the path is not a folder"},
    {ReasonIsAFolder, "it is a folder, not a file"},
    {ReasonFileTooBig, "the file is too large"},
    {ReasonSystem, "system error {1} ({2})"},

    {NameInvalid, "Invalid name for the new archive: {1}. {2}"},
    {NameBlank, "The new archive's name cannot be blanks only"},
    {NameIsSource, "That is the source archive's name: choose another one"},
    {NameHasSeparator, "Enter a file name only: / and \\ are not allowed in it"},
    {NameBadCharacter, "The name cannot hold < > : \" | ? * or control characters, nor a comma, which the game reads "
                       "in gta.dat as a blank"},
    {NameNotInCodePage, "The game opens its archives in the system's code page, Windows-{2}, which lacks some "
                        "characters of this name"},
    {NameNotAscii, "Under Wine or Proton the game opens its archives in a code page Brisvane cannot know, so the name "
                   "may hold only Latin letters, digits and the signs of ASCII"},
    {NameReserved, "Windows reserves this name"},
    {NameBadEnding, "The name cannot end in a full stop or a blank"},
    {NameTooLong, "The name is too long: 255 bytes at most"},
    {NameTooLongForGame, "The game keeps an archive's path from gta.dat in 40 bytes, with the blank its line end "
                         "turns into, so the name may take 31 bytes at most"},
    {NameIsGameArchive, "The game keeps the player's clothes in this archive"},
    {NameIsCutscenes, "The game keeps its cutscenes in this archive"},
    {NameIsOwnArchive, "That is one of the game's own archives under another name: the game loads it itself"},
    {NameIsOwnFile, "Brisvane keeps names like this for its own temporary files and records, and would take such "
                    "an archive for one of them"},
    {ModelsFolderMissing, "Folder {1} not found. Check that you chose the GTA San Andreas game folder"},
    {GtaDatMissing, "File {1} not found. Without it the game would not see the new archive, so the split was not "
                    "started"},
    {GtaDatEmpty, "{1} is empty: it holds no line, so there is nowhere to register the new archive"},
    {GtaDatHasZeroByte, "{1} holds a zero byte: the game reads no text after it, and rewriting the file would lose "
                        "that text. The file was not changed, and the split was not started"},
    {NoFreeSlot, "The game loads {2} archives at most, player.img among them, and IMG lines in {1} and default.dat "
                 "name all the others. The game would not see the new archive, or would take CJ's clothes from "
                 "gta3.img, so the split was not started"},
    {TargetWouldHide, "The new archive exists already and holds {1}, which the game now takes from another archive. "
                      "Once it is registered, the game would take that file from the new archive instead, so the "
                      "split was not started. Choose another name for the new archive"},
    {ArchiveMissing, "Archive {1} not found. Enter its name in the “Name of the new archive” field"},
    {ArchiveNotRegistered, "gta.dat does not name the archive {1}: the game does not load it, so there is nothing to "
                           "move back. Nothing was changed"},
    {MergeWouldHide, "The archive holds {1}, which the game now takes from another archive. In gta3.img it would "
                     "take that file's place, so the files were not moved back. Nothing was changed"},
    {NameIsInteriors, "The game keeps its interiors in this archive"},
    {NamedByDefaultDat, "The line {1} of default.dat names an archive of this name: the game loads it as its own, "
                        "so it cannot be the new archive. Choose another name for the new archive"},
    {NoKindTicked, "No kind of file is ticked, so there is nothing to move to the new archive. Tick the kinds to "
                   "move"},
    {NothingToMove, "{1} holds no file of the ticked kinds that can move to the new archive, so the split was not "
                    "started. Nothing was changed"},
    {MergeUnderWay, "Moving the files of {1} back was stopped before it finished. Finish it first: choose “Move files "
                    "back into gta3.img” again. The split was not started"},
    {UndoFailed, "The split failed, and what it had done to {1} could not be undone. The game loads its files as "
                 "before. Start the split again and it will finish"},
    {TidyUndoFailed, "Tidying the archives failed, and {1} could not be put back. The game loads its files as "
                     "before. Tidy the archives again and it will finish"},
    {TidyAfterSplit, "A split into {1} was stopped before it was complete. Run it again, or move its files back into "
                     "gta3.img, first. The archives were not tidied, and nothing was changed"},
    {TidyAfterMerge, "Moving the files of {1} back was stopped before it finished. Move them back again first. The "
                     "archives were not tidied, and nothing was changed"},
    {NoSuchArchive, "The game loads no archive {1}: there is nothing to tidy. Nothing was changed"},
    {NoRoomOnDisk, "The disk of {1} has not enough room for the archives' new copies: they take {2} bytes. Nothing "
                   "was changed"},
    {TidyWouldChange, "A new layout would change what the game reads for {1} (archive {2}), so the archives were not "
                      "tidied. Nothing was changed"},
    {FolderProtected, "The game folder is protected: this user may not create files in {1}."
                      " The split was not started, and nothing was changed"},
    {MergeFolderProtected, "The game folder is protected: this user may not create files in {1}."
                           " Nothing was moved back, and nothing was changed"},
    {ElevateOffer, "{1}.\r\rStart Brisvane again with administrator rights for this game folder?"},
    {ElevateFailed, "Brisvane could not be started with administrator rights: {1}"},
    {DefinitiveEdition, "The folder {1} holds GTA San Andreas Definitive Edition. It keeps its models in Unreal "
                        "packages and has no models\\gta3.img or data\\gta.dat: that edition is not supported. "
                        "Nothing was changed"},
    {ViceCityFolder, "The folder {1} holds GTA Vice City (data\\gta_vc.dat, archives of version 1 in .dir and .img "
                     "pairs). Brisvane works on GTA San Andreas only. Nothing was changed"},
    {Gta3Folder, "The folder {1} holds GTA III (data\\gta3.dat, archives of version 1 in .dir and .img pairs). "
                 "Brisvane works on GTA San Andreas only. Nothing was changed"},
    {ImgListUnknown, "The IMGLIST line of {2} names the list {1}, whose archives fastman92's limit adjuster "
                     "loads. Brisvane cannot read such a list, so it cannot tell which archives the game loads in "
                     "which slot, and the split was not started"},
    {IplOrderChanges, "The split would change the numbers the game gives its IPL files: {1} would get another one. "
                      "A savegame keeps a flag for each IPL number, so saves made before would switch other map "
                      "sections on or off. Leave *.IPL unticked: the IPL files of an archive the game loads before "
                      "the new one (gta_int.img, say), and those that stay in gta3.img, are numbered first"},
    {ColOrderChanges, "The split would change the collision of model {1}: it is in two COL files ({2}), and the "
                      "game keeps the one it loads last. Moving the COL files would change their order. Leave *.COL "
                      "unticked"},
    {ModLoaderReplaces, "Mod Loader's archive {1} takes the place of {2} in the game: the game would not see what "
                        "the split writes there, so the split was not started. Nothing was changed"},
    {ModLoaderGtaDat, "Mod Loader gives the game {1} in place of data\\gta.dat: the game would not read the line "
                      "that registers the new archive, and would not see the files moved into it, so the split was "
                      "not started. Nothing was changed"},
    {MergeImgListUnknown, "The IMGLIST line of {2} names the list {1}, whose archives fastman92's limit adjuster "
                          "loads. Brisvane cannot read such a list, so it cannot tell which archives the game loads "
                          "in which slot, and nothing was moved back"},
    {MergeIplOrderChanges, "Moving the files back would change the numbers the game gives its IPL files: {1} "
                           "would get another one. A savegame keeps a flag for each IPL number, so saves made "
                           "before would switch other map sections on or off; the files were not moved back"},
    {MergeColOrderChanges, "Moving the files back would change the collision of model {1}: it is in two COL files "
                           "({2}), and the game keeps the one it loads last; the files were not moved back"},
    {MergeModLoaderReplaces, "Mod Loader's archive {1} takes the place of {2} in the game: the game would not see "
                             "what moving the files back writes there, so the files were not moved back. Nothing "
                             "was changed"},
    {MergeNameInvalid, "Invalid name for the archive to move back: {1}. {2}"},
    {MergeNameBlank, "The name of the archive to move back cannot be blanks only"},
    {MergeNameIsSource, "That is gta3.img itself: its files cannot be moved back into it"},
    {MergeNameIsGameArchive, "That is one of the game's own archives: its files are not moved into gta3.img"},
    {MergeRecordPlaceTaken, "{1} is not Brisvane's: it stands where moving the files back keeps its record. It was "
                            "left alone, and nothing was moved back. Rename it, then try again"},
    {MergeGtaDatMissing, "File {1} not found. Without it there is no telling whether the game loads the archive, so "
                         "nothing was moved back"},
    {MergeGtaDatEmpty, "{1} is empty: it holds no line, so it does not name the archive. Nothing was changed"},
    {MergeGtaDatHasZeroByte, "{1} holds a zero byte: the game reads no text after it, and rewriting the file would "
                             "lose that text. The file was not changed, and nothing was moved back"},
    {MergeNamedByDefaultDat, "The line {1} of default.dat names the archive. That line is the game's own, not "
                             "Brisvane's, so the files were not moved back. Nothing was changed"},
    {MergeWouldShow, "After moving the files back the game would find {1}, which it does not load now, so the files "
                     "were not moved back. Nothing was changed"},
    {MergeUnfinished, "The files of {1} are in gta3.img already, but moving them back could not finish. The game "
                      "loads its files as before. Choose “Move files back into gta3.img” again and it will finish"},
    {NoKindTickedCli, "No kind of file is chosen, so there is nothing to move to the new archive. Name the kinds to "
                      "move with --kinds"},
    {MergeUnderWayCli, "Moving the files of {1} back was stopped before it finished. Finish it first: run "
                       "brisvane-cli merge again. The split was not started"},
    {MergeUnfinishedCli, "The files of {1} are in gta3.img already, but moving them back could not finish. The "
                         "game loads its files as before. Run brisvane-cli merge again and it will finish"},
    {NothingToMerge, "Nothing to move back: there is no archive {1} (moving its files back removes it). "
                     "{2} lists the archives the game loads"},
    {WithCause, "{1}. Reason: {2}"},
    {SplitStopped, "The split was stopped. Every file of the game is as it was."},
    {SplitStopTooLate, "The stop came too late: gta3.img was being replaced, so the split was completed."},
    {TidyAskWhat, "Tidying the archives the game loads: each of these is laid out afresh as the game streams it. Every "
                    "file keeps its bytes, and the game finds every name as before, through links that hold:"},
    {TidyAskSizes, "{1} → {2}"},
    {TidyAskLeft, "Left as they are:"},
    {TidyAskRoom, "The archives give back {1}. Their new copies take {2} on the disk until all are done."},
    {TidyAskGoOn, "Go on?"},
    {TidyNothing, "The game reads every archive it loads as the archive looks: there is nothing to tidy."},
    {TidyDone, "The archives are tidied. Archives laid out afresh: {1}, space given back: {2}. The game finds every "
                 "name as before, and no link is broken."},
    {TidyStopped, "Tidying the archives was stopped. Every archive is as it was."},
    {TidyStopTooLate, "The stop came too late: every archive was tidied already, so the tidy was completed."},
    {MergeStopTooLate, "The stop came too late: gta3.img had taken the files back, so the merge was completed."},
    {StoppedSplitTakenBack, "A split into {1} that was stopped earlier was taken back first."},
    {StoppedSplitFinished, "A split into {1} that was stopped earlier had replaced gta3.img already: it was finished "
                           "first."},
    {StoppedSplitOnlyTakenBack, "A split into {1} had been stopped before it was complete. It was taken back: the "
                                "game's files are as they were before that split."},
    {MergeAskStoppedSplit, "A split into {1} was stopped before it was complete. It is taken back first: the game's "
                           "files go back to how they were before it. Then, if gta.dat still names {1}, its files "
                           "move back into gta3.img."},
    {PreviewStoppedSplit, "A split into {1} was stopped earlier: the run takes it back first (or finishes it, if it "
                          "had replaced gta3.img). What follows is worked out from the files as they are now."},
    {SplitUnconfirmed, "The split is complete, but the system could not confirm that it is on disk. Run it again to "
                       "check."},
    {MergeStopped, "Moving the files back was stopped. Every file of the game is as it was."},
    {SplitErrorOther, "Could not split the archive: {1}"},
    {GtaDatChanged, "Another program kept changing {1} while Brisvane was writing it. The file was left as that "
                    "program wrote it"},

    {Cancelled, "The operation was stopped. Every file of the game is as it was"},
    {OutOfMemory, "Not enough memory to carry out the operation"},
    {OtherError, "Error: {1}"},
};

}  // namespace

// The array converts to a span that takes its length from the array's type, so a new entry needs
// no count changed anywhere. Nothing is copied: the span points at the table itself, which has
// static storage, as do the string literals behind its pointers, so both stay valid for the whole
// run and a caller may keep the span. The table sits in an unnamed namespace, which makes this
// function the only way to it from other source files; its signature has to match the declaration
// in messages.h, where the Russian sibling has the same form.
std::span<const TMessageText> EnglishCatalogue() noexcept { return English; }

}  // namespace brisvane
