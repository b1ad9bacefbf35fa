// Static control styles, as the dialog templates write them (the kind in the low five
// bits, flags above), and the painting the framed kinds share.
#pragma once

class QPainter;
class QPalette;
class QRect;
class QWidget;

constexpr unsigned SS_LEFT = 0x0;
constexpr unsigned SS_CENTER = 0x1;
constexpr unsigned SS_RIGHT = 0x2;
constexpr unsigned SS_WHITERECT = 0x6;
constexpr unsigned SS_WHITEFRAME = 0x9;
constexpr unsigned SS_BITMAP = 0xE;
constexpr unsigned SS_ETCHEDFRAME = 0x12;
constexpr unsigned SS_TYPEMASK = 0x1F;
constexpr unsigned SS_NOPREFIX = 0x80;
constexpr unsigned SS_NOTIFY = 0x100;
constexpr unsigned SS_CENTERIMAGE = 0x200;
constexpr unsigned SS_RIGHTJUST = 0x400;
constexpr unsigned SS_REALSIZEIMAGE = 0x800;

namespace ui::controls {

// An etched frame around `area` (at 0, 0) of `widget`: two pixels of edge, the shadow
// outside at the top and left, the light inside; the interior is left as it is. At any
// device pixel ratio the edges keep to the device pixels of their own logical pixels.
void PaintEtchedFrame(QPainter& painter, const QWidget& widget, const QRect& area,
                      const QPalette& palette);

}  // namespace ui::controls
