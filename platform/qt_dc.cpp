/*
 * Keeps what was drawn in an image, so that painting the widget is only a copy from it. CDC draws
 * straight into that image and its destructor asks for the repaint, while a resize or a new pixel
 * ratio swaps in a fresh image with the old content carried over. Positions are logical pixels
 * except in DrawDeviceImage.
 */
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
  if (devicePixelRatioF() != m_surface.devicePixelRatio()) {
    // Moved to a screen of another resolution: the owner draws everything again.
    Remake(size(), devicePixelRatioF());
    // Comes before the copy below, so that what a directly connected owner redraws is shown by
    // this same paint.
    emit resolutionChanged();
  }
  QPainter painter(this);
  const QRect area = event->rect();
  const qreal r = m_surface.devicePixelRatio();
  // The source rectangle is in device pixels: at ratio 1.5, logical x 10 and width 20 read from
  // 15, 30 wide.
  painter.drawImage(QRectF(area), m_surface,
                    QRectF(area.x() * r, area.y() * r, area.width() * r, area.height() * r));
}

void SurfaceWidget::resizeEvent(QResizeEvent* event) {
  Remake(event->size(), devicePixelRatioF());
  QWidget::resizeEvent(event);
}

void SurfaceWidget::Remake(const QSize& size, qreal ratio) {
  QImage grown(size * ratio, QImage::Format_RGB32);
  // Must precede the painter, which then works in logical pixels: the old content keeps its
  // logical size even if its ratio differed.
  grown.setDevicePixelRatio(ratio);
  grown.fill(palette().color(QPalette::Window));
  if (!m_surface.isNull()) {
    QPainter painter(&grown);
    painter.drawImage(0, 0, m_surface);
  }
  m_surface = grown;
}

// Points at the widget's own image member, which Remake assigns into, so a resize keeps the
// pointer valid; the widget must outlive the CDC.
CDC::CDC(SurfaceWidget* window, bool printing)
    : m_window(window), m_target(window ? &window->Surface() : nullptr), m_printing(printing) {}

CDC::CDC(QImage* image, bool printing) : m_target(image), m_printing(printing) {}

CDC::~CDC() {
  if (m_window) m_window->update();
}

qreal CDC::DeviceScale() const {
  return m_target && !m_target->isNull() ? m_target->devicePixelRatio() : 1.0;
}

void CDC::DrawDeviceImage(const QPoint& topLeft, const QImage& image, const QRect& source) {
  if (!m_target || m_target->isNull() || image.isNull()) return;
  QPainter painter(m_target);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  const qreal scale = m_target->devicePixelRatio();
  if (scale == 1.0) {
    painter.drawImage(topLeft, image, source);
    return;
  }
  // Undo the target's own scaling, so that a pixel of `image` is one pixel of the target.
  painter.scale(1.0 / scale, 1.0 / scale);
  painter.drawImage(topLeft, image, source);
}

void CDC::FrameRect(const QRect& rect, const QColor& color) {
  if (!m_target || m_target->isNull() || rect.width() <= 0 || rect.height() <= 0) return;
  QPainter painter(m_target);
  // The far edges lie inside the rectangle: left 10 and width 5 give r = 14.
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
