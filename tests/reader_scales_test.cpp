// The reader window on screens of several device pixel ratios (the test runs once per
// ratio, QT_SCALE_FACTOR set by CTest): no device pixel of the picture is covered by the
// frame around it, at whole ratios every Palm pixel is a solid block, and above 1 the
// artwork is the one drawn at twice the size.
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QWidget>
#include <cmath>
#include <string>

#include "tests/support/reader_helpers.h"
#include "ui/controls/button.h"
#include "ui/resources/resource.h"

namespace {

using readertest::Reader;

// A picture whose neighbouring pixels all differ.
fixture::Bytes Checkered() {
  fixture::Bytes pixels(320 * 256);
  for (std::size_t row = 0; row < 256; ++row) {
    for (std::size_t col = 0; col < 320; ++col) {
      pixels[row * 320 + col] =
          static_cast<std::uint8_t>((row * 7 + col * 13 + (row + col) % 2 * 100) % 230);
    }
  }
  return pixels;
}

// Device pixel of the logical coordinate `v`.
int Device(int v, qreal ratio) { return static_cast<int>(std::llround(v * ratio)); }

QImage Plain(const QImage& image) {
  QImage plain = image.convertToFormat(QImage::Format_RGB32);
  plain.setDevicePixelRatio(1);
  return plain;
}

TEST(ReaderScales, NoPicturePixelIsCoveredAndWholeRatiosShowSolidBlocks) {
  fixture::TempDir dir;
  const std::string path = dir.Write("db.PDB", fixture::DatabaseBuilder::Standard({Checkered()}));
  Reader reader;
  reader.dlg.show();
  readertest::HandleEvents();
  reader.Open(path);
  readertest::HandleEvents();
  ASSERT_TRUE(reader.prompts.messages.empty());
  const qreal ratio = reader.dlg.devicePixelRatioF();
  SCOPED_TRACE("device pixel ratio " + std::to_string(ratio));

  // The picture's device pixels, as the large view drew them and as the window shows them.
  const QRect picture(QPoint(Device(11, ratio), Device(12, ratio)),
                      QPoint(Device(11 + 320, ratio) - 1, Device(12 + 256, ratio) - 1));
  const QImage drawn = Plain(reader.View()).copy(picture);
  const QImage shown = Plain(reader.dlg.grab().toImage());
  ASSERT_EQ(shown.size(), reader.View().size());
  const QImage seen = shown.copy(picture);
  int covered = 0;
  for (int y = 0; y < seen.height(); ++y)
    for (int x = 0; x < seen.width(); ++x) covered += seen.pixel(x, y) != drawn.pixel(x, y);
  EXPECT_EQ(covered, 0);

  // The frame is still there, right against the picture on all four sides.
  const QRgb dark = reader.dlg.palette().color(QPalette::Dark).rgb();
  const QRgb light = reader.dlg.palette().color(QPalette::Light).rgb();
  auto frame = [&](int x, int y) {
    return shown.pixel(x, y) == dark || shown.pixel(x, y) == light;
  };
  const int middleX = (picture.left() + picture.right()) / 2;
  const int middleY = (picture.top() + picture.bottom()) / 2;
  EXPECT_TRUE(frame(picture.left() - 1, middleY));
  EXPECT_TRUE(frame(picture.right() + 1, middleY));
  EXPECT_TRUE(frame(middleX, picture.top() - 1));
  EXPECT_TRUE(frame(middleX, picture.bottom() + 1));

  // The artwork comes from its drawing at twice the size at every ratio above 1.
  for (QLabel* label : reader.dlg.findChildren<QLabel*>()) {
    if (label->pixmap().isNull()) continue;
    EXPECT_EQ(label->pixmap().devicePixelRatio(), ratio > 1 ? 2.0 : 1.0);
  }
  auto* open = qobject_cast<ui::controls::Button*>(reader.dlg.GetDlgItem(IDC_OPEN_DB));
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(open->Bitmap().devicePixelRatio(), ratio > 1 ? 2.0 : 1.0);
  EXPECT_EQ(open->Bitmap().deviceIndependentSize(), QSizeF(140, 28));

  // At a whole ratio n, Palm pixel (c, r) is the n x n block at n times its place.
  const int n = static_cast<int>(ratio);
  if (n != ratio) return;
  const QImage decoded = QImage::fromData(readertest::BitmapImage(path, 0).data(),
                                          static_cast<int>(readertest::BitmapImage(path, 0).size()))
                             .convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(decoded.size(), QSize(320, 256));
  EXPECT_TRUE(seen ==
              decoded.scaled(320 * n, 256 * n, Qt::IgnoreAspectRatio, Qt::FastTransformation));
}

}  // namespace
