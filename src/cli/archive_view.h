#pragma once
// Read-only inspection of an IMG archive of version 2. The file is only ever
// read (never opened for writing, never locked), so `list` and `check` leave
// its bytes and its modification time alone. Faults are reported as the
// archive library's TIMGError, with the same kinds and wording.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "archive/imgformat.h"

namespace brisvane::cli {

// A path given as UTF-8 text (the library's convention on every platform).
std::filesystem::path PathOf(const std::string& utf8);

struct TArchiveView {
  std::int64_t Length = 0;  // file length in bytes
  TIMGHeader Header;
  std::vector<TDirEntry> Entries;  // the directory as the file holds it
};

// Reads the header and the directory. Raises TIMGError when the file cannot
// be read, is shorter than its header, is 2 GiB or larger, does not start
// with "VER2", has a negative count or a directory running past its end.
TArchiveView ReadArchiveView(const std::string& path);

// Raises TIMGError when a live entry's data lies beyond the end of the file
// or the directory runs into the lowest live data: the checks an archive
// must pass before the library opens it.
void ValidateEntries(const TArchiveView& view, const std::string& path);

struct TArchiveSummary {
  std::int64_t Entries = 0;
  std::int64_t LiveEntries = 0;     // Offset not 0
  std::int64_t Bytes = 0;           // file length
  std::int64_t Reclaimable = 0;     // bytes a rebuild would give back (never negative)
};

TArchiveSummary Summarize(const TArchiveView& view);

}  // namespace brisvane::cli
