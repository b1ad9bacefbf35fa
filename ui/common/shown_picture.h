// One picture as the windows hand it around for showing, copying and dragging: its
// pixels, the bitmap file image they were decoded from, and its place in the database;
// or no picture, and why. The large view makes one for each picture it draws; a copy
// shares the pixels and the bytes, it never copies them, and nothing changes them.
#pragma once

#include <QImage>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class CPicture;

namespace ui::common {

struct ShownPicture {
  QImage pixels;  // upright, Format_RGB32; null without a picture
  std::shared_ptr<const std::vector<std::uint8_t>> bitmapFile;  // the bitmap file image
  std::int32_t number = 0;       // 1 for the database's first picture
  std::int32_t count = 0;        // pictures in the database
  std::size_t bytesMissing = 0;  // of a picture cut short: its bytes past the end of the file
  // Without a picture: the line shown in its place ("Picture 1 cannot be read"), empty
  // when there is nothing to say.
  QString missing;

  bool IsNull() const { return pixels.isNull(); }
  // "DaubrixImageN", the name Save Image proposes for it.
  QString Name() const;
  // The bitmap file image; empty without one.
  const std::vector<std::uint8_t>& BitmapFile() const;
  // The very same picture (the same pixels and bytes, not equal ones) or the same line.
  bool SameAs(const ShownPicture& other) const;

  // No picture, with `why` in its place.
  static ShownPicture Missing(const QString& why);
};

// Picture `index` (zero-based) of `count`, made of what `picture` holds: its pixels,
// shared, and its bytes, taken from it. Null when it holds no picture.
ShownPicture TakeShownPicture(CPicture& picture, std::int32_t index, std::int32_t count);

// Picture `index` of `count` from the `size` bytes of a bitmap file image read from the
// database, decoded by a picture object as the large view's are. Null when it holds none.
ShownPicture MakeShownPicture(const std::uint8_t* bitmapFile, std::int32_t size, std::int32_t index,
                              std::int32_t count);

}  // namespace ui::common
