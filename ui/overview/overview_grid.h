// The overview's grid and its selection as plain C++: where each picture's cell lies for
// a view width, which cells a scrolled view shows, and how keys and clicks move and
// extend the selection. The window draws and scrolls; no Qt here.
#pragma once

#include <cstdint>
#include <vector>

namespace ui::overview {

// A cell: the thumbnail, its number under it, space around both. In logical pixels.
constexpr int kThumbWidth = 80;  // a quarter of a picture: whole-pixel steps at 1x, 2x, 4x
constexpr int kThumbHeight = 64;
constexpr int kCellWidth = 96;
constexpr int kCellHeight = 96;
constexpr int kThumbLeft = (kCellWidth - kThumbWidth) / 2;  // inside the cell
constexpr int kThumbTop = 6;
constexpr int kLabelTop = kThumbTop + kThumbHeight + 4;
constexpr int kLabelHeight = 16;
constexpr int kMargin = 8;  // around the whole grid

struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

struct Grid {
  std::int32_t count = 0;  // pictures
  int columns = 1;
  int left = kMargin;  // of the first column: the columns are centred in the view

  std::int32_t Rows() const { return count <= 0 ? 0 : (count + columns - 1) / columns; }
  // Height of the whole grid, margins included.
  std::int64_t ContentHeight() const;
  Rect Cell(std::int32_t index) const;
  // The picture whose cell holds (x, y) of the grid; -1 between and outside cells.
  std::int32_t IndexAt(int x, std::int64_t y) const;
};

// As many columns as fit `viewWidth` (at least one).
Grid MakeGrid(std::int32_t count, int viewWidth);

// Pictures [first, last) with any part in a view `viewHeight` high scrolled to `top`.
struct Range {
  std::int32_t first = 0;
  std::int32_t last = 0;
};
Range Visible(const Grid& grid, std::int64_t top, int viewHeight);

// Whole rows a view shows at once (at least one): what Page Up and Page Down move by.
int RowsPerPage(int viewHeight);

// The scroll position nearest to `top` that shows picture `index`'s cell whole (its top
// when the view is lower than a cell).
std::int64_t ScrollToShow(const Grid& grid, std::int32_t index, std::int64_t top, int viewHeight);

enum class Key { Left, Right, Up, Down, Home, End, PageUp, PageDown };

// Where `key` takes the selection from `current`: along the row, up and down a column, a
// page of `rowsPerPage` rows, to the ends. Down on the row above a shorter last row ends
// on the last picture; Page Up and Page Down stop in the first and last rows.
std::int32_t Moved(std::int32_t current, Key key, const Grid& grid, int rowsPerPage);

// Which pictures are selected, the one the keys move from (the focus) and where a range
// starts (the anchor).
class Selection {
 public:
  // `count` pictures, only `current` selected.
  void Reset(std::int32_t count, std::int32_t current);

  enum class Mode {
    Replace,   // click, arrow: only this one
    Toggle,    // Ctrl+click: this one in or out, the rest as they are
    Range,     // Shift+click, Shift+arrow: from the anchor to this one, only those
    AddRange,  // Ctrl+Shift+click: from the anchor to this one, added
    Focus,     // Ctrl+arrow: the focus moves, the selection stays
  };
  void Pick(std::int32_t index, Mode mode);
  void SelectAll();

  std::int32_t Count() const { return static_cast<std::int32_t>(m_selected.size()); }
  std::int32_t Focus() const { return m_focus; }
  std::int32_t Anchor() const { return m_anchor; }
  bool IsSelected(std::int32_t index) const;
  // The selected pictures in ascending order.
  std::vector<std::int32_t> Selected() const;
  std::int32_t SelectedCount() const;

 private:
  void SetRange(std::int32_t from, std::int32_t to, bool value);

  std::vector<bool> m_selected;
  std::int32_t m_focus = 0;
  std::int32_t m_anchor = 0;
};

}  // namespace ui::overview
