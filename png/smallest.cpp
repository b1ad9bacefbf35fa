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

// zopfli's iterations for the smallest files: rows of up to 24 KiB (1 and 2 bits a pixel)
// and larger.
constexpr int kSmallIterations = 40;
constexpr int kIterations = 15;
constexpr int kLargeIterations = 5;  // rows of more than 64 KiB (8 bits a pixel)
// How many of the candidates libdeflate ranks best go through zopfli.
constexpr std::size_t kSearched = 2;
constexpr std::size_t kLargeSearched = 1;

}  // namespace

// Writes `best` again where a smaller file comes out: the slots (one byte each, after
// their filter bytes) in the order of first sight and in the table's, each with every row
// filter, measured with libdeflate and coded without matches (or runs alone). libdeflate's
// ranking and zopfli's differ (drawings: the unfiltered rows, one slot a byte, come out
// smallest from zopfli far more often than libdeflate ranks them first), so the few best
// by libdeflate and the unfiltered rows are each deflated with zopfli's search (on rows
// of up to 24 KiB, line art, only the best: the rest cost more time than they save); the
// smallest file is kept.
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
  // Packed to the fewest bits, and (for fewer than 8) also one slot a byte: zopfli often
  // finds more in whole bytes (drawings 7 % smaller).
  // Not for 1 bit (line art: rows 8 times as long and zopfli ten times as slow, for 3 %)
  // nor for noisy pictures (scans), which gain nothing there.
  const bool noisy = height > 4 && width > 2 && Noisy(slots.data(), width, height);
  std::vector<std::uint8_t> depths = {depth};
  if ((depth == 2 || depth == 4) && !noisy) depths.push_back(8);
  // Noisy whole bytes (the all-256 gradients): the bytes alone and runs win there, so
  // level 9 ranks the rest (the same files as level 12 in half the time).
  const int level = noisy && depth == 8 ? 9 : 12;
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
        const std::size_t estimate = DeflatedSize(filtered, level);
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
  // zopfli on the few best and the unfiltered rows: more iterations for small rows, fewer
  // for large; none on rows that came to more than the bytes alone.
  ZopfliOptions options;
  ZopfliInitOptions(&options);
  for (std::size_t k = 0; k < candidates.size(); ++k) {
    const Candidate& candidate = candidates[k];
    const std::size_t size = candidate.rows.size();
    const bool large = size > 64 * 1024;
    const bool small = size <= 24 * 1024;
    if ((k >= kSearched && !candidate.plain) || candidate.estimate >= literals.estimate ||
        (large && k >= kLargeSearched && !candidate.plain) || (small && k > 0)) {
      continue;
    }
    options.numiterations = small ? kSmallIterations : large ? kLargeIterations : kIterations;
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
