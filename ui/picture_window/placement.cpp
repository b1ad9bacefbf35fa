/*
 * Chooses an outer rectangle for a new window: the size is settled first, then four places beside
 * the reader are tried in order, and the centre over it is the fallback.
 */
#include "ui/picture_window/placement.h"

#include <algorithm>

namespace ui::picture_window::placement {
namespace {

// `start` moved so that `extent` from it lies within from..from + room, as far as it can.
int Within(int start, int extent, int from, int room) {
  // The outer max wins when `extent` is larger than `room`, so the start edge stays visible and
  // the far edge runs over.
  return std::max(from, std::min(start, from + room - extent));
}

bool Inside(const Rect& r, const Rect& screen) {
  return r.x >= screen.x && r.y >= screen.y && r.Right() <= screen.Right() &&
         r.Bottom() <= screen.Bottom();
}

}  // namespace

Rect Place(const Rect& screen, const Rect& reader, int wantedWidth, int wantedHeight,
           int leastWidth, int leastHeight, int gap) {
  Rect r;
  // The screen's limit is applied last and so beats the least size.
  r.width = std::min(std::max(wantedWidth, leastWidth), screen.width);
  r.height = std::min(std::max(wantedHeight, leastHeight), screen.height);
  const int top = Within(reader.y, r.height, screen.y, screen.height);
  const int left = Within(reader.x, r.width, screen.x, screen.width);
  const Rect beside[] = {
      {reader.Right() + gap, top, r.width, r.height},
      {reader.x - gap - r.width, top, r.width, r.height},
      {left, reader.Bottom() + gap, r.width, r.height},
      {left, reader.y - gap - r.height, r.width, r.height},
  };
  // The array's order is the order of preference.
  for (const Rect& candidate : beside) {
    if (Inside(candidate, screen)) return candidate;
  }
  r.x = Within(reader.x + (reader.width - r.width) / 2, r.width, screen.x, screen.width);
  r.y = Within(reader.y + (reader.height - r.height) / 2, r.height, screen.y, screen.height);
  return r;
}

}  // namespace ui::picture_window::placement
