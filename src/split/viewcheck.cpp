#include "split/viewcheck.h"

#include <algorithm>
#include <map>

#include "archive/fileops.h"
#include "game/registration.h"

namespace brisvane {

std::size_t TFileKeys::Key(const std::string& Path) {
  for (std::size_t i = 0; i < FPaths.size(); ++i) {
    if (FPaths[i] == Path || SameFile(FPaths[i], Path)) return i;
  }
  FPaths.push_back(Path);
  return FPaths.size() - 1;
}

TViewArchive AsFound(std::string Name, const std::vector<TDirEntry>* Entries, std::size_t File) {
  TViewArchive archive{std::move(Name), Entries, {}};
  if (Entries != nullptr) {
    for (std::size_t i = 0; i < Entries->size(); ++i) archive.Origins.push_back({File, static_cast<std::int32_t>(i)});
  }
  return archive;
}

namespace {

// One entry of what the game streams.
struct TStreamed {
  TOrigin Origin;
  std::size_t Archive = 0;
  std::int32_t Index = 0;
  bool Removed = false;  // offset 0
};

// What the game streams from a list of archives.
struct TView {
  std::map<TGameKey, TStreamed> Keyed;           // the holder of each key with a size
  std::multimap<TOrigin, TStreamed> NewSlots;     // every COL, RRR and SCM entry loaded
  std::map<std::string, TStreamed> FirstScript;  // by name in capitals
  std::vector<TGameKey> FromRemoved;             // keys a removed slot holds, sorted
};

TView ViewOf(const std::vector<TViewArchive>& archives) {
  std::vector<const std::vector<TDirEntry>*> directories;
  for (const TViewArchive& a : archives) directories.push_back(a.Entries);
  const TGameRegistration model(directories);
  TView view;
  const auto streamed = [&](TEntryRef at) {
    const TViewArchive& a = archives[static_cast<std::size_t>(at.Archive)];
    const TDirEntry& e = (*a.Entries)[static_cast<std::size_t>(at.Index)];
    return TStreamed{a.Origins[static_cast<std::size_t>(at.Index)], static_cast<std::size_t>(at.Archive), at.Index,
                     IsRemoved(e) && e.Size != 0};
  };
  for (const TStreamId& id : model.Ids()) {
    if (!id.At) continue;
    const TStreamed holder = streamed(id.At);
    if (holder.Removed) {  // a removed slot's bytes are the archive's header
      if (!TakesNewSlot(id.Kind)) view.FromRemoved.push_back({id.Kind, id.Key});
      continue;
    }
    if (TakesNewSlot(id.Kind)) {
      view.NewSlots.emplace(holder.Origin, holder);
      if (id.Kind == TGameKind::Scm) view.FirstScript.try_emplace(id.Key, holder);
    } else if (id.Sectors != 0) {
      view.Keyed.emplace(TGameKey{id.Kind, id.Key}, holder);
    }
  }
  std::sort(view.FromRemoved.begin(), view.FromRemoved.end());
  return view;
}

std::string NameOf(const std::vector<TViewArchive>& archives, const TStreamed& s) {
  return EntryName((*archives[s.Archive].Entries)[static_cast<std::size_t>(s.Index)]);
}

TViewChange Change(const std::vector<TViewArchive>& archives, const TStreamed& s, bool shown) {
  return {shown, NameOf(archives, s), archives[s.Archive].Name, s.Origin, std::nullopt, {}};
}

}  // namespace

std::optional<TViewChange> ViewChange(const std::vector<TViewArchive>& Before, const std::vector<TViewArchive>& After,
                                      const std::function<bool(const TOrigin&)>& Allowed) {
  const TView before = ViewOf(Before);
  const TView after = ViewOf(After);
  for (const auto& [key, was] : before.Keyed) {
    const auto now = after.Keyed.find(key);
    if (now == after.Keyed.end()) return Change(Before, was, false);
    if (!(now->second.Origin == was.Origin)) {
      TViewChange change = Change(Before, was, false);
      change.Instead = now->second.Origin;
      change.InsteadName = NameOf(After, now->second);
      return change;
    }
  }
  // A COL, RRR or SCM entry loaded twice from the same bytes (a run killed
  // between its two replacements leaves it so) may go back to once.
  for (const auto& [origin, was] : before.NewSlots) {
    if (!after.NewSlots.contains(origin)) return Change(Before, was, false);
  }
  for (const auto& [name, was] : before.FirstScript) {
    const auto now = after.FirstScript.find(name);
    if (now == after.FirstScript.end() || !(now->second.Origin == was.Origin)) return Change(Before, was, false);
  }
  const auto allowed = [&](const TStreamed& s) { return Allowed && Allowed(s.Origin); };
  for (const auto& [key, now] : after.Keyed) {
    const bool wasRemoved = std::binary_search(before.FromRemoved.begin(), before.FromRemoved.end(), key);
    if (!before.Keyed.contains(key) && !wasRemoved && !allowed(now)) return Change(After, now, true);
  }
  for (const auto& [origin, now] : after.NewSlots) {
    if (after.NewSlots.count(origin) > before.NewSlots.count(origin) && !allowed(now)) return Change(After, now, true);
  }
  for (const auto& [name, now] : after.FirstScript) {
    if (!before.FirstScript.contains(name) && !allowed(now)) return Change(After, now, true);
  }
  return std::nullopt;
}

}  // namespace brisvane
