/*
 * Encodes a bitmap file image as an indexed PNG from the rows and colour table that RowsOf finds
 * in it.
 */
#include "picture/picture_png.h"

#include <array>

#include "database/bitmap_file.h"

namespace picture {

png::EncodedFile EncodePng(const std::uint8_t* bitmapImage) {
  const PictureRows rows = RowsOf(bitmapImage);
  // picture.colours points into this array during the encoding, and it has room for 256 entries at
  // most.
  std::array<png::Colour, 256> colours{};
  for (std::size_t i = 0; i < rows.colourCount; ++i)
    colours[i] = {rows.colours[i].red, rows.colours[i].green, rows.colours[i].blue};
  png::IndexedPicture picture;
  picture.topRow = rows.topRow;
  picture.rowStride = rows.rowStride;
  picture.width = rows.width;
  picture.height = rows.height;
  picture.colours = colours.data();
  picture.colourCount = rows.colourCount;
  return png::EncodeIndexed(picture);
}

}  // namespace picture
