/*
 * Turns a stored bitmap picture, or plain RGB rows, into a PNG held in memory, and makes smaller
 * RGB pictures from a stored one. Both public encoders give Encode a lambda that returns a pointer
 * to a requested row, so bottom-up indexed pixels and top-down RGB share one path through libspng.
 * PictureRgb produces the tightly packed, top-down layout that FitSmoothly and EncodeRgbPng take,
 * and the size FitSmoothly hands back is the one that describes its pixels from then on. Errors
 * reported by libspng come back as text in the PngFile.
 */
#include "cli/png_file.h"

#include <spng.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "database/bitmap_file.h"

namespace cli {
namespace {

// zlib level 3 rather than the default 6: measured on 320 x 256 pictures of flat shapes
// 0.28 ms against 0.68 ms a picture, for files about a quarter larger (6.2 KB against
// 4.9 KB). Filters stay off: on indexed pixels they cost time and gain nothing.
constexpr int kCompressionLevel = 3;

struct ContextFree {
  void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};
using Context = std::unique_ptr<spng_ctx, ContextFree>;

// Leaves `bytes` empty and `error` filled, which is how a caller tells failure from success.
PngFile Failed(int code) {
  PngFile file;
  file.error = std::string("PNG encoder: ") + spng_strerror(code);
  return file;
}

// Writes the image whose rows `rowAt` hands out, top row first.
template <typename RowAt>
PngFile Encode(std::uint32_t width, std::uint32_t height, std::uint8_t colourType, const spng_plte* palette,
               std::size_t rowBytes, RowAt rowAt) {
  // The smart pointer frees the context on each of the early returns below.
  Context ctx(spng_ctx_new(SPNG_CTX_ENCODER));
  if (!ctx) return Failed(SPNG_EMEM);
  spng_ihdr header{};
  header.width = width;
  header.height = height;
  header.bit_depth = 8;
  header.color_type = colourType;
  // The first non-zero code skips every later step, the rows included, and is the one reported.
  int code = spng_set_option(ctx.get(), SPNG_ENCODE_TO_BUFFER, 1);
  if (!code) code = spng_set_option(ctx.get(), SPNG_IMG_COMPRESSION_LEVEL, kCompressionLevel);
  if (!code) code = spng_set_option(ctx.get(), SPNG_FILTER_CHOICE, SPNG_FILTER_CHOICE_NONE);
  if (!code) code = spng_set_ihdr(ctx.get(), &header);
  // The cast is needed because libspng's setter takes a non-const pointer. RGB images pass null
  // and get no palette.
  if (!code && palette) code = spng_set_plte(ctx.get(), const_cast<spng_plte*>(palette));
  // Progressive mode only starts the encoding here, so no pixels are passed yet. The finalize flag
  // has the end of the file written after the last row.
  if (!code) code = spng_encode_image(ctx.get(), nullptr, 0, SPNG_FMT_PNG, SPNG_ENCODE_PROGRESSIVE | SPNG_ENCODE_FINALIZE);
  for (std::uint32_t row = 0; !code && row < height; ++row) {
    code = spng_encode_row(ctx.get(), rowAt(row), rowBytes);
    // libspng answers the last row with SPNG_EOI, meaning done. On an earlier row it stays an
    // error: at height 256 only row 255 may return it.
    if (code == SPNG_EOI && row + 1 == height) code = 0;
  }
  if (code) return Failed(code);
  std::size_t length = 0;
  int error = 0;
  // On success the buffer passes to the caller and no longer belongs to the context, hence the
  // std::free after the copy.
  void* buffer = spng_get_png_buffer(ctx.get(), &length, &error);
  if (!buffer) return Failed(error ? error : SPNG_EMEM);
  PngFile file;
  const auto* bytes = static_cast<const std::uint8_t*>(buffer);
  file.bytes.assign(bytes, bytes + length);
  std::free(buffer);
  return file;
}

const spng_plte& PalmPlte() {
  // Built on the first call and shared afterwards; C++ makes this initialisation happen once even
  // when threads arrive together.
  static const spng_plte table = [] {
    spng_plte plte{};
    plte.n_entries = 256;
    for (std::size_t i = 0; i < 256; ++i) {
      plte.entries[i].red = g_palmPalette[i].red;
      plte.entries[i].green = g_palmPalette[i].green;
      plte.entries[i].blue = g_palmPalette[i].blue;
      plte.entries[i].alpha = 255;
    }
    return plte;
  }();
  return table;
}

// Area weights of source pixels for each destination pixel along one axis.
struct Tap {
  // Index along the axis being scaled: a column going across, a row going down.
  std::uint32_t source;
  // Fraction of the destination pixel that this source pixel covers; the weights of one
  // destination pixel add up to about 1.
  float weight;
};

// Each destination pixel spans `scale` source pixels, and a source pixel on a boundary is split
// between two neighbours. From 320 to 128 the scale is 2.5: pixel 0 takes sources 0, 1 and 2 at
// 0.4, 0.4 and 0.2, and pixel 1 takes 2, 3 and 4 at 0.2, 0.4 and 0.4.
std::vector<std::vector<Tap>> Taps(std::uint32_t from, std::uint32_t to) {
  std::vector<std::vector<Tap>> taps(to);
  const double scale = static_cast<double>(from) / to;
  for (std::uint32_t d = 0; d < to; ++d) {
    const double begin = d * scale;
    const double end = (d + 1) * scale;
    // The test against `from` keeps the index in range should rounding push the last `end`
    // slightly past the edge.
    for (auto s = static_cast<std::uint32_t>(begin); s < from && s < end; ++s) {
      const double overlap = std::min<double>(end, s + 1) - std::max<double>(begin, s);
      if (overlap > 0) taps[d].push_back({s, static_cast<float>(overlap / scale)});
    }
  }
  return taps;
}

}  // namespace

PngFile EncodeIndexedPng(const std::uint8_t* bitmapImage) {
  const std::uint8_t* pixels = bitmapImage + kBitmapHeaderBytes;
  return Encode(kImageWidth, kImageHeight, SPNG_COLOR_TYPE_INDEXED, &PalmPlte(), kImageWidth,
                [pixels](std::uint32_t row) {
                  // Rows are stored bottom first without padding, so PNG row 0 reads stored row
                  // 255 of 256.
                  return pixels + static_cast<std::size_t>(kImageHeight - 1 - row) * kImageWidth;
                });
}

// No length is passed, so `rgb` must hold at least width x height x 3 bytes.
PngFile EncodeRgbPng(const std::uint8_t* rgb, std::uint32_t width, std::uint32_t height) {
  const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
  return Encode(width, height, SPNG_COLOR_TYPE_TRUECOLOR, nullptr, rowBytes,
                [rgb, rowBytes](std::uint32_t row) { return rgb + row * rowBytes; });
}

std::vector<std::uint8_t> PictureRgb(const std::uint8_t* bitmapImage) {
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(kImageWidth) * kImageHeight * 3);
  const std::uint8_t* pixels = bitmapImage + kBitmapHeaderBytes;
  std::uint8_t* out = rgb.data();
  for (int y = 0; y < kImageHeight; ++y) {
    const std::uint8_t* row = pixels + static_cast<std::size_t>(kImageHeight - 1 - y) * kImageWidth;
    for (int x = 0; x < kImageWidth; ++x) {
      // A pixel is one byte, so it cannot index past the 256 palette entries.
      const PaletteEntry& colour = g_palmPalette[row[x]];
      *out++ = colour.red;
      *out++ = colour.green;
      *out++ = colour.blue;
    }
  }
  return rgb;
}

std::vector<std::uint8_t> FitSmoothly(const std::vector<std::uint8_t>& rgb, std::uint32_t width,
                                      std::uint32_t height, std::uint32_t size, std::uint32_t& outWidth,
                                      std::uint32_t& outHeight) {
  // A picture that already fits is returned as a copy, so nothing is ever enlarged.
  if (size >= width && size >= height) {
    outWidth = width;
    outHeight = height;
    return rgb;
  }
  // The longer side becomes `size`; the other keeps the proportion, rounded, at least 1.
  if (width >= height) {
    outWidth = size;
    // Adding half the divisor rounds to nearest: 320 x 256 at size 128 gives 65856 / 640, so 102
    // rows. The 64-bit product avoids overflow.
    outHeight = std::max<std::uint32_t>(1, static_cast<std::uint32_t>((static_cast<std::uint64_t>(height) * size * 2 + width) / (2 * width)));
  } else {
    outHeight = size;
    outWidth = std::max<std::uint32_t>(1, static_cast<std::uint32_t>((static_cast<std::uint64_t>(width) * size * 2 + height) / (2 * height)));
  }
  const auto across = Taps(width, outWidth);
  const auto down = Taps(height, outHeight);
  // Across first, into floats, then down.
  std::vector<float> wide(static_cast<std::size_t>(outWidth) * height * 3);
  // Only the width shrinks in this pass; all source rows remain for the second pass to blend.
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < outWidth; ++x) {
      float sum[3] = {0, 0, 0};
      for (const Tap& tap : across[x]) {
        const std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * width + tap.source) * 3];
        for (int c = 0; c < 3; ++c) sum[c] += tap.weight * p[c];
      }
      for (int c = 0; c < 3; ++c) wide[(static_cast<std::size_t>(y) * outWidth + x) * 3 + c] = sum[c];
    }
  }
  std::vector<std::uint8_t> out(static_cast<std::size_t>(outWidth) * outHeight * 3);
  for (std::uint32_t y = 0; y < outHeight; ++y) {
    for (std::uint32_t x = 0; x < outWidth; ++x) {
      float sum[3] = {0, 0, 0};
      for (const Tap& tap : down[y]) {
        const float* p = &wide[(static_cast<std::size_t>(tap.source) * outWidth + x) * 3];
        for (int c = 0; c < 3; ++c) sum[c] += tap.weight * p[c];
      }
      for (int c = 0; c < 3; ++c) {
        // The cast truncates, so 0.5 is added to round; the clamp keeps the value within a byte.
        const float value = std::clamp(sum[c] + 0.5f, 0.0f, 255.0f);
        out[(static_cast<std::size_t>(y) * outWidth + x) * 3 + c] = static_cast<std::uint8_t>(value);
      }
    }
  }
  return out;
}

}  // namespace cli
