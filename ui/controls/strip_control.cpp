/*
 * Lets the surface paint itself, then lays a white frame over it, and turns left presses into
 * clicked().
 */
#include "ui/controls/strip_control.h"

#include <QMouseEvent>
#include <QPainter>

namespace ui::controls {

StripControl::StripControl(QWidget* parent) : platform::SurfaceWidget(parent) {}

void StripControl::paintEvent(QPaintEvent* event) {
  platform::SurfaceWidget::paintEvent(event);
  QPainter painter(this);
  painter.setPen(QColor(255, 255, 255));
  // A one-pixel pen draws one pixel beyond the rectangle's size, hence the shrinking by one.
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void StripControl::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    event->accept();
    emit clicked();
    return;
  }
  platform::SurfaceWidget::mousePressEvent(event);
}

void StripControl::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }

}  // namespace ui::controls
