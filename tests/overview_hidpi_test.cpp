// The overview on a screen of two device pixels per logical pixel: each thumbnail is its
// picture reduced straight to 160 x 128 device pixels (every 2 x 2 block of the picture to
// one pixel), not an 80 x 64 thumbnail enlarged.
#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <cstdlib>
#include <string>

#include "tests/support/reader_helpers.h"
#include "ui/overview/overview_window.h"
#include "ui/reader/reader_overview.h"

namespace {

// Before the application object exists, which reads it.
const bool kScaled = (::setenv("QT_SCALE_FACTOR", "2", 1), true);

// Picture n as the viewer decodes it.
QImage Decoded(const std::string& path, int n) {
  return readertest::Decoded(readertest::BitmapImage(path, n));
}

TEST(OverviewHighResolution, ThumbnailsUseTheScreensPixels) {
  ASSERT_TRUE(kScaled);
  fixture::TempDir dir;
  const std::string path = dir.Write(
      "db.PDB",
      fixture::DatabaseBuilder::Standard(
          {fixture::PatternPicture(1), fixture::PatternPicture(2), fixture::PatternPicture(3)}));
  readertest::Reader reader;
  reader.dlg.show();
  reader.Open(path);
  readertest::HandleEvents();
  ASSERT_EQ(reader.dlg.devicePixelRatioF(), 2.0);
  QTest::keyClick(&reader.dlg, Qt::Key_G);
  readertest::HandleEvents();
  ui::overview::OverviewWindow* window =
      reader.dlg.findChild<ui::reader::ReaderOverview*>()->Overview();
  ASSERT_NE(window, nullptr);
  QImage shot;
  for (int round = 0; round < 20; ++round) {
    window->ThumbnailCache().WaitForWork();
    readertest::HandleEvents();
    shot = window->viewport()->grab().toImage();
  }
  ASSERT_EQ(shot.devicePixelRatio(), 2.0);
  for (int n = 0; n < 3; ++n) {
    SCOPED_TRACE(n);
    const QRect cell = window->CellRect(n);
    QImage part = shot.copy(2 * (cell.x() + ui::overview::kThumbLeft),
                            2 * (cell.y() + ui::overview::kThumbTop), 160, 128);
    part.setDevicePixelRatio(1);
    part = part.convertToFormat(QImage::Format_RGB32);
    const QImage expected =
        Decoded(path, n).scaled(160, 128, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    EXPECT_TRUE(part == expected);
    const QImage enlarged = Decoded(path, n)
                                .scaled(80, 64, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                .scaled(160, 128, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    EXPECT_FALSE(part == enlarged);
  }
}

}  // namespace
