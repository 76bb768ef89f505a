#pragma once
// Entries of one archive that another holds already: the same name (ASCII
// case aside), size and bytes. A split killed before gta3.img was replaced
// leaves the moved entries so in the target; the split then takes such a
// copy for the moved entry, and the way back appends none of them to
// gta3.img again.

#include <cstdint>
#include <functional>
#include <vector>

#include "archive/imgformat.h"
#include "archive/imgreader.h"

namespace brisvane {

// Whether entry FromIndex of one archive and entry InIndex of another hold
// the same name, size and bytes.
using TSameData = std::function<bool(std::int32_t FromIndex, std::int32_t InIndex)>;
TSameData SameData(TIMGReader& From, TIMGReader& In);

struct TCopies {
  std::vector<std::int32_t> CopyOf;  // per entry of In: the entry of From it is a copy of, or -1
  std::vector<std::int32_t> CopyIn;  // per entry of From: the entry of In that is its copy, or -1
};
// Each live entry of From that Wanted accepts (all when empty) matched with
// the first live entry of In of its name not matched yet that Same finds
// alike; one copy each.
TCopies FindCopies(const std::vector<TDirEntry>& From, const std::function<bool(std::size_t)>& Wanted,
                   const std::vector<TDirEntry>& In, const TSameData& Same);

}  // namespace brisvane
