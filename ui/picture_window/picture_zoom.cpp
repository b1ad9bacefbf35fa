/*
 * Works out multiples, wheel steps and positions from plain sizes; the only state is the remainder
 * a caller passes to WheelSteps(). An Axis from Place() is what ScrollKeeping() needs as the
 * placement before a zoom.
 */
#include "ui/picture_window/picture_zoom.h"

#include <algorithm>
#include <cstdint>

namespace ui::picture_window::zoom {

int FitMultiple(int viewW, int viewH, int pictureW, int pictureH) {
  if (pictureW <= 0 || pictureH <= 0) return kLeast;
  const int fit = std::min(viewW / pictureW, viewH / pictureH);
  return std::clamp(fit, kLeast, kMost);
}

int Larger(int multiple) { return std::clamp(multiple + 1, kLeast, kMost); }
int Smaller(int multiple) { return std::clamp(multiple - 1, kLeast, kMost); }

int WheelSteps(int& remainder, int delta) {
  constexpr int kNotch = 120;
  // A remainder of 100 and a turn of 50 give one step and leave 30; the 64-bit sum cannot
  // overflow.
  const std::int64_t total = std::int64_t{remainder} + delta;
  const std::int64_t steps = total / kNotch;  // toward zero: a part notch waits
  remainder = static_cast<int>(total - steps * kNotch);
  return static_cast<int>(std::clamp<std::int64_t>(steps, -kMost, kMost));
}

Axis Place(int view, int extent, int scroll) {
  Axis axis;
  if (extent <= view) {
    axis.offset = (view - extent) / 2;
    return axis;
  }
  axis.scrollMax = extent - view;
  axis.scroll = std::clamp(scroll, 0, axis.scrollMax);
  axis.offset = -axis.scroll;
  return axis;
}

int ScrollKeeping(const Axis& before, int at, int from, int to, int view, int side) {
  if (from <= 0) return 0;
  // The picture position under `at`, in picture pixels times `from`.
  const std::int64_t under = std::int64_t{at} - before.offset;
  // With offset 0, `at` 100 and a change from 2 to 3, the point moves to 150, so the scroll
  // becomes 50.
  const std::int64_t moved = under * to / from;
  const std::int64_t extent = std::int64_t{side} * to;
  if (extent <= view) return 0;
  return static_cast<int>(std::clamp<std::int64_t>(moved - at, 0, extent - view));
}

}  // namespace ui::picture_window::zoom
