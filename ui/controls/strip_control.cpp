#include "ui/controls/strip_control.h"

#include <QMouseEvent>
#include <QPainter>

CStripControl::CStripControl(QWidget* parent) : platform::SurfaceWidget(parent) {}

void CStripControl::paintEvent(QPaintEvent* event) {
  platform::SurfaceWidget::paintEvent(event);
  QPainter painter(this);
  painter.setPen(QColor(255, 255, 255));
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void CStripControl::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    event->accept();
    emit clicked();
    return;
  }
  platform::SurfaceWidget::mousePressEvent(event);
}

void CStripControl::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }
