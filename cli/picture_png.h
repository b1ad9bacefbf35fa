// A picture of the database as the PNG file dxr-export writes: its bitmap file image's
// rows and colour table handed to the encoder.
#pragma once

#include <cstdint>

#include "png/png_encoder.h"

namespace cli {

// `bitmapImage`: kBitmapFileBytes, as DatabaseFile::ReadImage fills it.
png::EncodedFile EncodePicturePng(const std::uint8_t* bitmapImage,
                                  png::Effort effort = png::Effort::Default);

}  // namespace cli
