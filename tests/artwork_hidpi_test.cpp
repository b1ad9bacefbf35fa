// The artwork on a screen of two device pixels per logical pixel: every bitmap and the
// window's icon come from their drawings at twice the size, shown pixel for pixel.
#include <gtest/gtest.h>

#include <QIcon>
#include <QImage>
#include <QLabel>
#include <cstdlib>

#include "tests/support/reader_helpers.h"
#include "ui/about/about_dlg.h"
#include "ui/controls/button.h"
#include "ui/resources/resource.h"

namespace {

// Before the application object exists, which reads it.
const bool kScaled = (::setenv("QT_SCALE_FACTOR", "2", 1), true);

constexpr int kBitmaps[] = {IDB_ABOUT_PICTURE, IDB_LOGO,    IDB_STRIP_RIGHT, IDB_STRIP_LEFT,
                            IDB_SAVE_IMAGE,    IDB_OPEN_DB, IDB_SAVE_ALL,    IDB_NEXT_IMAGE,
                            IDB_ABOUT,         IDB_EXIT,    IDB_PREV_IMAGE,  IDB_TITLE};

QImage Pixels(const QImage& image) {
  QImage plain = image.convertToFormat(QImage::Format_RGB32);
  plain.setDevicePixelRatio(1);
  return plain;
}

QImage Doubled(int id) { return Pixels(QImage(QStringLiteral(":/res/bitmaps/%1@2x.bmp").arg(id))); }

using readertest::Contains;

TEST(ArtworkHighResolution, EveryBitmapIsDrawnAtTwiceItsSize) {
  ASSERT_TRUE(kScaled);
  ASSERT_EQ(qApp->devicePixelRatio(), 2.0);
  for (const int id : kBitmaps) {
    SCOPED_TRACE(id);
    const QImage single(QStringLiteral(":/res/bitmaps/%1.bmp").arg(id));
    const QImage doubled = Doubled(id);
    ASSERT_FALSE(single.isNull());
    ASSERT_EQ(doubled.size(), single.size() * 2);
    // Drawn again, not the 1x pixels doubled.
    EXPECT_FALSE(doubled == Pixels(single.scaled(single.size() * 2, Qt::IgnoreAspectRatio,
                                                 Qt::FastTransformation)));
    // What the program loads: the 2x pixels, at the logical size of the 1x bitmap.
    const QPixmap loaded = LoadBitmapResource(id);
    EXPECT_EQ(loaded.devicePixelRatio(), 2.0);
    EXPECT_EQ(loaded.deviceIndependentSize().toSize(), single.size());
    EXPECT_TRUE(Pixels(loaded.toImage()) == doubled);
  }
  // The window's icon: drawn at 32 and 64 pixels for its sizes of 16 and 32, so that at
  // 16 it is made from a drawing at the screen's pixels or more, never the 16-pixel one
  // blown up, and at 32 it is the 64-pixel drawing itself.
  const QIcon icon = LoadIconResource(IDR_MAINFRAME_ICON);
  const QImage drawn16(QStringLiteral(":/res/icons/128-16@2x.png"));
  const QImage drawn32(QStringLiteral(":/res/icons/128-32@2x.png"));
  ASSERT_EQ(drawn16.size(), QSize(32, 32));
  ASSERT_EQ(drawn32.size(), QSize(64, 64));
  const QImage small(QStringLiteral(":/res/icons/128-16.png"));
  const QImage shown16 = Pixels(icon.pixmap(QSize(16, 16), 2.0).toImage());
  EXPECT_EQ(shown16.size(), QSize(32, 32));
  EXPECT_FALSE(shown16 ==
               Pixels(small.scaled(32, 32, Qt::IgnoreAspectRatio, Qt::FastTransformation)));
  EXPECT_FALSE(shown16 ==
               Pixels(small.scaled(32, 32, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
  EXPECT_TRUE(Pixels(icon.pixmap(QSize(32, 32), 2.0).toImage()) == Pixels(drawn32));
}

TEST(ArtworkHighResolution, TheWindowsShowTheDoubledArtworkPixelForPixel) {
  readertest::Reader reader;
  reader.dlg.show();
  readertest::HandleEvents();
  ASSERT_EQ(reader.dlg.devicePixelRatioF(), 2.0);

  const std::pair<int, int> faces[] = {
      {IDC_OPEN_DB, IDB_OPEN_DB},
      {IDC_SAVE_IMAGE, IDB_SAVE_IMAGE},
      {IDC_SAVE_ALL, IDB_SAVE_ALL},
      {IDOK, IDB_EXIT},
      {IDC_ABOUT, IDB_ABOUT},
      {IDC_PREV_IMAGE, IDB_PREV_IMAGE},
      {IDC_NEXT_IMAGE, IDB_NEXT_IMAGE},
      {IDC_STRIP_LEFT, IDB_STRIP_LEFT},
      {IDC_STRIP_RIGHT, IDB_STRIP_RIGHT},
  };
  for (const auto& [control, bitmap] : faces) {
    SCOPED_TRACE(bitmap);
    auto* button = qobject_cast<ui::controls::Button*>(reader.dlg.GetDlgItem(control));
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(Contains(button->grab().toImage(), Doubled(bitmap)));
  }

  // The title and the logo: picture controls as large as their 1x bitmaps.
  int pictures = 0;
  for (QLabel* label : reader.dlg.findChildren<QLabel*>()) {
    if (label->pixmap().isNull()) continue;
    ++pictures;
    const QImage shown = Pixels(label->grab().toImage());
    EXPECT_TRUE(shown == Doubled(IDB_TITLE) || shown == Doubled(IDB_LOGO));
  }
  EXPECT_EQ(pictures, 2);

  CAboutDlg about(&reader.dlg);
  about.Create();
  about.show();
  readertest::HandleEvents();
  int aboutPictures = 0;
  for (QLabel* label : about.findChildren<QLabel*>()) {
    if (label->pixmap().isNull()) continue;
    ++aboutPictures;
    EXPECT_EQ(label->size(), QSize(320, 206));
    EXPECT_TRUE(Pixels(label->grab().toImage()) == Doubled(IDB_ABOUT_PICTURE));
  }
  EXPECT_EQ(aboutPictures, 1);
}

}  // namespace
