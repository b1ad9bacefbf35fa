// The moves of the viewer's position through a database, as plain functions: the current
// picture, the first picture of the strip and the number of pictures in, the new position
// out. The window applies a move, draws, and handles pictures that fail to load.
#pragma once

#include <cstdint>
#include <functional>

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

// The picture window's steps: from `current` on (`forward`) or back, the nearest picture
// of the `count` for which `readable` holds, and the pictures passed over on the way
// (passedFrom..passedTo, both included, in the order met; none when passedFrom is -1).
// Without a readable one in that direction `target` is -1 and every picture checked is
// passed over. `current` may lie outside the database (carried over from a larger one).
struct Readable {
  std::int32_t target = -1;
  std::int32_t passedFrom = -1;
  std::int32_t passedTo = -1;
};
Readable NextReadable(std::int32_t current, std::int32_t count, bool forward,
                      const std::function<bool(std::int32_t)>& readable);

// The carried-over positions brought inside a database of `count` pictures.
Position Reopened(Position p, std::int32_t count);

}  // namespace ui::reader::navigation

namespace ui::reader::navigation {

// Whole wheel notches in `delta` (120 units each) added to what was left over from
// before; the part of a notch that remains is kept in `remainder` for the next event.
int WheelNotches(int& remainder, int delta);

}  // namespace ui::reader::navigation
