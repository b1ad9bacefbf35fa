// The reader window with what it offers around the large view: the picture window opened
// by a double click or F and stepping the reader window with it, copying, the tooltip,
// PNG from the save commands and the folders remembered for its dialogs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QHelpEvent>
#include <QMimeData>
#include <QTest>
#include <QToolTip>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "tests/support/picture_window_helpers.h"
#include "ui/common/folder_settings.h"
#include "ui/common/picture_words.h"
#include "ui/reader/large_view_actions.h"

namespace {

using readertest::Reader;

// Sends keys, double clicks and tooltip events to the reader window and the picture window it
// opens, then compares titles, pixels, clipboard and the reader's position with the database that
// was built. Opened gives most tests their start: a reader window already shown, with twelve
// pattern pictures open and its prompts cleared. LargeViewActions, found as a child of the reader
// window, leads to the picture window and to the picture that may be handed out. HandleEvents runs
// after input so that queued work is done before the checks.
struct Opened {
  // Members are initialised in this order and path is built inside dir, so dir has to come first.
  // It is also destroyed last, after the reader that works on a file in it.
  fixture::TempDir dir;
  std::string path = picturetest::PatternDatabase(dir, 12);
  Reader reader;

  Opened() {
    reader.dlg.show();
    readertest::HandleEvents();
    reader.Open(path);
    readertest::HandleEvents();
    // Messages from showing and opening are dropped, so whatever a test finds later came from its
    // own steps.
    reader.prompts.Clear();
  }
  ui::reader::LargeViewActions& Extras() {
    // findChild gives null when there is no such child, so this relies on the reader window having
    // made its LargeViewActions.
    return *reader.dlg.findChild<ui::reader::LargeViewActions*>();
  }
  // Asks for the widget at the centre of the large view instead of naming one, so events go where
  // a real mouse would send them. It is null if no child lies there.
  QWidget* OverView() { return reader.dlg.childAt(readertest::LargeViewRect().center()); }
  // Null until the picture window is first opened. Closing hides it but the pointer stays usable.
  ui::picture_window::PictureWindow* Window() { return Extras().PictureWindow(); }
  // The large view shows picture n, pixel for pixel.
  ::testing::AssertionResult ViewShows(int n) {
    // Both sides need the same pixel format, because QImage equality compares that too.
    const QImage view =
        reader.View().copy(readertest::LargeViewRect()).convertToFormat(QImage::Format_RGB32);
    if (view == picturetest::Picture(path, n, 12).pixels) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the large view does not show picture " << n;
  }
};

TEST(LargeViewActions, ADoubleClickOnTheLargeViewOpensThePictureWindow) {
  Opened o;
  QWidget* over = o.OverView();
  ASSERT_NE(over, nullptr);
  // Mouse events take positions relative to the widget that receives them, while LargeViewRect is
  // in the reader window's coordinates.
  const QPoint inside = over->mapFrom(&o.reader.dlg, readertest::LargeViewRect().center());
  QTest::mouseDClick(over, Qt::LeftButton, Qt::NoModifier, inside);
  readertest::HandleEvents();
  ASSERT_NE(o.Window(), nullptr);
  EXPECT_TRUE(o.Window()->isVisible());
  EXPECT_EQ(o.Window()->windowTitle().toStdString(), picturetest::Title(1, 12, 2, "patterns.PDB"));
  EXPECT_EQ(o.Window()->Picture().pixels, picturetest::Picture(o.path, 0, 12).pixels);
  EXPECT_TRUE(o.reader.prompts.messages.empty());
  // Outside the large view a double click opens nothing.
  o.Window()->close();
  const QPoint outside = o.reader.dlg.ClientArea()->mapFrom(&o.reader.dlg, QPoint(500, 300));
  QTest::mouseDClick(o.reader.dlg.ClientArea(), Qt::LeftButton, Qt::NoModifier, outside);
  readertest::HandleEvents();
  EXPECT_FALSE(o.Window()->isVisible());
}

TEST(LargeViewActions, StepsInThePictureWindowStepTheReaderWindowToo) {
  Opened o;
  QTest::keyClick(&o.reader.dlg, Qt::Key_F);
  readertest::HandleEvents();
  ASSERT_NE(o.Window(), nullptr);
  ASSERT_TRUE(o.Window()->isVisible());
  // The strip shows nine pictures at a time. End goes to index 11 and scrolls so that 3 to 11 are
  // visible; Left to 10 is still inside that range, so the first visible stays 3; Home scrolls
  // back to 0.
  struct Step {
    Qt::Key key;
    int current, firstVisible;
  } steps[] = {
      {Qt::Key_Right, 1, 0}, {Qt::Key_End, 11, 3}, {Qt::Key_Left, 10, 3}, {Qt::Key_Home, 0, 0}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.key);
    QTest::keyClick(o.Window(), s.key);
    readertest::HandleEvents();
    EXPECT_EQ(o.reader.dlg.Current(), s.current);
    EXPECT_EQ(o.reader.dlg.FirstVisible(), s.firstVisible);
    EXPECT_EQ(g_markedIndex, s.current) << "the strip's frame follows";
    EXPECT_TRUE(o.ViewShows(s.current));
    EXPECT_EQ(o.Window()->windowTitle().toStdString(),
              picturetest::Title(s.current + 1, 12, 2, "patterns.PDB"));
    EXPECT_EQ(o.Window()->Picture().pixels, picturetest::Picture(o.path, s.current, 12).pixels);
  }
  // And the reader window's own keys move the picture window as well.
  o.reader.dlg.activateWindow();
  readertest::HandleEvents();
  QTest::keyClick(&o.reader.dlg, Qt::Key_Right);
  readertest::HandleEvents();
  // The steps ended at index 0, so Right leads to index 1. Picture().number counts from 1 and is
  // therefore 2.
  EXPECT_EQ(o.Window()->Picture().number, 2);
  EXPECT_TRUE(o.reader.prompts.messages.empty());
}

TEST(LargeViewActions,
     AnUnreadablePictureShowsTheReadersMessageOnceAndTheWindowKeepsTheLastGoodOne) {
  Opened o;
  QTest::keyClick(&o.reader.dlg, Qt::Key_F);
  readertest::HandleEvents();
  ASSERT_NE(o.Window(), nullptr);
  const QImage first = o.Window()->Picture().pixels;
  // The first picture is already shown when the file goes, so only the next read can fail.
  ASSERT_EQ(std::remove(o.path.c_str()), 0);
  QTest::keyClick(o.Window(), Qt::Key_Right);
  readertest::HandleEvents();
  // Right tries each of pictures 2 to 12, as the title below tells, but the user must get a single
  // message and not eleven.
  EXPECT_EQ(o.reader.prompts.Texts(), std::vector<std::string>{"file not found."});
  EXPECT_EQ(o.Window()->Picture().pixels, first);
  EXPECT_EQ(o.Window()->windowTitle().toStdString(),
            picturetest::Title(1, 12, 2, "patterns.PDB", "", "pictures 2 to 12 cannot be read"));
  EXPECT_TRUE(o.Window()->isVisible());
  EXPECT_EQ(o.reader.dlg.Current(), 0) << "next stays where it could draw";
}

TEST(LargeViewActions, ARepaintLeavesThePictureWindowAloneAndAnotherDatabaseRetitlesIt) {
  Opened o;
  QTest::keyClick(&o.reader.dlg, Qt::Key_F);
  readertest::HandleEvents();
  ASSERT_NE(o.Window(), nullptr);
  // Equal pixels could also come from a picture made afresh. The cache key tells the two apart,
  // since a newly made image gets a key of its own.
  const qint64 shown = o.Window()->Picture().pixels.cacheKey();
  o.reader.dlg.OnPaint();
  readertest::HandleEvents();
  EXPECT_EQ(o.Window()->Picture().pixels.cacheKey(), shown) << "the same picture is not made again";
  // The same pictures in a database of five: picture 1 of 5.
  const std::string smaller = picturetest::PatternDatabase(o.dir, 5);
  o.reader.Open(smaller);
  readertest::HandleEvents();
  EXPECT_EQ(o.Window()->windowTitle().toStdString(), picturetest::Title(1, 5, 2, "patterns.PDB"));
}

TEST(LargeViewActions, CtrlCCopiesThePictureOfTheLargeViewExactly) {
  Opened o;
  QTest::keyClick(&o.reader.dlg, Qt::Key_Right);
  QTest::keyClick(&o.reader.dlg, Qt::Key_Right);
  readertest::HandleEvents();
  // Emptied first, so that a PNG found afterwards can only come from this copy.
  QApplication::clipboard()->clear();
  QTest::keyClick(&o.reader.dlg, Qt::Key_C, Qt::ControlModifier);
  const QMimeData* data = QApplication::clipboard()->mimeData();
  ASSERT_NE(data, nullptr);
  ASSERT_TRUE(data->hasFormat(QStringLiteral("image/png")));
  const QByteArray png = data->data(QStringLiteral("image/png"));
  // Two steps to the right from index 0 lead to index 2.
  EXPECT_EQ(QImage::fromData(png, "PNG").convertToFormat(QImage::Format_RGB32),
            picturetest::Picture(o.path, 2, 12).pixels);
  EXPECT_TRUE(o.reader.prompts.messages.empty());
}

TEST(LargeViewActions, WithoutAPictureFAndCtrlCDoNothing) {
  Reader reader;
  reader.dlg.show();
  readertest::HandleEvents();
  // Text put there beforehand shows whether a copy took place: it would be replaced.
  QApplication::clipboard()->setText(QStringLiteral("kept"));
  QTest::keyClick(&reader.dlg, Qt::Key_C, Qt::ControlModifier);
  QTest::keyClick(&reader.dlg, Qt::Key_F);
  readertest::HandleEvents();
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "kept");
  // The key must not even create the window, so there is nothing to be hidden either.
  EXPECT_EQ(reader.dlg.findChild<ui::reader::LargeViewActions*>()->PictureWindow(), nullptr);
  EXPECT_TRUE(reader.prompts.messages.empty());
}

TEST(LargeViewActions, TheTooltipOverTheLargeViewNamesThePicture) {
  Opened o;
  QTest::keyClick(&o.reader.dlg, Qt::Key_End);
  readertest::HandleEvents();
  QWidget* over = o.OverView();
  const QPoint inside = over->mapFrom(&o.reader.dlg, readertest::LargeViewRect().center());
  // The event is sent directly, which avoids waiting for the delay of a real hover. It carries the
  // position within the widget and the same point on the screen.
  QHelpEvent help(QEvent::ToolTip, inside, over->mapToGlobal(inside));
  QApplication::sendEvent(over, &help);
  EXPECT_TRUE(QToolTip::isVisible());
  EXPECT_EQ(QToolTip::text().toStdString(), "Picture 12 of 12");
  EXPECT_EQ(o.reader.dlg.ClientArea()->accessibleName().toStdString(), "Picture 12 of 12");
  // The tooltip is shared by the whole application, so it is hidden before another test can find
  // it.
  QToolTip::hideText();
}

// The picture window and the hand-outs show the reader's current picture or nothing:
// never one of a file no longer open, nor one the reader has moved away from.

// Nothing to copy, from the reader window or the picture window, and nothing to drag.
void ExpectNothingHandedOut(Opened& o) {
  // Needs a picture window that has been opened already. The text is a marker: a copy from either
  // window would replace it.
  QApplication::clipboard()->setText(QStringLiteral("kept"));
  QTest::keyClick(o.Window(), Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "kept") << "picture window";
  QTest::keyClick(&o.reader.dlg, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "kept") << "reader window";
  EXPECT_TRUE(o.Extras().Current().IsNull()) << "a drag would hand it out";
  EXPECT_TRUE(o.Window()->Picture().IsNull());
}

TEST(LargeViewActions, AnotherFileWithoutAShowablePictureLeavesNothingOfTheOldOne) {
  fixture::DatabaseBuilder firstUnreadable;
  for (std::uint32_t i = 0; i < 3; ++i) firstUnreadable.AddPicture(fixture::PatternPicture(i));
  // Entry 2 * n places picture n, so this moves the first one to 0x80000000, which is 2 GiB and
  // one more than a signed 32-bit number can hold.
  firstUnreadable.Entry(0, 0x80000000u);
  struct Case {
    const char* name;
    fixture::Bytes bytes;
    const char* line;
  } cases[] = {
      {"first-unreadable.PDB", firstUnreadable.Build(), "Picture 1 cannot be read"},
      {"empty.PDB", fixture::DatabaseBuilder().RecordCount(0).Build(), "No pictures"},
      {"picture.bmp", {}, nullptr},
  };
  // The reference is not const because the last case gets its bytes inside the loop, from the
  // database that Opened has just built.
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    Opened o;
    if (c.bytes.empty()) c.bytes = readertest::BitmapImage(o.path, 0);  // a file of no database
    const std::string other = o.dir.Write(c.name, c.bytes);
    // The window opens on the good database first, so there is an old picture that could wrongly
    // stay behind.
    QTest::keyClick(&o.reader.dlg, Qt::Key_F);
    readertest::HandleEvents();
    ASSERT_NE(o.Window(), nullptr);
    ASSERT_EQ(o.Window()->windowTitle().toStdString(),
              picturetest::Title(1, 12, 2, "patterns.PDB"));
    o.reader.Open(other);
    readertest::HandleEvents();
    // A file of no database reads as one whose pictures cannot be read, or as none.
    const std::string line = c.line                          ? c.line
                             : o.reader.dlg.ImageCount() > 0 ? "Picture 1 cannot be read"
                                                             : "No pictures";
    EXPECT_EQ(o.Window()->windowTitle().toStdString(), line);
    EXPECT_TRUE(picturetest::ShowsALine(*o.Window()));
    ExpectNothingHandedOut(o);
    // Back to a database that can be shown: its picture again.
    o.reader.Open(o.path);
    readertest::HandleEvents();
    EXPECT_EQ(o.Window()->windowTitle().toStdString(),
              picturetest::Title(1, 12, 2, "patterns.PDB"));
    EXPECT_EQ(o.Window()->Picture().pixels, picturetest::Picture(o.path, 0, 12).pixels);
  }
}

TEST(LargeViewActions, ThePictureWindowFollowsTheReaderOverPicturesThatCannotBeRead) {
  // Twelve pictures; the last three lie past 2 GiB.
  fixture::TempDir dir;
  fixture::DatabaseBuilder builder;
  for (std::uint32_t i = 0; i < 12; ++i) builder.AddPicture(fixture::PatternPicture(i + 1));
  // Indexes 9 to 11 are entries 18, 20 and 22, and the titles call them pictures 10 to 12.
  for (std::uint32_t n = 9; n < 12; ++n) builder.Entry(2 * n, 0x80000000u);
  Opened o;
  // The path is changed as well, so that the pixel comparisons below read this database. Its
  // folder was declared before o and therefore outlives the reader.
  o.path = dir.Write("far.PDB", builder.Build());
  o.reader.Open(o.path);
  readertest::HandleEvents();
  QTest::keyClick(&o.reader.dlg, Qt::Key_F);
  readertest::HandleEvents();
  ASSERT_NE(o.Window(), nullptr);
  // Right and Left go on to the nearest picture that can be read and name those passed
  // over; Home and End go to the ends as the reader's own keys do.
  const std::string passed = "pictures 10 to 11 cannot be read, passed over";
  // From index 11, Left passes over 10 and 9 and lands on 8, so the title names pictures 10 to 11.
  // Right from there finds nothing readable up to the end, stays at 8 and names 10 to 12. The next
  // Left moves one step to 7 and the notice is gone.
  struct Step {
    Qt::Key key;
    int current;  // the reader's, zero-based
    std::string title;
  } steps[] = {
      {Qt::Key_End, 11, "Picture 12 cannot be read"},
      {Qt::Key_Left, 8, picturetest::Title(9, 12, 2, "far.PDB", "", passed)},
      {Qt::Key_Right, 8,
       picturetest::Title(9, 12, 2, "far.PDB", "", "pictures 10 to 12 cannot be read")},
      {Qt::Key_Left, 7, picturetest::Title(8, 12, 2, "far.PDB")},
      {Qt::Key_End, 11, "Picture 12 cannot be read"},
      {Qt::Key_Home, 0, picturetest::Title(1, 12, 2, "far.PDB")},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.title);
    QTest::keyClick(o.Window(), s.key);
    readertest::HandleEvents();
    ASSERT_EQ(o.reader.dlg.Current(), s.current);
    EXPECT_EQ(o.Window()->windowTitle().toStdString(), s.title);
    // The tooltip over the large view says the same.
    QWidget* over = o.OverView();
    const QPoint inside = over->mapFrom(&o.reader.dlg, readertest::LargeViewRect().center());
    QHelpEvent help(QEvent::ToolTip, inside, over->mapToGlobal(inside));
    QApplication::sendEvent(over, &help);
    // On an unreadable picture the tip repeats the title's line. On a readable one it gives only
    // the position, without the notice about pictures passed over.
    const std::string tip =
        s.current >= 9 ? s.title : "Picture " + std::to_string(s.current + 1) + " of 12";
    EXPECT_EQ(QToolTip::text().toStdString(), tip);
    QToolTip::hideText();
    if (s.current >= 9) {
      EXPECT_TRUE(picturetest::ShowsALine(*o.Window()));
      ExpectNothingHandedOut(o);
    } else {
      EXPECT_EQ(o.Window()->Picture().pixels, picturetest::Picture(o.path, s.current, 12).pixels);
    }
    // The check above also sends keys to the reader window, so the picture window is made active
    // again before its next step.
    o.Window()->activateWindow();
  }
}

TEST(LargeViewActions, TheTooltipSaysHowMuchOfACutPictureIsMissing) {
  Opened o;
  // The file ends 30000 bytes before the last picture does.
  std::filesystem::resize_file(o.path, std::filesystem::file_size(o.path) - 30000);
  QTest::keyClick(&o.reader.dlg, Qt::Key_End);
  readertest::HandleEvents();
  QWidget* over = o.OverView();
  const QPoint inside = over->mapFrom(&o.reader.dlg, readertest::LargeViewRect().center());
  // Sends a new event on every call, so the text belongs to the picture shown at that moment and
  // not to an earlier tip.
  auto tooltip = [&] {
    QHelpEvent help(QEvent::ToolTip, inside, over->mapToGlobal(inside));
    QApplication::sendEvent(over, &help);
    return QToolTip::text().toStdString();
  };
  EXPECT_EQ(tooltip(), "Picture 12 of 12, cut short: 30,000 bytes missing");
  QToolTip::hideText();
  // The picture window's title says it too.
  QTest::keyClick(&o.reader.dlg, Qt::Key_F);
  readertest::HandleEvents();
  ASSERT_NE(o.Window(), nullptr);
  EXPECT_EQ(o.Window()->windowTitle().toStdString(),
            picturetest::Title(12, 12, 2, "patterns.PDB", ", cut short: 30,000 bytes missing"));
  // Only the last picture is cut. One step back, both the title and the tooltip must lose the
  // words about missing bytes.
  QTest::keyClick(o.Window(), Qt::Key_Left);
  readertest::HandleEvents();
  EXPECT_EQ(o.Window()->windowTitle().toStdString(), picturetest::Title(11, 12, 2, "patterns.PDB"));
  EXPECT_EQ(tooltip(), "Picture 11 of 12");
  QToolTip::hideText();
  // The words for any count.
  EXPECT_EQ(ui::common::PictureOfCount(5, 5, 1), "Picture 5 of 5, cut short: 1 byte missing");
  // The count of missing bytes is grouped in thousands, but the number of pictures is not.
  EXPECT_EQ(ui::common::PictureOfCount(1, 32767, 81920),
            "Picture 1 of 32767, cut short: 81,920 bytes missing");
  EXPECT_EQ(ui::common::CutShortWords(999), "cut short: 999 bytes missing");
  EXPECT_EQ(ui::common::CutShortWords(1000), "cut short: 1,000 bytes missing");
  // Nothing missing gives no words at all, not "0 bytes missing".
  EXPECT_EQ(ui::common::CutShortWords(0), "");
  EXPECT_EQ(ui::common::GroupedNumber(1234567), "1,234,567");
}

TEST(LargeViewActions, EscapeThatClosesThePictureWindowNeverClosesTheReaderWindow) {
  Opened o;
  QTest::keyClick(&o.reader.dlg, Qt::Key_F);
  readertest::HandleEvents();
  ASSERT_NE(o.Window(), nullptr);
  // The events are built by hand because the last argument marks a press as an automatic repeat,
  // which QTest::keyClick does not offer.
  auto escape = [](QWidget* to, bool repeated, QEvent::Type type = QEvent::KeyPress) {
    QKeyEvent press(type, Qt::Key_Escape, Qt::NoModifier, QString(), repeated);
    QApplication::sendEvent(to, &press);
    readertest::HandleEvents();
  };
  escape(o.Window(), false);
  escape(o.Window(), false, QEvent::KeyRelease);
  ASSERT_FALSE(o.Window()->isVisible());
  // Escape held down: its repeats reach the reader window, now active.
  for (int i = 0; i < 5; ++i) escape(&o.reader.dlg, true);
  EXPECT_TRUE(o.reader.dlg.isVisible()) << "a held Escape closes nothing";
  EXPECT_EQ(o.reader.dlg.result(), 0);
  // A press of its own still ends the reader window.
  escape(&o.reader.dlg, false);
  EXPECT_FALSE(o.reader.dlg.isVisible());
}

TEST(LargeViewActions, ThePictureWindowOpensWhollyOnTheReadersScreen) {
  Opened o;
  QTest::keyClick(&o.reader.dlg, Qt::Key_F);
  readertest::HandleEvents();
  ASSERT_NE(o.Window(), nullptr);
  // The available geometry leaves out panels and docks, and the frame geometry includes title bar
  // and borders, so the whole window must fit in the usable area.
  const QRect free = o.reader.dlg.screen()->availableGeometry();
  const QRect placed = o.Window()->frameGeometry();
  EXPECT_TRUE(free.contains(placed)) << "placed at " << placed.x() << "," << placed.y() << " "
                                     << placed.width() << "x" << placed.height();
  // Fitting the screen must not be reached by shrinking the view: at least 320 by 256 pixels
  // remain for the picture.
  EXPECT_GE(o.Window()->viewport()->width(), 320);
  EXPECT_GE(o.Window()->viewport()->height(), 256);
}

}  // namespace
