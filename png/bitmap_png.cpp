/*
 * Describes a bitmap image to the PNG encoder in place, its pixels neither copied nor flipped
 * here.
 */
#include "png/bitmap_png.h"

#include <array>

#include "database/bitmap_file.h"

namespace png {

EncodedFile EncodeBitmapImage(const std::uint8_t* bitmapImage) {
  // Built on the first call and static, as the picture holds only a pointer to it.
  static const std::array<Colour, 256> palm = [] {
    std::array<Colour, 256> colours{};
    for (std::size_t i = 0; i < colours.size(); ++i) {
      colours[i] = {g_palmPalette[i].red, g_palmPalette[i].green, g_palmPalette[i].blue};
    }
    return colours;
  }();
  IndexedPicture picture;
  picture.topRow =
      bitmapImage + kBitmapHeaderBytes + static_cast<std::size_t>(kImageHeight - 1) * kImageWidth;
  // Negative, because the top row is stored last.
  picture.rowStride = -kImageWidth;
  picture.width = kImageWidth;
  picture.height = kImageHeight;
  picture.colours = palm.data();
  picture.colourCount = palm.size();
  return EncodeIndexed(picture);
}

}  // namespace png
