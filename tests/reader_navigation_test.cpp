// Navigation: next and previous, the strip buttons, clicks on the strip; and what the
// large view, the strip and the selection frame show after each step.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCursor>
#include <QSignalSpy>
#include <QTest>
#include <vector>

#include "tests/support/reader_helpers.h"

namespace {

using readertest::ClickStrip;
using readertest::PaletteColor;
using readertest::Press;
using readertest::Reader;
using readertest::SolidDatabase;
using readertest::SolidIndex;
using readertest::StripShows;
using readertest::ViewShows;

enum class Do { Next, Prev, Left, Right, Click };

// The buttons are reached by their control identifiers and ignore `x`; a click is given by its
// column in the strip.
void Perform(Reader& reader, Do what, int x) {
  auto press = [&](int id) { Press(reader, id); };
  switch (what) {
    case Do::Next: press(IDC_NEXT_IMAGE); break;
    case Do::Prev: press(IDC_PREV_IMAGE); break;
    case Do::Left: press(IDC_STRIP_LEFT); break;
    case Do::Right: press(IDC_STRIP_RIGHT); break;
    case Do::Click: ClickStrip(reader, x); break;
  }
}

const char* Name(Do what) {
  switch (what) {
    case Do::Next: return "next";
    case Do::Prev: return "previous";
    case Do::Left: return "strip left";
    case Do::Right: return "strip right";
    case Do::Click: return "click";
  }
  return "";
}

// The state expected after the step, with pictures counted from 0. `current` and `shown` can
// differ: after a click on a slot without a picture, current is 7 while picture 2 stays in the
// large view.
struct Step {
  Do what;
  int x;  // clicks only
  int current;
  int firstVisible;
  // A picture number, not a slot number; -1 when no thumbnail is framed.
  int marked;  // g_markedIndex
  int shown;   // the picture in the large view
};

struct Walk {
  const char* name;
  int pictures;
  std::vector<Step> steps;
};

// Checks the state and the screen after each step of `walk`, from a database just opened.
void RunWalk(const Walk& walk) {
  SCOPED_TRACE(walk.name);
  fixture::TempDir dir;
  Reader reader;
  reader.dlg.show();
  // The events of showing the window are handled first, so that the repaint they bring is over
  // before the database is opened.
  readertest::HandleEvents();
  reader.Open(dir.Write("db.PDB", SolidDatabase(walk.pictures)));
  int number = 0;
  for (const Step& step : walk.steps) {
    SCOPED_TRACE(testing::Message()
                 << "step " << ++number << ": " << Name(step.what) << " " << step.x);
    Perform(reader, step.what, step.x);
    EXPECT_EQ(reader.dlg.Current(), step.current);
    EXPECT_EQ(reader.dlg.FirstVisible(), step.firstVisible);
    EXPECT_EQ(g_markedIndex, step.marked);
    EXPECT_TRUE(ViewShows(reader, PaletteColor(SolidIndex(step.shown))));
    // StripShows wants a slot, so the window's start is taken off: picture 9 in a window from 5 is
    // framed in slot 4. The -1 for no frame is passed on as it is, since subtracting would turn it
    // into another number.
    EXPECT_TRUE(StripShows(reader, walk.pictures, step.firstVisible,
                           step.marked == -1 ? -1 : step.marked - step.firstVisible));
  }
  EXPECT_TRUE(reader.prompts.messages.empty());
}

// The strip buttons move the window of nine by eight and stop at the ends: with 20 pictures right
// goes 0, 8, 11, where 11 is 20 - 9, and left goes 11, 3, 0. Next and previous move the window
// only when the picture leaves it, and then put the picture in slot 4 within the same limits:
// picture 9 gives 9 - 4 = 5, picture 4 gives 0, and picture 17 gives 13, held to 11.
TEST(ReaderNavigation, WalksThroughFiveAndTwentyPictures) {
  // In the first walk a click puts current at 7, past the five pictures. Next and previous then
  // both count down to 4, and view and frame stay on picture 2 until a picture is drawn: previous
  // draws picture 4 on its third press, next on its fourth.
  const Walk walks[] = {
      {"5 pictures: ends, failed loads stepping back",
       5,
       {
           {Do::Right, 0, 0, 0, 0, 0},  // fewer than nine: nothing
           {Do::Left, 0, 0, 0, 0, 0},   // redrawn in place
           {Do::Click, 160, 2, 0, 2, 2},
           {Do::Click, 523, 7, 0, 2, 2},  // slot 7 has no picture: nothing drawn
           {Do::Next, 0, 6, 0, 2, 2},
           {Do::Next, 0, 5, 0, 2, 2},
           {Do::Next, 0, 4, 0, 2, 2},
           {Do::Next, 0, 4, 0, 4, 4},  // the fourth next draws picture 4
           {Do::Next, 0, 4, 0, 4, 4},  // at the end, the end picture again
           {Do::Click, 160, 2, 0, 2, 2},
           {Do::Click, 523, 7, 0, 2, 2},
           {Do::Prev, 0, 6, 0, 2, 2},
           {Do::Prev, 0, 5, 0, 2, 2},
           {Do::Prev, 0, 4, 0, 4, 4},
           {Do::Prev, 0, 3, 0, 3, 3},
       }},
      {"20 pictures: strip forward and back, frame away and back",
       20,
       {
           {Do::Right, 0, 0, 8, -1, 0},
           {Do::Right, 0, 0, 11, -1, 0},
           {Do::Right, 0, 0, 11, -1, 0},
           {Do::Left, 0, 0, 3, -1, 0},
           {Do::Left, 0, 0, 0, 0, 0},
           {Do::Left, 0, 0, 0, 0, 0},
       }},
      {"20 pictures: next leaves the window, previous leaves it again",
       20,
       {
           {Do::Click, 597, 8, 0, 8, 8},
           {Do::Next, 0, 9, 5, 9, 9},  // re-centred: picture 9 in slot 4
           {Do::Click, 0, 5, 5, 5, 5},
           {Do::Prev, 0, 4, 0, 4, 4},  // re-centred to the start
       }},
      {"20 pictures: next inside the last window",
       20,
       {
           {Do::Right, 0, 0, 8, -1, 0},
           {Do::Right, 0, 0, 11, -1, 0},
           {Do::Click, 449, 17, 11, 17, 17},
           {Do::Next, 0, 18, 11, 18, 18},
           {Do::Next, 0, 19, 11, 19, 19},
           {Do::Next, 0, 19, 11, 19, 19},
       }},
      {"20 pictures: re-centring near the end shows the last nine",
       20,
       {
           {Do::Right, 0, 0, 8, -1, 0},
           {Do::Click, 597, 16, 8, 16, 16},
           {Do::Next, 0, 17, 11, 17, 17},
       }},
  };
  for (const Walk& walk : walks) RunWalk(walk);
}

// From slot 1 on, slot n begins at column 5 + 74 * n: slot 1 at 79, slot 2 at 153, slot 8 at 597.
// Slot 0 also takes the columns before 5. Each band starts with a fresh reader, as a click would
// otherwise hand its position and frame on to the next one.
TEST(ReaderNavigation, ClickBandsSelectSlotsByThePointersColumn) {
  struct Band {
    int x;
    int current;
    int marked;
  };
  const Band bands[] = {
      {0, 0, 0},   {4, 0, 0},   {78, 0, 0},  {79, 1, 1},   {152, 1, 1},
      {153, 2, 2}, {597, 8, 8}, {670, 8, 8}, {671, 9, -1}, {674, 9, -1},
  };
  for (const Band& band : bands) {
    SCOPED_TRACE(band.x);
    fixture::TempDir dir;
    Reader reader;
    reader.dlg.show();
    readertest::HandleEvents();
    reader.Open(dir.Write("db.PDB", SolidDatabase(20)));
    ClickStrip(reader, band.x);
    EXPECT_EQ(reader.dlg.Current(), band.current);
    EXPECT_EQ(g_markedIndex, band.marked);
    // Slot 9 is the picture after the window: drawn large, framed nowhere.
    EXPECT_TRUE(ViewShows(reader, PaletteColor(SolidIndex(band.current))));
    EXPECT_TRUE(StripShows(reader, 20, 0, band.marked));
  }
}

TEST(ReaderNavigation, ADoubleClickCountsAsOneClick) {
  fixture::TempDir dir;
  Reader reader;
  reader.dlg.show();
  readertest::HandleEvents();
  reader.Open(dir.Write("db.PDB", SolidDatabase(20)));
  QSignalSpy clicks(reader.dlg.Strip(), &ui::controls::StripControl::clicked);
  // Column 160 lies in slot 2, which spans 153 to 226. The pointer itself is moved there too, so
  // that it agrees with the position the events carry.
  QCursor::setPos(reader.dlg.Strip()->mapToGlobal(QPoint(160, 30)));
  // A double click arrives as a press and release, then the double-click press.
  QTest::mouseClick(reader.dlg.Strip(), Qt::LeftButton, Qt::NoModifier, QPoint(160, 30));
  QTest::mouseDClick(reader.dlg.Strip(), Qt::LeftButton, Qt::NoModifier, QPoint(160, 30));
  EXPECT_EQ(clicks.count(), 1);
  EXPECT_EQ(reader.dlg.Current(), 2);
}

TEST(ReaderNavigation, BeforeAnyDatabaseOnlyAClickChangesAnythingAndItCarriesOver) {
  fixture::TempDir dir;
  Reader reader;
  reader.dlg.show();
  readertest::HandleEvents();
  // These are copies, and a QImage copy keeps its pixels when the surface is drawn on later, so
  // the comparisons below show that the click moved nothing but the current position. Opening then
  // starts from that position, picture 3, and not from 0.
  const QImage view = reader.View();
  const QImage strip = reader.Strip();
  for (int id : {IDC_NEXT_IMAGE, IDC_PREV_IMAGE, IDC_STRIP_LEFT, IDC_STRIP_RIGHT}) {
    qobject_cast<QAbstractButton*>(reader.dlg.GetDlgItem(id))->click();
  }
  EXPECT_EQ(reader.dlg.Current(), 0);
  EXPECT_EQ(reader.dlg.FirstVisible(), 0);
  ClickStrip(reader, 230);  // slot 3
  EXPECT_EQ(reader.dlg.Current(), 3);
  EXPECT_EQ(reader.View(), view);
  EXPECT_EQ(reader.Strip(), strip);
  EXPECT_TRUE(reader.prompts.messages.empty());

  reader.Open(dir.Write("db.PDB", SolidDatabase(20)));
  EXPECT_TRUE(ViewShows(reader, PaletteColor(SolidIndex(3))));
  EXPECT_TRUE(StripShows(reader, 20, 0, 3));
}

// The second database takes its colours 4 further on, so picture 5 must show colour number 9, and
// a thumbnail left over from the first file would be noticed. Position 5 exists among 12 pictures,
// so opening leaves it alone.
TEST(ReaderNavigation, OpeningAnotherDatabaseKeepsTheValidPositions) {
  fixture::TempDir dir;
  Reader reader;
  reader.Open(dir.Write("a.PDB", SolidDatabase(20)));
  ClickStrip(reader, 380);  // slot 5
  ASSERT_EQ(reader.dlg.Current(), 5);
  reader.Open(dir.Write("b.PDB", SolidDatabase(12, 4)));
  EXPECT_EQ(reader.dlg.Current(), 5);
  EXPECT_EQ(reader.dlg.FirstVisible(), 0);
  EXPECT_TRUE(ViewShows(reader, PaletteColor(SolidIndex(5 + 4))));
  EXPECT_TRUE(StripShows(reader, 12, 0, 5, 4));
}

// Positions past the end of a smaller database are brought inside it, and nothing of the
// earlier file stays on screen.
TEST(ReaderNavigation, OpeningASmallerDatabaseBringsPositionsInside) {
  struct Case {
    const char* name;
    int stripRights;
    int clickX;
    int newPictures;
    int current;
    int firstVisible;
  };
  // Two presses of right put the window at 11, and column 301 is slot 4, hence picture 15; column
  // 597 without scrolling is picture 8. Opening holds current to the last picture and the window
  // to count - 9, but not below 0: 14 pictures give 13 and 5, five give 4 and 0.
  const Case cases[] = {
      {"both past the end", 2, 301, 5, 4, 0},          // 15 in window 11 -> 4 in window 0
      {"window past the end", 2, 301, 14, 13, 5},      // 15, 11 -> 13, 5
      {"current past the end only", 0, 597, 6, 5, 0},  // 8, 0 -> 5, 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fixture::TempDir dir;
    Reader reader;
    reader.Open(dir.Write("a.PDB", SolidDatabase(20)));
    for (int k = 0; k < c.stripRights; ++k) Perform(reader, Do::Right, 0);
    ClickStrip(reader, c.clickX);
    reader.Open(dir.Write("b.PDB", SolidDatabase(c.newPictures, 7)));
    EXPECT_EQ(reader.dlg.Current(), c.current);
    EXPECT_EQ(reader.dlg.FirstVisible(), c.firstVisible);
    EXPECT_TRUE(ViewShows(reader, PaletteColor(SolidIndex(c.current + 7))));
    EXPECT_TRUE(StripShows(reader, c.newPictures, c.firstVisible, c.current - c.firstVisible, 7));
    // Navigation goes on from there, never stuck.
    Perform(reader, Do::Prev, 0);
    EXPECT_EQ(reader.dlg.Current(), c.current - 1);
    EXPECT_TRUE(ViewShows(reader, PaletteColor(SolidIndex(c.current - 1 + 7))));
  }
}

// Right moves the window to pictures 8 to 16, where picture 2 has no slot, so a repaint must not
// frame one. Left brings the window back to 0, and the repaint there keeps the frame on slot 2.
TEST(ReaderNavigation, ARepaintDrawsTheFrameAgainWhenTheCurrentPictureIsInTheWindow) {
  fixture::TempDir dir;
  Reader reader;
  reader.Open(dir.Write("db.PDB", SolidDatabase(20)));
  ClickStrip(reader, 160);  // picture 2
  Perform(reader, Do::Right, 0);
  EXPECT_TRUE(StripShows(reader, 20, 8, -1));
  reader.dlg.OnPaint();
  EXPECT_TRUE(StripShows(reader, 20, 8, -1));
  Perform(reader, Do::Left, 0);
  reader.dlg.OnPaint();
  EXPECT_TRUE(StripShows(reader, 20, 0, 2));
  EXPECT_TRUE(ViewShows(reader, PaletteColor(SolidIndex(2))));
}

}  // namespace
