// Whether the program has a display to show its window on, found out before the GUI
// toolkit tries: Qt ends the process with an abort when no platform plugin can start.
#pragma once

#include <functional>
#include <string>

namespace platform {

// Reads an environment variable; nullptr when it is not set.
using Environment = std::function<const char*(const char*)>;

struct DisplayChoice {
  bool usable = false;
  // The Qt platform to ask for when only one kind of display can be reached and the
  // toolkit's own choice might take the other; empty: the toolkit chooses.
  std::string platform;
  // When not usable: why, in words ("no display to show the window on (...)").
  std::string problem;
};

// Looks at DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM and tries to connect to the
// displays they name. A QT_QPA_PLATFORM naming another platform (offscreen, vnc) is
// the user's choice and is not looked into.
DisplayChoice ChooseDisplay(const Environment& environment);

// The checks ChooseDisplay makes, each an empty text when the display can be reached,
// otherwise why not.
std::string TryXDisplay(const std::string& name);
std::string TryWaylandDisplay(const std::string& name, const char* runtimeDir);

}  // namespace platform
