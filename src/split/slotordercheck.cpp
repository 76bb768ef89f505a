#include "split/slotordercheck.h"

#include <optional>
#include <span>

#include "game/codepage.h"
#include "game/cp1251.h"

namespace brisvane {

namespace {

std::uint64_t IdentityOf(const TOrigin& Origin) noexcept {
  return (std::uint64_t{Origin.File} << 32) | static_cast<std::uint32_t>(Origin.Slot);
}

}  // namespace

TIMGReader& TOriginReaders::Of(std::size_t File) {
  const auto held = FReaders.find(File);
  if (held != FReaders.end()) return *held->second;
  FOpened.push_back(std::make_unique<TIMGReader>(FFiles.Path(File)));
  return *(FReaders[File] = FOpened.back().get());
}

TOrderedArchives Ordered(const std::vector<TViewArchive>& View) {
  TOrderedArchives archives;
  for (const TViewArchive& a : View) {
    if (a.Entries == nullptr) {
      archives.emplace_back();
      continue;
    }
    std::vector<TOrderedEntry> entries;
    for (std::size_t i = 0; i < a.Entries->size(); ++i) entries.push_back({(*a.Entries)[i], IdentityOf(a.Origins[i])});
    archives.push_back(std::move(entries));
  }
  return archives;
}

void TOrderCheck::Refuse(const std::vector<TViewArchive>& Before, const std::vector<TViewArchive>& After,
                         TRunAction Action) {
  const TOrderedArchives before = Ordered(Before);
  const TOrderedArchives after = Ordered(After);
  if (const std::optional<TIplChange> ipl = IplSlotChange(before, after))
    throw TRunError(TRunErrorKind::IplOrderChanges, FromGameText(ipl->Key), Action);
  const auto models = [this](const TOrderedEntry& entry) { return ModelsOf(entry); };
  if (const std::optional<TColChange> col = ColSlotChange(before, after, models)) {
    std::string entries;
    for (const std::string& name : col->Entries) entries.append(entries.empty() ? "" : ", ").append(Cp1251ToUtf8(name));
    throw TRunError(TRunErrorKind::ColOrderChanges, FromGameText(col->Model), Action, entries);
  }
}

std::vector<std::string> TOrderCheck::ModelsOf(const TOrderedEntry& Entry) {
  const auto known = FModels.find(Entry.Identity);
  if (known != FModels.end()) return known->second;
  TIMGReader& reader = FReaderOf(static_cast<std::size_t>(Entry.Identity >> 32));
  const TDirEntry& entry = reader.Entries().at(static_cast<std::uint32_t>(Entry.Identity));
  const std::vector<char> data = reader.ReadData(entry);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.data());
  return FModels[Entry.Identity] = ColModelNames(std::span<const std::uint8_t>(bytes, data.size()));
}

}  // namespace brisvane
