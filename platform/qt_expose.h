// The system's repaint requests of a top-level window: each time the window is exposed
// (shown, restored, uncovered), a handler runs, and the whole window is drawn again.
#pragma once

#include <functional>

class QWidget;

namespace platform {

// From the first time `window` is shown on, `onExposed` runs whenever it is exposed.
void WhenExposed(QWidget* window, std::function<void()> onExposed);

// From now on every top-level window that the window system exposes (shown, uncovered,
// reconfigured, given new decorations) is drawn again whole, every widget in it. Qt on
// its own only hands over the pixels it kept, which the window system may have dropped
// with the old buffer: the drawing surfaces are drawn again by their owners, and the
// controls over them would stay as the new buffer has them. Once per application; each
// surface widget calls it.
void RedrawWindowsWhenExposed();

}  // namespace platform
