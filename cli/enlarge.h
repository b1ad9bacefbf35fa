// The file of one exported picture: PNG or BMP, each pixel an N x N block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cli/options.h"
#include "png/png_encoder.h"

namespace cli {

struct PictureFile {
  PictureFile() = default;
  PictureFile(PictureFile&&) = default;  // `bytes` stays valid: a moved vector keeps its memory
  PictureFile(const PictureFile&) = delete;
  PictureFile& operator=(const PictureFile&) = delete;

  const std::uint8_t* bytes = nullptr;  // the file's bytes: in `storage` or the image itself
  std::size_t size = 0;
  std::vector<std::uint8_t> storage;
  std::string error;  // the PNG encoder's reason; the file is not made
};

// From a bitmap file image (kBitmapFileBytes, as DatabaseFile::ReadImage gives it);
// `scale` 1 to 16; `effort` for PNG. At scale 1 and the default effort the files are those
// the viewer saves; a BMP file of scale 1 is the image itself, not copied. May throw
// std::bad_alloc.
PictureFile EncodePicture(const std::uint8_t* bitmapImage, Format format, std::uint32_t scale,
                          png::Effort effort = png::Effort::Default);

}  // namespace cli
