/*
 * Draws an etched frame as a dark and a light rectangle, one pixel apart.
 */
#include "ui/static_control.h"

#include <QPainter>
#include <QPalette>
#include <QRect>

void PaintEtchedFrame(QPainter& painter, const QRect& area, const QPalette& palette) {
  // Last column and row: width 10 gives r = 9, with the dark right edge at 8 and the light one at
  // 9. Drawing starts at (0, 0), whatever the area's own position.
  const int r = area.width() - 1, b = area.height() - 1;
  painter.setPen(palette.color(QPalette::Dark));
  painter.drawLine(0, 0, r - 1, 0);
  painter.drawLine(0, 0, 0, b - 1);
  painter.drawLine(r - 1, 1, r - 1, b - 1);
  painter.drawLine(1, b - 1, r - 1, b - 1);
  painter.setPen(palette.color(QPalette::Light));
  painter.drawLine(1, 1, r - 2, 1);
  painter.drawLine(1, 1, 1, b - 2);
  painter.drawLine(r, 0, r, b);
  painter.drawLine(0, b, r, b);
}
