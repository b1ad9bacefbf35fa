// One picture as the windows hand it around for showing, copying and dragging: its
// pixels, the bitmap file image they were decoded from, and its place in the database.
#pragma once

#include <QImage>
#include <QString>
#include <cstdint>
#include <vector>

namespace ui {

struct ShownPicture {
  QImage pixels;                         // upright, Format_RGB32
  std::vector<std::uint8_t> bitmapFile;  // the bitmap file image
  std::int32_t number = 0;               // 1 for the database's first picture
  std::int32_t count = 0;                // pictures in the database

  bool IsNull() const { return pixels.isNull(); }
  // "DaubrixImageN", the name Save Image proposes for it.
  QString Name() const;
};

// Picture `index` (zero-based) of `count`, from the `size` bytes of a bitmap file image;
// null when they do not decode.
ShownPicture MakeShownPicture(const std::uint8_t* bitmapFile, std::int32_t size, std::int32_t index,
                              std::int32_t count);

}  // namespace ui
