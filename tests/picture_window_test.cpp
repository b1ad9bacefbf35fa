// The picture window on its own at one device pixel per logical pixel: the picture at a
// whole multiple, exactly, centred or scrolled; its keys, wheel and title; copying.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include "tests/support/picture_window_helpers.h"

namespace zoom = ui::picture_window::zoom;

namespace {

using picturetest::Picture;
using picturetest::Shown;
using picturetest::ShowsBlocks;

// Each test builds its own window showing the third of five pictures, fitted at 2x in 1000 x 700.
// The order of the members matters: path is made from dir, so dir must be declared first, and the
// window goes before both when the test ends.
struct Fixture {
  fixture::TempDir dir;
  std::string path = picturetest::PatternDatabase(dir, 5);
  ui::picture_window::PictureWindow window;

  Fixture() {
    // The index counts from 0 while the title and the picture's number count from 1, so index 2
    // here is the 3 in Title(3, 5, ...) throughout these tests.
    window.SetPicture(Picture(path, 2, 5));
    window.resize(1000, 700);
    window.show();
    // Showing and resizing take effect through events, so sizes, title and multiple are read after
    // the queue has been worked off.
    readertest::HandleEvents();
  }
};

TEST(PictureWindow, ShowsThePictureCentredAtTheLargestWholeMultipleThatFits) {
  Fixture f;
  // The sizes below are logical pixels. They equal device pixels, which the multiple counts, just
  // as long as this ratio is 1.
  ASSERT_EQ(f.window.devicePixelRatioF(), 1.0);
  const QImage picture = f.window.Picture().pixels;
  ASSERT_EQ(picture.size(), QSize(320, 256));
  EXPECT_EQ(f.window.windowTitle().toStdString(), picturetest::Title(3, 5, 2));
  // The lower of the two quotients decides, rounded down: 1000 x 700 gives 3 across but 2 down, so
  // 2. The sizes 961 and 959 lie on either side of 3 x 320 = 960, where one pixel changes the
  // answer from 3 to 2.
  struct Size {
    int width, height, multiple;
  } sizes[] = {{1000, 700, 2}, {1300, 800, 3}, {961, 769, 3},
               {959, 2000, 2}, {330, 260, 1},  {2600, 2100, 8}};
  for (const Size& s : sizes) {
    SCOPED_TRACE(std::to_string(s.width) + " x " + std::to_string(s.height));
    f.window.resize(s.width, s.height);
    readertest::HandleEvents();
    // A scroll bar would take its width from the viewport, so equal sizes prove there is none. The
    // centring computed below relies on the full size.
    ASSERT_EQ(f.window.viewport()->size(), QSize(s.width, s.height))
        << "no scroll bars while it fits";
    EXPECT_EQ(f.window.Multiple(), s.multiple);
    EXPECT_EQ(f.window.windowTitle().toStdString(), picturetest::Title(3, 5, s.multiple))
        << "the title shows the multiple";
    // The margin is halved in whole pixels: 1000 x 700 at 2x gives (180, 94), and 961 x 769 at 3x
    // has one spare pixel each way, which rounds down to (0, 0).
    const QPoint at((s.width - 320 * s.multiple) / 2, (s.height - 256 * s.multiple) / 2);
    EXPECT_TRUE(ShowsBlocks(Shown(f.window), picture, s.multiple, at));
  }
}

// The rows are one running sequence, each starting from the multiple the row before it left.
// Stepping back down to 2 leaves Fitting() false although 2 is also what fits: a multiple that was
// chosen stays apart from one that was computed until 0 is pressed. Minus at 1 stays at 1.
TEST(PictureWindow, PlusMinusAndZeroStepTheMultipleFromOneToSixteen) {
  Fixture f;
  ASSERT_EQ(f.window.Multiple(), 2);
  struct Key {
    int key;
    Qt::KeyboardModifiers mods;
    int multiple;
    bool fitting;
  } keys[] = {
      {Qt::Key_Plus, Qt::ShiftModifier, 3, false}, {Qt::Key_Equal, Qt::NoModifier, 4, false},
      {Qt::Key_Minus, Qt::NoModifier, 3, false},   {Qt::Key_Minus, Qt::NoModifier, 2, false},
      {Qt::Key_Minus, Qt::NoModifier, 1, false},   {Qt::Key_Minus, Qt::NoModifier, 1, false},
      {Qt::Key_0, Qt::NoModifier, 2, true},        {Qt::Key_Plus, Qt::KeypadModifier, 3, false},
  };
  for (const Key& k : keys) {
    QTest::keyClick(&f.window, static_cast<Qt::Key>(k.key), k.mods);
    EXPECT_EQ(f.window.Multiple(), k.multiple) << "after key " << k.key;
    EXPECT_EQ(f.window.Fitting(), k.fitting) << "after key " << k.key;
  }
  // The last row left 3, so thirteen presses reach 16 and the other seven must do nothing.
  for (int i = 0; i < 20; ++i) QTest::keyClick(&f.window, Qt::Key_Plus, Qt::ShiftModifier);
  EXPECT_EQ(f.window.Multiple(), 16);
  // A fixed multiple stays when the window changes its size; 0 fits the new size.
  f.window.resize(1300, 800);
  readertest::HandleEvents();
  EXPECT_EQ(f.window.Multiple(), 16);
  QTest::keyClick(&f.window, Qt::Key_0);
  // The width 1300 would hold four pictures, but 800 / 256 rounds down to 3.
  EXPECT_EQ(f.window.Multiple(), 3);
}

// Three steps up from the fitted 2 give 5x, a picture of 1600 x 1280 that exceeds the view both
// ways, so both scroll bars appear.
TEST(PictureWindow, ALargerPictureScrollsAndEveryPixelStaysABlock) {
  Fixture f;
  const QImage picture = f.window.Picture().pixels;
  for (int i = 0; i < 3; ++i) QTest::keyClick(&f.window, Qt::Key_Plus, Qt::ShiftModifier);
  readertest::HandleEvents();
  ASSERT_EQ(f.window.Multiple(), 5);
  QScrollBar* h = f.window.horizontalScrollBar();
  QScrollBar* v = f.window.verticalScrollBar();
  ASSERT_TRUE(h->isVisible());
  ASSERT_TRUE(v->isVisible());
  // Taken after the scroll bars have appeared, because they shrink the viewport and the scroll
  // range is the picture's extent less what is left of the view.
  const QSize view = f.window.viewport()->size();
  EXPECT_EQ(h->maximum(), 1600 - view.width());
  EXPECT_EQ(v->maximum(), 1280 - view.height());
  // Zoomed about the middle of the view.
  EXPECT_GT(h->value(), 0);
  EXPECT_GT(v->value(), 0);
  // The picture's offset is the scroll position negated: a scroll of 7 puts its left edge 7 pixels
  // left of the view.
  EXPECT_TRUE(ShowsBlocks(Shown(f.window), picture, 5, QPoint(-h->value(), -v->value())));
  h->setValue(h->maximum());
  v->setValue(v->maximum());
  readertest::HandleEvents();
  // At the far end the picture's right and bottom edges meet the view's, so the offset is the
  // view's size less the picture's.
  EXPECT_EQ(f.window.PictureOffset(), QPoint(view.width() - 1600, view.height() - 1280));
  EXPECT_TRUE(ShowsBlocks(Shown(f.window), picture, 5, f.window.PictureOffset()));
  // Neither 7 nor 3 is a multiple of 5, so the view starts in the middle of a block. Scrolling
  // that snapped to whole picture pixels would fail here.
  h->setValue(7);
  v->setValue(3);
  readertest::HandleEvents();
  EXPECT_TRUE(ShowsBlocks(Shown(f.window), picture, 5, QPoint(-7, -3)));
}

// One wheel serves three purposes, chosen by the modifier held. The turns build on each other,
// since the multiple, the scroll position and any part of a notch carry over from one to the next.
TEST(PictureWindow, CtrlWheelZoomsAPlainWheelStepsAndShiftWheelScrolls) {
  Fixture f;
  QSignalSpy steps(&f.window, &ui::picture_window::PictureWindow::stepRequested);
  // Qt gives a wheel's turn in eighths of a degree, and 120 is one usual notch. The pixel delta is
  // left empty, so the angle alone carries the turn. The event goes to the viewport, the widget
  // under the pointer, at the middle of the 1000 x 700 view.
  auto turn = [&](int delta, Qt::KeyboardModifiers mods) {
    const QPointF at(500, 350);
    QWheelEvent wheel(at, f.window.viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta),
                      Qt::NoButton, mods, Qt::NoScrollPhase, false);
    QApplication::sendEvent(f.window.viewport(), &wheel);
    readertest::HandleEvents();
  };
  turn(120, Qt::ControlModifier);
  EXPECT_EQ(f.window.Multiple(), 3);
  turn(60, Qt::ControlModifier);
  EXPECT_EQ(f.window.Multiple(), 3) << "half a notch waits";
  turn(60, Qt::ControlModifier);
  EXPECT_EQ(f.window.Multiple(), 4);
  EXPECT_EQ(steps.count(), 0) << "zooming steps nothing";
  // Read after zooming, which moves the scroll position itself. At 4x the picture is 1024 high and
  // the view less than 700, so there is room to scroll down.
  const int scrolled = f.window.verticalScrollBar()->value();
  turn(-120, Qt::ShiftModifier);
  EXPECT_EQ(f.window.Multiple(), 4);
  EXPECT_GT(f.window.verticalScrollBar()->value(), scrolled) << "Shift+wheel scrolls";
  // A plain notch steps, as over the reader's large view: toward the user on, away back.
  using Step = ui::picture_window::PictureWindow::Step;
  const struct {
    int delta;
    std::vector<Step> asked;
  } notches[] = {
      {-120, {Step::Next}},
      {120, {Step::Previous}},
      {-60, {}},
      {-60, {Step::Next}},
      {-360, {Step::Next, Step::Next, Step::Next}},
  };
  // The order of the rows counts: the first turn of -60 asks for nothing but is kept, and the
  // second completes the notch. The spy is cleared before each turn, so a row sees its own
  // signals, while the window's remainder lives on.
  for (const auto& n : notches) {
    steps.clear();
    turn(n.delta, Qt::NoModifier);
    std::vector<Step> asked;
    // Each entry of the spy is one emission as a list of its arguments; the first holds the step
    // wrapped in a QVariant.
    for (const QList<QVariant>& s : steps) asked.push_back(s.at(0).value<Step>());
    EXPECT_EQ(asked, n.asked) << "a turn of " << n.delta;
  }
  EXPECT_EQ(f.window.Multiple(), 4) << "a plain notch leaves the zoom";
  turn(-240, Qt::ControlModifier);
  EXPECT_EQ(f.window.Multiple(), 2);
}

// The window asks for another picture through a signal and leaves the choice to its owner. With
// nobody answering here, it still shows picture 3 after four requests, and changes when SetPicture
// is called.
TEST(PictureWindow, ArrowsHomeAndEndAskForASteppedPicture) {
  Fixture f;
  QSignalSpy steps(&f.window, &ui::picture_window::PictureWindow::stepRequested);
  const Qt::Key keys[] = {Qt::Key_Right, Qt::Key_Left, Qt::Key_Home, Qt::Key_End};
  for (Qt::Key key : keys) QTest::keyClick(&f.window, key);
  // Checked with ASSERT because the loop below indexes four entries of the spy.
  ASSERT_EQ(steps.count(), 4);
  const ui::picture_window::PictureWindow::Step expected[] = {
      ui::picture_window::PictureWindow::Step::Next,
      ui::picture_window::PictureWindow::Step::Previous,
      ui::picture_window::PictureWindow::Step::First,
      ui::picture_window::PictureWindow::Step::Last};
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(steps.at(i).at(0).value<ui::picture_window::PictureWindow::Step>(), expected[i]);
  // The window itself shows what it is given, nothing else.
  EXPECT_EQ(f.window.Picture().number, 3);
  f.window.SetPicture(Picture(f.path, 4, 5));
  EXPECT_EQ(f.window.windowTitle().toStdString(), picturetest::Title(5, 5, 2));
  EXPECT_TRUE(ShowsBlocks(Shown(f.window), f.window.Picture().pixels, 2, QPoint(180, 94)));
  // A default-made picture is ignored and picture 5 stays. That differs from one made by Missing,
  // which replaces the picture with a message.
  f.window.SetPicture(ui::common::ShownPicture());
  EXPECT_EQ(f.window.Picture().number, 5) << "a null picture changes nothing";
}

// Escape has two meanings, decided by the state at that moment: in full screen it returns to the
// normal window, which stays visible, and there it closes.
TEST(PictureWindow, EscapeLeavesFullScreenFirstThenCloses) {
  Fixture f;
  QTest::keyClick(&f.window, Qt::Key_F11);
  readertest::HandleEvents();
  EXPECT_TRUE(f.window.isFullScreen());
  QTest::keyClick(&f.window, Qt::Key_Escape);
  readertest::HandleEvents();
  EXPECT_FALSE(f.window.isFullScreen());
  EXPECT_TRUE(f.window.isVisible());
  QTest::keyClick(&f.window, Qt::Key_F11);
  QTest::keyClick(&f.window, Qt::Key_F11);
  readertest::HandleEvents();
  EXPECT_FALSE(f.window.isFullScreen()) << "F11 toggles";
  QTest::keyClick(&f.window, Qt::Key_Escape);
  readertest::HandleEvents();
  EXPECT_FALSE(f.window.isVisible());
}

// Maximising, entering full screen and leaving it each drop a chosen multiple, while a plain
// resize keeps it. Each part therefore first picks a multiple by key; otherwise Fitting() would be
// true beforehand and prove nothing.
TEST(PictureWindow, MaximisedAndFullScreenItFitsAgain) {
  Fixture f;
  EXPECT_TRUE(f.window.windowFlags() & Qt::WindowMaximizeButtonHint);
  QTest::keyClick(&f.window, Qt::Key_Minus);
  ASSERT_FALSE(f.window.Fitting());
  f.window.showMaximized();
  readertest::HandleEvents();
  const QSize view = f.window.viewport()->size();
  // The maximised size depends on the screen the test runs on, so the expected multiple is
  // computed from the view instead of written down.
  const int m = zoom::FitMultiple(view.width(), view.height(), 320, 256);
  EXPECT_EQ(f.window.Multiple(), m);
  EXPECT_TRUE(ShowsBlocks(Shown(f.window), f.window.Picture().pixels, m,
                          QPoint((view.width() - 320 * m) / 2, (view.height() - 256 * m) / 2)));
  // A multiple chosen since holds until the next change: full screen fits again.
  QTest::keyClick(&f.window, Qt::Key_Plus, Qt::ShiftModifier);
  EXPECT_EQ(f.window.Multiple(), m + 1);
  QTest::keyClick(&f.window, Qt::Key_F11);
  readertest::HandleEvents();
  ASSERT_TRUE(f.window.isFullScreen());
  EXPECT_TRUE(f.window.Fitting());
  QTest::keyClick(&f.window, Qt::Key_Minus);
  readertest::HandleEvents();
  EXPECT_FALSE(f.window.Fitting()) << "a zoom after the change holds";
  QTest::keyClick(&f.window, Qt::Key_Escape);
  readertest::HandleEvents();
  EXPECT_FALSE(f.window.isFullScreen());
  EXPECT_TRUE(f.window.Fitting()) << "leaving full screen fits again";
}

TEST(PictureWindow, CtrlCPutsTheExactPictureOnTheClipboardAsPng) {
  Fixture f;
  // Emptied first, so that a PNG found afterwards must come from this key press.
  QApplication::clipboard()->clear();
  QTest::keyClick(&f.window, Qt::Key_C, Qt::ControlModifier);
  const QMimeData* data = QApplication::clipboard()->mimeData();
  ASSERT_NE(data, nullptr);
  ASSERT_TRUE(data->hasFormat(QStringLiteral("image/png")));
  const QImage copied = QImage::fromData(data->data(QStringLiteral("image/png")), "PNG");
  // Decoding a PNG may yield another pixel format, and QImage's comparison takes the format into
  // account. Both sides must be in the same one for the pixels to be compared.
  EXPECT_EQ(copied.convertToFormat(QImage::Format_RGB32), f.window.Picture().pixels);
  EXPECT_FALSE(data->hasUrls()) << "a copy names no file";
}

// Made without Fixture, which would set a picture. The text put on the clipboard shows whether the
// key touched it: even an empty copy would replace it.
TEST(PictureWindow, WithoutAPictureCtrlCLeavesTheClipboardAlone) {
  ui::picture_window::PictureWindow window;
  window.show();
  readertest::HandleEvents();
  QApplication::clipboard()->setText(QStringLiteral("kept"));
  QTest::keyClick(&window, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "kept");
  // Nothing but the background.
  const QImage view = Shown(window);
  EXPECT_TRUE(
      readertest::AllPixels(view, view.rect(), ui::picture_window::PictureWindow::Background()));
}

// The reason takes the place of the picture in the title and the accessible name, and Picture()
// turns null, so Ctrl+C has nothing to copy. The next picture fits at 2x again, so the message did
// not disturb the zoom.
TEST(PictureWindow, WithoutItsPictureItShowsWhyAndHasNothingToCopy) {
  Fixture f;
  f.window.SetPicture(
      ui::common::ShownPicture::Missing(QStringLiteral("Picture 4 cannot be read")));
  readertest::HandleEvents();
  EXPECT_EQ(f.window.windowTitle().toStdString(), "Picture 4 cannot be read");
  EXPECT_EQ(f.window.viewport()->accessibleName().toStdString(), "Picture 4 cannot be read");
  EXPECT_TRUE(f.window.Picture().IsNull()) << "nothing to drag";
  EXPECT_TRUE(picturetest::ShowsALine(f.window));
  QApplication::clipboard()->setText(QStringLiteral("kept"));
  QTest::keyClick(&f.window, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "kept");
  // A picture again: shown as before.
  f.window.SetPicture(Picture(f.path, 2, 5));
  EXPECT_EQ(f.window.windowTitle().toStdString(), picturetest::Title(3, 5, 2));
  EXPECT_TRUE(ShowsBlocks(Shown(f.window), f.window.Picture().pixels, 2, QPoint(180, 94)));
}

// The first title is spelled out in full, which pins the wording, the grouping of 30,000 and the
// separators independently of the Title helper used after it.
TEST(PictureWindow, TheTitleSaysWhatIsCutTheMultipleTheDatabaseAndWhatWasPassedOver) {
  Fixture f;
  ui::common::ShownPicture cut = Picture(f.path, 4, 5);
  cut.bytesMissing = 30000;
  f.window.SetDatabaseName(QStringLiteral("DaubrixProImagesHR.PDB"));
  f.window.SetPicture(cut);
  EXPECT_EQ(f.window.windowTitle().toStdString(),
            "DaubrixImage5 (5 of 5), cut short: 30,000 bytes missing \u2014 2\u00d7 \u2014 "
            "DaubrixProImagesHR.PDB");
  QTest::keyClick(&f.window, Qt::Key_Plus, Qt::ShiftModifier);
  EXPECT_EQ(
      f.window.windowTitle().toStdString(),
      picturetest::Title(5, 5, 3, "DaubrixProImagesHR.PDB", ", cut short: 30,000 bytes missing"));
  f.window.SetNote(QStringLiteral("picture 4 cannot be read, passed over"));
  EXPECT_EQ(
      f.window.windowTitle().toStdString(),
      picturetest::Title(5, 5, 3, "DaubrixProImagesHR.PDB", ", cut short: 30,000 bytes missing",
                         "picture 4 cannot be read, passed over"));
  EXPECT_EQ(f.window.viewport()->accessibleName(), f.window.windowTitle());
  f.window.SetPicture(cut);
  EXPECT_NE(f.window.windowTitle().indexOf(QStringLiteral("passed over")), -1)
      << "the same picture again keeps the note";
  // Picture 3 comes up at 3x: the note belongs to the picture it was set on, but the chosen
  // multiple and the database's name outlive the change.
  f.window.SetPicture(Picture(f.path, 2, 5));
  EXPECT_EQ(f.window.windowTitle().toStdString(),
            picturetest::Title(3, 5, 3, "DaubrixProImagesHR.PDB"))
      << "another picture drops it";
}

TEST(PictureWindow, ADoubleClickTogglesFullScreen) {
  Fixture f;
  const QPoint middle = f.window.viewport()->rect().center();
  QTest::mouseDClick(f.window.viewport(), Qt::LeftButton, Qt::NoModifier, middle);
  readertest::HandleEvents();
  EXPECT_TRUE(f.window.isFullScreen());
  QTest::mouseDClick(f.window.viewport(), Qt::LeftButton, Qt::NoModifier, middle);
  readertest::HandleEvents();
  EXPECT_FALSE(f.window.isFullScreen());
  EXPECT_TRUE(f.window.isVisible());
}

// At 2x the picture is 640 x 512 and fits, so there is nothing to pan. At 5x both axes scroll, and
// zooming about the middle leaves room to move either way.
TEST(PictureWindow, APictureLargerThanTheWindowPansUnderAHand) {
  Fixture f;
  QWidget* view = f.window.viewport();
  EXPECT_FALSE(f.window.Pannable());
  EXPECT_EQ(view->cursor().shape(), Qt::ArrowCursor) << "a picture that fits does not pan";
  for (int i = 0; i < 3; ++i) QTest::keyClick(&f.window, Qt::Key_Plus, Qt::ShiftModifier);
  readertest::HandleEvents();
  ASSERT_TRUE(f.window.Pannable());
  EXPECT_EQ(view->cursor().shape(), Qt::OpenHandCursor);
  QScrollBar* h = f.window.horizontalScrollBar();
  QScrollBar* v = f.window.verticalScrollBar();
  const QPoint before(h->value(), v->value());
  const QPoint from = view->rect().center();
  QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, from);
  EXPECT_EQ(view->cursor().shape(), Qt::ClosedHandCursor);
  // The picture follows the pointer: moved right and down, it scrolls left and up.
  QMouseEvent move(QEvent::MouseMove, QPointF(from + QPoint(30, 20)),
                   QPointF(view->mapToGlobal(from + QPoint(30, 20))), Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
  // A move made during a drag names no button as its cause but lists the left one as held. The
  // release at the same point adds no further movement.
  QApplication::sendEvent(view, &move);
  QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, from + QPoint(30, 20));
  readertest::HandleEvents();
  EXPECT_EQ(QPoint(h->value(), v->value()), before - QPoint(30, 20));
  EXPECT_EQ(view->cursor().shape(), Qt::OpenHandCursor);
  EXPECT_TRUE(
      ShowsBlocks(Shown(f.window), f.window.Picture().pixels, 5, QPoint(-h->value(), -v->value())));
}

// The least size is the picture at 1x, so a resize to 100 x 80 is held at 320 x 256 and the
// picture fills the view from its corner.
TEST(PictureWindow, ItNeverGetsSmallerThanThePictureAtOnce) {
  Fixture f;
  EXPECT_EQ(f.window.minimumSize(), QSize(320, 256));
  f.window.resize(100, 80);
  readertest::HandleEvents();
  EXPECT_EQ(f.window.viewport()->size(), QSize(320, 256));
  EXPECT_TRUE(ShowsBlocks(Shown(f.window), f.window.Picture().pixels, 1, QPoint(0, 0)));
}

TEST(PictureWindow, EscapeActsWhenLetGoAndItsRepeatsDoNothing) {
  Fixture f;
  QTest::keyClick(&f.window, Qt::Key_F11);
  readertest::HandleEvents();
  ASSERT_TRUE(f.window.isFullScreen());
  // The events are built by hand because keyClick sends a press and release together and cannot
  // mark either as a repeat.
  auto escape = [&](QEvent::Type type, bool repeated) {
    QKeyEvent key(type, Qt::Key_Escape, Qt::NoModifier, QString(), repeated);
    QApplication::sendEvent(&f.window, &key);
    readertest::HandleEvents();
  };
  // Held down: a press, repeats (as pairs where the server sends them so), the release.
  escape(QEvent::KeyPress, false);
  for (int i = 0; i < 5; ++i) {
    // A repeated release looks like the key being let go except for its flag. Taken for a real
    // one, the first would leave full screen and a later one would close the window while the key
    // is still down.
    escape(QEvent::KeyRelease, true);
    escape(QEvent::KeyPress, true);
  }
  EXPECT_TRUE(f.window.isFullScreen()) << "nothing while it is held";
  escape(QEvent::KeyRelease, false);
  EXPECT_FALSE(f.window.isFullScreen());
  EXPECT_TRUE(f.window.isVisible()) << "one Escape leaves full screen only";
  // An Escape let go here that was pressed elsewhere is not this window's.
  escape(QEvent::KeyRelease, false);
  // The release before this has no press of its own, as the earlier press was used up in leaving
  // full screen. Acting on it would close the window.
  EXPECT_TRUE(f.window.isVisible());
  escape(QEvent::KeyPress, false);
  EXPECT_TRUE(f.window.isVisible());
  escape(QEvent::KeyRelease, false);
  EXPECT_FALSE(f.window.isVisible());
}

}  // namespace
