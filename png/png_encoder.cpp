#include "png/png_encoder.h"

#include <libdeflate.h>
#include <zlib_container.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "png/deflate.h"

namespace png {
namespace {

// How the pixels are compressed, chosen by measurement on 320 x 256 pictures of five kinds
// (bench/picture_kinds.cpp: drawings, line art, ordered dithers, grey pencil scans,
// gradients with noise over all 256 indices; 20 each) and the benchmark's pattern
// pictures. Bytes of the zlib stream per picture and microseconds for it, on this
// machine with other builds beside (one run's figures; the ratios held over runs).
//
// - Only the colours used, in the order the rows first show them, equal colours merged,
//   and the fewest bits that hold them; at 8 bits the slots then follow the order of the
//   indices that made them (below).
// - A picture with few changes (drawings, line art, dithers, patterns) goes through our
//   own deflate (png/deflate.cpp), which tries the row above, the last match's distance,
//   the run before, 2, 4 and 8 rows above and 8 earlier places of the same four bytes:
//   drawings 1,528 bytes in 190 us, dithers 1,717 in 230 us, where libdeflate level 6
//   writes 1,528 in 200 us and 1,789 in 260 us (level 8: 1,383 and 1,592, but 800 us).
// - A noisy picture (Noisy() below) goes to libdeflate, whose match finder is quicker
//   where matches are short: scans 16,474 bytes in 1,300 us against our parser's 17,447
//   in 1,700 us. At 8 bits, slots in the table's order and the Sub filter leave a
//   gradient's noise as small differences: 40,211 bytes at level 1 in 650 us, where the
//   order of first sight unfiltered gives 60,948 at level 6 in 1,800 us (level 4:
//   38,030 in 1,370 us; a per-row choice of the five filters 1 % less, for 1,300 us more).
// - No row filter for 1, 2 and 4 bits: filters work on whole bytes and break the packed
//   runs. At 8 bits with few changes, the rows are deflated once unfiltered and once with
//   Sub, and the smaller kept: patterns 708 bytes against 876 unfiltered.
//
// RGB (thumbnails: smooth-scaled, so edges of mixed colours) with no more than 256 colours
// is written indexed, as above: 256 px thumbnails of the scans 45,233 bytes as RGB, indexed
// far less. With more, libdeflate level 6, unfiltered for up to 4,096 colours (the
// sample's drawings: 6,354 bytes, against 7,739 with Sub and gdk-pixbuf's 7,580) and with
// Sub beyond (the all-256 pictures: 123,892 against 130,822 unfiltered and gdk-pixbuf's
// 123,134; level 10 would make it 120,945 but take three times as long).
constexpr int kLevel = 6;
constexpr int kNoisyLevel = 1;
// zopfli's iterations for the smallest files: rows of up to 24 KiB (1 and 2 bits a pixel)
// and larger.
constexpr int kSmallIterations = 40;
constexpr int kIterations = 15;
constexpr int kLargeIterations = 5;  // rows of more than 64 KiB (8 bits a pixel)
// How many of the candidates libdeflate ranks best go through zopfli.
constexpr std::size_t kSearched = 2;
constexpr std::size_t kLargeSearched = 1;

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::uint8_t kIndexedColour = 3;
constexpr std::uint8_t kTrueColour = 2;
// Pixels of at most 1 GiB keep the one IDAT chunk's length under PNG's 2^31 bytes.
constexpr std::size_t kMaxScanlineBytes = std::size_t{1} << 30;

bool Fits(std::uint32_t width, std::uint32_t height, std::size_t rowBytes) {
  return width != 0 && height != 0 && width < (1u << 31) && height < (1u << 31) &&
         rowBytes < kMaxScanlineBytes / height;
}

struct CompressorFree {
  void operator()(libdeflate_compressor* compressor) const {
    libdeflate_free_compressor(compressor);
  }
};

// One compressor a level per thread, made on first use: workers encode side by side.
libdeflate_compressor* Compressor(int level) {
  thread_local std::array<std::unique_ptr<libdeflate_compressor, CompressorFree>, 13> compressors;
  auto& compressor = compressors[static_cast<std::size_t>(level)];
  if (!compressor) compressor.reset(libdeflate_alloc_compressor(level));
  return compressor.get();
}

EncodedFile Failed(const char* why) {
  EncodedFile file;
  file.error = std::string("PNG encoder: ") + why;
  return file;
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  out.push_back(static_cast<std::uint8_t>(value >> 24));
  out.push_back(static_cast<std::uint8_t>(value >> 16));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
  out.push_back(static_cast<std::uint8_t>(value));
}

// Appends a chunk whose data the caller has already put at the end of `out` (after
// room for the length and type); `start` is where that room begins.
void CloseChunk(std::vector<std::uint8_t>& out, std::size_t start, const char (&type)[5]) {
  const auto length = static_cast<std::uint32_t>(out.size() - start - 8);
  for (int i = 0; i < 4; ++i) out[start + i] = static_cast<std::uint8_t>(length >> (24 - 8 * i));
  std::memcpy(&out[start + 4], type, 4);
  Put32(out, libdeflate_crc32(0, &out[start + 4], length + 4));
}

std::size_t OpenChunk(std::vector<std::uint8_t>& out) {
  const std::size_t start = out.size();
  out.resize(start + 8);
  return start;
}

// The whole file; `compress` appends the zlib stream of the scanlines (each row: its
// filter byte, then its pixels) to the bytes it is given.
template <typename Compress>
EncodedFile Assemble(std::uint32_t width, std::uint32_t height, std::uint8_t depth,
                     std::uint8_t colourType, const std::vector<Colour>& palette,
                     Compress compress) {
  EncodedFile file;
  std::vector<std::uint8_t>& out = file.bytes;
  out.assign(kSignature, kSignature + sizeof kSignature);

  std::size_t start = OpenChunk(out);
  Put32(out, width);
  Put32(out, height);
  out.insert(out.end(), {depth, colourType, 0, 0, 0});  // deflate, adaptive filters, not interlaced
  CloseChunk(out, start, "IHDR");

  if (!palette.empty()) {
    start = OpenChunk(out);
    for (const Colour& colour : palette)
      out.insert(out.end(), {colour.red, colour.green, colour.blue});
    CloseChunk(out, start, "PLTE");
  }

  start = OpenChunk(out);
  if (!compress(out)) return Failed("out of memory");
  CloseChunk(out, start, "IDAT");

  start = OpenChunk(out);
  CloseChunk(out, start, "IEND");
  return file;
}

// Packs rows of one slot a byte (each after its filter byte, `width` + 1 bytes) in place
// into rows of `Depth` bits a slot, most significant bits first, `rowBytes` + 1 bytes.
template <unsigned Depth>
void PackInPlace(std::uint8_t* rows, std::uint32_t width, std::uint32_t height,
                 std::size_t rowBytes) {
  constexpr unsigned kPerByte = 8 / Depth;
  const std::uint32_t whole = width / kPerByte;
  for (std::uint32_t y = 0; y < height; ++y) {
    const std::uint8_t* from = rows + static_cast<std::size_t>(y) * (width + 1) + 1;
    std::uint8_t* to = rows + static_cast<std::size_t>(y) * (rowBytes + 1);
    to[0] = 0;
    ++to;
    for (std::uint32_t i = 0; i < whole; ++i) {
      unsigned byte = 0;
      for (unsigned k = 0; k < kPerByte; ++k) byte = byte << Depth | from[i * kPerByte + k];
      to[i] = static_cast<std::uint8_t>(byte);
    }
    if (whole * kPerByte < width) {
      unsigned byte = 0;
      for (unsigned k = 0; k < kPerByte; ++k) {
        const std::uint32_t x = whole * kPerByte + k;
        byte = byte << Depth | (x < width ? from[x] : 0u);
      }
      to[whole] = static_cast<std::uint8_t>(byte);
    }
  }
}

// A picture is noisy (a scan's grain, a gradient's noise) when more than one pixel in 16
// differs from the two before it and from the ones 1, 2 and 4 rows above: few long
// matches there, and our parser's many tries per byte are slow. Drawings, line art and
// ordered dithers stay below one in 30. Every fourth row is looked at.
bool Noisy(const std::uint8_t* rows, std::uint32_t width, std::uint32_t height) {
  const std::size_t stride = static_cast<std::size_t>(width) + 1;
  std::size_t changes = 0;
  std::size_t seen = 0;
  for (std::uint32_t y = 4; y < height; y += 4) {
    const std::uint8_t* row = rows + y * stride + 1;
    // The rows 1, 2 and 4 above, each by a pointer of its own: an index below zero would
    // wrap around as an unsigned number.
    const std::uint8_t* up1 = row - stride;
    const std::uint8_t* up2 = row - 2 * stride;
    const std::uint8_t* up4 = row - 4 * stride;
    unsigned inRow = 0;
    for (std::uint32_t x = 2; x < width; ++x) {
      const std::uint8_t v = row[x];
      inRow += static_cast<unsigned>((v != row[x - 1]) & (v != row[x - 2]) & (v != up1[x]) &
                                     (v != up2[x]) & (v != up4[x]));
    }
    changes += inRow;
    seen += width - 2;
  }
  return changes * 16 > seen;
}

// Whole-byte slots renumbered in the order of the indices that made them: neighbouring
// indices, as a gradient drawn over the table shows them, stay neighbouring numbers, so
// the Sub filter leaves small differences.
void TableOrder(std::vector<std::uint8_t>& rows, std::uint32_t width, std::vector<Colour>& palette,
                const std::vector<std::uint8_t>& firstIndex) {
  std::array<std::uint16_t, 256> order{};
  for (std::size_t slot = 0; slot < firstIndex.size(); ++slot)
    order[slot] = static_cast<std::uint16_t>(firstIndex[slot] << 8 | slot);
  std::sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(firstIndex.size()));
  std::array<std::uint8_t, 256> renumbered{};
  std::vector<Colour> sorted(palette.size());
  for (std::size_t k = 0; k < firstIndex.size(); ++k) {
    const std::size_t slot = order[k] & 0xFF;
    renumbered[slot] = static_cast<std::uint8_t>(k);
    sorted[k] = palette[slot];
  }
  palette = std::move(sorted);
  const std::size_t stride = static_cast<std::size_t>(width) + 1;
  for (std::size_t at = 0; at < rows.size(); at += stride) {
    for (std::size_t x = 1; x < stride; ++x) rows[at + x] = renumbered[rows[at + x]];
  }
}

// The Sub filter on every row, in place.
void SubFilter(std::vector<std::uint8_t>& rows, std::size_t rowBytes, std::uint32_t height) {
  for (std::size_t r = 0; r < height; ++r) {
    std::uint8_t* row = &rows[r * (rowBytes + 1)];
    row[0] = 1;
    std::uint8_t before = row[1];
    for (std::size_t k = 2; k <= rowBytes; ++k) {
      const std::uint8_t here = row[k];
      row[k] = static_cast<std::uint8_t>(here - before);
      before = here;
    }
  }
}

bool LibdeflateInto(libdeflate_compressor* compressor, const std::vector<std::uint8_t>& data,
                    std::vector<std::uint8_t>& out) {
  if (!compressor) return false;
  const std::size_t bound = libdeflate_zlib_compress_bound(compressor, data.size());
  const std::size_t at = out.size();
  out.resize(at + bound);
  const std::size_t packed =
      libdeflate_zlib_compress(compressor, data.data(), data.size(), &out[at], bound);
  out.resize(at + packed);
  return packed != 0;
}

// PNG's row filters on rows of `rowBytes` (each after its filter byte), one byte a pixel
// or less: 0 to 4 as the format numbers them, or kAdaptive for the one with the least
// sum of differences in each row.
constexpr int kAdaptive = 5;

std::uint8_t Paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a);
  const int pb = std::abs(p - b);
  const int pc = std::abs(p - c);
  return static_cast<std::uint8_t>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

std::vector<std::uint8_t> Filtered(const std::vector<std::uint8_t>& rows, std::size_t rowBytes,
                                   std::uint32_t height, int filter) {
  const std::size_t stride = rowBytes + 1;
  std::vector<std::uint8_t> out(rows.size());
  std::vector<std::uint8_t> trial(stride);
  for (std::size_t y = 0; y < height; ++y) {
    const std::uint8_t* row = &rows[y * stride + 1];
    const std::uint8_t* up = y ? &rows[(y - 1) * stride + 1] : nullptr;
    long best = -1;
    for (int f = filter == kAdaptive ? 0 : filter; f <= (filter == kAdaptive ? 4 : filter); ++f) {
      trial[0] = static_cast<std::uint8_t>(f);
      long sum = 0;
      for (std::size_t x = 0; x < rowBytes; ++x) {
        const int a = x ? row[x - 1] : 0;
        const int b = up ? up[x] : 0;
        const int c = up && x ? up[x - 1] : 0;
        const int predicted = f == 0   ? 0
                              : f == 1 ? a
                              : f == 2 ? b
                              : f == 3 ? (a + b) / 2
                                       : Paeth(a, b, c);
        const auto value = static_cast<std::uint8_t>(row[x] - predicted);
        trial[x + 1] = value;
        sum += std::abs(static_cast<int>(static_cast<std::int8_t>(value)));
      }
      if (best < 0 || sum < best) {
        best = sum;
        std::memcpy(&out[y * stride], trial.data(), stride);
      }
    }
  }
  return out;
}

std::size_t DeflatedSize(const std::vector<std::uint8_t>& data, int level) {
  std::vector<std::uint8_t> out;
  return LibdeflateInto(Compressor(level), data, out) ? out.size() : SIZE_MAX;
}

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
      switch (bits) {
        case 1: PackInPlace<1>(rows.data(), width, height, bytes); break;
        case 2: PackInPlace<2>(rows.data(), width, height, bytes); break;
        case 4: PackInPlace<4>(rows.data(), width, height, bytes); break;
        default: break;
      }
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

}  // namespace

EncodedFile EncodeIndexed(const IndexedPicture& picture, Effort effort) {
  if (!Fits(picture.width, picture.height, picture.width))
    return Failed("the picture has no size or is too large");
  if (picture.rowRepeat == 0) return Failed("the picture has no size or is too large");
  if (!picture.topRow || !picture.colours || picture.colourCount == 0 ||
      picture.colourCount > 256) {
    return Failed("the colour table is empty or larger than 256 colours");
  }
  // Each index gets the slot of its colour at the first pixel that shows it, equal colours
  // one slot; the rows are written as slots, one byte each, a row equal to the one above
  // copied.
  // slotOf: the slot, or kUnseen for an index not met yet. A row is written in one pass
  // without branches; only a row that meets a new index is done again, pixel by pixel.
  constexpr std::uint16_t kUnseen = 0x100;
  std::array<std::uint16_t, 256> slotOf;
  slotOf.fill(kUnseen);
  std::vector<Colour> palette;
  std::vector<std::uint8_t> firstIndex;  // by slot: the index that made it
  const std::uint32_t width = picture.width;
  const std::uint32_t height = picture.height;
  std::vector<std::uint8_t> scanlines((static_cast<std::size_t>(width) + 1) * height);
  const std::uint8_t* above = nullptr;
  for (std::uint32_t y = 0; y < height; ++y) {
    const std::uint8_t* row =
        picture.topRow + static_cast<std::ptrdiff_t>(y / picture.rowRepeat) * picture.rowStride;
    std::uint8_t* out = &scanlines[static_cast<std::size_t>(y) * (width + 1)];
    out[0] = 0;
    ++out;
    if (above && std::memcmp(row, above, width) == 0) {
      std::memcpy(out, out - (width + 1), width);
      above = row;
      continue;
    }
    above = row;
    unsigned met = 0;
    for (std::uint32_t x = 0; x < width; ++x) {
      const unsigned slot = slotOf[row[x]];
      met |= slot;
      out[x] = static_cast<std::uint8_t>(slot);
    }
    if (!(met & kUnseen)) continue;
    for (std::uint32_t x = 0; x < width; ++x) {
      const std::uint8_t index = row[x];
      if (slotOf[index] == kUnseen) {
        if (index >= picture.colourCount)
          return Failed("a pixel's index is outside the colour table");
        const Colour& colour = picture.colours[index];
        std::size_t slot = 0;
        while (slot < palette.size() &&
               (palette[slot].red != colour.red || palette[slot].green != colour.green ||
                palette[slot].blue != colour.blue)) {
          ++slot;
        }
        if (slot == palette.size()) {
          palette.push_back(colour);
          firstIndex.push_back(index);
        }
        slotOf[index] = static_cast<std::uint16_t>(slot);
      }
      out[x] = static_cast<std::uint8_t>(slotOf[index]);
    }
  }

  const std::uint8_t depth = palette.size() <= 2    ? 1
                             : palette.size() <= 4  ? 2
                             : palette.size() <= 16 ? 4
                                                    : 8;
  if (effort == Effort::Smallest) {
    EncodedFile best = EncodeIndexed(picture, Effort::Default);
    if (best.error.empty())
      SmallestInto(best, scanlines, width, height, palette, firstIndex, depth);
    return best;
  }
  const bool noisy = height > 4 && width > 2 && Noisy(scanlines.data(), width, height);
  if (depth == 8) TableOrder(scanlines, width, palette, firstIndex);
  const std::size_t rowBytes = (static_cast<std::size_t>(width) * depth + 7) / 8;
  switch (depth) {
    case 1: PackInPlace<1>(scanlines.data(), width, height, rowBytes); break;
    case 2: PackInPlace<2>(scanlines.data(), width, height, rowBytes); break;
    case 4: PackInPlace<4>(scanlines.data(), width, height, rowBytes); break;
    default: break;
  }
  scanlines.resize((rowBytes + 1) * height);
  return Assemble(width, height, depth, kIndexedColour, palette,
                  [&](std::vector<std::uint8_t>& out) {
                    if (depth < 8) {
                      if (noisy) return LibdeflateInto(Compressor(kLevel), scanlines, out);
                      CompressRows(scanlines.data(), scanlines.size(), rowBytes + 1, out);
                      return true;
                    }
                    if (noisy) {
                      SubFilter(scanlines, rowBytes, height);
                      return LibdeflateInto(Compressor(kNoisyLevel), scanlines, out);
                    }
                    // Whole-byte slots of few changes: our own parser, unfiltered and with
                    // the Sub filter, and the smaller of the two.
                    const std::size_t at = out.size();
                    CompressRows(scanlines.data(), scanlines.size(), rowBytes + 1, out);
                    SubFilter(scanlines, rowBytes, height);
                    std::vector<std::uint8_t> other;
                    other.reserve(out.size() - at + 64);
                    CompressRows(scanlines.data(), scanlines.size(), rowBytes + 1, other);
                    if (other.size() < out.size() - at) {
                      out.resize(at);
                      out.insert(out.end(), other.begin(), other.end());
                    }
                    return true;
                  });
}

EncodedFile EncodeRgb(const std::uint8_t* rgb, std::uint32_t width, std::uint32_t height) {
  const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
  if (!rgb || !Fits(width, height, rowBytes))
    return Failed("the picture has no size or is too large");
  // The colours, counted up to kManyColours: with no more than 256 the picture is written
  // indexed, each pixel its colour's index.
  const std::size_t pixels = static_cast<std::size_t>(width) * height;
  constexpr std::size_t kManyColours = 4096;
  constexpr std::size_t kSlots = 2 * kManyColours;  // a power of two
  std::vector<std::uint32_t> keys(kSlots, 0);       // colour + 1; 0 for a free slot
  std::vector<std::uint16_t> numbers(kSlots, 0);
  std::vector<Colour> colours;
  std::vector<std::uint8_t> indices(pixels);
  std::size_t distinct = 0;
  for (std::size_t i = 0; i < pixels && distinct <= kManyColours; ++i) {
    const std::uint8_t* p = rgb + 3 * i;
    const std::uint32_t key = (static_cast<std::uint32_t>(p[0]) << 16 | p[1] << 8 | p[2]) + 1;
    std::size_t slot = (key * 2654435761u) >> 19 & (kSlots - 1);
    while (keys[slot] != 0 && keys[slot] != key) slot = (slot + 1) & (kSlots - 1);
    if (keys[slot] == 0) {
      keys[slot] = key;
      numbers[slot] = static_cast<std::uint16_t>(distinct < 256 ? distinct : 0);
      if (distinct < 256) colours.push_back({p[0], p[1], p[2]});
      ++distinct;
    }
    indices[i] = static_cast<std::uint8_t>(numbers[slot]);
  }
  if (distinct <= 256) {
    IndexedPicture picture;
    picture.topRow = indices.data();
    picture.rowStride = static_cast<std::ptrdiff_t>(width);
    picture.width = width;
    picture.height = height;
    picture.colours = colours.data();
    picture.colourCount = colours.size();
    return EncodeIndexed(picture);
  }
  indices = std::vector<std::uint8_t>();
  // Many colours (a photograph's, a gradient's): the Sub filter; fewer (a drawing's edges
  // smoothed): none, which keeps the flat parts' long matches.
  const bool many = distinct > kManyColours;
  std::vector<std::uint8_t> scanlines((rowBytes + 1) * height);
  for (std::uint32_t y = 0; y < height; ++y) {
    std::uint8_t* out = &scanlines[y * (rowBytes + 1)];
    const std::uint8_t* row = rgb + y * rowBytes;
    *out++ = many ? 1 : 0;
    if (!many) {
      std::memcpy(out, row, rowBytes);
      continue;
    }
    for (std::size_t k = 0; k < rowBytes; ++k)
      out[k] = static_cast<std::uint8_t>(row[k] - (k >= 3 ? row[k - 3] : 0));
  }
  return Assemble(width, height, 8, kTrueColour, {}, [&](std::vector<std::uint8_t>& out) {
    return LibdeflateInto(Compressor(kLevel), scanlines, out);
  });
}

}  // namespace png
