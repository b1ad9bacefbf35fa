/*
 * Position arithmetic without any drawing: each move takes a Position by value and returns the
 * changed copy. Moves of the current picture leave firstVisible alone, so InStrip can turn false
 * until CenterStrip runs. NextReadable and WheelNotches work on plain numbers instead.
 */
#include "ui/reader/navigation.h"

#include <algorithm>

namespace ui::reader::navigation {

bool InStrip(const Position& p) {
  return p.firstVisible <= p.current && p.current < p.firstVisible + kSlots;
}

Position CenterStrip(Position p) {
  if (p.current - 4 < 0) {
    p.firstVisible = 0;
  } else if (p.current + 5 > p.count) {
    // With 20 pictures and current 17, 22 exceeds 20, so the strip starts at 11 and ends at 19.
    p.firstVisible = p.count - kSlots;
  } else {
    p.firstVisible = p.current - 4;
  }
  return p;
}

Position Next(Position p) {
  if (p.current < p.count - 1) ++p.current;
  return p;
}

Position Previous(Position p) {
  if (p.current > 0) --p.current;
  return p;
}

Position First(Position p) {
  if (p.count > 0) p.current = 0;
  return p;
}

Position Last(Position p) {
  if (p.count > 0) p.current = p.count - 1;
  return p;
}

Position StripLeft(Position p) {
  p.firstVisible = std::max(p.firstVisible - kStripStep, 0);
  return p;
}

Position StripRight(Position p) {
  if (p.count < kSlots) return p;
  p.firstVisible = std::min(p.firstVisible + kStripStep, p.count - kSlots);
  return p;
}

Readable NextReadable(std::int32_t current, std::int32_t count, bool forward,
                      const std::function<bool(std::int32_t)>& readable) {
  Readable r;
  if (count <= 0) return r;
  const std::int32_t step = forward ? 1 : -1;
  // Clamped for a stale current: with 10 pictures and current 25, going back starts at 9.
  std::int32_t n = forward ? std::max(current + 1, 0) : std::min(current - 1, count - 1);
  for (; n >= 0 && n < count; n += step) {
    if (readable(n)) {
      r.target = n;
      return r;
    }
    // Set once, at the first failure; -1 can mean "none" because n is never negative here.
    if (r.passedFrom < 0) r.passedFrom = n;
    r.passedTo = n;
  }
  return r;
}

Position Reopened(Position p, std::int32_t count) {
  p.count = count;
  if (count > 0) p.current = std::clamp(p.current, 0, count - 1);
  // The inner max keeps the upper bound from falling below 0, which std::clamp requires.
  p.firstVisible = std::clamp(p.firstVisible, 0, std::max(0, count - kSlots));
  return p;
}

}  // namespace ui::reader::navigation

namespace ui::reader::navigation {

int WheelNotches(int& remainder, int delta) {
  constexpr int kNotch = 120;
  const long long total = static_cast<long long>(remainder) + delta;
  const long long notches = total / kNotch;  // toward zero: a partial turn is kept
  // The remainder keeps its sign: 100 left plus 50 gives one notch and 30.
  remainder = static_cast<int>(total - notches * kNotch);
  return static_cast<int>(notches);
}

}  // namespace ui::reader::navigation
