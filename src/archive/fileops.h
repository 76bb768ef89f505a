#pragma once
// File-system operations outside a stream (with the path helpers of
// archive/paths.h and the waits of archive/heldfile.h). Each
// operation raises TIMGError naming the file, the operation and the system's
// reason on failure.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "archive/apifilestream.h"
#include "archive/heldfile.h"
#include "archive/imgerror.h"
#include "archive/paths.h"
#include "archive/tempnames.h"

namespace brisvane {

// The whole of a small file (gta.dat, default.dat), read through a stream of Mode.
std::string ReadWholeFile(const std::string& Path, TOpenMode Mode);

// Whether a file (not a folder), or a folder, is there; raises TIMGError
// where the system cannot tell (an I/O error, access denied).
bool FileExists(const std::string& Path);
bool FolderExists(const std::string& Path);
void RemoveFile(const std::string& Path);  // missing file: no error
// Puts From in the place of To in one atomic step (rename over it; MoveFileEx
// with replace and write-through on Windows) and makes the change durable.
void ReplaceFile(const std::string& From, const std::string& To);
// Gives From the name To, which must not exist (then it fails with the
// system's "file exists" and both stay), and makes the change durable.
void RenameNew(const std::string& From, const std::string& To);
// Gives the file Existing the second name NewName (which must not exist) and
// makes it durable; false, changing nothing, where the file system has no
// hard links (FAT, some shares).
bool HardLink(const std::string& Existing, const std::string& NewName);

// The queries below answer "nothing there" only where the system says so;
// where it cannot tell (an I/O error, access denied) they raise TIMGError,
// so that an existing file is never taken for a missing one.

// The names in a folder (files and folders); empty when there is no such folder.
std::vector<std::string> FolderEntries(const std::string& Folder);
// Whether both paths name one file (or folder); false when either does not exist.
bool SameFile(const std::string& A, const std::string& B);
// A file's length in bytes; -1 when it does not exist.
std::int64_t FileSize(const std::string& Path);
// The bytes this user may still write on the file system of Folder (for
// the room a run needs before it writes); raises TIMGError (Space) when the
// system cannot tell.
std::int64_t FreeSpace(const std::string& Folder);

// Creates a file of its own in Folder exclusively and removes it again: a
// run that may not create files there learns it before it writes anything.
// Raises TIMGError (Create) as creating failed.
void ProbeFolder(const std::string& Folder);
// Files that carry the read-only attribute of Windows, which refuses opening
// them for writing, replacing and deleting them. The attribute is cleared on
// each of Paths that carries it, and set again when the object goes on the
// file that then has that name, whatever happened meanwhile: the new file
// after a replacement, the old one after a failure (a file removed
// meanwhile stays removed). Nothing on POSIX, where a replaced file keeps
// its mode bits.
class TReadOnlyFiles {
 public:
  // Raises TIMGError ReadOnly for a read-only file whose attribute this user
  // may not change (those cleared before it get theirs back).
  explicit TReadOnlyFiles(const std::vector<std::string>& Paths);
  ~TReadOnlyFiles();  // never throws
  TReadOnlyFiles(const TReadOnlyFiles&) = delete;
  TReadOnlyFiles& operator=(const TReadOnlyFiles&) = delete;
  // The files whose attribute was cleared.
  const std::vector<std::string>& Cleared() const noexcept { return FCleared; }

 private:
  std::vector<std::string> FCleared;
};

// The file a path names once symbolic links are followed (the path itself
// where it is no link, and on Windows).
std::string ResolvedPath(const std::string& Path);

// Whether FileName is a temporary file's name made with Prefix: Prefix, 16
// lower-case hexadecimal digits and ".tmp", as TReplacement names them.
bool IsTemporaryName(std::string_view FileName, std::string_view Prefix);

// A new version of a file: written under a unique temporary name beside it
// and then put in its place in one atomic step, so that the file is always
// either wholly old or wholly new. A symbolic link is followed: the file it
// names is replaced and the link stays. The temporary file is created
// exclusively, so no existing file is ever truncated or deleted; until
// Commit it is removed again when the object goes. While it lives it is held
// locked (on Windows until Finish), so that another run can tell it from one
// a killed run left.
class TReplacement {
 public:
  // Target: the file to replace. Prefix starts the temporary file's name.
  // FollowLinks: a symbolic link at Target is followed (else Target itself
  // is the name the new file takes). The temporary file takes at once the
  // owner and group of Target, or, where Target does not exist yet, of
  // OwnerFrom (when given): the file it stands beside (TakeOwnerFrom).
  TReplacement(const std::string& Target, const std::string& Prefix, bool FollowLinks = true,
               const std::string& OwnerFrom = {});
  ~TReplacement();  // never throws
  TReplacement(const TReplacement&) = delete;
  TReplacement& operator=(const TReplacement&) = delete;

  TAPIFileStream& Stream() noexcept { return *FStream; }
  const std::string& TemporaryPath() const noexcept { return FTemporary; }
  // The file that is replaced, links followed.
  const std::string& TargetPath() const noexcept { return FTarget; }
  // Makes the new content durable and gives it the target's permissions
  // (and on Windows, which renames no open file, closes it). Commit calls it
  // when it has not run yet.
  void Finish();
  // Renames the new file over the target, makes that durable and closes the
  // new file. On Windows the target must not be open. Renamed() tells
  // afterwards whether the rename took place, also when a later step failed.
  void Commit();
  // Renames the new file to the target's name, which must not exist yet (an
  // existing file of that name fails it and stays), makes that durable and
  // closes the new file. Renamed() as for Commit.
  void CommitNew();
  bool Renamed() const noexcept { return FRenamed; }
  // For a file that had no old version: after a commit that failed once the
  // new file had the name (making that durable failed), the file is removed
  // again, so that the failure leaves nothing. Never throws: a removal that
  // fails too leaves the file for a rerun.
  void RemoveAfterFailedCommit() noexcept;

 private:
  std::string FTarget;
  std::string FTemporary;
  std::unique_ptr<TAPIFileStream> FStream;
  bool FFinished = false;
  bool FRenamed = false;
  void Put(void (*Rename)(const std::string&, const std::string&));
};

// The old version of a file that is about to be replaced, kept beside it
// under a temporary name (Prefix, see IsTemporaryName) so that the
// replacement can be taken back: a second name of the same file (a hard
// link), or a copy where the file system has no links. Held locked from Hold
// until Restore or Drop, so that another run sees it is no leftover.
class TKeptFile {
 public:
  // Gives the file at Path (links followed by the caller) its second name.
  // No stream of this process may hold the file meanwhile. Raises TIMGError;
  // a failure leaves no second name.
  TKeptFile(const std::string& Path, const std::string& Prefix);
  // Neither Restore nor Drop: the kept file stays as a leftover that the next
  // run removes. Never throws.
  ~TKeptFile();
  TKeptFile(const TKeptFile&) = delete;
  TKeptFile& operator=(const TKeptFile&) = delete;

  const std::string& Path() const noexcept { return FPath; }
  const std::string& KeptPath() const noexcept { return FKept; }
  // Holds the kept file locked (once Path names another file).
  void Hold();
  // Puts the kept file back under Path in one atomic step (over whatever Path
  // names now), durably.
  void Restore();
  // Removes the kept file.
  void Drop();
  // Restore or Drop took place: nothing is kept any more.
  bool Done() const noexcept { return FDone; }

 private:
  std::string FPath;
  std::string FKept;
  std::unique_ptr<TAPIFileStream> FHold;
  bool FDone = false;
};

}  // namespace brisvane
