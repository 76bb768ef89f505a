#pragma once
// The order in which an archive lists its entries so that the game streams
// each as the archive holds it, once every entry's data follows the one
// before it in that order (as every archive Brisvane writes lays them out):
// - the entries the game registers (and those it skips for their names, which
//   start its chain anew) first, by group and then in the order given;
// - the entries it skips as held already after all of them, by group, so
//   that none of them stands between two linked entries;
// - an entry of size 0 whose key a later entry of the archive registers again
//   right before that entry, and one whose key a later archive registers
//   again at the very start (nothing links to it there).

#include <cstdint>
#include <vector>

#include "archive/imgformat.h"

namespace brisvane {

// Directories: the archives the game reads, in slot order (null: one it does
// not read), archive A among them in any order of its entries. Groups: for
// each entry of A a rank (lower first). Returns A's entries, as their
// places in A's directory, in the order the archive is to list them.
std::vector<std::int32_t> StreamingOrder(const std::vector<const std::vector<TDirEntry>*>& Directories, std::size_t A,
                                         const std::vector<std::int32_t>& Groups);

}  // namespace brisvane
