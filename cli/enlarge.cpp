/*
 * Builds the file bytes of one picture from a bitmap file image, whose pixels are one palette
 * index each, bottom row first. Enlarged rows go through Widen; PNG leaves the repeating of rows
 * to the encoder, BMP copies them itself. The result points into its own storage, except for a BMP
 * at scale 1, which borrows the caller's image. A PNG failure is told in `error`, so check that
 * before using the bytes.
 */
#include "cli/enlarge.h"

#include <array>
#include <cstring>
#include <utility>

#include "cli/picture_png.h"
#include "database/bitmap_file.h"
#include "png/png_encoder.h"

namespace cli {
namespace {

// Lowest byte first, as BMP fields are stored: 640 becomes 80 02 00 00 in hexadecimal.
void Put32(std::uint8_t* at, std::uint32_t value) {
  for (int k = 0; k < 4; ++k) at[k] = static_cast<std::uint8_t>(value >> (8 * k));
}

// Row `row` (bottom first, as the image keeps them) widened: each pixel `scale` times.
void Widen(const std::uint8_t* pixels, int row, std::uint32_t scale, std::uint8_t* into) {
  const std::uint8_t* from = pixels + static_cast<std::size_t>(row) * kImageWidth;
  for (int x = 0; x < kImageWidth; ++x) {
    std::memset(into, from[x], scale);
    into += scale;
  }
}

PictureFile Png(const std::uint8_t* image, std::uint32_t scale, png::Effort effort) {
  PictureFile file;
  if (scale == 1) {
    png::EncodedFile png = EncodePicturePng(image, effort);
    file.error = std::move(png.error);
    file.storage = std::move(png.bytes);
  } else {
    static const std::array<png::Colour, 256> palm = [] {
      std::array<png::Colour, 256> colours{};
      for (std::size_t i = 0; i < colours.size(); ++i)
        colours[i] = {g_palmPalette[i].red, g_palmPalette[i].green, g_palmPalette[i].blue};
      return colours;
    }();
    // The rows widened, top row first; the encoder repeats each `scale` times.
    const std::size_t width = static_cast<std::size_t>(kImageWidth) * scale;
    // Holds each row once: at scale 4 that is 1280 x 256 bytes, a quarter of the enlarged picture.
    // The encoder is given a pointer to them, so they must live until it returns.
    std::vector<std::uint8_t> rows(width * kImageHeight);
    const std::uint8_t* pixels = image + kBitmapHeaderBytes;
    for (int y = 0; y < kImageHeight; ++y)
      Widen(pixels, kImageHeight - 1 - y, scale, &rows[y * width]);
    png::IndexedPicture picture;
    picture.topRow = rows.data();
    picture.rowStride = static_cast<std::ptrdiff_t>(width);
    picture.width = static_cast<std::uint32_t>(width);
    picture.height = static_cast<std::uint32_t>(kImageHeight) * scale;
    picture.rowRepeat = scale;
    picture.colours = palm.data();
    picture.colourCount = palm.size();
    png::EncodedFile png = png::EncodeIndexed(picture, effort);
    file.error = std::move(png.error);
    file.storage = std::move(png.bytes);
  }
  // Set only once the vector has its final contents, since a later resize could move them.
  file.bytes = file.storage.data();
  file.size = file.storage.size();
  return file;
}

// The viewer's header with the larger size; the pixels bottom row first, each row of
// 320 x scale bytes a whole number of four-byte words.
PictureFile Bmp(const std::uint8_t* image, std::uint32_t scale) {
  PictureFile file;
  if (scale == 1) {
    // Valid only as long as the caller keeps the image.
    file.bytes = image;
    file.size = kBitmapFileBytes;
    return file;
  }
  const std::size_t width = static_cast<std::size_t>(kImageWidth) * scale;
  const std::size_t height = static_cast<std::size_t>(kImageHeight) * scale;
  file.storage.resize(kBitmapHeaderBytes + width * height);
  std::uint8_t* out = file.storage.data();
  std::memcpy(out, image, kBitmapHeaderBytes);
  // The rest of the copied header stays; only file size, width and height are rewritten, at
  // offsets 2, 18 and 22.
  Put32(out + 2, static_cast<std::uint32_t>(file.storage.size()));
  Put32(out + 18, static_cast<std::uint32_t>(width));
  Put32(out + 22, static_cast<std::uint32_t>(height));
  const std::uint8_t* pixels = image + kBitmapHeaderBytes;
  std::uint8_t* row = out + kBitmapHeaderBytes;
  for (int y = 0; y < kImageHeight; ++y) {
    Widen(pixels, y, scale, row);
    // Widened once, then copied: at scale 3 the row fills slots 0, 1 and 2 before `row` moves on
    // by three widths.
    for (std::uint32_t k = 1; k < scale; ++k) std::memcpy(row + k * width, row, width);
    row += width * scale;
  }
  file.bytes = file.storage.data();
  file.size = file.storage.size();
  return file;
}

}  // namespace

PictureFile EncodePicture(const std::uint8_t* bitmapImage, Format format, std::uint32_t scale,
                          png::Effort effort) {
  return format == Format::Png ? Png(bitmapImage, scale, effort) : Bmp(bitmapImage, scale);
}

}  // namespace cli
