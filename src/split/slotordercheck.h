#pragma once
// The check a split and a merge make of the order of the game's IPL and COL
// slots (game/slotorder.h): the archives the game reads before and after the
// run as the view check has them (split/viewcheck.h), each entry known by
// where its bytes come from, and a COL entry's data read there for its models.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "archive/imgreader.h"
#include "game/slotorder.h"
#include "split/runerror.h"
#include "split/viewcheck.h"

namespace brisvane {

// The archives of a view with each entry's origin as its identity.
TOrderedArchives Ordered(const std::vector<TViewArchive>& View);

// Readers of the files a view's origins name (TFileKeys), the run's own
// held ones given, the others opened when first asked for.
class TOriginReaders {
 public:
  explicit TOriginReaders(const TFileKeys& Files) : FFiles(Files) {}
  void Give(std::size_t File, TIMGReader& Reader) { FReaders[File] = &Reader; }
  TIMGReader& Of(std::size_t File);

 private:
  const TFileKeys& FFiles;
  std::map<std::size_t, TIMGReader*> FReaders;
  std::vector<std::unique_ptr<TIMGReader>> FOpened;
};

class TOrderCheck {
 public:
  // ReaderOf gives a reader of a file (an origin's File) as it is before
  // the run: its slot Slot is the origin's entry.
  explicit TOrderCheck(std::function<TIMGReader&(std::size_t File)> ReaderOf) : FReaderOf(std::move(ReaderOf)) {}
  // Raises TRunError IplOrderChanges (Subject: the IPL name) or
  // ColOrderChanges (Subject: the model; Detail: its COL files) for a run
  // that would take the game from Before to After, worded for Action.
  void Refuse(const std::vector<TViewArchive>& Before, const std::vector<TViewArchive>& After, TRunAction Action);

 private:
  std::vector<std::string> ModelsOf(const TOrderedEntry& Entry);
  std::function<TIMGReader&(std::size_t File)> FReaderOf;
  std::map<std::uint64_t, std::vector<std::string>> FModels;
};

}  // namespace brisvane
