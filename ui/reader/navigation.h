// The moves of the viewer's position through a database, as plain functions: the current
// picture, the first picture of the strip and the number of pictures in, the new position
// out. The window applies a move, draws, and handles pictures that fail to load.
#pragma once

#include <cstdint>

namespace ui::reader::navigation {

constexpr std::int32_t kSlots = 9;      // thumbnails in the strip
constexpr std::int32_t kStripStep = 8;  // pictures a strip button moves by

struct Position {
  std::int32_t count = 0;
  std::int32_t current = 0;
  std::int32_t firstVisible = 0;
};

inline bool operator==(const Position& a, const Position& b) {
  return a.count == b.count && a.current == b.current && a.firstVisible == b.firstVisible;
}

// The current picture lies in the strip's window of nine.
bool InStrip(const Position& p);

// The strip with the current picture in its middle slot, or showing the first or the last
// nine pictures near the ends (with fewer than nine pictures that start is negative).
Position CenterStrip(Position p);

// One picture on, or back; at the last or first picture the position stays.
Position Next(Position p);
Position Previous(Position p);
// The first and the last picture.
Position First(Position p);
Position Last(Position p);

// The strip moved eight pictures to the left or right, kept within the database; with
// fewer than nine pictures moving right does nothing.
Position StripLeft(Position p);
Position StripRight(Position p);

// The carried-over positions brought inside a database of `count` pictures.
Position Reopened(Position p, std::int32_t count);

}  // namespace ui::reader::navigation

namespace ui::reader::navigation {

// Whole wheel notches in `delta` (120 units each) added to what was left over from
// before; the part of a notch that remains is kept in `remainder` for the next event.
int WheelNotches(int& remainder, int delta);

}  // namespace ui::reader::navigation
