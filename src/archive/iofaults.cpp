#include "archive/iofaults.h"

#include <utility>

namespace brisvane {

namespace {

TIOFaultHook& FaultHook() {
  static TIOFaultHook hook;
  return hook;
}

}  // namespace

void SetIOFaultHook(TIOFaultHook Hook) { FaultHook() = std::move(Hook); }

void CheckFault(TIMGOperation Operation, const std::string& File, std::int64_t Bytes) {
  const TIOFaultHook& hook = FaultHook();
  if (!hook) return;
  const int code = hook(Operation, File, Bytes);
  if (code != 0) throw TIMGError(TIMGErrorKind::System, Operation, File, code);
}

}  // namespace brisvane
