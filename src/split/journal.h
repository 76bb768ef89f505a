#pragma once
// The journal of a split: a file beside the archive ("NAME.brisvane-split"),
// made durable before the run changes anything and removed when it is done.
// Before each step that changes a file the run notes the step in it, with
// what the file will be once the step is done (its length and a checksum of
// its header and directory): the new archive given its name or put over the
// old one, gta.dat's line, gta3.img replaced. What a stopped run did is then
// read from the files, step by step, rather than remembered: the split
// itself takes back from it when it fails, and a rerun, the way back and
// info know from it what a killed split left. A file of that name counts as
// a journal only when its text parses as one of the archive it stands beside.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archive/apifilestream.h"
#include "archive/imglayoutwriter.h"

namespace brisvane {

// What an archive file is: its length, and a checksum of its header and
// directory (two archives alike in both are the same archive to a run).
struct TArchiveIdentity {
  std::int64_t Bytes = 0;
  std::uint64_t Directory = 0;
  bool operator==(const TArchiveIdentity&) const = default;
};
// The identity of the file at Path; nothing when there is no file there.
// Raises TIMGError for a file that cannot be read.
std::optional<TArchiveIdentity> IdentityOf(const std::string& Path);
// The identity of an archive about to be written: Bytes long, its header and
// directory the bytes given.
TArchiveIdentity IdentityOf(std::int64_t Bytes, std::string_view HeaderAndDirectory);
// The identity of a written archive waiting to be committed, from what it
// holds (its file stays held by its writer meanwhile).
TArchiveIdentity IdentityOf(const TWrittenArchive& Written);

enum class TStepKind {
  TargetNew,     // the new archive takes its name (New: what it is)
  TargetOver,    // the new archive takes the place of the one of that name (Old: what that one is)
  Registered,    // gta.dat gains Line at its top
  SourceReplaced,  // gta3.img is replaced by its compacted copy (New)
};

struct TJournalStep {
  TStepKind Kind = TStepKind::TargetNew;
  TArchiveIdentity New;  // TargetNew, TargetOver, SourceReplaced
  TArchiveIdentity Old;  // TargetOver
  std::string Line;      // Registered (Windows-1251, as gta.dat holds it)
  bool operator==(const TJournalStep&) const = default;
};

struct TSplitJournalText {
  std::string Archive;  // the archive's file name, UTF-8
  std::vector<TJournalStep> Steps;
};

std::string JournalText(const TSplitJournalText& Journal);
// The journal Text holds; nothing when it is none. A last line without its
// line end (a note a kill cut short) is left out: its step never began.
std::optional<TSplitJournalText> ParseJournal(std::string_view Text);
// Whether Text is the start of a journal (its temporary file, however far
// a killed run wrote it, or empty).
bool StartsLikeAJournal(std::string_view Text) noexcept;

// The files a split changes.
struct TSplitFiles {
  std::string Target;  // the new archive, where it goes
  std::string Source;  // gta3.img
  std::string GtaDat;
};

// What the files say of a split a journal tells of.
enum class TSplitState {
  Unfinished,  // gta3.img is as it was: everything else can be taken back
  Complete,    // gta3.img is the compacted copy: only the kept old archive and the journal are left
};
TSplitState StateOf(const TSplitJournalText& Journal, const TSplitFiles& Files);

// Takes back what the steps of an unfinished split did, last first, each as
// far as the files show it done: gta.dat's line taken out, an archive it
// put over an old one replaced by the old one again (kept beside it under
// BackupTemporaryPrefix), a new archive removed. Files that are not as a
// step left them are left alone. Raises TIMGError where a file cannot be
// changed (the journal then stays, and the next run takes back again).
void TakeBack(const TSplitJournalText& Journal, const TSplitFiles& Files);
// Finishes a complete split: the kept old archive is removed.
void Finish(const TSplitJournalText& Journal, const TSplitFiles& Files);

// The file at Path judged as the journal of a split into ArchiveName (UTF-8,
// ASCII case aside). Held: a running program holds it (its split is under
// way, not stopped). Only reads.
enum class TJournalFile { None, Journal, Foreign };
struct TFoundJournal {
  TJournalFile State = TJournalFile::None;
  bool Held = false;
  TSplitJournalText Journal;  // when State is Journal and not Held
};
TFoundJournal ReadJournal(const std::string& Path, const std::string& ArchiveName);

// A split a journal in the game's models folder tells of.
struct TStoppedSplit {
  std::string Archive;  // the archive's file name, UTF-8
  TSplitState State = TSplitState::Unfinished;
  bool Held = false;    // the split is running now (its journal is held): no stopped one
};
// The splits the journals in the models folder tell of (a file of a
// journal's name that is none is left out), in name order. Only reads.
std::vector<TStoppedSplit> StoppedSplits(const std::string& GamePath);

// The journal of the split now under way, held locked from its creation to
// its removal so that another run sees it is no stopped one's.
class TSplitJournal {
 public:
  // Writes the journal of a split into ArchiveName beside Target and makes
  // it durable; it takes the owner of OwnerFrom (gta3.img). A file of that
  // name fails it (RenameNew).
  TSplitJournal(const std::string& Target, const std::string& ArchiveName, const std::string& OwnerFrom);
  ~TSplitJournal();  // closes it; the file stays unless Remove ran
  TSplitJournal(const TSplitJournal&) = delete;
  TSplitJournal& operator=(const TSplitJournal&) = delete;

  const std::string& Path() const noexcept { return FPath; }
  const TSplitJournalText& Text() const noexcept { return FText; }
  // Notes a step before it is made, durably.
  void Note(const TJournalStep& Step);
  // The run is done: the journal goes.
  void Remove();

 private:
  std::string FPath;
  TSplitJournalText FText;
  std::unique_ptr<TAPIFileStream> FStream;
};

}  // namespace brisvane
