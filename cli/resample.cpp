/*
 * Expands a palette picture to RGB and shrinks RGB by averaging the area each new pixel covers.
 * FitSmoothly picks the new size, has Taps work out the weights once per axis, then applies them
 * in two passes, which costs far less than weighting a whole block of source pixels for each
 * result.
 */
#include "cli/resample.h"

#include <algorithm>

#include "database/bitmap_file.h"

namespace cli {
namespace {

// Area weights of source pixels for each destination pixel along one axis.
struct Tap {
  std::uint32_t source;
  float weight;
};

// From 3 to 2 the scale is 1.5: pixel 0 takes source 0 at 2/3 and source 1 at 1/3, and pixel 1
// takes source 1 at 1/3 and source 2 at 2/3.
std::vector<std::vector<Tap>> Taps(std::uint32_t from, std::uint32_t to) {
  std::vector<std::vector<Tap>> taps(to);
  const double scale = static_cast<double>(from) / to;
  for (std::uint32_t d = 0; d < to; ++d) {
    const double begin = d * scale;
    const double end = (d + 1) * scale;
    for (auto s = static_cast<std::uint32_t>(begin); s < from && s < end; ++s) {
      const double overlap = std::min<double>(end, s + 1) - std::max<double>(begin, s);
      // Dividing by the span makes the weights sum to about 1, which preserves brightness.
      if (overlap > 0) taps[d].push_back({s, static_cast<float>(overlap / scale)});
    }
  }
  return taps;
}

}  // namespace

std::vector<std::uint8_t> PictureRgb(const std::uint8_t* bitmapImage) {
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(kImageWidth) * kImageHeight * 3);
  const std::uint8_t* pixels = bitmapImage + kBitmapHeaderBytes;
  std::uint8_t* out = rgb.data();
  for (int y = 0; y < kImageHeight; ++y) {
    // Counting back from the last stored row turns the bottom-up picture the right way up.
    const std::uint8_t* row = pixels + static_cast<std::size_t>(kImageHeight - 1 - y) * kImageWidth;
    for (int x = 0; x < kImageWidth; ++x) {
      const PaletteEntry& colour = g_palmPalette[row[x]];
      *out++ = colour.red;
      *out++ = colour.green;
      *out++ = colour.blue;
    }
  }
  return rgb;
}

std::vector<std::uint8_t> FitSmoothly(const std::vector<std::uint8_t>& rgb, std::uint32_t width,
                                      std::uint32_t height, std::uint32_t size,
                                      std::uint32_t& outWidth, std::uint32_t& outHeight) {
  // Both sides must fit; otherwise the longer one decides the scale.
  if (size >= width && size >= height) {
    outWidth = width;
    outHeight = height;
    return rgb;
  }
  // The longer side becomes `size`; the other keeps the proportion, rounded, at least 1.
  if (width >= height) {
    outWidth = size;
    // For 1000 x 3 at size 100 the rounded height is 0, and the minimum of 1 keeps a row.
    outHeight = std::max<std::uint32_t>(
        1, static_cast<std::uint32_t>((static_cast<std::uint64_t>(height) * size * 2 + width) /
                                      (2 * width)));
  } else {
    outHeight = size;
    outWidth = std::max<std::uint32_t>(
        1, static_cast<std::uint32_t>((static_cast<std::uint64_t>(width) * size * 2 + height) /
                                      (2 * height)));
  }
  const auto across = Taps(width, outWidth);
  const auto down = Taps(height, outHeight);
  // Across first, into floats, then down.
  std::vector<float> wide(static_cast<std::size_t>(outWidth) * height * 3);
  // Sums stay in floats between the passes, so rounding happens only once, at the end.
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < outWidth; ++x) {
      float sum[3] = {0, 0, 0};
      for (const Tap& tap : across[x]) {
        const std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * width + tap.source) * 3];
        for (int c = 0; c < 3; ++c) sum[c] += tap.weight * p[c];
      }
      for (int c = 0; c < 3; ++c)
        wide[(static_cast<std::size_t>(y) * outWidth + x) * 3 + c] = sum[c];
    }
  }
  std::vector<std::uint8_t> out(static_cast<std::size_t>(outWidth) * outHeight * 3);
  for (std::uint32_t y = 0; y < outHeight; ++y) {
    for (std::uint32_t x = 0; x < outWidth; ++x) {
      float sum[3] = {0, 0, 0};
      // Here `source` is a row of `wide`, whose rows are already outWidth pixels long.
      for (const Tap& tap : down[y]) {
        const float* p = &wide[(static_cast<std::size_t>(tap.source) * outWidth + x) * 3];
        for (int c = 0; c < 3; ++c) sum[c] += tap.weight * p[c];
      }
      for (int c = 0; c < 3; ++c) {
        // Adding 0.5 before the truncating cast rounds to nearest: 99.6 becomes 100.
        const float value = std::clamp(sum[c] + 0.5f, 0.0f, 255.0f);
        out[(static_cast<std::size_t>(y) * outWidth + x) * 3 + c] =
            static_cast<std::uint8_t>(value);
      }
    }
  }
  return out;
}

}  // namespace cli
