// On a desktop with a dark colour scheme the windows look exactly as on a light one:
// with the application's palette dark, every pixel is the light run's.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QMessageBox>
#include <QPalette>
#include <QTest>
#include <QTimer>
#include <functional>

#include "platform/qt_palette.h"
#include "platform/qt_prompts.h"
#include "tests/support/reader_helpers.h"
#include "ui/about/about_dlg.h"

namespace {

using readertest::SamePixels;

// A dark scheme as desktops give it: dark faces and fields, light text, its own
// highlight and link colours.
QPalette DarkPalette() {
  QPalette dark(QColor(0x22, 0x20, 0x20));
  const std::pair<QPalette::ColorRole, QColor> roles[] = {
      {QPalette::Window, QColor(0x22, 0x20, 0x20)},
      {QPalette::WindowText, QColor(0xe0, 0xe0, 0xe0)},
      {QPalette::Base, QColor(0x18, 0x18, 0x18)},
      {QPalette::Text, QColor(0xf0, 0xf0, 0xf0)},
      {QPalette::Button, QColor(0x30, 0x2e, 0x2e)},
      {QPalette::ButtonText, QColor(0xf0, 0xf0, 0xf0)},
      {QPalette::Light, QColor(0x48, 0x44, 0x44)},
      {QPalette::Midlight, QColor(0x3a, 0x38, 0x38)},
      {QPalette::Dark, QColor(0x10, 0x10, 0x10)},
      {QPalette::Mid, QColor(0x28, 0x26, 0x26)},
      {QPalette::Shadow, QColor(0, 0, 0)},
      {QPalette::Highlight, QColor(0x5a, 0x3d, 0x8c)},
      {QPalette::HighlightedText, QColor(0xff, 0xff, 0xff)},
      {QPalette::Link, QColor(0x8a, 0xb4, 0xf8)},
      {QPalette::ToolTipBase, QColor(0x30, 0x30, 0x30)},
      {QPalette::ToolTipText, QColor(0xff, 0xff, 0xff)},
  };
  for (const auto& [role, colour] : roles) dark.setColor(role, colour);
  return dark;
}

// Sets the application's palette for the test and puts the old one back after.
class ScopedAppPalette {
 public:
  explicit ScopedAppPalette(const QPalette& palette) : m_old(QApplication::palette()) {
    QApplication::setPalette(palette);
  }
  ~ScopedAppPalette() { QApplication::setPalette(m_old); }

 private:
  QPalette m_old;
};

QImage Pixels(QWidget* widget) {
  readertest::HandleEvents();
  return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QImage AboutBox() {
  CAboutDlg about;
  about.Create();
  about.show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(&about, 60000));
  return Pixels(&about);
}

// A message box as the program shows it, seen while it is up, then closed by a click.
QImage MessageBox() {
  QImage seen;
  QTimer poll;
  poll.setInterval(5);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) return;
    poll.stop();
    seen = Pixels(box);
    QTest::mouseClick(static_cast<QWidget*>(box->button(QMessageBox::Ok)), Qt::LeftButton);
  });
  poll.start();
  platform::QtPrompts prompts;
  platform::MessageRequest request;
  request.caption = "DXR_Reader";
  request.text = "Unable to open hyperlink:\n\nThe specified file was not found.";
  request.icon = platform::Icon::Warning;
  request.buttons = platform::Buttons::OkCancel;
  prompts.ShowMessage(request);
  return seen;
}

TEST(DarkPalette, TheDarkSchemeReachesAPlainWindow) {
  // Without a palette of its own a window does follow the scheme: the test's scheme
  // is one that changes pixels.
  QDialog plain;
  plain.resize(40, 30);
  plain.show();
  const QImage light = Pixels(&plain);
  ScopedAppPalette dark(DarkPalette());
  EXPECT_FALSE(SamePixels(light, Pixels(&plain)));
}

TEST(DarkPalette, TheAboutBoxAndTheMessageBoxesKeepTheLightLook) {
  const QImage lightAbout = AboutBox();
  const QImage lightMessage = MessageBox();
  ASSERT_FALSE(lightMessage.isNull());

  // A box opened while the desktop is dark, and one open when the desktop turns dark.
  CAboutDlg open;
  open.Create();
  open.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&open, 60000));
  ASSERT_TRUE(SamePixels(lightAbout, Pixels(&open)));
  ScopedAppPalette dark(DarkPalette());
  EXPECT_TRUE(SamePixels(lightAbout, AboutBox()));
  EXPECT_TRUE(SamePixels(lightAbout, Pixels(&open)));
  EXPECT_TRUE(SamePixels(lightMessage, MessageBox()));
}

// The reader window with a database open, as it shows on screen.
QImage ReaderWindow(const std::string& path) {
  readertest::Reader reader;
  reader.dlg.show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(&reader.dlg, 60000));
  reader.Open(path);
  EXPECT_TRUE(reader.prompts.messages.empty());
  return Pixels(&reader.dlg);
}

TEST(DarkPalette, TheReaderWindowKeepsTheLightLook) {
  fixture::TempDir dir;
  const std::string path = dir.Write(
      "db.PDB",
      fixture::DatabaseBuilder::Standard({fixture::PatternPicture(1), fixture::PatternPicture(2)}));
  const QImage light = ReaderWindow(path);

  readertest::Reader open;
  open.dlg.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&open.dlg, 60000));
  open.Open(path);
  ASSERT_TRUE(SamePixels(light, Pixels(&open.dlg)));
  ScopedAppPalette dark(DarkPalette());
  // Started on a dark desktop, and open when the desktop turns dark.
  EXPECT_TRUE(SamePixels(light, ReaderWindow(path)));
  EXPECT_TRUE(SamePixels(light, Pixels(&open.dlg)));
  // Every surface is filled with the light face colour.
  EXPECT_EQ(open.dlg.ButtonFaceColor(), QColor(239, 239, 239));
}

TEST(DarkPalette, TheLightPaletteSetsEveryRole) {
  const QPalette light = platform::LightPalette();
  ScopedAppPalette dark(DarkPalette());
  QWidget widget;
  platform::UseLightPalette(&widget);
  for (const QPalette::ColorGroup group :
       {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    for (int role = 0; role < QPalette::NColorRoles; ++role) {
      SCOPED_TRACE(role);
      EXPECT_EQ(widget.palette().color(group, QPalette::ColorRole(role)),
                light.color(group, QPalette::ColorRole(role)));
    }
  }
  EXPECT_EQ(light.color(QPalette::Window), QColor(239, 239, 239));
}

}  // namespace
