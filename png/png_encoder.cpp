#include "png/png_encoder.h"

#include <spng.h>

#include <cstdlib>
#include <memory>

namespace png {
namespace {

// zlib level 3 rather than the default 6: measured on 320 x 256 pictures of flat shapes
// 0.28 ms against 0.68 ms a picture, for files about a quarter larger (6.2 KB against
// 4.9 KB). Filters stay off: on indexed pixels they cost time and gain nothing.
constexpr int kCompressionLevel = 3;

struct ContextFree {
  void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};
using Context = std::unique_ptr<spng_ctx, ContextFree>;

EncodedFile Failed(int code) {
  EncodedFile file;
  file.error = std::string("PNG encoder: ") + spng_strerror(code);
  return file;
}

// Writes the image whose rows `rowAt` hands out, top row first.
template <typename RowAt>
EncodedFile Encode(std::uint32_t width, std::uint32_t height, std::uint8_t colourType, const spng_plte* palette,
                   std::size_t rowBytes, RowAt rowAt) {
  Context ctx(spng_ctx_new(SPNG_CTX_ENCODER));
  if (!ctx) return Failed(SPNG_EMEM);
  spng_ihdr header{};
  header.width = width;
  header.height = height;
  header.bit_depth = 8;
  header.color_type = colourType;
  int code = spng_set_option(ctx.get(), SPNG_ENCODE_TO_BUFFER, 1);
  if (!code) code = spng_set_option(ctx.get(), SPNG_IMG_COMPRESSION_LEVEL, kCompressionLevel);
  if (!code) code = spng_set_option(ctx.get(), SPNG_FILTER_CHOICE, SPNG_FILTER_CHOICE_NONE);
  if (!code) code = spng_set_ihdr(ctx.get(), &header);
  if (!code && palette) code = spng_set_plte(ctx.get(), const_cast<spng_plte*>(palette));
  if (!code) code = spng_encode_image(ctx.get(), nullptr, 0, SPNG_FMT_PNG, SPNG_ENCODE_PROGRESSIVE | SPNG_ENCODE_FINALIZE);
  for (std::uint32_t row = 0; !code && row < height; ++row) {
    code = spng_encode_row(ctx.get(), rowAt(row), rowBytes);
    if (code == SPNG_EOI && row + 1 == height) code = 0;
  }
  if (code) return Failed(code);
  std::size_t length = 0;
  int error = 0;
  void* buffer = spng_get_png_buffer(ctx.get(), &length, &error);
  if (!buffer) return Failed(error ? error : SPNG_EMEM);
  EncodedFile file;
  const auto* bytes = static_cast<const std::uint8_t*>(buffer);
  file.bytes.assign(bytes, bytes + length);
  std::free(buffer);
  return file;
}

}  // namespace

EncodedFile EncodeIndexed(const IndexedPicture& picture) {
  if (picture.colourCount == 0 || picture.colourCount > 256) return Failed(SPNG_EPLTE_IDX);
  spng_plte plte{};
  plte.n_entries = static_cast<std::uint32_t>(picture.colourCount);
  for (std::size_t i = 0; i < picture.colourCount; ++i) {
    plte.entries[i].red = picture.colours[i].red;
    plte.entries[i].green = picture.colours[i].green;
    plte.entries[i].blue = picture.colours[i].blue;
    plte.entries[i].alpha = 255;
  }
  return Encode(picture.width, picture.height, SPNG_COLOR_TYPE_INDEXED, &plte, picture.width,
                [&picture](std::uint32_t row) { return picture.topRow + static_cast<std::ptrdiff_t>(row) * picture.rowStride; });
}

EncodedFile EncodeRgb(const std::uint8_t* rgb, std::uint32_t width, std::uint32_t height) {
  const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
  return Encode(width, height, SPNG_COLOR_TYPE_TRUECOLOR, nullptr, rowBytes,
                [rgb, rowBytes](std::uint32_t row) { return rgb + row * rowBytes; });
}

}  // namespace png
