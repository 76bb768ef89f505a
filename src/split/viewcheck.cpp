#include "split/viewcheck.h"

#include <algorithm>
#include <map>
#include <string_view>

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
  std::int32_t Archive = 0;
  std::int32_t Index = 0;
};

// The holder of a key with a size. Kept in a sorted vector, not a map: a
// modded archive has tens of thousands of keys, and the check holds the
// views before and after the run at once.
struct TKeyed {
  TGameKey Key;
  TStreamed Holder;
};

// What the game streams from a list of archives.
struct TView {
  std::vector<TKeyed> Keyed;                      // sorted by key, one each
  std::multimap<TOrigin, TStreamed> NewSlots;     // every COL, RRR and SCM entry loaded
  std::map<std::string, TStreamed> FirstScript;  // by name in capitals
  std::vector<TGameKey> FromRemoved;             // keys a removed slot holds, sorted

  const TStreamed* Find(TGameKind Kind, std::string_view Name) const {
    const auto at = std::lower_bound(Keyed.begin(), Keyed.end(), Kind, [&](const TKeyed& k, TGameKind kind) {
      return Before(k.Key, kind, Name);
    });
    return at != Keyed.end() && at->Key.Kind == Kind && at->Key.Name == Name ? &at->Holder : nullptr;
  }
  bool WasRemoved(TGameKind Kind, std::string_view Name) const {
    const auto at = std::lower_bound(FromRemoved.begin(), FromRemoved.end(), Kind,
                                     [&](const TGameKey& k, TGameKind kind) { return Before(k, kind, Name); });
    return at != FromRemoved.end() && at->Kind == Kind && at->Name == Name;
  }
  // Key ordered before (Kind, Name), as TGameKey orders keys.
  static bool Before(const TGameKey& Key, TGameKind Kind, std::string_view Name) {
    return Key.Kind != Kind ? Key.Kind < Kind : std::string_view(Key.Name) < Name;
  }
};

std::vector<const std::vector<TDirEntry>*> DirectoriesOf(const std::vector<TViewArchive>& archives) {
  std::vector<const std::vector<TDirEntry>*> directories;
  for (const TViewArchive& a : archives) directories.push_back(a.Entries);
  return directories;
}

TStreamed HolderOf(const std::vector<TViewArchive>& archives, const TStreamId& id) {
  const TViewArchive& a = archives[static_cast<std::size_t>(id.At.Archive)];
  return {a.Origins[static_cast<std::size_t>(id.At.Index)], id.At.Archive, id.At.Index};
}

// Whether a removed slot holds an id: its bytes are the archive's header.
bool FromRemovedSlot(const std::vector<TViewArchive>& archives, const TStreamId& id) {
  const TDirEntry& e = (*archives[static_cast<std::size_t>(id.At.Archive)].Entries)[static_cast<std::size_t>(id.At.Index)];
  return IsRemoved(e) && e.Size != 0;
}

// Whether the view lists an id among the keys held with a size.
bool IsKeyedHolder(const std::vector<TViewArchive>& archives, const TStreamId& id) {
  return id.At && !TakesNewSlot(id.Kind) && id.Sectors != 0 && !FromRemovedSlot(archives, id);
}

// What the game streams from a list of archives by their model. Keyed is
// left empty unless WithKeyed: the check asks the model of the archives
// after the run for their keys instead of holding a second list of them.
TView ViewOf(const std::vector<TViewArchive>& archives, const TGameRegistration& model, bool withKeyed) {
  TView view;
  if (withKeyed) view.Keyed.reserve(model.Ids().size());
  for (const TStreamId& id : model.Ids()) {
    if (!id.At) continue;
    if (FromRemovedSlot(archives, id)) {
      if (!TakesNewSlot(id.Kind)) view.FromRemoved.push_back({id.Kind, id.Key});
      continue;
    }
    const TStreamed holder = HolderOf(archives, id);
    if (TakesNewSlot(id.Kind)) {
      view.NewSlots.emplace(holder.Origin, holder);
      if (id.Kind == TGameKind::Scm) view.FirstScript.try_emplace(id.Key, holder);
    } else if (id.Sectors != 0 && withKeyed) {
      view.Keyed.push_back({TGameKey{id.Kind, id.Key}, holder});  // each key has one id
    }
  }
  std::sort(view.Keyed.begin(), view.Keyed.end(), [](const TKeyed& a, const TKeyed& b) { return a.Key < b.Key; });
  std::sort(view.FromRemoved.begin(), view.FromRemoved.end());
  return view;
}

std::string NameOf(const std::vector<TViewArchive>& archives, const TStreamed& s) {
  return EntryName((*archives[static_cast<std::size_t>(s.Archive)].Entries)[static_cast<std::size_t>(s.Index)]);
}

TViewChange Change(const std::vector<TViewArchive>& archives, const TStreamed& s, bool shown) {
  return {shown, NameOf(archives, s), archives[static_cast<std::size_t>(s.Archive)].Name, s.Origin, std::nullopt, {}};
}

}  // namespace

std::optional<TViewChange> ViewChange(const std::vector<TViewArchive>& Before, const std::vector<TViewArchive>& After,
                                      const std::function<bool(const TOrigin&)>& Allowed) {
  // The model of the archives before the run goes once its view is taken;
  // the one after stays and answers for its keys.
  const TView before = ViewOf(Before, TGameRegistration(DirectoriesOf(Before)), true);
  const TGameRegistration afterModel(DirectoriesOf(After));
  const TView after = ViewOf(After, afterModel, false);
  const auto holderAfter = [&](const TGameKey& key) -> std::optional<TStreamed> {
    const std::int32_t id = afterModel.IdOf(key);
    if (id < 0) return std::nullopt;
    const TStreamId& info = afterModel.Ids()[static_cast<std::size_t>(id)];
    if (!IsKeyedHolder(After, info)) return std::nullopt;
    return HolderOf(After, info);
  };
  for (const auto& [key, was] : before.Keyed) {
    const std::optional<TStreamed> now = holderAfter(key);
    if (!now) return Change(Before, was, false);
    if (!(now->Origin == was.Origin)) {
      TViewChange change = Change(Before, was, false);
      change.Instead = now->Origin;
      change.InsteadName = NameOf(After, *now);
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
  // The first key in order that the run would show anew.
  const TStreamId* shown = nullptr;
  for (const TStreamId& id : afterModel.Ids()) {
    if (!IsKeyedHolder(After, id)) continue;
    if (shown != nullptr && !TView::Before(TGameKey{id.Kind, id.Key}, shown->Kind, shown->Key)) continue;
    if (before.Find(id.Kind, id.Key) == nullptr && !before.WasRemoved(id.Kind, id.Key) && !allowed(HolderOf(After, id)))
      shown = &id;
  }
  if (shown != nullptr) return Change(After, HolderOf(After, *shown), true);
  for (const auto& [origin, now] : after.NewSlots) {
    if (after.NewSlots.count(origin) > before.NewSlots.count(origin) && !allowed(now)) return Change(After, now, true);
  }
  for (const auto& [name, now] : after.FirstScript) {
    if (!before.FirstScript.contains(name) && !allowed(now)) return Change(After, now, true);
  }
  return std::nullopt;
}

}  // namespace brisvane
