// The picture of a bitmap file image as a PNG file: what Save Image as PNG and dxr-export
// write, byte for byte the same from both.
#pragma once

#include <cstdint>

#include "png/png_encoder.h"

namespace png {

// `bitmapImage`: kBitmapFileBytes, 8-bit indices into the Palm colour table, bottom row first.
EncodedFile EncodeBitmapImage(const std::uint8_t* bitmapImage);

}  // namespace png
