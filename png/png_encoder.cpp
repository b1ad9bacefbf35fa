#include "png/png_encoder.h"

#include <libdeflate.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "png/deflate.h"
#include "png/encode_parts.h"
#include "png/smallest.h"

namespace png {
namespace {

using namespace parts;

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
// Sub beyond (123,892 bytes for the all-256 pictures, against 130,822 unfiltered and
// gdk-pixbuf's 123,134). Where grain covers the picture (Grainy() below: every all-256
// thumbnail), the Sub filter's bytes are coded one by one, runs of 8 and more as matches:
// 119,843 bytes in half the time of level 6 (level 10 would give 120,945 in three times).
// The best of the five filters for each picture gives 0.6 % less for three times the time;
// Paeth alone, or a per-row choice by the least sum of differences (as libpng makes it),
// more.
constexpr int kLevel = 6;
constexpr int kNoisyLevel = 1;
// Grainy RGB: Huffman blocks of 32 KiB, runs of 8 or more equal bytes as matches.
constexpr std::size_t kGrainBlockBytes = 32768;
constexpr std::size_t kGrainMinRun = 8;
// Pixels of at most 1 GiB keep the one IDAT chunk's length under PNG's 2^31 bytes.
constexpr std::size_t kMaxScanlineBytes = std::size_t{1} << 30;

// RGB where more than three pixels in four differ from the one before and the one above
// (every other row looked at): a gradient's noise, a photograph's grain.
bool Grainy(const std::uint8_t* rgb, std::uint32_t width, std::uint32_t height) {
  const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
  std::size_t differing = 0;
  std::size_t seen = 0;
  for (std::uint32_t y = 1; y < height; y += 2) {
    const std::uint8_t* row = rgb + y * rowBytes;
    const std::uint8_t* up = row - rowBytes;
    for (std::size_t k = 3; k < rowBytes; k += 3) {
      const bool left =
          row[k] == row[k - 3] && row[k + 1] == row[k - 2] && row[k + 2] == row[k - 1];
      const bool above = row[k] == up[k] && row[k + 1] == up[k + 1] && row[k + 2] == up[k + 2];
      differing += !left && !above;
    }
    seen += width - 1;
  }
  return differing * 4 > seen * 3;
}

bool Fits(std::uint32_t width, std::uint32_t height, std::size_t rowBytes) {
  return width != 0 && height != 0 && width < (1u << 31) && height < (1u << 31) &&
         rowBytes < kMaxScanlineBytes / height;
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
      parts::SmallestInto(best, scanlines, width, height, palette, firstIndex, depth);
    return best;
  }
  const bool noisy = height > 4 && width > 2 && Noisy(scanlines.data(), width, height);
  if (depth == 8) TableOrder(scanlines, width, palette, firstIndex);
  const std::size_t rowBytes = (static_cast<std::size_t>(width) * depth + 7) / 8;
  PackRows(scanlines.data(), width, height, rowBytes, depth);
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
  for (std::size_t i = 0; i < pixels; ++i) {
    const std::uint8_t* p = rgb + 3 * i;
    const std::uint32_t key = (static_cast<std::uint32_t>(p[0]) << 16 | p[1] << 8 | p[2]) + 1;
    std::size_t slot = (key * 2654435761u) >> 19 & (kSlots - 1);
    while (keys[slot] != 0 && keys[slot] != key) slot = (slot + 1) & (kSlots - 1);
    if (keys[slot] == 0) {
      keys[slot] = key;
      numbers[slot] = static_cast<std::uint16_t>(distinct < 256 ? distinct : 0);
      if (distinct < 256) colours.push_back({p[0], p[1], p[2]});
      if (++distinct > kManyColours) break;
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
    if (many && Grainy(rgb, width, height)) {
      CompressLiterals(scanlines.data(), scanlines.size(), kGrainBlockBytes, out, kGrainMinRun);
      return true;
    }
    return LibdeflateInto(Compressor(kLevel), scanlines, out);
  });
}

}  // namespace png
