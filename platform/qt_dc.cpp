#include "platform/qt_dc.h"

#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>

namespace platform {

SurfaceWidget::SurfaceWidget(QWidget* parent) : QWidget(parent) {}

void SurfaceWidget::EraseSurface(const QColor& color) {
  m_surface.fill(color);
  update();
}

void SurfaceWidget::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.drawImage(event->rect().topLeft(), m_surface, event->rect());
}

void SurfaceWidget::resizeEvent(QResizeEvent* event) {
  QImage grown(event->size(), QImage::Format_RGB32);
  grown.fill(palette().color(QPalette::Window));
  if (!m_surface.isNull()) {
    QPainter painter(&grown);
    painter.drawImage(0, 0, m_surface);
  }
  m_surface = grown;
  QWidget::resizeEvent(event);
}

CDC::CDC(SurfaceWidget* window, bool printing)
    : m_window(window), m_target(window ? &window->Surface() : nullptr), m_printing(printing) {}

CDC::CDC(QImage* image, bool printing) : m_target(image), m_printing(printing) {}

CDC::~CDC() {
  if (m_window) m_window->update();
}

void CDC::DrawImage(const QPoint& topLeft, const QImage& image) {
  if (!m_target || m_target->isNull() || image.isNull()) return;
  QPainter painter(m_target);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.drawImage(topLeft, image);
}

void CDC::DrawImage(const QPoint& topLeft, const QImage& image, const QRect& source) {
  if (!m_target || m_target->isNull() || image.isNull()) return;
  QPainter painter(m_target);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.drawImage(topLeft, image, source);
}

void CDC::FrameRect(const QRect& rect, const QColor& color) {
  if (!m_target || m_target->isNull() || rect.width() <= 0 || rect.height() <= 0) return;
  QPainter painter(m_target);
  const int l = rect.left(), t = rect.top(), r = rect.left() + rect.width() - 1,
            b = rect.top() + rect.height() - 1;
  painter.fillRect(QRect(QPoint(l, t), QPoint(r, t)), color);
  painter.fillRect(QRect(QPoint(l, b), QPoint(r, b)), color);
  painter.fillRect(QRect(QPoint(l, t), QPoint(l, b)), color);
  painter.fillRect(QRect(QPoint(r, t), QPoint(r, b)), color);
}

void CDC::FillRect(const QRect& rect, const QColor& color) {
  if (!m_target || m_target->isNull()) return;
  QPainter painter(m_target);
  painter.fillRect(rect, color);
}

}  // namespace platform
