#pragma once
// Which entries' data the archives hold, taken apart without the library:
// the promise that no entry's data is lost is checked with these (what the
// game loads is common/gamereference.h's).

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "archive/imgformat.h"
#include "common/bytes.h"
#include "common/images.h"

namespace brisvane::test {

// An entry's bytes up to the zeros that pad its last sector: what the file
// inside holds, whatever the sectors around it.
inline TBytes Content(TBytes data) {
  while (!data.empty() && data.back() == 0) data.pop_back();
  return data;
}

// The live entries of archive files as (lower-cased name, content) pairs.
inline std::multiset<std::pair<std::string, TBytes>> LiveContents(const std::vector<std::string>& paths) {
  std::multiset<std::pair<std::string, TBytes>> contents;
  for (const std::string& path : paths) {
    if (!Exists(path)) continue;
    for (const TStoredEntry& e : EntriesOf(path)) {
      if (e.Offset != 0) contents.emplace(LowerAscii(e.Name), Content(e.Data));
    }
  }
  return contents;
}

// Every (name, content) of Before is also in After, as often.
inline bool Keeps(const std::multiset<std::pair<std::string, TBytes>>& after,
                  const std::multiset<std::pair<std::string, TBytes>>& before) {
  return std::includes(after.begin(), after.end(), before.begin(), before.end());
}

}  // namespace brisvane::test
