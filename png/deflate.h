// A zlib stream for PNG rows of few colours: one dynamic-Huffman deflate block whose
// matches come from the row above, the byte before, the last match's distance, 2, 4 and 8
// rows above (ordered dithers) and earlier places of the same four bytes where a change
// starts. Quick on long runs and repeated
// rows; the same bytes for the same rows, on every thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace png {

// Appends the zlib stream of `size` bytes at `data`, rows of `stride` bytes, to `out`.
void CompressRows(const std::uint8_t* data, std::size_t size, std::size_t stride,
                  std::vector<std::uint8_t>& out);

// Appends the zlib stream of `size` bytes at `data` coded byte by byte, without matches
// (or, with `minRun`, each run of at least that many equal bytes as a match one byte back):
// one dynamic-Huffman block for each `blockBytes`. Smaller than any search for noise,
// where short matches cost more than the bytes they stand for.
void CompressLiterals(const std::uint8_t* data, std::size_t size, std::size_t blockBytes,
                      std::vector<std::uint8_t>& out, std::size_t minRun = 0);

}  // namespace png
