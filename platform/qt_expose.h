// The system's repaint requests of a top-level window: each time the window is exposed
// (shown, restored, uncovered), a handler runs.
#pragma once

#include <functional>

class QWidget;

namespace platform {

// From the first time `window` is shown on, `onExposed` runs whenever it is exposed.
void WhenExposed(QWidget* window, std::function<void()> onExposed);

}  // namespace platform
