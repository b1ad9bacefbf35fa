// The overview's grid and selection on their own, without a window: each row is a case
// and what it gives.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "ui/overview/overview_grid.h"

namespace {

using ui::overview::Key;
using ui::overview::Selection;

// Widths: 8 + 4 cells of 96 + 8 = 400 is four columns, one pixel less three.
TEST(OverviewGrid, ColumnsCellsAndHits) {
  struct Case {
    const char* name;
    std::int32_t count;
    int width;
    int columns;
    std::int32_t index;  // its cell, then the point in its middle hits it back
    int x;
    int y;
  };
  // Columns are as many whole cells as fit between the margins, and what is left over is split
  // evenly. At 399 three cells take 288, leaving 111, so the first column starts at 55; index 4 is
  // then the second cell of the second row. A view of 50 still gets one column, starting at the
  // margin of 8. At 1000 ten columns leave 40, so they start at 20, and 32766 falls in row 3276,
  // column 6.
  const Case cases[] = {
      {"four fit exactly", 10, 400, 4, 0, 8, 8},
      {"one pixel less gives three, centred", 10, 399, 3, 4, 55 + 96, 8 + 96},
      {"a narrow view keeps one column", 10, 50, 1, 2, 8, 8 + 2 * 96},
      {"the last of the largest database", 32767, 1000, 10, 32766, 20 + 6 * 96, 8 + 3276 * 96},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ui::overview::Grid grid = ui::overview::MakeGrid(c.count, c.width);
    EXPECT_EQ(grid.columns, c.columns);
    const ui::overview::Rect cell = grid.Cell(c.index);
    EXPECT_EQ(cell.x, c.x);
    EXPECT_EQ(cell.y, c.y);
    // The middle and two opposite corners must all lead back to the index. The far corner is taken
    // one pixel in, because the next pixel belongs to the neighbour.
    EXPECT_EQ(grid.IndexAt(cell.x + cell.width / 2, cell.y + cell.height / 2), c.index);
    EXPECT_EQ(grid.IndexAt(cell.x, cell.y), c.index);
    EXPECT_EQ(grid.IndexAt(cell.x + cell.width - 1, cell.y + cell.height - 1), c.index);
  }
}

TEST(OverviewGrid, PointsOutsideCellsHitNothing) {
  const ui::overview::Grid grid = ui::overview::MakeGrid(10, 400);  // rows of 4, 4, 2
  EXPECT_EQ(grid.IndexAt(7, 50), -1);                               // left margin
  EXPECT_EQ(grid.IndexAt(50, 7), -1);                               // top margin
  // 8 + 4 * 96 = 392 is the first pixel after the fourth column. It must not run on into the next
  // row's first picture.
  EXPECT_EQ(grid.IndexAt(8 + 4 * 96, 50), -1);                      // right of the last column
  // Row 2, column 2 would be index 10, one more than the ten pictures have; the column before it
  // holds 9, the last one.
  EXPECT_EQ(grid.IndexAt(8 + 2 * 96, 8 + 2 * 96 + 5), -1);          // past the last picture
  EXPECT_EQ(grid.IndexAt(8 + 1 * 96, 8 + 2 * 96 + 5), 9);
  EXPECT_EQ(grid.ContentHeight(), 3 * 96 + 16);
  // Without pictures there are no rows, which leaves the two margins of 8.
  EXPECT_EQ(ui::overview::MakeGrid(0, 400).ContentHeight(), 16);
}

TEST(OverviewGrid, VisibleRangesAndScrolling) {
  const ui::overview::Grid grid = ui::overview::MakeGrid(100, 400);  // 25 rows of 4
  struct Case {
    const char* name;
    std::int64_t top;
    int height;
    std::int32_t first;
    std::int32_t last;
  };
  // `last` is one past the last visible picture, so equal values mean an empty range. A height of
  // 201 from the top reaches pixel 200, the first of the third row (8 + 2 * 96), and that brings
  // in pictures 8 to 11. Starting at 8 with a height of 192 ends just before that pixel and stops
  // at 8.
  const Case cases[] = {
      {"the top two rows and a pixel of the third", 0, 8 + 2 * 96 + 1, 0, 12},
      {"exactly two rows below the margin", 8, 2 * 96, 0, 8},
      {"a row scrolled half away", 8 + 48, 96, 0, 8},
      {"the end", 8 + 24 * 96, 500, 96, 100},
      {"below everything", 100000, 500, 100, 100},
      {"no height", 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ui::overview::Range r = ui::overview::Visible(grid, c.top, c.height);
    EXPECT_EQ(r.first, c.first);
    EXPECT_EQ(r.last, c.last);
  }

  struct Scroll {
    const char* name;
    std::int32_t index;
    std::int64_t top;
    int height;
    std::int64_t to;
  };
  // The view moves no further than needed. Picture 40 is in row 10, whose bottom is at 8 + 11 * 96
  // = 1064, so a view of 300 scrolls to 764. A view of 50 cannot hold a whole cell, so the cell's
  // top wins. An index outside the grid leaves the position at 77.
  const Scroll scrolls[] = {
      {"already whole in view stays", 5, 0, 300, 0},
      {"above the view scrolls up to its top", 0, 300, 300, 8},
      {"below the view scrolls until its bottom shows", 40, 0, 300, 8 + 11 * 96 - 300},
      {"a view lower than a cell shows its top", 40, 0, 50, 8 + 10 * 96},
      {"an index outside changes nothing", 100, 77, 300, 77},
  };
  for (const Scroll& s : scrolls) {
    SCOPED_TRACE(s.name);
    EXPECT_EQ(ui::overview::ScrollToShow(grid, s.index, s.top, s.height), s.to);
  }
  EXPECT_EQ(ui::overview::RowsPerPage(300), 3);
  // A view lower than one row still counts as one, so that a page key moves the selection.
  EXPECT_EQ(ui::overview::RowsPerPage(20), 1);
}

TEST(OverviewGrid, KeysMoveTheSelection) {
  // 10 pictures in rows of 4: 0-3, 4-7, 8-9; pages of 2 rows.
  const ui::overview::Grid grid = ui::overview::MakeGrid(10, 400);
  struct Case {
    const char* name;
    std::int32_t from;
    Key key;
    std::int32_t to;
  };
  // Vertical moves keep the column where they can. Down from 6 would be 10, which does not exist,
  // so it ends on 9; from 8, already in the last row, it stays. Page up from 6 by two rows passes
  // the start and stops in the first row at column 2. The stale index 30 is first brought to 9,
  // and left then gives 8.
  const Case cases[] = {
      {"right", 2, Key::Right, 3},
      {"right wraps into the next row", 3, Key::Right, 4},
      {"right stays on the last", 9, Key::Right, 9},
      {"left", 4, Key::Left, 3},
      {"left stays on the first", 0, Key::Left, 0},
      {"down a column", 1, Key::Down, 5},
      {"down onto a shorter last row ends on the last", 6, Key::Down, 9},
      {"down in the last row stays", 8, Key::Down, 8},
      {"up a column", 9, Key::Up, 5},
      {"up in the first row stays", 2, Key::Up, 2},
      {"home", 7, Key::Home, 0},
      {"end", 1, Key::End, 9},
      {"page down by two rows", 1, Key::PageDown, 9},
      {"page down past the end stops in the last row's column", 2, Key::PageDown, 9},
      {"page down from the first column", 0, Key::PageDown, 8},
      {"page up past the start stops in the first row", 6, Key::PageUp, 2},
      {"page up by two rows", 9, Key::PageUp, 1},
      {"a stale index past the end is brought in", 30, Key::Left, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ui::overview::Moved(c.from, c.key, grid, 2), c.to);
  }
  // With no pictures there is no last one, and the result is 0 rather than -1.
  EXPECT_EQ(ui::overview::Moved(0, Key::End, ui::overview::MakeGrid(0, 400), 2), 0);
}

TEST(OverviewGrid, ClicksAndShiftAndCtrlSelect) {
  using Mode = Selection::Mode;
  struct Step {
    std::int32_t index;
    Mode mode;
  };
  struct Case {
    const char* name;
    std::int32_t start;  // the reader's picture when the overview opens
    std::vector<Step> steps;
    std::vector<std::int32_t> selected;
    std::int32_t focus;
  };
  // Range and AddRange run from an anchor that is separate from the focus. A range leaves the
  // anchor alone, so shift to 7 and then to 3 from 4 gives {3, 4}. Toggle moves it, and Focus does
  // not. Starting at 0, a toggle on 5 selects {0, 5}; Range to 7 then drops the 0, while AddRange
  // keeps it. Toggling a picture off still puts the focus on it.
  const Case cases[] = {
      {"opened on the reader's picture", 4, {}, {4}, 4},
      {"a click replaces", 4, {{7, Mode::Replace}}, {7}, 7},
      {"shift extends from the anchor, either way", 4, {{7, Mode::Range}}, {4, 5, 6, 7}, 7},
      {"shift backwards", 4, {{2, Mode::Range}}, {2, 3, 4}, 2},
      {"a second shift replaces the first range",
       4,
       {{7, Mode::Range}, {3, Mode::Range}},
       {3, 4},
       3},
      {"ctrl adds and removes",
       4,
       {{6, Mode::Toggle}, {1, Mode::Toggle}, {4, Mode::Toggle}},
       {1, 6},
       4},
      {"ctrl then shift ranges from the ctrl click",
       0,
       {{5, Mode::Toggle}, {7, Mode::Range}},
       {5, 6, 7},
       7},
      {"ctrl+shift adds a range to what is selected",
       0,
       {{5, Mode::Toggle}, {7, Mode::AddRange}},
       {0, 5, 6, 7},
       7},
      {"ctrl+arrow moves the focus only", 2, {{3, Mode::Focus}, {4, Mode::Focus}}, {2}, 4},
      {"focus moves, then shift ranges from the old anchor",
       2,
       {{3, Mode::Focus}, {5, Mode::Range}},
       {2, 3, 4, 5},
       5},
      {"an index outside is ignored", 2, {{10, Mode::Replace}, {-1, Mode::Toggle}}, {2}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Selection s;
    // Ten pictures, so the indexes 10 and -1 in the last row lie just outside on either side.
    s.Reset(10, c.start);
    for (const Step& step : c.steps) s.Pick(step.index, step.mode);
    EXPECT_EQ(s.Selected(), c.selected);
    EXPECT_EQ(s.SelectedCount(), static_cast<std::int32_t>(c.selected.size()));
    EXPECT_EQ(s.Focus(), c.focus);
  }

  Selection all;
  all.Reset(5, 9);  // a current picture past the end is brought in
  EXPECT_EQ(all.Focus(), 4);
  all.SelectAll();
  EXPECT_EQ(all.Selected(), (std::vector<std::int32_t>{0, 1, 2, 3, 4}));
  Selection none;
  none.Reset(0, 3);
  // Index 0 is itself outside an empty overview, so the pick must select nothing.
  none.Pick(0, Selection::Mode::Replace);
  EXPECT_TRUE(none.Selected().empty());
}

}  // namespace
