#include "game/loader.h"

#include <algorithm>
#include <array>
#include <set>
#include <system_error>

#include "archive/fileops.h"
#include "game/codepage.h"
#include "game/datlines.h"
#include "game/folder.h"
#include "game/limitadjuster.h"

namespace brisvane {

std::optional<std::string> FindImgFile(const std::string& GamePath, std::string_view ImgPath) {
  std::string relative(ImgPath);
  for (char& c : relative) {
    if (c == '\\') c = '/';
  }
  if (relative.empty() || relative.find(':') != std::string::npos || relative.front() == '/') return std::nullopt;
  // The game's code page in the file, UTF-8 in the program's paths.
  return FindGameFile(GamePath, FromGameText(relative));
}

std::vector<TGameArchive> GameArchives(const std::string& GamePath) {
  return GameArchives(GamePath, ReadFoundFile(FindGtaDat(GamePath)), ReadSlotLimit(GamePath));
}

std::vector<TGameArchive> GameArchives(const std::string& GamePath, std::string_view GtaDatContent,
                                       const TSlotLimit& Limit) {
  std::vector<TGameArchive> archives;
  std::size_t next = 0;        // the next free slot
  bool countable = true;       // no IMGLIST list the adjuster reads came before
  const auto place = [&](TGameArchive& archive) {
    if (!countable) {
      archive.State = TSlotState::Unknown;
    } else if (next < Limit.Slots) {
      archive.State = TSlotState::Slot;
      archive.Slot = next++;
    } else {
      archive.State = TSlotState::PastSlots;
    }
    archive.Loaded = archive.State != TSlotState::PastSlots && !archive.AfterIpl;
  };
  const auto add = [&](std::string name, TArchiveOrigin origin, std::size_t line) -> TGameArchive& {
    TGameArchive archive;
    archive.Path = FindImgFile(GamePath, name);
    archive.Name = std::move(name);
    archive.Origin = origin;
    archive.Line = line;
    archives.push_back(std::move(archive));
    return archives.back();
  };
  std::set<std::string> named;  // the paths of the file being read, as Mod Loader compares them
  const auto addLines = [&](std::string_view content, TArchiveOrigin origin) {
    named.clear();
    for (const TImgLine& line : ReadSlotImgLines(content)) {
      named.insert(ImgPathKey(line.Path));
      if (!line.TakesSlot) continue;
      if (line.ImgList && Limit.ImgList) {
        // The adjuster reads the line itself: the archives of its list take the slots from here.
        TGameArchive& list = add(line.ListPath, origin, line.Line);
        list.Path.reset();
        list.State = TSlotState::List;
        list.ListPath = line.ListPath;
        list.Loaded = false;
        list.AfterIpl = line.AfterIpl;
        countable = false;
        continue;
      }
      TGameArchive& archive = add(line.Path, origin, line.Line);
      archive.AfterIpl = line.AfterIpl;
      archive.ImgListLine = line.ImgList;
      place(archive);
    }
  };
  // Mod Loader's merge names each path once, after those of the game's file.
  const auto addModLines = [&](TArchiveOrigin origin) {
    for (const TModDat& dat : Limit.ModLoaderLines.Files) {
      if ((dat.Kind == TModDatKind::DefaultDat) != (origin == TArchiveOrigin::DefaultDat)) continue;
      for (const TImgLine& line : dat.Lines) {
        if (!named.insert(ImgPathKey(line.Path)).second) continue;
        TGameArchive& archive = add(line.Path, origin, line.Line);
        archive.ModLoaderFile = dat.File;
        place(archive);
      }
    }
  };
  place(add("MODELS\\GTA3.IMG", TArchiveOrigin::Fixed, 0));
  place(add("MODELS\\GTA_INT.IMG", TArchiveOrigin::Fixed, 0));
  addLines(ReadFoundFile(FindDefaultDat(GamePath)), TArchiveOrigin::DefaultDat);
  addModLines(TArchiveOrigin::DefaultDat);
  addLines(GtaDatContent, TArchiveOrigin::GtaDat);
  addModLines(TArchiveOrigin::GtaDat);
  TGameArchive& player = add("MODELS\\PLAYER.IMG", TArchiveOrigin::Fixed, 0);
  player.Registers = false;
  place(player);
  if (player.State == TSlotState::PastSlots) player.State = TSlotState::NoSlot;
  return archives;
}

TSlotUse SlotUse(const std::vector<TGameArchive>& Archives, const TSlotLimit& Limit) {
  TSlotUse use;
  use.Limit = Limit.Slots;
  for (const TGameArchive& archive : Archives) {
    switch (archive.State) {
      case TSlotState::Slot: ++use.Used; break;
      case TSlotState::PastSlots: ++use.Dropped; break;
      case TSlotState::Unknown:
      case TSlotState::List: use.Known = false; break;
      case TSlotState::NoSlot: use.PlayerImgSlot = false; break;
    }
  }
  return use;
}

TSlotFault CheckNewLine(const std::vector<TGameArchive>& Archives, const TSlotLimit& Limit) {
  if (FirstList(Archives) != nullptr) return TSlotFault::ListUnknown;
  // Every archive of the list, player.img's included, needs a slot, and so does the new line.
  return Archives.size() + 1 > Limit.Slots ? TSlotFault::NoFreeSlot : TSlotFault::None;
}

const TGameArchive* FirstList(const std::vector<TGameArchive>& Archives) {
  for (const TGameArchive& archive : Archives) {
    if (archive.State == TSlotState::List) return &archive;
  }
  return nullptr;
}

}  // namespace brisvane
