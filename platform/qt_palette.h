// The light palette the windows and their artwork are drawn for: grey button faces
// (239, 239, 239), black text, white fields. The reader window, the about box and the
// message boxes keep it whatever colours the desktop gives the application, so that a
// dark scheme cannot leave half a window dark around white artwork.
#pragma once

#include <QPalette>

class QWidget;

namespace platform {

// Every role of every colour group set, so that nothing of it falls back to the
// application's palette.
QPalette LightPalette();

// Gives `window` the light palette; its controls take it from there.
void UseLightPalette(QWidget* window);

}  // namespace platform
