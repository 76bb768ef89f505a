#pragma once
// The fault hook: a test seam that can fail any system call of the library.

#include <cstdint>
#include <functional>
#include <string>

#include "archive/imgerror.h"

namespace brisvane {

// When set, the hook is asked before every system call of the library with
// the operation, the file and the byte count; a non-zero result fails that
// call with this system error code.
using TIOFaultHook = std::function<int(TIMGOperation Operation, const std::string& File, std::int64_t Bytes)>;
void SetIOFaultHook(TIOFaultHook Hook);

// Asks the hook about a call of the library that is about to be made, and
// raises TIMGError (kind System) when it is to fail.
void CheckFault(TIMGOperation Operation, const std::string& File, std::int64_t Bytes);

}  // namespace brisvane
