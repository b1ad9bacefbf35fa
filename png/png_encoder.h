// PNG files made in memory: an indexed picture (8-bit indices and their colour table) or
// an RGB image in, the file's bytes out. Writing them is the caller's. Nothing but IHDR,
// PLTE, IDAT and IEND: no gamma, chromaticity or colour profile that could change the
// colours shown. Plain C++, no Qt; the viewer and dxr-export share it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace png {

struct Colour {
  std::uint8_t red;
  std::uint8_t green;
  std::uint8_t blue;
};

// `width` x `height` indices, one byte each. `topRow` points at the first index of the
// top row; the next row starts `rowStride` bytes further on (negative for pixels stored
// bottom row first). Every index is below `colourCount` (at most 256).
struct IndexedPicture {
  const std::uint8_t* topRow = nullptr;
  std::ptrdiff_t rowStride = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  const Colour* colours = nullptr;
  std::size_t colourCount = 0;
  // Each row stored is shown this many times over: `height` counts the rows shown. An
  // enlargement need not hold its repeated rows.
  std::uint32_t rowRepeat = 1;
};

// An encoded file, or the reason it could not be made.
struct EncodedFile {
  std::vector<std::uint8_t> bytes;
  std::string error;
};

// How hard the encoder tries. Default: about as fast as deflating the rows once, and
// smaller than the common PNG writers. Smallest: for pictures written once and kept,
// colour orders, bit depths and row filters tried, the best deflated with zopfli's search
// or coded as bytes and runs alone; many times slower, and never larger than Default.
enum class Effort { Default, Smallest };

EncodedFile EncodeIndexed(const IndexedPicture& picture, Effort effort = Effort::Default);

// `rgb`: width x height pixels, top row first, three bytes each.
EncodedFile EncodeRgb(const std::uint8_t* rgb, std::uint32_t width, std::uint32_t height);

}  // namespace png
