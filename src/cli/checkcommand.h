#pragma once
// brisvane-cli check GAME_DIR: the whole game as the game loads it (per
// archive where it streams other bytes than the archive seems to hold, the
// IDE files, the pools the entries fill and what does not fit), in text or
// as JSON (docs/json.md). Only reads. Exit status 0 when the game loads
// everything as it looks, 3 when it does not, 1 when the folder holds no game.

#include <string>

#include "game/gamecheck.h"

namespace brisvane::cli {

// An archive's state as --json keys it ("ok", "enhanced", ...), and in words
// where it is not Ok (why the game, or Brisvane, does not read it).
const char* StateKey(TArchiveState State);
std::string StateText(const TArchiveCheck& Check, const TSlotLimit& Limit);

int RunCheckGameCommand(const std::string& GameDir, bool Verbose, bool Json);

}  // namespace brisvane::cli
