#include "ui/common/shown_picture.h"

namespace ui {

QString ShownPicture::Name() const { return QStringLiteral("DaubrixImage%1").arg(number); }

ShownPicture MakeShownPicture(const std::uint8_t* bitmapFile, std::int32_t size, std::int32_t index,
                              std::int32_t count) {
  ShownPicture picture;
  if (!bitmapFile || size <= 0) return picture;
  QImage decoded = QImage::fromData(bitmapFile, static_cast<int>(size), "BMP");
  if (decoded.isNull()) return picture;
  picture.pixels = decoded.convertToFormat(QImage::Format_RGB32);
  picture.bitmapFile.assign(bitmapFile, bitmapFile + size);
  picture.number = index + 1;
  picture.count = count;
  return picture;
}

}  // namespace ui
