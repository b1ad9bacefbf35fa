// The bitmap file image: a complete 320 x 256, 8-bit BMP file in memory, with the
// Palm OS system colour table.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

constexpr int kImageWidth = 320;
constexpr int kImageHeight = 256;
constexpr std::size_t kPixelBytes = 81920;        // 320 x 256, one byte each
constexpr std::size_t kBitmapHeaderBytes = 1078;  // file header, info header, colour table
constexpr std::size_t kBitmapFileBytes = 82998;
static_assert(kPixelBytes == static_cast<std::size_t>(kImageWidth) * kImageHeight,
              "one byte per pixel");
static_assert(kBitmapHeaderBytes == 14 + 40 + 256 * 4,
              "file header, info header and 256 colour table entries");
static_assert(kBitmapFileBytes == kBitmapHeaderBytes + kPixelBytes, "header, then the pixels");

struct PaletteEntry {
  std::uint8_t blue;
  std::uint8_t green;
  std::uint8_t red;
  std::uint8_t reserved;
};

// The Palm OS 8-bit system colour table.
extern const std::array<PaletteEntry, 256> g_palmPalette;

// The one buffer every picture is built in; zero until the first build.
extern std::uint8_t g_bitmapFile[kBitmapFileBytes];

// A picture's pixels as a plain encoder takes them: rows top-down of 8-bit indices into
// its colour table. `topRow` is the first index of the top row; the next row starts
// `rowStride` bytes further on (negative: the file image keeps its bottom row first).
struct PictureRows {
  const std::uint8_t* topRow = nullptr;
  std::ptrdiff_t rowStride = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  const PaletteEntry* colours = nullptr;
  std::size_t colourCount = 0;
};

// The rows and colour table of a bitmap file image (kBitmapFileBytes); they point into
// `bitmapImage` and g_palmPalette.
PictureRows RowsOf(const std::uint8_t* bitmapImage);

// Writes the header and the colour table (the first kBitmapHeaderBytes) of a bitmap file
// image into `image`.
void WriteBitmapHeader(std::uint8_t* image);
