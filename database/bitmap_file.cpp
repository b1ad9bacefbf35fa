/*
 * Builds the fixed parts of an 8-bit bitmap file in memory and describes its pixels to encoders.
 * One palette table serves both the header writer, which copies it into the file image, and the
 * row view, which points at it. The pixels themselves are put in place by the caller.
 */
#include "database/bitmap_file.h"

#include <cstring>

namespace {

constexpr std::array<std::uint8_t, 6> kLevels = {0xFF, 0xCC, 0x99, 0x66, 0x33, 0x00};

constexpr PaletteEntry Rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return PaletteEntry{b, g, r, 0};
}

constexpr std::array<PaletteEntry, 256> MakePalmPalette() {
  std::array<PaletteEntry, 256> table{};
  // 6 x 6 x 6 cube without its last colour: red slowest, green fastest; blue's first
  // three levels in 0-107, its last three in 108-214.
  for (int i = 0; i < 215; ++i) {
    const int h = i / 108;
    const int j = i % 108;
    // Entry 108 has h = 1, j = 0 and gives FF, FF, 66; entry 214 has j = 106 and gives 00, 33, 00.
    // The next step would be black, which the filler from 230 on supplies.
    table[i] = Rgb(kLevels[j / 18], kLevels[j % 6], kLevels[3 * h + (j % 18) / 6]);
  }
  const std::uint8_t greys[] = {0x11, 0x22, 0x44, 0x55, 0x77, 0x88, 0xAA, 0xBB, 0xDD, 0xEE};
  for (int k = 0; k < 10; ++k) table[215 + k] = Rgb(greys[k], greys[k], greys[k]);
  table[225] = Rgb(0xC0, 0xC0, 0xC0);
  table[226] = Rgb(0x80, 0x00, 0x00);
  table[227] = Rgb(0x80, 0x00, 0x80);
  table[228] = Rgb(0x00, 0x80, 0x00);
  table[229] = Rgb(0x00, 0x80, 0x80);
  for (int i = 230; i < 256; ++i) table[i] = Rgb(0, 0, 0);
  return table;
}

// Storing single bytes, low one first, works on any host byte order and at unaligned offsets.
void Put16(std::uint8_t* at, std::uint16_t value) {
  at[0] = static_cast<std::uint8_t>(value);
  at[1] = static_cast<std::uint8_t>(value >> 8);
}

void Put32(std::uint8_t* at, std::uint32_t value) {
  for (int k = 0; k < 4; ++k) at[k] = static_cast<std::uint8_t>(value >> (8 * k));
}

}  // namespace

const std::array<PaletteEntry, 256> g_palmPalette = MakePalmPalette();

std::uint8_t g_bitmapFile[kBitmapFileBytes] = {};

void WriteBitmapHeader(std::uint8_t* const b) {
  b[0] = 'B';
  b[1] = 'M';
  Put32(b + 2, static_cast<std::uint32_t>(kBitmapFileBytes));
  Put16(b + 6, 0);
  Put16(b + 8, 0);
  Put32(b + 10, static_cast<std::uint32_t>(kBitmapHeaderBytes));
  Put32(b + 14, 40);
  Put32(b + 18, static_cast<std::uint32_t>(kImageWidth));
  Put32(b + 22, static_cast<std::uint32_t>(kImageHeight));  // positive: bottom row first
  Put16(b + 26, 1);
  Put16(b + 28, 8);
  Put32(b + 30, 0);
  Put32(b + 34, 0);
  Put32(b + 38, 0);
  Put32(b + 42, 0);
  Put32(b + 46, 0);
  Put32(b + 50, 0);
  static_assert(sizeof(PaletteEntry) == 4, "colour table entries are four bytes");
  std::memcpy(b + 54, g_palmPalette.data(), 1024);
}

PictureRows RowsOf(const std::uint8_t* bitmapImage) {
  PictureRows rows;
  // The top row is stored last, at 1078 + 255 * 320 = 82678, and the row below it starts 320 bytes
  // earlier. The view owns nothing, so the image must outlive it.
  rows.topRow =
      bitmapImage + kBitmapHeaderBytes + static_cast<std::size_t>(kImageHeight - 1) * kImageWidth;
  rows.rowStride = -kImageWidth;
  rows.width = kImageWidth;
  rows.height = kImageHeight;
  rows.colours = g_palmPalette.data();
  rows.colourCount = g_palmPalette.size();
  return rows;
}
