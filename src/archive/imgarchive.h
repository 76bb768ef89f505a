#pragma once
// TIMGArchive: one open IMG archive of version 2, with its header and whole
// directory in memory. Additions reach the file at once; removals live in
// memory until Rebuild writes a compacted copy in the archive's place.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "archive/apifilestream.h"
#include "archive/feedback.h"
#include "archive/imgerror.h"
#include "archive/imgformat.h"

namespace brisvane {

struct TLogicalData {
  std::unique_ptr<TAPIFileStream> Stream;
  std::vector<TDirEntry> Entries;  // slot i of the directory
};

class TIMGArchive {
 public:
  TIMGHeader Header;
  TLogicalData Data;
  std::string FileName;

  // ModeOpen: opens and validates an existing archive (raises TIMGError for an
  // invalid one and leaves it untouched). ModeCreate: creates or truncates the
  // file to the 2048-byte empty archive. Both hold the file exclusively.
  // ModeRead: opens and validates an existing archive for reading only,
  // shared with other readers; nothing is ever written to it.
  TIMGArchive(const std::string& FileName, std::uint16_t Mode);
  // Closes the file quietly (see Close); never throws.
  ~TIMGArchive();
  TIMGArchive(const TIMGArchive&) = delete;
  TIMGArchive& operator=(const TIMGArchive&) = delete;

  // Writes the header back when it differs from the file's and closes the
  // file, reporting failures. Later calls do nothing.
  void Close();
  bool ReadOnly() const noexcept { return FReadOnly; }
  // Makes the archive file durable on disk.
  void Sync();

  std::int32_t EntryCount() const noexcept;
  // Copies slot Index into Entry; an Index outside 0..Count-1 leaves Entry untouched.
  void GetEntry(std::int32_t Index, TDirEntry& Entry) const noexcept;
  // Writes slot Index's Size * 2048 bytes to a new file at Path; nothing for an invalid index.
  void ExtractFile(std::int32_t Index, const std::string& Path);
  // Marks slot Index removed in memory (Offset and Size 0, name kept).
  void RemoveEntry(std::int32_t Index) noexcept;
  // The archive file's length div 2048.
  std::int32_t SizeInSectors();
  // The last slot whose name equals Key ignoring ASCII case; -1 when none.
  std::int32_t IndexOf(std::string_view Key) const;
  // The slot with the lowest Offset (removed slots included, first of equals).
  std::int32_t FirstFileIndex() const noexcept;

  void ReadHeader(TIMGHeader& Into);
  std::int32_t WriteHeader(const TIMGHeader& From);
  void ReadDirectory();
  std::int32_t ClearEntry(std::int32_t Index) noexcept;
  static std::int32_t PaddingFor(std::int64_t Length) noexcept { return brisvane::PaddingFor(Length); }
  static void WriteZeros(TAPIFileStream& Stream, std::int64_t Count) { Stream.WriteZeros(Count); }

  // Adds a disk file as an entry. The key is EntryName, or the file-name part
  // of Path when EntryName is empty; with Replace set, the last slot of that
  // key (ASCII case ignored) is overwritten, otherwise a new slot is appended.
  void AddFile(const std::string& Path, const std::string& EntryName, bool Replace);
  // Adds slot Index of Source straight from that archive, under its own name:
  // its Size * 2048 bytes (one zero sector of Size 1 for an entry of Size 0),
  // exactly as extracting it to a file and adding that file would store it.
  void AddFrom(TIMGArchive& Source, std::int32_t Index, bool Replace);
  // The same into a chosen place: Slot -1 appends a new slot, any other
  // overwrites slot Slot (whatever name it had).
  void PutFrom(TIMGArchive& Source, std::int32_t Index, std::int32_t Slot);

  TDirEntry AppendData(const std::string& Path, const std::string& Key);
  void AppendEntry(const TDirEntry& Entry);
  void WriteEntry(std::int32_t Index, const TDirEntry& Entry);
  std::int32_t FreeSlots() const;
  void RelocateFirstFile();
  std::int32_t CopySector(std::int32_t From, std::int32_t To);
  static std::array<char, NameSize> MakeEntryName(std::string_view Name) noexcept {
    return brisvane::MakeEntryName(Name);
  }

  // Compacts the archive: writes the live slots packed in directory order into
  // a temporary file of a unique name beside it ("IMGRebuild-....tmp"), makes
  // that durable, puts it in the archive's place atomically (keeping the
  // file's permissions, and a symbolic link to it) and reloads. On any
  // failure (or TOperationCancelled from Feedback.PumpEvents) the temporary
  // file is removed and the archive stays as it was, open.
  void Rebuild(IFeedback& Feedback);
  // The same, with the live slots of Other appended after this archive's own
  // in Other's directory order (names and data as Other holds them), in the
  // one new file that takes this archive's place. Reports the phase Merging.
  void RebuildWith(TIMGArchive& Other, IFeedback& Feedback);

 private:
  bool FValid = false;  // opened or created as a valid archive: Close may write the header
  bool FReadOnly = false;
  TIMGHeader FHeaderOnDisk;  // the header as the file holds it
  // The directory as the file holds it: removed slots keep their old Offset
  // and Size here, so directory growth never overwrites data that the file
  // still lists. Empty while it equals Data.Entries (until the first
  // removal), so an archive that is only added to keeps one copy.
  std::vector<TDirEntry> FOnDisk;
  const std::vector<TDirEntry>& OnDisk() const noexcept { return FOnDisk.empty() ? Data.Entries : FOnDisk; }

  // Lookup aids kept in step with the directory, so that adding thousands of
  // entries does not scan the whole directory per entry: the last slot of
  // each name (ASCII case aside), kept as the slot itself and hashed by the
  // name the directory holds there, and the slot of the lowest data the file
  // lists.
  struct TSlotNameHash {
    const std::vector<TDirEntry>* Entries;
    using is_transparent = void;
    std::size_t operator()(std::int32_t Slot) const noexcept;
    std::size_t operator()(std::string_view Name) const noexcept;
  };
  struct TSlotNameEqual {
    const std::vector<TDirEntry>* Entries;
    using is_transparent = void;
    bool operator()(std::int32_t A, std::int32_t B) const noexcept;
    bool operator()(std::string_view A, std::int32_t B) const noexcept;
    bool operator()(std::int32_t A, std::string_view B) const noexcept;
  };
  std::unordered_set<std::int32_t, TSlotNameHash, TSlotNameEqual> FNameIndex{0, TSlotNameHash{&Data.Entries},
                                                                            TSlotNameEqual{&Data.Entries}};
  mutable std::int32_t FLowest = -1;
  mutable bool FLowestKnown = false;

  void ResetIndexes();
  // Writes the compacted archive (and Other's live slots, when given).
  void RebuildFrom(TIMGArchive* Other, IFeedback& Feedback);
  // Raises std::logic_error for an archive opened read only.
  void RequireWritable() const;
  std::int32_t LowestOnDisk() const;
  // Makes Slot the indexed slot of its name when it comes after the one indexed.
  void IndexSlot(std::int32_t Slot);
  // Brings the lowest data up to date after slot Index was written on disk.
  void NoteLowest(std::int32_t Index, const TDirEntry& New);
};

// The length an archive reaches through adds, played through on a copy of its
// directory exactly as the adding operations grow it, without writing
// anything: a preview of what AddFrom and PutFrom will make.
class TGrowthPlan {
 public:
  // The archive's directory as its file holds it, and its length in bytes.
  TGrowthPlan(std::vector<TDirEntry> OnDisk, std::int64_t LengthBytes);
  // An entry of Size sectors put into slot Slot, or into a new slot when Slot is -1.
  void Add(std::int32_t Size, std::int32_t Slot);
  std::int64_t Sectors() const noexcept { return FEnd; }

 private:
  std::vector<TDirEntry> FEntries;
  std::int64_t FEnd;
  std::int32_t FLowest;
};

}  // namespace brisvane
