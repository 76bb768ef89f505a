#include "archive/iofaults.h"

#include <utility>

namespace brisvane {

namespace {

TSystemCallHook& FaultHook() {
  static TSystemCallHook hook;
  return hook;
}

}  // namespace

const char* SystemCallName(TSystemCall Call) noexcept {
  switch (Call) {
    case TSystemCall::Open: return "open";
    case TSystemCall::Inspect: return "inspect";
    case TSystemCall::Lock: return "lock";
    case TSystemCall::Truncate: return "truncate";
    case TSystemCall::Read: return "read";
    case TSystemCall::Write: return "write";
    case TSystemCall::Seek: return "seek";
    case TSystemCall::Size: return "size";
    case TSystemCall::Flush: return "flush";
    case TSystemCall::StartWriteback: return "start writeback";
    case TSystemCall::Close: return "close";
    case TSystemCall::OpenFolder: return "open folder";
    case TSystemCall::FlushFolder: return "flush folder";
    case TSystemCall::CloseFolder: return "close folder";
    case TSystemCall::Rename: return "rename";
    case TSystemCall::Link: return "link";
    case TSystemCall::Unlink: return "unlink";
    case TSystemCall::Status: return "status";
    case TSystemCall::ReadFolder: return "read folder";
    case TSystemCall::FreeSpace: return "free space";
    case TSystemCall::Chmod: return "chmod";
    case TSystemCall::Chown: return "chown";
    case TSystemCall::SetAttributes: return "set attributes";
  }
  return "call";
}

void SetSystemCallHook(TSystemCallHook Hook) { FaultHook() = std::move(Hook); }

void SetIOFaultHook(TIOFaultHook Hook) {
  if (!Hook) {
    FaultHook() = nullptr;
    return;
  }
  FaultHook() = [hook = std::move(Hook)](TSystemCall, TIMGOperation Operation, const std::string& File,
                                         std::int64_t Bytes) { return hook(Operation, File, Bytes); };
}

int FaultBefore(TSystemCall Call, TIMGOperation Operation, const std::string& File, std::int64_t Bytes) {
  const TSystemCallHook& hook = FaultHook();
  return hook ? hook(Call, Operation, File, Bytes) : 0;
}

namespace {
TFreeSpaceHook& SpaceHook() {
  static TFreeSpaceHook hook;
  return hook;
}
}  // namespace

void SetFreeSpaceHook(TFreeSpaceHook Hook) { SpaceHook() = std::move(Hook); }

std::optional<std::int64_t> FreeSpaceOverride(const std::string& Folder) {
  return SpaceHook() ? SpaceHook()(Folder) : std::nullopt;
}

}  // namespace brisvane
