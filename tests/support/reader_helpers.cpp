/*
 * Supplies the expected texts, sizes and decoded images for window tests, and searches one image
 * for another. Images are brought to RGB32 before comparison, so a difference in storage format
 * alone does not count.
 */
#include "tests/support/reader_helpers.h"

#include <QFont>
#include <QFontMetrics>

namespace readertest {

std::string SaveAllConfirmation(const std::string& base, int count, const std::string& extension) {
  // Names the first two files and the last, so a count of 5 lists 1, 2 and 5.
  return "This will save all images as: " + base + "1" + extension + ", " + base + "2" + extension +
         ", ..., " + base + std::to_string(count) + extension +
         ". \nIf there are other files with the same name they will "
         "be overwrite!!! \n\n" +
         std::string(24, ' ') + "Proceed with Save All operation?";
}

QSize UnderlinedExtent(const QString& text) {
  QFont font("Liberation Sans");
  font.setPixelSize(13);
  font.setUnderline(true);
  const QFontMetrics metrics(font);
  return QSize(metrics.horizontalAdvance(text), metrics.height());
}

QImage Decoded(const QByteArray& file) {
  return QImage::fromData(file).convertToFormat(QImage::Format_RGB32);
}

namespace {

QImage DevicePixels(const QImage& image) {
  QImage plain = image.convertToFormat(QImage::Format_RGB32);
  plain.setDevicePixelRatio(1);
  return plain;
}

}  // namespace

bool Contains(const QImage& haystack, const QImage& needle) {
  const QImage h = DevicePixels(haystack);
  const QImage n = DevicePixels(needle);
  // Tries each position where the needle fits whole: width 4 in 10 gives x from 0 to 6. A larger
  // needle is never found.
  for (int y = 0; y + n.height() <= h.height(); ++y) {
    for (int x = 0; x + n.width() <= h.width(); ++x) {
      if (h.copy(x, y, n.width(), n.height()) == n) return true;
    }
  }
  return false;
}

}  // namespace readertest
