// The smallest file the encoder can make of a picture: for Effort::Smallest.
#pragma once

#include <cstdint>
#include <vector>

#include "png/png_encoder.h"

namespace png::parts {

// Writes `best` again where a smaller file comes out. `slots`: the picture's rows, one slot
// a byte after each row's filter byte; `palette` the colours by slot, `firstIndex` by slot
// the index that made it, `depth` the fewest bits a slot needs.
void SmallestInto(EncodedFile& best, const std::vector<std::uint8_t>& slots, std::uint32_t width,
                  std::uint32_t height, const std::vector<Colour>& palette,
                  const std::vector<std::uint8_t>& firstIndex, std::uint8_t depth);

}  // namespace png::parts
