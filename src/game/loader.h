#pragma once
// How the game finds its entries. It keeps its archives in slots: 8, or as
// many as fastman92's limit adjuster sets where it acts
// (game/limitadjuster.h). It fills them in this order: models/gta3.img,
// models/gta_int.img, the archive of each IMG line of data/default.dat and
// then of data/gta.dat (in file order, up to a line that begins with EXIT;
// a line past the last slot is dropped), and models/player.img last. It
// reads the directories of the archives it holds when it meets the first IPL
// line: the archive of an IMG line after that line takes a slot, but none of
// its entries is registered. With every slot taken, player.img gets none:
// the game then reads CJ's clothes from slot 0, gta3.img, at the offsets of
// player.img's directory. So IMG lines may fill all slots but one.
//
// What the game registers from the loaded archives' entries: game/registration.h.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archive/fileops.h"  // SameFile
#include "archive/imgformat.h"
#include "game/datlines.h"
#include "game/limitadjuster.h"
#include "game/limits.h"

namespace brisvane {

enum class TArchiveOrigin { Fixed, DefaultDat, GtaDat };

// Where an archive stands among the game's slots.
enum class TSlotState {
  Slot,       // it holds slot Slot
  PastSlots,  // the slots were all taken before its line: the game drops it
  Unknown,    // after an IMGLIST line the limit adjuster reads: its slot cannot be told
  List,       // an IMGLIST line the limit adjuster reads: its list's archives take slots here
  NoSlot,     // player.img with every slot taken: CJ's clothes come from gta3.img
};

struct TGameArchive {
  std::string Name;  // the game's path: "MODELS\GTA3.IMG" or an IMG line's path
  TArchiveOrigin Origin = TArchiveOrigin::Fixed;
  std::size_t Line = 0;             // of its IMG line, from 0 (Fixed: 0)
  std::optional<std::string> Path;  // the file, when there is one (letter case aside)
  // The game reads its directory: it holds a slot (or one Brisvane cannot
  // tell, after an IMGLIST list) and its line comes before the first IPL line.
  bool Loaded = true;
  // The game registers its entries in its streaming: not so player.img,
  // whose directory the clothes have to themselves.
  bool Registers = true;
  TSlotState State = TSlotState::Slot;
  std::size_t Slot = 0;      // State Slot: its index, from 0
  bool AfterIpl = false;     // its line comes after its file's first IPL line
  bool ImgListLine = false;  // an IMGLIST line the game reads as an IMG line (Name "IST ...")
  std::string ListPath;      // State List: the list file as the line names it
  // A line Mod Loader adds (Origin: the file it merges it into): its mod's
  // file (TModDat::File); Line is the line's index there.
  std::string ModLoaderFile;
};

// The game's archives in slot order, each with its slot. default.dat and
// gta.dat are read from the game folder (a missing file names no archive),
// and so is the slot limit (ReadSlotLimit). The paths that Limit's Mod
// Loader lines add to default.dat and to gta.dat take the slots after that
// file's own lines.
std::vector<TGameArchive> GameArchives(const std::string& GamePath);
// The same with gta.dat's text (Windows-1251 bytes) and the slot limit given.
std::vector<TGameArchive> GameArchives(const std::string& GamePath, std::string_view GtaDatContent,
                                       const TSlotLimit& Limit);

// The slots of an archive list.
struct TSlotUse {
  std::size_t Used = 0;        // slots held (those Brisvane can count)
  std::size_t Limit = GameArchiveSlots;
  bool Known = true;           // false after an IMGLIST list the adjuster reads
  bool PlayerImgSlot = true;   // player.img holds a slot of its own
  std::size_t Dropped = 0;     // IMG lines past the last slot
};
TSlotUse SlotUse(const std::vector<TGameArchive>& Archives, const TSlotLimit& Limit);

// Whether one more IMG line at the top of gta.dat gets a slot that the game
// reads and still leaves player.img its own.
enum class TSlotFault {
  None,
  NoFreeSlot,   // the slots are full (player.img's counted): the new line, or a line after it, would lose one
  ListUnknown,  // an IMGLIST line the adjuster reads: Brisvane cannot tell how many slots its list takes
};
TSlotFault CheckNewLine(const std::vector<TGameArchive>& Archives, const TSlotLimit& Limit);
// The first IMGLIST line the adjuster reads, or null.
const TGameArchive* FirstList(const std::vector<TGameArchive>& Archives);

// The file an IMG path names inside the game folder, letter case aside.
std::optional<std::string> FindImgFile(const std::string& GamePath, std::string_view ImgPath);

}  // namespace brisvane
