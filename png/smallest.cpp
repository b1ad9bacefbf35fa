#include "png/smallest.h"

#include <zlib_container.h>

#include <algorithm>
#include <cstdlib>

#include "png/deflate.h"
#include "png/encode_parts.h"
#include "png/smallest_flat.h"
#include "png/smallest_noisy.h"

namespace png::parts {
namespace {

// zopfli's iterations on such large rows, and how many of the candidates libdeflate ranks
// best it deflates beside the unfiltered rows.
constexpr int kIterations = 5;
constexpr std::size_t kSearched = 1;

}  // namespace

// Writes `best` again where a smaller file comes out. Pictures with few changes go to
// SmallestFlat, noisy ones to SmallestNoisy; what neither takes (rows beyond what
// SmallestFlat's match tables hold: a picture enlarged eight times or more) is searched
// here: the slots (one byte each, after their filter bytes) in the order of first sight
// and in the table's, packed to the fewest bits and (for 2 and 4) also one slot a byte,
// each with every row filter, measured with libdeflate and coded without matches (or runs
// alone); the best by libdeflate and the unfiltered rows are deflated with zopfli's search,
// and the smallest file is kept.
void SmallestInto(EncodedFile& best, const std::vector<std::uint8_t>& slots, std::uint32_t width,
                  std::uint32_t height, const std::vector<Colour>& palette,
                  const std::vector<std::uint8_t>& firstIndex, std::uint8_t depth) {
  if (SmallestFlat(best, slots, width, height, palette, firstIndex, depth)) return;
  if (SmallestNoisy(best, slots, width, height, palette, firstIndex, depth)) return;
  struct Candidate {
    std::size_t estimate = SIZE_MAX;
    std::vector<std::uint8_t> rows;
    std::vector<Colour> palette;
    bool plain = false;  // unfiltered, in the order of first sight
    std::uint8_t depth = 8;
  };
  std::vector<Candidate> candidates;
  Candidate literals;  // the smallest without matches, its stream in `stream`
  std::vector<std::uint8_t> stream;
  // Also one slot a byte, where zopfli often finds more (drawings 7 % smaller); not for 1
  // bit (rows 8 times as long and zopfli ten times as slow, for 3 %).
  std::vector<std::uint8_t> depths = {depth};
  if (depth == 2 || depth == 4) depths.push_back(8);
  for (const std::uint8_t bits : depths) {
    const std::size_t bytes = (static_cast<std::size_t>(width) * bits + 7) / 8;
    for (const bool tableOrder : {false, true}) {
      std::vector<std::uint8_t> rows = slots;
      std::vector<Colour> colours = palette;
      if (tableOrder) TableOrder(rows, width, colours, firstIndex);
      PackRows(rows.data(), width, height, bytes, bits);
      rows.resize((bytes + 1) * height);
      for (int filter = 0; filter <= kAdaptive; ++filter) {
        std::vector<std::uint8_t> filtered = Filtered(rows, bytes, height, filter);
        const std::size_t estimate = DeflatedSize(filtered, 12);
        for (const std::size_t block : {filtered.size(), std::size_t{32768}, std::size_t{16384},
                                        std::size_t{8192}, std::size_t{4096}}) {
          for (const std::size_t minRun : {std::size_t{0}, std::size_t{3}, std::size_t{5}}) {
            std::vector<std::uint8_t> plain;
            CompressLiterals(filtered.data(), filtered.size(), block, plain, minRun);
            if (plain.size() < literals.estimate) {
              literals = {plain.size(), filtered, colours, false, bits};
              stream = std::move(plain);
            }
          }
        }
        candidates.push_back(
            {estimate, std::move(filtered), colours, !tableOrder && filter == 0, bits});
      }
    }
  }
  const auto consider = [&](const Candidate& candidate, auto compress) {
    EncodedFile file =
        Assemble(width, height, candidate.depth, kIndexedColour, candidate.palette, compress);
    if (file.error.empty() && file.bytes.size() < best.bytes.size()) best = std::move(file);
  };
  if (!literals.rows.empty()) {
    consider(literals, [&](std::vector<std::uint8_t>& out) {
      out.insert(out.end(), stream.begin(), stream.end());
      return true;
    });
  }
  // Best estimate first; equal estimates keep the order tried.
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Candidate& a, const Candidate& b) { return a.estimate < b.estimate; });
  if (candidates.empty() || candidates.front().estimate >= literals.estimate) return;
  // zopfli on the best and the unfiltered rows; none on rows that came to more than the
  // bytes alone.
  ZopfliOptions options;
  ZopfliInitOptions(&options);
  options.numiterations = kIterations;
  for (std::size_t k = 0; k < candidates.size(); ++k) {
    const Candidate& candidate = candidates[k];
    if ((k >= kSearched && !candidate.plain) || candidate.estimate >= literals.estimate) continue;
    consider(candidate, [&](std::vector<std::uint8_t>& out) {
      unsigned char* packed = nullptr;
      std::size_t packedSize = 0;
      ZopfliZlibCompress(&options, candidate.rows.data(), candidate.rows.size(), &packed,
                         &packedSize);
      if (!packed) return false;
      out.insert(out.end(), packed, packed + packedSize);
      std::free(packed);
      return true;
    });
  }
}

}  // namespace png::parts
