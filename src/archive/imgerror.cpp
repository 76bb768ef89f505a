#include "archive/imgerror.h"

#include <system_error>
#include <utility>

namespace brisvane {

namespace {

// The English sentence for an error, built once when it is raised.
std::string Describe(TIMGErrorKind kind, TIMGOperation operation, const std::string& file,
                     int systemCode, const std::string& detail) {
  const std::string quoted = "'" + file + "'";
  const std::string invalid = quoted + " is not a valid IMG archive of version 2: ";
  std::string text;
  switch (kind) {
    case TIMGErrorKind::System:
      text = std::string("cannot ") + OperationVerb(operation) + " " + quoted;
      if (systemCode != 0) text += ": " + SystemReason(systemCode);
      break;
    case TIMGErrorKind::InUse:
      text = std::string("cannot ") + OperationVerb(operation) + " " + quoted +
             ": the file is in use by another program";
      break;
    case TIMGErrorKind::ShortRead:
      text = operation == TIMGOperation::Validate
                 ? invalid + "the file is shorter than its 8-byte header"
                 : std::string("cannot ") + OperationVerb(operation) + " " + quoted +
                       ": the file ends before the data that must be there";
      break;
    case TIMGErrorKind::TooLarge:
      text = std::string("cannot ") + OperationVerb(operation) + " " + quoted +
             ": the archive would reach the 2 GiB limit";
      break;
    case TIMGErrorKind::BadMagic:
      text = invalid + "it does not start with \"VER2\"";
      break;
    case TIMGErrorKind::BadCount:
      text = invalid + "its entry count is negative";
      break;
    case TIMGErrorKind::DirectoryPastEnd:
      text = invalid + "its directory runs past the end of the file";
      break;
    case TIMGErrorKind::DataPastEnd:
      text = invalid + "an entry's data lies beyond the end of the file";
      break;
    case TIMGErrorKind::DirectoryOverlapsData:
      text = invalid + "its directory runs into an entry's data";
      break;
    case TIMGErrorKind::FileTooLarge:
      text = invalid + "the file is 2 GiB or larger";
      break;
  }
  if (!detail.empty()) text += " (" + detail + ")";
  return text;
}

}  // namespace

TIMGError::TIMGError(TIMGErrorKind kind, TIMGOperation operation, std::string file, int systemCode,
                     std::string detail)
    : std::runtime_error(Describe(kind, operation, file, systemCode, detail)),
      FKind(kind),
      FOperation(operation),
      FFile(std::move(file)),
      FSystemCode(systemCode),
      FDetail(std::move(detail)) {}

const char* OperationVerb(TIMGOperation operation) noexcept {
  switch (operation) {
    case TIMGOperation::Open: return "open";
    case TIMGOperation::Create: return "create";
    case TIMGOperation::Read: return "read";
    case TIMGOperation::Write: return "write";
    case TIMGOperation::Seek: return "seek in";
    case TIMGOperation::Size: return "get the size of";
    case TIMGOperation::Sync: return "sync";
    case TIMGOperation::Close: return "close";
    case TIMGOperation::Delete: return "delete";
    case TIMGOperation::Rename: return "rename";
    case TIMGOperation::Validate: return "validate";
    case TIMGOperation::Add: return "add to";
    case TIMGOperation::Rebuild: return "rebuild";
  }
  return "access";
}

std::string SystemReason(int systemCode) {
  // strerror on POSIX, FormatMessage on Windows.
  return std::system_category().message(systemCode);
}

}  // namespace brisvane
