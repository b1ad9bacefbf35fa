// Where the picture window puts the picture: a whole multiple of its size in device
// pixels, centred where it is smaller than the view and scrolled where it is larger.
// Plain functions of the sizes involved.
#pragma once

namespace ui::picture_window::zoom {

constexpr int kLeast = 1;
constexpr int kMost = 16;

// The largest multiple (kLeast..kMost) at which a picture of pictureW x pictureH fits in
// viewW x viewH; kLeast when not even that fits.
int FitMultiple(int viewW, int viewH, int pictureW, int pictureH);

// One step up or down from `multiple`, kept within kLeast..kMost.
int Larger(int multiple);
int Smaller(int multiple);

// Steps for a wheel turn of `delta` eighths of a degree plus what was left of the last
// turns in `remainder` (a notch is 120): positive turns away from the user.
int WheelSteps(int& remainder, int delta);

// One axis of the placement: the picture's side (`extent` device pixels) in a view side
// of `view`. A picture that fits is centred and cannot scroll; a larger one starts at
// -scroll, with scroll kept within 0..extent - view.
struct Axis {
  int offset = 0;     // where the picture's first pixel lands in the view
  int scrollMax = 0;  // 0 when it fits
  int scroll = 0;     // the scroll position used
};
Axis Place(int view, int extent, int scroll);

// The scroll position that keeps the picture point under view position `at` there when
// the multiple changes from `from` to `to`, for an axis placed as `before`.
int ScrollKeeping(const Axis& before, int at, int from, int to, int view, int side);

}  // namespace ui::picture_window::zoom

namespace ui::picture_window::zoom {

// Whether the multiple chosen with + / - (or Ctrl+wheel) still holds. Resizing the
// window by hand keeps it; a change of the window's state (maximised, full screen, back
// to normal) drops it and the window fits again. A multiple chosen after such a change,
// even before the window has taken its new size, holds through that resize and every
// later one, until the next change of state or until 0 fits again.
class Choice {
 public:
  int Fixed() const { return m_fixed; }  // 0 while fitting
  void Chosen(int multiple) { m_fixed = multiple; }
  void Fit() { m_fixed = 0; }
  void StateChanged() { m_fixed = 0; }
  void Resized() {}

 private:
  int m_fixed = 0;
};

}  // namespace ui::picture_window::zoom
