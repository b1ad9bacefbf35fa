#include "ui/picture_window/picture_window.h"

#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "ui/common/clipboard_drag.h"

namespace ui::picture_window {

PictureWindow::PictureWindow(QWidget* owner) : QAbstractScrollArea(owner) {
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
  setFrameShape(QFrame::NoFrame);
  setFocusPolicy(Qt::StrongFocus);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // The view paints every pixel itself.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  viewport()->setAutoFillBackground(false);
  // Twice the picture's size where the screen has room for it.
  QSize size(2 * 320, 2 * 256);
  if (QScreen* screen = owner ? owner->screen() : nullptr) {
    size = size.boundedTo(screen->availableGeometry().size() * 9 / 10);
  }
  resize(size);
  new common::DragStarter(
      viewport(),
      [this] {
        if (m_picture.IsNull()) return QRect();
        const qreal r = devicePixelRatioF();
        const int m = Multiple();
        const QPoint at = PictureOffset();
        return QRectF(at.x() / r, at.y() / r, m_picture.pixels.width() * m / r,
                      m_picture.pixels.height() * m / r)
            .toAlignedRect();
      },
      [this] { common::DragPicture(this, m_picture); });
}

void PictureWindow::SetPicture(const common::ShownPicture& picture) {
  if (picture.IsNull() && picture.missing.isEmpty()) return;
  const bool resized = m_picture.pixels.size() != picture.pixels.size();
  m_picture = picture;
  const QString title = picture.IsNull() ? picture.missing
                                         : QStringLiteral("%1 (%2 of %3)")
                                               .arg(picture.Name())
                                               .arg(picture.number)
                                               .arg(picture.count);
  setWindowTitle(title);
  viewport()->setAccessibleName(title);
  if (resized) UpdateScrollBars();
  m_frameValid = false;
  viewport()->update();
}

QSize PictureWindow::ViewSize() const {
  const qreal r = devicePixelRatioF();
  return QSize(static_cast<int>(std::lround(viewport()->width() * r)),
               static_cast<int>(std::lround(viewport()->height() * r)));
}

int PictureWindow::Multiple() const {
  if (m_fixed != 0) return m_fixed;
  if (m_picture.IsNull()) return zoom::kLeast;
  const QSize view = ViewSize();
  return zoom::FitMultiple(view.width(), view.height(), m_picture.pixels.width(),
                           m_picture.pixels.height());
}

QPoint PictureWindow::PictureOffset() const {
  if (m_picture.IsNull()) return QPoint();
  const QSize view = ViewSize();
  const int m = Multiple();
  const zoom::Axis x =
      zoom::Place(view.width(), m_picture.pixels.width() * m, horizontalScrollBar()->value());
  const zoom::Axis y =
      zoom::Place(view.height(), m_picture.pixels.height() * m, verticalScrollBar()->value());
  return QPoint(x.offset, y.offset);
}

void PictureWindow::ZoomIn() {
  const QSize view = ViewSize();
  SetMultiple(zoom::Larger(Multiple()), QPoint(view.width() / 2, view.height() / 2));
}

void PictureWindow::ZoomOut() {
  const QSize view = ViewSize();
  SetMultiple(zoom::Smaller(Multiple()), QPoint(view.width() / 2, view.height() / 2));
}

void PictureWindow::ZoomToFit() {
  const QSize view = ViewSize();
  SetMultiple(0, QPoint(view.width() / 2, view.height() / 2));
}

// `multiple` 0 fits; the picture point under `keep` (device pixels of the view) stays.
void PictureWindow::SetMultiple(int multiple, QPoint keep) {
  const int before = Multiple();
  const QSize view = ViewSize();
  const QSize side = m_picture.IsNull() ? QSize(320, 256) : m_picture.pixels.size();
  const zoom::Axis x =
      zoom::Place(view.width(), side.width() * before, horizontalScrollBar()->value());
  const zoom::Axis y =
      zoom::Place(view.height(), side.height() * before, verticalScrollBar()->value());
  m_fixed = multiple;
  const int after = Multiple();
  const int scrollX = zoom::ScrollKeeping(x, keep.x(), before, after, view.width(), side.width());
  const int scrollY = zoom::ScrollKeeping(y, keep.y(), before, after, view.height(), side.height());
  UpdateScrollBars();
  m_updatingBars = true;
  horizontalScrollBar()->setValue(scrollX);
  verticalScrollBar()->setValue(scrollY);
  m_updatingBars = false;
  m_frameValid = false;
  viewport()->update();
}

void PictureWindow::UpdateScrollBars() {
  m_updatingBars = true;
  const QSize view = ViewSize();
  const int m = Multiple();
  const QSize side = m_picture.IsNull() ? QSize() : m_picture.pixels.size() * m;
  const qreal r = devicePixelRatioF();
  horizontalScrollBar()->setRange(0, std::max(0, side.width() - view.width()));
  verticalScrollBar()->setRange(0, std::max(0, side.height() - view.height()));
  horizontalScrollBar()->setPageStep(std::max(1, view.width()));
  verticalScrollBar()->setPageStep(std::max(1, view.height()));
  horizontalScrollBar()->setSingleStep(static_cast<int>(std::lround(40 * r)));
  verticalScrollBar()->setSingleStep(static_cast<int>(std::lround(40 * r)));
  m_updatingBars = false;
}

void PictureWindow::ToggleFullScreen() {
  if (isFullScreen()) {
    if (m_wasMaximized) {
      showMaximized();
    } else {
      showNormal();
    }
    return;
  }
  m_wasMaximized = isMaximized();
  showFullScreen();
}

void PictureWindow::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateScrollBars();
  m_frameValid = false;
}

void PictureWindow::scrollContentsBy(int, int) {
  m_frameValid = false;
  if (!m_updatingBars) viewport()->update();
}

void PictureWindow::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Copy)) {
    common::CopyPicture(m_picture);
    return;
  }
  const Qt::KeyboardModifiers mods = event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
  if (mods == Qt::NoModifier) {
    switch (event->key()) {
      case Qt::Key_Right: emit stepRequested(Step::Next); return;
      case Qt::Key_Left: emit stepRequested(Step::Previous); return;
      case Qt::Key_Home: emit stepRequested(Step::First); return;
      case Qt::Key_End: emit stepRequested(Step::Last); return;
      case Qt::Key_Plus:
      case Qt::Key_Equal: ZoomIn(); return;
      case Qt::Key_Minus: ZoomOut(); return;
      case Qt::Key_0: ZoomToFit(); return;
      case Qt::Key_F11: ToggleFullScreen(); return;
      case Qt::Key_Escape:
        if (isFullScreen()) {
          ToggleFullScreen();
        } else {
          close();
        }
        return;
      default: break;
    }
  }
  QAbstractScrollArea::keyPressEvent(event);
}

void PictureWindow::wheelEvent(QWheelEvent* event) {
  if (!(event->modifiers() & Qt::ControlModifier)) {
    QAbstractScrollArea::wheelEvent(event);
    return;
  }
  event->accept();
  const QPoint delta = event->angleDelta();
  const int steps = zoom::WheelSteps(m_wheel, delta.y() != 0 ? delta.y() : delta.x());
  if (steps == 0) return;
  const qreal r = devicePixelRatioF();
  const QPoint at = (event->position() * r).toPoint();
  int multiple = Multiple();
  for (int k = 0; k < std::abs(steps); ++k)
    multiple = steps > 0 ? zoom::Larger(multiple) : zoom::Smaller(multiple);
  SetMultiple(multiple, at);
}

void PictureWindow::paintEvent(QPaintEvent* event) {
  const qreal r = devicePixelRatioF();
  if (!m_frameValid || m_composedFor != ViewSize() || m_composedRatio != r) Compose();
  QPainter painter(viewport());
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  // In device pixels: the picture's pixels land on the screen's one for one.
  painter.setTransform(QTransform::fromScale(1 / r, 1 / r));
  const QRect area = event->rect();
  const QRect exposed =
      QRectF(area.x() * r, area.y() * r, area.width() * r, area.height() * r).toAlignedRect();
  const QRegion around = QRegion(exposed) - QRegion(m_frameRect);
  for (const QRect& part : around) painter.fillRect(part, Background());
  const QRect shown = exposed & m_frameRect;
  if (!shown.isEmpty())
    painter.drawImage(shown.topLeft(), m_frame, shown.translated(-m_frameRect.topLeft()));
  if (m_picture.IsNull() && !m_picture.missing.isEmpty()) {
    painter.resetTransform();
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setPen(LineColour());
    painter.drawText(viewport()->rect(), Qt::AlignCenter | Qt::TextWordWrap, m_picture.missing);
  }
}

// The visible part of the picture in device pixels, every picture pixel a block of
// multiple x multiple pixels: each row of blocks is made once and copied down.
void PictureWindow::Compose() {
  const QSize view = ViewSize();
  m_composedFor = view;
  m_composedRatio = devicePixelRatioF();
  m_frameValid = true;
  m_frameRect = QRect();
  if (m_picture.IsNull()) return;
  const QImage& picture = m_picture.pixels;
  const int m = Multiple();
  const QPoint at = PictureOffset();
  const QRect visible = QRect(at, picture.size() * m) & QRect(QPoint(0, 0), view);
  if (visible.isEmpty()) return;
  if (m_frame.size() != visible.size()) m_frame = QImage(visible.size(), QImage::Format_RGB32);
  if (m_frame.isNull()) return;
  m_frameRect = visible;
  const int x0 = visible.left() - at.x(), width = visible.width();  // in the enlarged picture
  const int y0 = visible.top() - at.y();
  const qsizetype stride = m_frame.bytesPerLine();
  uchar* bits = m_frame.bits();
  for (int y = 0; y < visible.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(bits + stride * y);
    if (y > 0 && (y0 + y) % m != 0) {
      std::memcpy(row, bits + stride * (y - 1), sizeof(QRgb) * static_cast<std::size_t>(width));
      continue;
    }
    const auto* source = reinterpret_cast<const QRgb*>(picture.constScanLine((y0 + y) / m));
    int column = x0 / m;
    int count = m - x0 % m;
    for (int x = 0; x < width; x += count, count = m, ++column) {
      std::fill_n(row + x, std::min(count, width - x), source[column]);
    }
  }
}

}  // namespace ui::picture_window
