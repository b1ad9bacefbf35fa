// The views on a screen of two device pixels per logical pixel: the large view in sharp
// 2 x 2 blocks, thumbnails scaled from the picture at the screen's resolution.
#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <string>

#include "tests/support/reader_helpers.h"

namespace {

// Before the application object exists, which reads it.
const bool kScaled = (::setenv("QT_SCALE_FACTOR", "2", 1), true);

using readertest::Reader;

using readertest::BitmapImage;
using readertest::Decoded;  // picture n as the viewer decodes it: Decoded(BitmapImage(path, n))

QImage Part(const QImage& image, const QRect& area) {
  QImage part = image.copy(area);
  part.setDevicePixelRatio(1);
  return part.convertToFormat(QImage::Format_RGB32);
}

TEST(ReaderHighResolution, TheLargeViewIsSharpAndThumbnailsUseTheScreensPixels) {
  ASSERT_TRUE(kScaled);
  fixture::TempDir dir;
  const std::string path = dir.Write(
      "db.PDB",
      fixture::DatabaseBuilder::Standard(
          {fixture::PatternPicture(1), fixture::PatternPicture(2), fixture::PatternPicture(3)}));
  Reader reader;
  reader.dlg.show();
  readertest::HandleEvents();
  ASSERT_EQ(reader.dlg.devicePixelRatioF(), 2.0);
  reader.Open(path);
  readertest::HandleEvents();
  ASSERT_TRUE(reader.prompts.messages.empty());

  const QImage& view = reader.View();
  EXPECT_EQ(view.size(), reader.dlg.ClientArea()->size() * 2);
  EXPECT_EQ(view.devicePixelRatio(), 2.0);

  // Every picture pixel is a 2 x 2 block of its own colour at twice its place.
  const QImage picture = Decoded(BitmapImage(path, 0));
  ASSERT_EQ(picture.size(), QSize(320, 256));
  const QImage doubled = picture.scaled(640, 512, Qt::IgnoreAspectRatio, Qt::FastTransformation);
  EXPECT_TRUE(Part(view, QRect(22, 24, 640, 512)) == doubled);

  // Each slot holds its picture reduced straight to 128 x 102, which is not a 64 x 51
  // thumbnail doubled.
  const QImage& strip = reader.Strip();
  for (int slot = 0; slot < 3; ++slot) {
    SCOPED_TRACE(slot);
    const QImage expected = Decoded(BitmapImage(path, slot))
                                .scaled(128, 102, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                .convertToFormat(QImage::Format_RGB32);
    EXPECT_TRUE(Part(strip, QRect(2 * (9 + 74 * slot), 16, 128, 102)) == expected);
    const QImage small = Decoded(BitmapImage(path, slot))
                             .scaled(64, 51, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                             .scaled(128, 102, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                             .convertToFormat(QImage::Format_RGB32);
    EXPECT_FALSE(expected == small);
  }

  // The selection band is four logical pixels wide: eight device pixels.
  for (int x = 8; x < 16; ++x)
    EXPECT_EQ(strip.pixelColor(x, 60).rgb(), QColor(0, 0, 255).rgb()) << x;
  EXPECT_EQ(strip.pixelColor(16, 60).rgb(), reader.Background().rgb());

  // On screen the surface is shown pixel for pixel.
  const QImage shown = reader.dlg.ClientArea()->grab().toImage();
  EXPECT_TRUE(Part(shown, QRect(22, 24, 640, 512)) == doubled);
}

}  // namespace
