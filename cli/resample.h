// The thumbnail's pixels: a picture as RGB, and RGB scaled down smoothly to fit a size.
#pragma once

#include <cstdint>
#include <vector>

namespace cli {

// The picture of a bitmap file image as RGB, top row first (320 x 256 x 3 bytes).
std::vector<std::uint8_t> PictureRgb(const std::uint8_t* bitmapImage);

// `rgb` (width x height, top row first) scaled down by area averaging to fit in
// size x size with its proportions kept; never larger than it is. The new size goes to
// `outWidth` and `outHeight`.
std::vector<std::uint8_t> FitSmoothly(const std::vector<std::uint8_t>& rgb, std::uint32_t width,
                                      std::uint32_t height, std::uint32_t size,
                                      std::uint32_t& outWidth, std::uint32_t& outHeight);

}  // namespace cli
