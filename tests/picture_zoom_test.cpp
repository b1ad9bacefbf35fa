// Where the picture window puts the picture, without a window: the fitting multiple,
// the steps of + and -, wheel notches, and the placement of one axis.
#include <gtest/gtest.h>

#include "ui/picture_window/picture_zoom.h"
#include "ui/picture_window/placement.h"

namespace zoom = ui::picture_window::zoom;
namespace placement = ui::picture_window::placement;

namespace {

// Each view is divided by 320 x 256, rounded down, and the lower result is held between 1 and 16.
// So 3840 x 2160 gives 12 across and 8 down, hence 8, and a view too small for one picture still
// gets 1.
TEST(PictureZoom, TheFittingMultipleIsTheLargestWholeOneThatFits) {
  struct Row {
    const char* name;
    int viewW, viewH, expected;
  } rows[] = {
      {"exactly once", 320, 256, 1},
      {"one pixel short still gives 1", 319, 255, 1},
      {"the lower side decides", 1000, 700, 2},
      {"the narrower side decides", 700, 2000, 2},
      {"just three times", 960, 768, 3},
      {"one short of three times", 959, 768, 2},
      {"full screen 3840 x 2160", 3840, 2160, 8},
      {"never more than 16", 100000, 100000, 16},
      {"an empty view", 0, 0, 1},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(zoom::FitMultiple(r.viewW, r.viewH, 320, 256), r.expected) << r.name;
  }
  // A picture without a size would mean dividing by zero; the answer is 1 instead.
  EXPECT_EQ(zoom::FitMultiple(500, 500, 0, 0), 1) << "no picture";
}

TEST(PictureZoom, StepsStayWithinOneToSixteen) {
  EXPECT_EQ(zoom::Larger(1), 2);
  EXPECT_EQ(zoom::Larger(15), 16);
  EXPECT_EQ(zoom::Larger(16), 16);
  EXPECT_EQ(zoom::Smaller(2), 1);
  EXPECT_EQ(zoom::Smaller(1), 1);
  EXPECT_EQ(zoom::Smaller(16), 15);
}

// The turn is added to what was left over, whole notches of 120 are taken out, and the rest is
// kept with its sign. From -100 a turn of -30 makes -130: one step back and -10 left. From 60 a
// turn of -120 makes -60, which is no step yet.
TEST(PictureZoom, WheelNotchesAddUpAndPartsWait) {
  struct Row {
    int remainder, delta, steps, left;
  } rows[] = {
      {0, 120, 1, 0}, {0, -120, -1, 0},   {0, 240, 2, 0},       {0, 60, 0, 60},
      {60, 60, 1, 0}, {60, -120, 0, -60}, {-100, -30, -1, -10}, {0, 0, 0, 0},
  };
  for (const Row& r : rows) {
    // WheelSteps changes the remainder it is given, so it gets a copy, and the messages can still
    // show the row's starting value.
    int remainder = r.remainder;
    EXPECT_EQ(zoom::WheelSteps(remainder, r.delta), r.steps) << r.remainder << " + " << r.delta;
    EXPECT_EQ(remainder, r.left) << r.remainder << " + " << r.delta;
  }
}

// The expected values are offset, scrollMax and scroll. When the picture fits, the offset is half
// the margin and both others are 0. When it is larger, the scroll is first brought into 0 to
// extent - view and the offset is its negative: 999 becomes 280, giving an offset of -280.
TEST(PictureZoom, AnAxisIsCentredWhenItFitsAndScrolledOtherwise) {
  struct Row {
    const char* name;
    int view, extent, scroll;
    zoom::Axis expected;
  } rows[] = {
      {"centred", 1000, 640, 0, {180, 0, 0}},
      {"centred, an odd margin rounds down", 1001, 640, 0, {180, 0, 0}},
      {"a scroll position means nothing when it fits", 1000, 640, 50, {180, 0, 0}},
      {"exactly as large", 640, 640, 0, {0, 0, 0}},
      {"larger, at the start", 1000, 1280, 0, {0, 280, 0}},
      {"larger, scrolled", 1000, 1280, 100, {-100, 280, 100}},
      {"scrolled too far", 1000, 1280, 999, {-280, 280, 280}},
      {"scrolled before the start", 1000, 1280, -5, {0, 280, 0}},
  };
  for (const Row& r : rows) {
    const zoom::Axis got = zoom::Place(r.view, r.extent, r.scroll);
    EXPECT_EQ(got.offset, r.expected.offset) << r.name;
    EXPECT_EQ(got.scrollMax, r.expected.scrollMax) << r.name;
    EXPECT_EQ(got.scroll, r.expected.scroll) << r.name;
  }
}

TEST(PictureZoom, TheScrollKeepsThePointUnderThePointer) {
  // 320 wide at 2x centred in 1000: picture starts at 180. The view's centre (500) is
  // picture pixel 160 (at 2x 320); at 4x that is 640 from the picture's start, so the
  // scroll that keeps it at 500 is 140.
  const zoom::Axis centred = zoom::Place(1000, 640, 0);
  // The arguments are the axis as placed now, the point in the view, the old and new multiples,
  // the view and the picture's size at 1x.
  EXPECT_EQ(zoom::ScrollKeeping(centred, 500, 2, 4, 1000, 320), 140);
  // Back to a size that fits: no scroll.
  const zoom::Axis scrolled = zoom::Place(1000, 1280, 140);
  // Keeping the point would need a scroll of 320 - 500 = -180, but 640 fits into 1000, so the
  // range is empty and the result is 0.
  EXPECT_EQ(zoom::ScrollKeeping(scrolled, 500, 4, 2, 1000, 320), 0);
  // Kept inside the range at the edges.
  EXPECT_EQ(zoom::ScrollKeeping(zoom::Place(1000, 1280, 280), 999, 4, 16, 1000, 320), 4117);
  // At the left edge the point is the picture's own start, which stays at 0 at any multiple. At
  // the right edge, above, 999 + 280 = 1279 at 4x becomes 5116 at 16x, and 5116 - 999 = 4117, just
  // inside the limit of 4120.
  EXPECT_EQ(zoom::ScrollKeeping(zoom::Place(1000, 1280, 0), 0, 4, 16, 1000, 320), 0);
}

// Fixed() is the chosen multiple, or 0 while fitting. A change of state clears the choice and a
// resize leaves it alone. The rows "zrs" and "zsr" cover a resize arriving on either side of the
// change; both end up fitting.
TEST(PictureZoom, AChosenMultipleHoldsThroughResizesUntilTheWindowChangesItsState) {
  // 'z' zooms to 3, 'f' fits (0), 'r' is a resize, 's' a change of state (maximised,
  // full screen, back to normal).
  struct Row {
    const char* name;
    const char* events;
    int fixed;
  } rows[] = {
      {"fitting at first", "", 0},
      {"a zoom holds through resizes", "zrrr", 3},
      {"maximising fits again", "zrs", 0},
      {"and the resize that follows it too", "zsr", 0},
      {"a zoom after the change holds through its resize", "zszr", 3},
      {"and through later resizes", "zszrrr", 3},
      {"until the next change", "zszrs", 0},
      {"0 fits whatever the state", "zf", 0},
  };
  for (const Row& r : rows) {
    // A fresh choice for every row, so no row inherits a multiple from the one before.
    zoom::Choice choice;
    for (const char* e = r.events; *e; ++e) {
      switch (*e) {
        case 'z': choice.Chosen(3); break;
        case 'f': choice.Fit(); break;
        case 'r': choice.Resized(); break;
        case 's': choice.StateChanged(); break;
      }
    }
    EXPECT_EQ(choice.Fixed(), r.fixed) << r.name << " (" << r.events << ")";
  }
}

// The places are tried in order: right, left, below, above, then centred over the reader, with a
// gap of 8 beside it. Right of a reader at 100, 700 wide, is 100 + 700 + 8 = 808; left of one at
// 1200 is 1200 - 8 - 640 = 552. The result is then shifted onto the screen, as when a top of 900
// rises to 1080 - 512 = 568.
TEST(PicturePlacement, WhollyOnTheScreenBesideTheReaderWhereThereIsRoom) {
  using placement::Rect;
  const Rect screen{0, 0, 1920, 1080};
  struct Row {
    const char* name;
    Rect screen, reader;
    int width, height;
    Rect expected;
  } rows[] = {
      {"right of the reader, tops lined up",
       screen,
       {100, 100, 700, 500},
       640,
       512,
       {808, 100, 640, 512}},
      {"no room right: left of it", screen, {1200, 100, 700, 500}, 640, 512, {552, 100, 640, 512}},
      {"no room either side: below", screen, {600, 50, 700, 500}, 640, 512, {600, 558, 640, 512}},
      {"no room below: above", screen, {600, 560, 700, 500}, 640, 512, {600, 40, 640, 512}},
      {"a reader near the bottom: lifted to stay on the screen",
       screen,
       {100, 900, 700, 170},
       640,
       512,
       {808, 568, 640, 512}},
      {"no room anywhere: over the reader, moved onto the screen",
       {0, 0, 1024, 768},
       {0, 0, 1000, 700},
       640,
       512,
       {180, 94, 640, 512}},
      {"larger than the screen: cut to it",
       {0, 0, 800, 600},
       {0, 0, 700, 500},
       2000,
       2000,
       {0, 0, 800, 600}},
      {"never below the least size", screen, {100, 100, 700, 500}, 100, 50, {808, 100, 320, 256}},
      {"a second screen to the right, a reader past its left edge",
       {1920, 0, 1280, 1024},
       {1800, 100, 700, 500},
       640,
       512,
       {2508, 100, 640, 512}},
      {"a screen below another, a free area that starts lower",
       {0, 1080, 1920, 1000},
       {1500, 1000, 400, 300},
       640,
       512,
       {852, 1080, 640, 512}},
  };
  for (const Row& r : rows) {
    // The last three numbers are the least width and height and the gap. A wanted 100 x 50
    // therefore grows to 320 x 256.
    const Rect got = placement::Place(r.screen, r.reader, r.width, r.height, 320, 256, 8);
    EXPECT_TRUE(got == r.expected)
        << r.name << ": got " << got.x << "," << got.y << " " << got.width << "x" << got.height;
    // Checked against the screen itself as well as the expected row, so a row written with a wrong
    // rectangle cannot hide an edge that lies outside.
    EXPECT_TRUE(got.x >= r.screen.x && got.y >= r.screen.y && got.Right() <= r.screen.Right() &&
                got.Bottom() <= r.screen.Bottom())
        << r.name << ": an edge off the screen";
  }
}

}  // namespace
