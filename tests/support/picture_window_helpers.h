// Shared by the picture window tests: pictures made from a database the way the reader
// window makes them, and what the picture window's view shows.
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <QRect>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/reader_helpers.h"
#include "ui/common/shown_picture.h"
#include "ui/picture_window/picture_window.h"

namespace picturetest {

// A database of `count` patterned pictures, each different.
inline std::string PatternDatabase(const fixture::TempDir& dir, int count) {
  std::vector<fixture::Bytes> pictures;
  for (int i = 0; i < count; ++i)
    pictures.push_back(fixture::PatternPicture(static_cast<std::uint32_t>(i + 1)));
  return dir.Write("patterns.PDB", fixture::DatabaseBuilder::Standard(pictures));
}

// Picture `index` of the file as the windows get it, decoded here by Qt's own BMP reader.
inline ui::common::ShownPicture Picture(const std::string& path, int index, int count) {
  const fixture::Bytes bitmap = readertest::BitmapImage(path, index);
  ui::common::ShownPicture picture;
  const QImage decoded = QImage::fromData(bitmap.data(), static_cast<int>(bitmap.size()), "BMP");
  if (decoded.isNull()) return picture;
  picture.pixels = decoded.convertToFormat(QImage::Format_RGB32);
  picture.bitmapFile = std::make_shared<const std::vector<std::uint8_t>>(bitmap);
  picture.number = index + 1;
  picture.count = count;
  return picture;
}

// The view as painted, in device pixels.
inline QImage Shown(ui::picture_window::PictureWindow& window) {
  QImage image = window.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  image.setDevicePixelRatio(1);
  return image;
}

// `view` shows `picture` with every pixel an m x m block from device pixel `at`, the
// background around it; the first pixel that differs is reported.
inline ::testing::AssertionResult ShowsBlocks(const QImage& view, const QImage& picture, int m,
                                              QPoint at) {
  const QRgb back = ui::picture_window::PictureWindow::Background().rgb();
  for (int y = 0; y < view.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(view.constScanLine(y));
    for (int x = 0; x < view.width(); ++x) {
      const int px = x - at.x(), py = y - at.y();
      const bool inside =
          px >= 0 && py >= 0 && px < picture.width() * m && py < picture.height() * m;
      const QRgb expected = inside ? picture.pixel(px / m, py / m) : back;
      if (row[x] != expected) {
        return ::testing::AssertionFailure()
               << "device pixel (" << x << "," << y << ") is " << std::hex << (row[x] & 0xFFFFFF)
               << ", expected " << (expected & 0xFFFFFF) << std::dec << " (" << m << "x at "
               << at.x() << "," << at.y() << ")";
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// The picture window's view shows a line on its background: grey pixels only, and some
// that are not the background.
inline ::testing::AssertionResult ShowsALine(ui::picture_window::PictureWindow& window) {
  const QImage view = picturetest::Shown(window);
  const QRgb back = ui::picture_window::PictureWindow::Background().rgb();
  bool text = false;
  for (int y = 0; y < view.height(); ++y) {
    for (int x = 0; x < view.width(); ++x) {
      const QRgb p = view.pixel(x, y);
      if (qRed(p) != qGreen(p) || qGreen(p) != qBlue(p))
        return ::testing::AssertionFailure() << "a picture's pixel at " << x << "," << y;
      text = text || (p & 0xFFFFFF) != (back & 0xFFFFFF);
    }
  }
  if (!text) return ::testing::AssertionFailure() << "nothing but the background";
  return ::testing::AssertionSuccess();
}

// The picture window's title for picture `number` of `count` shown at `multiple`, in
// database `database` (none when empty), with `rest` after it (", cut short: …" first,
// then " — picture 6 cannot be read, passed over").
inline std::string Title(int number, int count, int multiple, const std::string& database = "",
                         const std::string& cut = "", const std::string& note = "") {
  std::string title = "DaubrixImage" + std::to_string(number) + " (" + std::to_string(number) +
                      " of " + std::to_string(count) + ")" + cut + " \u2014 " +
                      std::to_string(multiple) + "\u00d7";
  if (!database.empty()) title += " \u2014 " + database;
  if (!note.empty()) title += " \u2014 " + note;
  return title;
}

}  // namespace picturetest
