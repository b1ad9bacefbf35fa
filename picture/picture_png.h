// The picture of a bitmap file image as a PNG file: what Save Image as PNG and the
// clipboard's PNG hold, byte for byte what dxr-export writes.
#pragma once

#include <cstdint>

#include "png/png_encoder.h"

namespace picture {

// `bitmapImage`: kBitmapFileBytes, as CPicture holds it.
png::EncodedFile EncodePng(const std::uint8_t* bitmapImage);

}  // namespace picture
