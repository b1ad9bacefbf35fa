// The smallest files of pictures with few changes (drawings, line art, ordered dithers).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "png/png_encoder.h"

namespace png::parts {

// Writes `best` again where a smaller file comes out and returns true, or returns false
// at once for a noisy picture (Noisy()), which it leaves to the caller. The arguments are
// those of SmallestInto.
bool SmallestFlat(EncodedFile& best, const std::vector<std::uint8_t>& slots, std::uint32_t width,
                  std::uint32_t height, const std::vector<Colour>& palette,
                  const std::vector<std::uint8_t>& firstIndex, std::uint8_t depth);

// How hard FlatDeflate searches: rounds of parsing and re-modelling on the entropy, then
// rounds under the parse's own code lengths while they gain; earlier places of the same
// bytes looked at for each position; whether zopfli's splitter tries blocks; how many
// matches each position keeps, and which lengths the parse tries.
struct FlatEffort {
  int iterations = 15;
  int polishing = 5;
  int chain = 200;
  bool split = true;
  std::size_t matches = 30;  // the longest matches kept for each position, of different codes
  std::size_t every = 258;   // lengths all tried up to this; above, each code's last
  bool afterRun = false;     // a run's places found by the two bytes after it as well
};

// Appends the zlib stream of `size` bytes at `data` (rows of `stride` bytes) to `out`: an
// optimal parse of our own under a cost model refined over rounds, matches from the rows
// above and the bytes before at fixed distances and from a hash of earlier bytes, each
// length with the cheapest distance code that reaches it. Returns the stream's size.
std::size_t FlatDeflate(const std::uint8_t* data, std::size_t size, std::size_t stride,
                        const FlatEffort& effort, std::vector<std::uint8_t>& out);

}  // namespace png::parts
