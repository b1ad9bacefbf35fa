// Windows that the window system exposes again (after a reconfigure, new decorations, a
// new buffer whose old pixels are gone) are drawn again whole.
#include <gtest/gtest.h>

#include <QBackingStore>
#include <QCoreApplication>
#include <QExposeEvent>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include "tests/support/reader_helpers.h"
#include "ui/about/about_dlg.h"

namespace {

using readertest::SamePixels;

// What the window system shows of `widget`'s window: the window's buffer.
QImage Shown(QWidget* widget) {
  QImage image =
      widget->screen()->grabWindow(widget->winId()).toImage().convertToFormat(QImage::Format_RGB32);
  image.setDevicePixelRatio(1);
  return image;
}

// The window's buffer lost: every pixel of it some colour the window never draws.
void LoseBuffer(QWidget* widget) {
  QBackingStore* store = widget->backingStore();
  ASSERT_NE(store, nullptr);
  const QRect all(QPoint(), store->size());
  store->beginPaint(all);
  {
    QPainter painter(store->paintDevice());
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(all, QColor(255, 0, 255));
  }
  store->endPaint();
}

// The window system's expose of the whole window, as the window receives it.
void Expose(QWidget* widget) {
  QWindow* window = widget->windowHandle();
  QExposeEvent expose(QRegion(QRect(QPoint(), window->size())));
  QCoreApplication::sendEvent(window, &expose);
  readertest::HandleEvents();
}

TEST(WindowExpose, TheReaderWindowIsDrawnAgainWholeAfterAReconfigure) {
  fixture::TempDir dir;
  const std::string path = dir.Write(
      "db.PDB",
      fixture::DatabaseBuilder::Standard(
          {fixture::PatternPicture(1), fixture::PatternPicture(2), fixture::PatternPicture(3)}));
  readertest::Reader reader;
  reader.dlg.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&reader.dlg, 60000));
  reader.Open(path);
  readertest::HandleEvents();
  ASSERT_TRUE(reader.prompts.messages.empty());
  const QImage before = Shown(&reader.dlg);

  // Exposed again in place, then moved and exposed.
  LoseBuffer(&reader.dlg);
  ASSERT_FALSE(SamePixels(before, Shown(&reader.dlg)));
  Expose(&reader.dlg);
  EXPECT_TRUE(SamePixels(before, Shown(&reader.dlg)));

  LoseBuffer(&reader.dlg);
  reader.dlg.windowHandle()->setPosition(reader.dlg.windowHandle()->position() + QPoint(30, 20));
  readertest::HandleEvents();
  Expose(&reader.dlg);
  EXPECT_TRUE(SamePixels(before, Shown(&reader.dlg)));
  EXPECT_TRUE(reader.prompts.messages.empty());
}

TEST(WindowExpose, TheAboutBoxIsDrawnAgainWhole) {
  readertest::Reader reader;  // its surfaces watch every window of the application
  reader.dlg.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&reader.dlg, 60000));
  CAboutDlg about(&reader.dlg);
  about.Create();
  about.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&about, 60000));
  readertest::HandleEvents();
  const QImage before = Shown(&about);
  LoseBuffer(&about);
  Expose(&about);
  EXPECT_TRUE(SamePixels(before, Shown(&about)));
}

}  // namespace
