// The picture window on a screen of two device pixels per logical pixel: the multiple
// counts device pixels, so every picture pixel is a solid block of the screen's pixels.
#include <gtest/gtest.h>

#include <QScrollBar>
#include <QTest>
#include <cstdlib>

#include "tests/support/picture_window_helpers.h"

namespace {

// Before the application object exists, which reads it.
const bool kScaled = (::setenv("QT_SCALE_FACTOR", "2", 1), true);

TEST(PictureWindowHighResolution, EveryPicturePixelIsASolidBlockOfDevicePixels) {
  ASSERT_TRUE(kScaled);
  fixture::TempDir dir;
  const std::string path = picturetest::PatternDatabase(dir, 2);
  ui::picture_window::PictureWindow window;
  window.SetPicture(picturetest::Picture(path, 1, 2));
  window.resize(700, 600);
  window.show();
  readertest::HandleEvents();
  ASSERT_EQ(window.devicePixelRatioF(), 2.0);
  const QImage picture = window.Picture().pixels;

  // 1400 x 1200 device pixels hold the picture 4 times (1280 x 1024), not 2 x 2.
  QImage view = picturetest::Shown(window);
  ASSERT_EQ(view.size(), QSize(1400, 1200));
  EXPECT_EQ(window.Multiple(), 4);
  EXPECT_TRUE(picturetest::ShowsBlocks(view, picture, 4, QPoint(60, 88)));

  // An odd multiple, which no whole number of logical pixels gives: 3 device pixels.
  QTest::keyClick(&window, Qt::Key_Minus);
  readertest::HandleEvents();
  ASSERT_EQ(window.Multiple(), 3);
  EXPECT_TRUE(picturetest::ShowsBlocks(picturetest::Shown(window), picture, 3, QPoint(220, 216)));

  // Larger than the window: scrolled in device pixels, an odd position included.
  for (int i = 0; i < 3; ++i) QTest::keyClick(&window, Qt::Key_Plus, Qt::ShiftModifier);
  readertest::HandleEvents();
  ASSERT_EQ(window.Multiple(), 6);
  window.horizontalScrollBar()->setValue(301);
  window.verticalScrollBar()->setValue(77);
  readertest::HandleEvents();
  view = picturetest::Shown(window);
  EXPECT_EQ(window.PictureOffset(), QPoint(-301, -77));
  EXPECT_TRUE(picturetest::ShowsBlocks(view, picture, 6, QPoint(-301, -77)));
}

}  // namespace
