// The PNG encoder on pictures made from the input: every file it writes must decode (with
// libspng) to exactly the colours of its indices, and a bad index must be refused. Small
// pictures are also written in the smallest mode (our own deflate search), which must
// decode the same and be no larger.
//   bytes 0-1: width - 1 (1 to 1024), byte 2: height - 1, byte 3: colours - 1,
//   byte 4: how colours repeat (equal colours merge), then (index, run) pairs, used
//   over and over until every pixel has one.
#include <spng.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "png/png_encoder.h"

namespace {

// Aborts unless `file` decodes with libspng to the colours of `indices`.
void CheckDecodes(const png::EncodedFile& file, const std::vector<std::uint8_t>& indices,
                  const std::vector<png::Colour>& colours) {
  std::unique_ptr<spng_ctx, void (*)(spng_ctx*)> ctx(spng_ctx_new(0), spng_ctx_free);
  std::size_t decodedSize = 0;
  if (!ctx || spng_set_png_buffer(ctx.get(), file.bytes.data(), file.bytes.size()) != 0 ||
      spng_decoded_image_size(ctx.get(), SPNG_FMT_RGB8, &decodedSize) != 0 ||
      decodedSize != indices.size() * 3) {
    std::abort();
  }
  std::vector<std::uint8_t> rgb(decodedSize);
  if (spng_decode_image(ctx.get(), rgb.data(), rgb.size(), SPNG_FMT_RGB8, 0) != 0) std::abort();
  for (std::size_t i = 0; i < indices.size(); ++i) {
    const png::Colour& c = colours[indices[i]];
    if (rgb[3 * i] != c.red || rgb[3 * i + 1] != c.green || rgb[3 * i + 2] != c.blue) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 7) return 0;
  const std::uint32_t width = ((static_cast<std::uint32_t>(data[0]) << 8 | data[1]) & 1023) + 1;
  const std::uint32_t height = static_cast<std::uint32_t>(data[2]) + 1;
  const std::size_t colourCount = static_cast<std::size_t>(data[3]) + 1;
  const unsigned period = data[4] ? data[4] : 256;
  std::vector<png::Colour> colours(colourCount);
  for (std::size_t k = 0; k < colourCount; ++k) {
    const auto c = static_cast<std::uint8_t>(k % period);
    colours[k] = {c, static_cast<std::uint8_t>(c * 3), static_cast<std::uint8_t>(255 - c)};
  }
  std::vector<std::uint8_t> indices;
  indices.reserve(static_cast<std::size_t>(width) * height);
  bool outside = false;
  for (std::size_t at = 5; indices.size() < static_cast<std::size_t>(width) * height;) {
    if (at + 1 >= size) at = 5;
    const std::uint8_t index = data[at];
    for (unsigned n = 0;
         n <= data[at + 1] && indices.size() < static_cast<std::size_t>(width) * height; ++n) {
      indices.push_back(index);
      outside |= index >= colourCount;
    }
    at += 2;
  }
  png::IndexedPicture picture;
  picture.topRow = indices.data();
  picture.rowStride = width;
  picture.width = width;
  picture.height = height;
  picture.colours = colours.data();
  picture.colourCount = colourCount;
  const png::EncodedFile file = png::EncodeIndexed(picture);
  if (outside) {
    if (file.error.empty()) std::abort();
    return 0;
  }
  if (!file.error.empty()) std::abort();
  CheckDecodes(file, indices, colours);
  // A second a picture at most: the smallest mode only on small ones.
  if (indices.size() <= 4096) {
    const png::EncodedFile smallest = png::EncodeIndexed(picture, png::Effort::Smallest);
    if (!smallest.error.empty() || smallest.bytes.size() > file.bytes.size()) std::abort();
    CheckDecodes(smallest, indices, colours);
  }
  return 0;
}