/*
 * Computes the overview's layout and keeps its selection. MakeGrid fixes columns and left edge,
 * and the other functions convert between picture index, grid position and scroll position from
 * that Grid. Moved merely names the picture a key leads to; Selection::Pick applies it.
 * Selection::Reset has to run whenever the number of pictures changes, because its flags bound the
 * indexes Pick accepts.
 */
#include "ui/overview/overview_grid.h"

#include <algorithm>

namespace ui::overview {

std::int64_t Grid::ContentHeight() const {
  return static_cast<std::int64_t>(Rows()) * kCellHeight + 2 * kMargin;
}

// With 8 columns, picture 10 is in column 2 of row 1, at x left + 192 and y 8 + 96 = 104.
Rect Grid::Cell(std::int32_t index) const {
  Rect r;
  r.x = left + (index % columns) * kCellWidth;
  r.y = kMargin + (index / columns) * kCellHeight;
  r.width = kCellWidth;
  r.height = kCellHeight;
  return r;
}

std::int32_t Grid::IndexAt(int x, std::int64_t y) const {
  // Rejected before dividing: integer division rounds towards zero and would put points just
  // outside into column or row 0.
  if (x < left || y < kMargin) return -1;
  const int column = (x - left) / kCellWidth;
  if (column >= columns) return -1;
  const std::int64_t row = (y - kMargin) / kCellHeight;
  const std::int64_t index = row * columns + column;
  // The free places after the last picture of a short row yield -1 too.
  return index < count ? static_cast<std::int32_t>(index) : -1;
}

Grid MakeGrid(std::int32_t count, int viewWidth) {
  Grid grid;
  grid.count = std::max<std::int32_t>(count, 0);
  // A view 820 wide has (820 - 16) / 96 = 8 columns; they take 768, which leaves 26 on the left.
  grid.columns = std::max(1, (viewWidth - 2 * kMargin) / kCellWidth);
  // Fewer pictures than columns start at the left, as a full row does.
  grid.left = std::max(kMargin, (viewWidth - grid.columns * kCellWidth) / 2);
  return grid;
}

Range Visible(const Grid& grid, std::int64_t top, int viewHeight) {
  Range range;
  if (grid.count <= 0 || viewHeight <= 0) return range;
  // Scrolled to 200 with 300 lines in view, the first row is 192 / 96 = 2 and the last 491 / 96 =
  // 5, so 8 columns give pictures 16 up to 48, before the cap at the count.
  const std::int64_t firstRow = std::max<std::int64_t>(0, (top - kMargin) / kCellHeight);
  const std::int64_t bottom = top + viewHeight;  // the first line below the view
  const std::int64_t lastRow = std::max<std::int64_t>(0, (bottom - 1 - kMargin) / kCellHeight);
  range.first =
      static_cast<std::int32_t>(std::min<std::int64_t>(firstRow * grid.columns, grid.count));
  range.last =
      static_cast<std::int32_t>(std::min<std::int64_t>((lastRow + 1) * grid.columns, grid.count));
  return range;
}

int RowsPerPage(int viewHeight) { return std::max(1, viewHeight / kCellHeight); }

std::int64_t ScrollToShow(const Grid& grid, std::int32_t index, std::int64_t top, int viewHeight) {
  if (index < 0 || index >= grid.count) return top;
  const Rect cell = grid.Cell(index);
  // A cell above the view, or higher than it, is aligned at its top; one below is aligned at its
  // bottom. A cell from 104 to 200 in a view 150 high at 0 scrolls to 50.
  if (cell.y < top || viewHeight < cell.height) return cell.y;
  if (cell.y + cell.height > top + viewHeight) return cell.y + cell.height - viewHeight;
  return top;
}

std::int32_t Moved(std::int32_t current, Key key, const Grid& grid, int rowsPerPage) {
  const std::int32_t count = grid.count;
  if (count <= 0) return 0;
  current = std::clamp<std::int32_t>(current, 0, count - 1);
  const std::int32_t columns = grid.columns;
  const std::int32_t column = current % columns;
  // With 25 pictures in 8 columns the last row starts at 24. Down from 20 finds no 28 and lands on
  // 24; Down from 24 stays.
  const std::int32_t lastRowStart = (count - 1) / columns * columns;
  const std::int64_t page = static_cast<std::int64_t>(columns) * std::max(rowsPerPage, 1);
  switch (key) {
    case Key::Left: return std::max(current - 1, 0);
    case Key::Right: return std::min(current + 1, count - 1);
    case Key::Home: return 0;
    case Key::End: return count - 1;
    case Key::Up: return current >= columns ? current - columns : current;
    case Key::Down:
      if (current + columns < count) return current + columns;
      return current < lastRowStart ? count - 1 : current;
    case Key::PageUp:
      return current - page >= 0 ? static_cast<std::int32_t>(current - page) : column;
    case Key::PageDown:
      if (current + page < count) return static_cast<std::int32_t>(current + page);
      return std::min(lastRowStart + column, count - 1);
  }
  return current;
}

void Selection::Reset(std::int32_t count, std::int32_t current) {
  m_selected.assign(static_cast<std::size_t>(std::max<std::int32_t>(count, 0)), false);
  if (count <= 0) {
    // With no pictures the focus is still 0, which is then no valid index, so callers check the
    // count.
    m_focus = m_anchor = 0;
    return;
  }
  m_focus = m_anchor = std::clamp<std::int32_t>(current, 0, count - 1);
  m_selected[static_cast<std::size_t>(m_focus)] = true;
}

void Selection::SetRange(std::int32_t from, std::int32_t to, bool value) {
  // The anchor may lie after the picked picture. Both ends must be valid indexes, as nothing is
  // checked here.
  if (from > to) std::swap(from, to);
  for (std::int32_t i = from; i <= to; ++i) m_selected[static_cast<std::size_t>(i)] = value;
}

// Range and AddRange leave the anchor alone, so further picks extend from the same place: with the
// anchor at 3, a Range to 7 and then to 5 leaves 3 to 5 selected.
void Selection::Pick(std::int32_t index, Mode mode) {
  if (index < 0 || index >= Count()) return;
  switch (mode) {
    case Mode::Replace:
      std::fill(m_selected.begin(), m_selected.end(), false);
      m_selected[static_cast<std::size_t>(index)] = true;
      m_anchor = index;
      break;
    case Mode::Toggle:
      m_selected[static_cast<std::size_t>(index)] = !m_selected[static_cast<std::size_t>(index)];
      m_anchor = index;
      break;
    case Mode::Range:
      std::fill(m_selected.begin(), m_selected.end(), false);
      SetRange(m_anchor, index, true);
      break;
    case Mode::AddRange: SetRange(m_anchor, index, true); break;
    case Mode::Focus: break;
  }
  m_focus = index;
}

void Selection::SelectAll() { std::fill(m_selected.begin(), m_selected.end(), true); }

bool Selection::IsSelected(std::int32_t index) const {
  return index >= 0 && index < Count() && m_selected[static_cast<std::size_t>(index)];
}

std::vector<std::int32_t> Selection::Selected() const {
  std::vector<std::int32_t> selected;
  for (std::int32_t i = 0; i < Count(); ++i) {
    if (m_selected[static_cast<std::size_t>(i)]) selected.push_back(i);
  }
  return selected;
}

std::int32_t Selection::SelectedCount() const {
  return static_cast<std::int32_t>(std::count(m_selected.begin(), m_selected.end(), true));
}

}  // namespace ui::overview
