// Where the picture window opens: wholly on the screen the reader window is on, beside it
// where there is room. Plain C++ of rectangles in the screen's logical pixels.
#pragma once

namespace ui::picture_window::placement {

struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
  int Right() const { return x + width; }    // one past the last column
  int Bottom() const { return y + height; }  // one past the last row
};

inline bool operator==(const Rect& a, const Rect& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// The window's outer rectangle for an outer size of `wanted` (at least `least`) on the
// screen's free area `screen`, the reader window's outer rectangle being `reader`. The
// size is at least `least` and cut to the screen;
// then the first of these that lies wholly on the screen: right of the reader, left of
// it, below it, above it, `gap` pixels away and lined up with its top or left edge as far
// as the screen allows; failing all, over the reader, centred on it and moved onto the
// screen. No edge is ever off the screen while the screen can hold the window.
Rect Place(const Rect& screen, const Rect& reader, int wantedWidth, int wantedHeight,
           int leastWidth, int leastHeight, int gap);

}  // namespace ui::picture_window::placement
