#pragma once
// Moments of a split a test kills it at (common/faultloop.h, KilledWhere):
// each picks the first system call there.

#include <functional>
#include <string>

#include "archive/iofaults.h"
#include "archive/ownfiles.h"
#include "archive/tempnames.h"

namespace brisvane::test {

inline bool PathHas(const std::string& file, const char* part) { return file.find(part) != std::string::npos; }

// Where the kill comes: the first system call At takes (it sees every call in turn).
using TAt = std::function<bool(TSystemCall, const std::string&)>;

inline TAt WhileCopying() {
  return [](TSystemCall call, const std::string& file) {
    return call == TSystemCall::Write && PathHas(file, NewArchiveTemporaryPrefix);
  };
}
// The new archive has its name, gta.dat is not edited yet.
inline TAt BeforeRegistering() {
  return [](TSystemCall, const std::string& file) { return PathHas(file, GtaDatTemporaryPrefix); };
}
// gta.dat names the new archive; gta3.img is not replaced yet.
inline TAt RightAfterRegistering() {
  return [edited = false](TSystemCall, const std::string& file) mutable {
    edited = edited || PathHas(file, GtaDatTemporaryPrefix);
    return edited && PathHas(file, RebuildTemporaryPrefix);
  };
}
// gta3.img is replaced; the journal is still there.
inline TAt RightAfterGta3WasReplaced() {
  return [](TSystemCall call, const std::string& file) {
    return call == TSystemCall::Unlink && file.ends_with(SplitJournalSuffix);
  };
}

}  // namespace brisvane::test
