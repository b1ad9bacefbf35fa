// The smallest files of noisy pictures (a scan's grain, a gradient's noise): for
// Effort::Smallest.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "png/png_encoder.h"

namespace png::parts {

// For a noisy picture (Noisy()), writes `best` again where a smaller file comes out and
// returns true; for any other picture does nothing and returns false. The arguments as
// SmallestInto's.
bool SmallestNoisy(EncodedFile& best, const std::vector<std::uint8_t>& slots, std::uint32_t width,
                   std::uint32_t height, const std::vector<Colour>& palette,
                   const std::vector<std::uint8_t>& firstIndex, std::uint8_t depth);

// The zlib stream of rows of `stride` bytes (each its filter byte, then its pixels),
// appended to `out`. `choices` holds `alternatives` filtered forms of every row, one after
// the other (the first form's rows, then the second's...): each row is written in the
// form that codes smallest. The bytes are coded as literals and runs of the byte before
// (no other matches: in noise they cost more than they save), parsed for the least cost
// under each block's own codes, in blocks split at rows where the codes should change.
// `chosen`, when given, gets what was chosen for each row.
struct NoisyRows {
  std::vector<std::uint8_t> forms;
  // The bits of each byte value's code in the row's block; 0 for a value the code lacks.
  std::vector<std::array<std::uint8_t, 256>> bits;
};
void NoisyDeflate(const std::vector<std::uint8_t>& choices, std::size_t alternatives,
                  std::size_t stride, std::vector<std::uint8_t>& out, NoisyRows* chosen = nullptr);

}  // namespace png::parts
