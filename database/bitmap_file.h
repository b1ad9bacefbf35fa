// The bitmap file image: a complete 320 x 256, 8-bit BMP file in memory, with the
// Palm OS system colour table.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

constexpr int kImageWidth = 320;
constexpr int kImageHeight = 256;
constexpr std::size_t kPixelBytes = 81920;         // 320 x 256, one byte each
constexpr std::size_t kBitmapHeaderBytes = 1078;   // file header, info header, colour table
constexpr std::size_t kBitmapFileBytes = 82998;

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
