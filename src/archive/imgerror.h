#pragma once
// The one exception type of the archive library. It carries what was being
// done, to which file and why, so that each front end can word the message in
// its own language (what() is the English wording).

#include <stdexcept>
#include <string>

namespace brisvane {

enum class TIMGErrorKind {
  System,                 // a system call failed; SystemCode() holds errno (or GetLastError)
  InUse,                  // another program or another object holds the file
  ShortRead,              // the file ended before the bytes that had to be there
  TooLarge,               // the operation would make an archive reach 2 GiB
  EntryTooLarge,          // an entry of more sectors than its 16-bit size field holds
  BadMagic,               // not "VER2"
  BadCount,               // negative entry count
  DirectoryPastEnd,       // the directory is longer than the file
  DataPastEnd,            // a live entry's data lies beyond the end of the file
  DirectoryOverlapsData,  // the directory runs into the lowest live entry's data
  FileTooLarge,           // the file is 2 GiB or larger
  ReadOnly,               // a read-only file (Windows' attribute) whose attribute may not be changed
  EnhancedFormat,         // "VERF": an archive of fastman92's enhanced format
};

enum class TIMGOperation {
  Open, Create, Read, Write, Seek, Size, Sync, Close, Delete, Rename, Validate, Add, Rebuild, Attributes, Link, Space,
};

class TIMGError : public std::runtime_error {
 public:
  TIMGError(TIMGErrorKind Kind, TIMGOperation Operation, std::string File, int SystemCode = 0,
            std::string Detail = {});

  TIMGErrorKind Kind() const noexcept { return FKind; }
  TIMGOperation Operation() const noexcept { return FOperation; }
  const std::string& File() const noexcept { return FFile; }
  int SystemCode() const noexcept { return FSystemCode; }
  // Extra English detail (an entry index, sizes); may be empty.
  const std::string& Detail() const noexcept { return FDetail; }

 private:
  TIMGErrorKind FKind;
  TIMGOperation FOperation;
  std::string FFile;
  int FSystemCode;
  std::string FDetail;
};

// English verb for an operation ("open", "write", ...).
const char* OperationVerb(TIMGOperation Operation) noexcept;
// The system's own English text for an error code (strerror / FormatMessage).
std::string SystemReason(int SystemCode);

// Thrown out of IFeedback::PumpEvents when the user asked to stop; every
// operation unwinds without leaving partial results behind.
class TOperationCancelled : public std::exception {
 public:
  const char* what() const noexcept override { return "operation cancelled"; }
};

}  // namespace brisvane
