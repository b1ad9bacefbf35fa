// The pieces the PNG encoder's modes share: the file's chunks, packing, row filters, the
// colour order and libdeflate. For png/ only.
#pragma once

#include <libdeflate.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "png/png_encoder.h"

namespace png::parts {

constexpr std::uint8_t kIndexedColour = 3;
constexpr std::uint8_t kTrueColour = 2;

// One compressor a level per thread, made on first use: workers encode side by side.
libdeflate_compressor* Compressor(int level);

EncodedFile Failed(const char* why);

void Put32(std::vector<std::uint8_t>& out, std::uint32_t value);
std::size_t OpenChunk(std::vector<std::uint8_t>& out);
// Appends a chunk whose data the caller has already put at the end of `out` (after
// room for the length and type); `start` is where that room begins.
void CloseChunk(std::vector<std::uint8_t>& out, std::size_t start, const char (&type)[5]);
void PutSignature(std::vector<std::uint8_t>& out);

// The whole file; `compress` appends the zlib stream of the scanlines (each row: its
// filter byte, then its pixels) to the bytes it is given.
template <typename Compress>
EncodedFile Assemble(std::uint32_t width, std::uint32_t height, std::uint8_t depth,
                     std::uint8_t colourType, const std::vector<Colour>& palette,
                     Compress compress) {
  EncodedFile file;
  std::vector<std::uint8_t>& out = file.bytes;
  PutSignature(out);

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
// into rows of `depth` (1, 2 or 4) bits a slot, most significant bits first, `rowBytes` + 1
// bytes each; 8 leaves them as they are.
void PackRows(std::uint8_t* rows, std::uint32_t width, std::uint32_t height, std::size_t rowBytes,
              std::uint8_t depth);

// A picture is noisy (a scan's grain, a gradient's noise) when more than one pixel in 16
// differs from the two before it and from the ones 1, 2 and 4 rows above. `rows`: one slot
// a byte, each row after its filter byte.
bool Noisy(const std::uint8_t* rows, std::uint32_t width, std::uint32_t height);

// Whole-byte slots renumbered in the order of the indices that made them (`firstIndex`, by
// slot), the palette with them.
void TableOrder(std::vector<std::uint8_t>& rows, std::uint32_t width, std::vector<Colour>& palette,
                const std::vector<std::uint8_t>& firstIndex);

// The Sub filter on every row, in place.
void SubFilter(std::vector<std::uint8_t>& rows, std::size_t rowBytes, std::uint32_t height);

// Appends the zlib stream of `data` to `out`; false when the compressor is missing or fails.
bool LibdeflateInto(libdeflate_compressor* compressor, const std::vector<std::uint8_t>& data,
                    std::vector<std::uint8_t>& out);

// PNG's row filters on rows of `rowBytes` (each after its filter byte), one byte a pixel
// or less: 0 to 4 as the format numbers them, or kAdaptive for the one with the least
// sum of differences in each row.
constexpr int kAdaptive = 5;
std::vector<std::uint8_t> Filtered(const std::vector<std::uint8_t>& rows, std::size_t rowBytes,
                                   std::uint32_t height, int filter);

// The zlib stream's size at libdeflate's `level`, SIZE_MAX when it cannot be made.
std::size_t DeflatedSize(const std::vector<std::uint8_t>& data, int level);

}  // namespace png::parts
