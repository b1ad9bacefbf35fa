// PNG files of pictures, written with libspng: the picture itself as 8-bit indexed with
// the Palm colour table, and smooth-scaled RGB thumbnails. Nothing but IHDR, PLTE, IDAT
// and IEND: no gamma, chromaticity or colour profile that could change the colours shown.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace cli {

// An encoded file, or the reason it could not be made.
struct PngFile {
  std::vector<std::uint8_t> bytes;
  std::string error;
};

// The picture of a bitmap file image (kBitmapFileBytes, bottom row first) as an indexed PNG.
PngFile EncodeIndexedPng(const std::uint8_t* bitmapImage);

// `rgb`: width x height pixels, top row first, three bytes each.
PngFile EncodeRgbPng(const std::uint8_t* rgb, std::uint32_t width, std::uint32_t height);

// The picture of a bitmap file image as RGB, top row first (320 x 256 x 3 bytes).
std::vector<std::uint8_t> PictureRgb(const std::uint8_t* bitmapImage);

// `rgb` (width x height, top row first) scaled down by area averaging to fit in
// size x size with its proportions kept; never larger than it is. The new size goes to
// `outWidth` and `outHeight`.
std::vector<std::uint8_t> FitSmoothly(const std::vector<std::uint8_t>& rgb, std::uint32_t width,
                                      std::uint32_t height, std::uint32_t size, std::uint32_t& outWidth,
                                      std::uint32_t& outHeight);

}  // namespace cli
