#include "archive/imgerror.h"

#include <system_error>
#include <utility>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#endif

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
    case TIMGErrorKind::EntryTooLarge:
      text = std::string("cannot ") + OperationVerb(operation) + " " + quoted +
             ": an entry of more than 65,535 sectors (128 MiB) cannot be stored";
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
    case TIMGErrorKind::ReadOnly:
      text = std::string("cannot ") + OperationVerb(operation) + " " + quoted +
             ": the file is read-only, and this user may not make it writable";
      break;
    case TIMGErrorKind::EnhancedFormat:
      text = quoted + " is an archive of fastman92's enhanced IMG format (\"VERF\"), which Brisvane does not read";
      break;
  }
  if (!detail.empty()) text += " (" + detail + ")";
  return text;
}

}  // namespace

TIMGError::TIMGError(TIMGErrorKind Kind, TIMGOperation Operation, std::string File, int SystemCode,
                     std::string Detail)
    : std::runtime_error(Describe(Kind, Operation, File, SystemCode, Detail)),
      FKind(Kind),
      FOperation(Operation),
      FFile(std::move(File)),
      FSystemCode(SystemCode),
      FDetail(std::move(Detail)) {}

const char* OperationVerb(TIMGOperation Operation) noexcept {
  switch (Operation) {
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
    case TIMGOperation::Attributes: return "change the attributes of";
    case TIMGOperation::Link: return "give a second name to";
    case TIMGOperation::Space: return "find out the free space on the disk of";
  }
  return "access";
}

std::string SystemReason(int SystemCode) {
#ifdef _WIN32
  // The system's text for the code, in English where Windows has it and in
  // the user's language otherwise, as UTF-8 like every string of the program
  // (std::system_category would give it in the ANSI code page).
  const DWORD flags = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ALLOCATE_BUFFER;
  const auto code = static_cast<DWORD>(SystemCode);
  wchar_t* text = nullptr;
  DWORD length = ::FormatMessageW(flags, nullptr, code, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US),
                                  reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  if (length == 0) length = ::FormatMessageW(flags, nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string reason;
  if (length > 0) {
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
    if (size > 0) {
      reason.resize(static_cast<std::size_t>(size));
      ::WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), reason.data(), size, nullptr, nullptr);
    }
  }
  if (text != nullptr) ::LocalFree(text);
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == ' ' || reason.back() == '.')) {
    reason.pop_back();
  }
  return reason.empty() ? "system error " + std::to_string(SystemCode) : reason;
#else
  return std::system_category().message(SystemCode);
#endif
}

}  // namespace brisvane
