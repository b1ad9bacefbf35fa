/*
 * Draws the etched edge as eight filled strips: a shadow ring, a light line inside its top and
 * left, and a light line outside its right and bottom.
 */
#include "ui/controls/static_control.h"

#include <QPainter>
#include <QPalette>
#include <QRect>
#include <QWidget>

#include "platform/qt_dc.h"

namespace ui::controls {

void PaintEtchedFrame(QPainter& painter, const QWidget& widget, const QRect& area,
                      const QPalette& palette) {
  // The strips include both end points. For a width of 10, r is 9, so the shadow's right edge is x
  // 8 and the light one x 9.
  const int r = area.width() - 1, b = area.height() - 1;
  const QColor shadow = palette.color(QPalette::Dark);
  const QColor light = palette.color(QPalette::Light);
  // Each edge one logical pixel wide, on the device pixels that what lies inside leaves it.
  auto line = [&](int x0, int y0, int x1, int y1, const QColor& color) {
    platform::FillLogicalPixels(painter, &widget, QRect(QPoint(x0, y0), QPoint(x1, y1)), color);
  };
  line(0, 0, r - 1, 0, shadow);
  line(0, 0, 0, b - 1, shadow);
  line(r - 1, 1, r - 1, b - 1, shadow);
  line(1, b - 1, r - 1, b - 1, shadow);
  line(1, 1, r - 2, 1, light);
  line(1, 1, 1, b - 2, light);
  line(r, 0, r, b, light);
  line(0, b, r, b, light);
}

}  // namespace ui::controls
