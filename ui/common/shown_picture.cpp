/*
 * Bundles a decoded picture's pixels, bytes and place in the database into one value that can be
 * handed around. MakeShownPicture decodes through a temporary picture object and leaves the rest
 * to TakeShownPicture, which treats absent pixels as no picture.
 */
#include "ui/common/shown_picture.h"

#include "picture/picture.h"

namespace ui::common {

QString ShownPicture::Name() const { return QStringLiteral("DaubrixImage%1").arg(number); }

const std::vector<std::uint8_t>& ShownPicture::BitmapFile() const {
  // Static, so that the reference returned for a picture without bytes stays valid after the call.
  static const std::vector<std::uint8_t> none;
  return bitmapFile ? *bitmapFile : none;
}

bool ShownPicture::SameAs(const ShownPicture& other) const {
  if (IsNull() || other.IsNull()) return IsNull() && other.IsNull() && missing == other.missing;
  return pixels.cacheKey() == other.pixels.cacheKey() && bitmapFile == other.bitmapFile &&
         number == other.number && count == other.count;
}

ShownPicture ShownPicture::Missing(const QString& why) {
  ShownPicture none;
  none.missing = why;
  return none;
}

ShownPicture TakeShownPicture(CPicture& picture, std::int32_t index, std::int32_t count) {
  ShownPicture shown;
  QImage pixels = picture.Pixels();
  // Returning here, before TakeBytes, leaves the bytes of a picture without pixels where they are.
  if (pixels.isNull()) return shown;
  shown.pixels = pixels;
  shown.bitmapFile = std::make_shared<const std::vector<std::uint8_t>>(picture.TakeBytes());
  shown.number = index + 1;
  shown.count = count;
  return shown;
}

ShownPicture MakeShownPicture(const std::uint8_t* bitmapFile, std::int32_t size, std::int32_t index,
                              std::int32_t count) {
  CPicture picture;
  picture.LoadFromMemory(bitmapFile, size);
  return TakeShownPicture(picture, index, count);
}

}  // namespace ui::common
