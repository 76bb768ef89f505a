#pragma once
// TIMGReader: one IMG archive of version 2 opened for reading, its header and
// whole directory in memory. It never writes to the file. TIMGWriter
// (archive/imgwriter.h) builds on it to hold an archive a run replaces;
// TLayoutWriter (archive/imglayoutwriter.h) writes new archives from
// readers' entries.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "archive/apifilestream.h"
#include "archive/imgerror.h"
#include "archive/imgformat.h"

namespace brisvane {

// How a reader holds its file: Shared with other readers (and refused while
// a writer holds it), or Exclusive, so that no other program opens it while
// a run works from it and then replaces it.
enum class THold { Shared, Exclusive };

class TIMGReader {
 public:
  // Opens and validates an existing archive; raises TIMGError for a file
  // that cannot be opened or is no valid archive (and leaves it untouched).
  explicit TIMGReader(const std::string& FileName, THold Hold = THold::Shared);
  // Closes the file quietly; never throws.
  virtual ~TIMGReader();
  TIMGReader(const TIMGReader&) = delete;
  TIMGReader& operator=(const TIMGReader&) = delete;

  // Closes the file, reporting a failure. Later calls do nothing.
  void Close();
  bool IsOpen() const noexcept { return FStream && FStream->IsOpen(); }

  const std::string& FileName() const noexcept { return FFileName; }
  // The directory, slot i at i.
  const std::vector<TDirEntry>& Entries() const noexcept { return FEntries; }
  std::int32_t EntryCount() const noexcept { return FHeader.Count; }
  // The last slot whose name equals Key ignoring ASCII case; -1 when none
  // (a search of the directory from its end).
  std::int32_t IndexOf(std::string_view Key) const noexcept;
  // The archive file's length in bytes.
  std::int64_t SizeInBytes();
  // The archive file's length div 2048.
  std::int32_t SizeInSectors();
  // The Size * 2048 bytes of Entry's sectors in this archive's file; bytes
  // past the file's end read as zeros.
  std::vector<char> ReadData(const TDirEntry& Entry);

 protected:
  // Opens FileName in Mode (Read, ReadExclusive or Open) and loads it.
  TIMGReader(const std::string& FileName, TOpenMode Mode);

  // The open stream; a closed archive is a caller's mistake (std::logic_error).
  TAPIFileStream& Stream() const;
  // Closes the stream without anything else (before the file is replaced).
  void CloseStream();
  // Opens the file that now has the archive's name, which holds Entries as
  // its directory (a copy put in the archive's place).
  void Reopen(std::vector<TDirEntry> Entries);

  std::string FFileName;
  TOpenMode FMode;
  std::unique_ptr<TAPIFileStream> FStream;
  TIMGHeader FHeader;
  std::vector<TDirEntry> FEntries;  // slot i of the directory

 private:
  friend class TLayoutWriter;
  friend class TCompaction;
  // Tests read the file through its own stream (tests/common/archiveaccess.h).
  friend struct TIMGArchiveTestAccess;
  // Reads and checks header and directory of a just opened file.
  void Load();
};

}  // namespace brisvane
