/*
 * Shows one picture enlarged by a whole multiple and turns keys, wheel and mouse into zooming,
 * panning, step signals and drags. The multiple comes from m_choice or from the view's size, and
 * the offset from the scroll bar values; Compose() draws both into m_frame, which paintEvent()
 * copies to the screen. Whatever changes the picture, multiple, scroll position or size therefore
 * has to clear m_frameValid. Scroll ranges are set before the cursor, which depends on them.
 * Sizes, offsets and scroll values are in device pixels, while Qt's mouse positions and widget
 * sizes are logical, so devicePixelRatioF() converts between them.
 */
#include "ui/picture_window/picture_window.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "ui/common/clipboard_drag.h"
#include "ui/common/picture_words.h"
#include "ui/picture_window/placement.h"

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
  // Each side is cut on its own: a free area of 1024 x 500 allows 922 x 450, giving 640 x 450.
  // Without an owner the size stays 640 x 512.
  if (QScreen* screen = owner ? owner->screen() : nullptr) {
    size = size.boundedTo(screen->availableGeometry().size() * 9 / 10);
  }
  resize(size);
  new common::DragStarter(
      viewport(),
      [this] {
        // An empty rectangle means there is nowhere to start a drag.
        if (m_picture.IsNull()) return QRect();
        // A picture larger than the view pans; Ctrl+drag offers it then.
        if (Pannable() && !(QApplication::keyboardModifiers() & Qt::ControlModifier))
          return QRect();
        // The placement is in device pixels and the rectangle in logical ones: at a ratio of 1.5 a
        // 320 wide picture at 2x covers 640 / 1.5 = 426.67. Rounding outward keeps the partly
        // covered edge pixels in the rectangle.
        const qreal r = devicePixelRatioF();
        const int m = Multiple();
        const QPoint at = PictureOffset();
        return QRectF(at.x() / r, at.y() / r, m_picture.pixels.width() * m / r,
                      m_picture.pixels.height() * m / r)
            .toAlignedRect();
      },
      [this] { common::DragPicture(this, m_picture); });
  UpdateMinimumSize();
  UpdateTitle();
}

void PictureWindow::SetPicture(const common::ShownPicture& picture) {
  if (picture.IsNull() && picture.missing.isEmpty()) return;
  // Compared before m_picture is overwritten. A picture of the same size leaves the scroll bars
  // alone, so stepping through equal pictures keeps the panned position.
  const bool resized = m_picture.pixels.size() != picture.pixels.size();
  if (!picture.SameAs(m_picture)) m_note.clear();
  m_picture = picture;
  if (resized) UpdateScrollBars();
  UpdateTitle();
  // Must follow UpdateScrollBars(), since Pannable() reads the bars' maxima.
  UpdateCursor();
  m_frameValid = false;
  viewport()->update();
}

void PictureWindow::SetDatabaseName(const QString& name) {
  m_databaseName = name;
  UpdateTitle();
}

// Set the note after SetPicture(), which clears it when the picture is a different one.
void PictureWindow::SetNote(const QString& note) {
  m_note = note;
  UpdateTitle();
}

void PictureWindow::UpdateTitle() {
  const QString dash = QStringLiteral(" \u2014 ");
  QString title;
  // Without a picture its line of text is the whole title apart from the note; multiple and
  // database name are left out.
  if (m_picture.IsNull()) {
    title = m_picture.missing;
  } else {
    title = QStringLiteral("%1 (%2 of %3)")
                .arg(m_picture.Name())
                .arg(m_picture.number)
                .arg(m_picture.count);
    if (m_picture.bytesMissing > 0)
      title += QStringLiteral(", ") +
               QString::fromStdString(common::CutShortWords(m_picture.bytesMissing));
    title += dash + QString::number(Multiple()) + QStringLiteral("\u00D7");
    if (!m_databaseName.isEmpty()) title += dash + m_databaseName;
  }
  if (!m_note.isEmpty()) title += title.isEmpty() ? m_note : dash + m_note;
  // Resizing and zooming come through here repeatedly, so the window is only touched when the
  // words differ.
  if (title == m_title) return;
  m_title = title;
  setWindowTitle(title);
  viewport()->setAccessibleName(title);
}

// The picture at 1x always fits: the least size is the picture's, in device pixels.
void PictureWindow::UpdateMinimumSize() {
  // Rounded up so that the view never falls short: at 1.5, 320 / 1.5 = 213.33 becomes 214, which
  // is 321 device pixels, where 213 would give only 319.5.
  const qreal r = devicePixelRatioF();
  setMinimumSize(static_cast<int>(std::ceil(320 / r)), static_cast<int>(std::ceil(256 / r)));
}

void PictureWindow::PlaceBeside(const QWidget* reader) {
  // Without a reader this window's own screen is used, and an empty rectangle at its centre stands
  // for the reader.
  const QScreen* screen = reader ? reader->screen() : this->screen();
  if (!screen) return;
  const QRect free = screen->availableGeometry();
  // Without a window of its own shown yet, its frame is taken to be as the reader's.
  QMargins frame;
  if (reader) {
    const QRect outer = reader->frameGeometry(), inner = reader->geometry();
    frame = QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                     outer.right() - inner.right(), outer.bottom() - inner.bottom());
  }
  const int frameW = frame.left() + frame.right(), frameH = frame.top() + frame.bottom();
  const QRect at = reader ? reader->frameGeometry() : QRect(free.center(), QSize(0, 0));
  // Place() works on outer rectangles, so the frame is added here and taken off again for
  // resize(), which sets the size inside the frame. move() takes the frame's corner, so r.x and
  // r.y go in as they are.
  const QSize wanted = size() + QSize(frameW, frameH);
  const QSize least = minimumSize() + QSize(frameW, frameH);
  const placement::Rect r = placement::Place(
      {free.x(), free.y(), free.width(), free.height()}, {at.x(), at.y(), at.width(), at.height()},
      wanted.width(), wanted.height(), least.width(), least.height(), 8);
  resize(r.width - frameW, r.height - frameH);
  move(r.x, r.y);
}

QSize PictureWindow::ViewSize() const {
  const qreal r = devicePixelRatioF();
  return QSize(static_cast<int>(std::lround(viewport()->width() * r)),
               static_cast<int>(std::lround(viewport()->height() * r)));
}

int PictureWindow::Multiple() const {
  // A chosen multiple holds even when the picture is larger than the view or there is no picture;
  // 0 means fitting.
  if (m_choice.Fixed() != 0) return m_choice.Fixed();
  if (m_picture.IsNull()) return zoom::kLeast;
  // For a view of 1000 x 800 and a picture of 320 x 256 both sides allow 3, so the picture is
  // shown at 960 x 768.
  const QSize view = ViewSize();
  return zoom::FitMultiple(view.width(), view.height(), m_picture.pixels.width(),
                           m_picture.pixels.height());
}

bool PictureWindow::Pannable() const {
  // Relies on the ranges last set by UpdateScrollBars(); call that first after a change of size,
  // picture or multiple.
  return !m_picture.IsNull() &&
         (horizontalScrollBar()->maximum() > 0 || verticalScrollBar()->maximum() > 0);
}

QPoint PictureWindow::PictureOffset() const {
  if (m_picture.IsNull()) return QPoint();
  const QSize view = ViewSize();
  const int m = Multiple();
  // The offset is positive when the picture is centred and minus the scroll value when it is
  // larger: 960 in a view of 1000 starts at 20, and 1280 scrolled by 100 starts at -100.
  const zoom::Axis x =
      zoom::Place(view.width(), m_picture.pixels.width() * m, horizontalScrollBar()->value());
  const zoom::Axis y =
      zoom::Place(view.height(), m_picture.pixels.height() * m, verticalScrollBar()->value());
  return QPoint(x.offset, y.offset);
}

void PictureWindow::ZoomIn() {
  // Keyboard zoom holds the middle of the view still, where Ctrl+wheel holds the point under the
  // pointer.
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
  // The old multiple and placement have to be read before m_choice changes, because
  // ScrollKeeping() works out from them which picture point lies under `keep`.
  const int before = Multiple();
  const QSize view = ViewSize();
  const QSize side = m_picture.IsNull() ? QSize(320, 256) : m_picture.pixels.size();
  const zoom::Axis x =
      zoom::Place(view.width(), side.width() * before, horizontalScrollBar()->value());
  const zoom::Axis y =
      zoom::Place(view.height(), side.height() * before, verticalScrollBar()->value());
  if (multiple == 0) {
    m_choice.Fit();
  } else {
    m_choice.Chosen(multiple);
  }
  const int after = Multiple();
  const int scrollX = zoom::ScrollKeeping(x, keep.x(), before, after, view.width(), side.width());
  const int scrollY = zoom::ScrollKeeping(y, keep.y(), before, after, view.height(), side.height());
  // The new ranges come first: setValue() clamps to the current range and would cut a scroll value
  // meant for a larger multiple.
  UpdateScrollBars();
  // While this is set scrollContentsBy() asks for no repaint; the single update() at the end
  // covers both bars.
  m_updatingBars = true;
  horizontalScrollBar()->setValue(scrollX);
  verticalScrollBar()->setValue(scrollY);
  m_updatingBars = false;
  m_frameValid = false;
  UpdateTitle();
  UpdateCursor();
  viewport()->update();
}

void PictureWindow::UpdateScrollBars() {
  m_updatingBars = true;
  const QSize view = ViewSize();
  const int m = Multiple();
  // An invalid QSize has sides of -1, so without a picture both ranges below come out as 0..0.
  const QSize side = m_picture.IsNull() ? QSize() : m_picture.pixels.size() * m;
  const qreal r = devicePixelRatioF();
  horizontalScrollBar()->setRange(0, std::max(0, side.width() - view.width()));
  verticalScrollBar()->setRange(0, std::max(0, side.height() - view.height()));
  horizontalScrollBar()->setPageStep(std::max(1, view.width()));
  verticalScrollBar()->setPageStep(std::max(1, view.height()));
  // A step is 40 logical pixels at any scaling, for example 60 device pixels at 1.5.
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
  } else {
    // Read before the state changes, so that leaving full screen returns to a maximised window
    // when it came from one.
    m_wasMaximized = isMaximized();
    showFullScreen();
  }
  // The keys stay here: an Escape that left full screen, or the next one, is this
  // window's and never the reader window's.
  raise();
  activateWindow();
}

void PictureWindow::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  if (event->type() == QEvent::WindowStateChange) {
    // Only these two states count. Minimising a normal window and restoring it leaves both masks
    // empty, so a chosen multiple survives.
    const Qt::WindowStates kinds = Qt::WindowMaximized | Qt::WindowFullScreen;
    const Qt::WindowStates before = static_cast<QWindowStateChangeEvent*>(event)->oldState();
    if ((before & kinds) != (windowState() & kinds)) {
      m_choice.StateChanged();
      UpdateScrollBars();
      m_frameValid = false;
      UpdateTitle();
      UpdateCursor();
      viewport()->update();
    }
  } else if (event->type() == QEvent::ScreenChangeInternal) {
    // The least size is in logical pixels and depends on the scaling, which may differ on the new
    // screen.
    UpdateMinimumSize();
  }
}

void PictureWindow::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  m_choice.Resized();
  // While fitting, the new size may change the multiple, so ranges, title and cursor all follow.
  // No update() is needed, as Qt repaints a widget after a resize.
  UpdateScrollBars();
  m_frameValid = false;
  UpdateTitle();
  UpdateCursor();
}

void PictureWindow::UpdateCursor() {
  if (m_panning) {
    viewport()->setCursor(Qt::ClosedHandCursor);
  } else if (Pannable()) {
    viewport()->setCursor(Qt::OpenHandCursor);
  } else {
    viewport()->unsetCursor();
  }
}

void PictureWindow::mousePressEvent(QMouseEvent* event) {
  // The same test as in the drag area given to DragStarter, so one press cannot both pan and offer
  // the picture.
  if (event->button() == Qt::LeftButton && Pannable() &&
      !(event->modifiers() & Qt::ControlModifier)) {
    m_panning = true;
    m_panFrom = event->position().toPoint();
    UpdateCursor();
    event->accept();
    return;
  }
  QAbstractScrollArea::mousePressEvent(event);
}

void PictureWindow::mouseMoveEvent(QMouseEvent* event) {
  if (m_panning && (event->buttons() & Qt::LeftButton)) {
    const qreal r = devicePixelRatioF();
    const QPoint at = event->position().toPoint();
    // Each event moves by the distance since the last one. A move of 10 logical pixels to the
    // right at 1.5 lowers the scroll value by 15. m_panFrom advances even when a bar is at its
    // end, so turning back moves the picture at once.
    const QPoint moved = at - m_panFrom;
    m_panFrom = at;
    // The picture follows the pointer, in device pixels.
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() -
                                    static_cast<int>(std::lround(moved.x() * r)));
    verticalScrollBar()->setValue(verticalScrollBar()->value() -
                                  static_cast<int>(std::lround(moved.y() * r)));
    event->accept();
    return;
  }
  QAbstractScrollArea::mouseMoveEvent(event);
}

void PictureWindow::mouseReleaseEvent(QMouseEvent* event) {
  if (m_panning && event->button() == Qt::LeftButton) {
    m_panning = false;
    UpdateCursor();
    event->accept();
    return;
  }
  QAbstractScrollArea::mouseReleaseEvent(event);
}

void PictureWindow::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    // The button is still down at this point; moves before it is let go must not pan.
    m_panning = false;
    ToggleFullScreen();
    event->accept();
    return;
  }
  QAbstractScrollArea::mouseDoubleClickEvent(event);
}

void PictureWindow::scrollContentsBy(int, int) {
  // The offset is read from the bars, so a scrolled view needs a new frame, not a shift of the old
  // pixels.
  m_frameValid = false;
  if (!m_updatingBars) viewport()->update();
}

void PictureWindow::keyPressEvent(QKeyEvent* event) {
  // Tested before the modifiers are looked at, because the copy shortcut holds one itself.
  if (event->matches(QKeySequence::Copy)) {
    common::CopyPicture(m_picture);
    return;
  }
  // Shift and keypad are ignored so that a plus typed with Shift or on the keypad zooms too. With
  // Ctrl or Alt held the key goes to the base class.
  const Qt::KeyboardModifiers mods = event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
  if (mods == Qt::NoModifier) {
    switch (event->key()) {
      // Returning here keeps Left and Right from the base class, which would scroll with them; Up,
      // Down and the page keys still reach it and scroll.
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
        // Acted on when let go (keyReleaseEvent): a held Escape and its repeats stay in
        // this window, and none reaches the reader window once this one is gone.
        if (!event->isAutoRepeat()) m_escapeDown = true;
        return;
      default: break;
    }
  }
  QAbstractScrollArea::keyPressEvent(event);
}

void PictureWindow::keyReleaseEvent(QKeyEvent* event) {
  if (event->key() != Qt::Key_Escape || event->isAutoRepeat()) {
    QAbstractScrollArea::keyReleaseEvent(event);
    return;
  }
  // Only an Escape pressed here: one let go after a box or the reader window took its
  // press is not this window's.
  if (!m_escapeDown) return;
  m_escapeDown = false;
  // One press and release does one thing: the first Escape leaves full screen, the next closes the
  // window.
  if (isFullScreen()) {
    ToggleFullScreen();
  } else {
    close();
  }
}

void PictureWindow::focusOutEvent(QFocusEvent* event) {
  // The release will go to another window, so the press is forgotten; otherwise a later release
  // here could close this one.
  m_escapeDown = false;
  QAbstractScrollArea::focusOutEvent(event);
}

void PictureWindow::wheelEvent(QWheelEvent* event) {
  const QPoint delta = event->angleDelta();
  const Qt::KeyboardModifiers mods = event->modifiers();
  if (mods & Qt::ShiftModifier) {  // Shift+wheel scrolls a picture larger than the view
    QAbstractScrollArea::wheelEvent(event);
    return;
  }
  event->accept();
  if (!(mods & Qt::ControlModifier)) {
    // As over the reader's large view: away from the user back, toward the user on.
    int steps = zoom::WheelSteps(m_stepWheel, delta.y() != 0 ? delta.y() : delta.x());
    // Two notches away from the user (240) emit Previous twice; part notches wait in m_stepWheel,
    // apart from those of zooming in m_wheel.
    for (; steps > 0; --steps) emit stepRequested(Step::Previous);
    for (; steps < 0; ++steps) emit stepRequested(Step::Next);
    return;
  }
  const int steps = zoom::WheelSteps(m_wheel, delta.y() != 0 ? delta.y() : delta.x());
  if (steps == 0) return;
  const qreal r = devicePixelRatioF();
  // SetMultiple() expects the kept point in device pixels.
  const QPoint at = (event->position() * r).toPoint();
  int multiple = Multiple();
  // All steps are gathered before one SetMultiple() call. The limits apply at each step: three
  // steps up from 15 end at 16.
  for (int k = 0; k < std::abs(steps); ++k)
    multiple = steps > 0 ? zoom::Larger(multiple) : zoom::Smaller(multiple);
  SetMultiple(multiple, at);
}

void PictureWindow::paintEvent(QPaintEvent* event) {
  const qreal r = devicePixelRatioF();
  // Composing waits until a paint needs it, so several changes in a row cost one frame. Size and
  // ratio are compared as well, in case either changed without m_frameValid being cleared.
  if (!m_frameValid || m_composedFor != ViewSize() || m_composedRatio != r) Compose();
  QPainter painter(viewport());
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  // In device pixels: the picture's pixels land on the screen's one for one.
  painter.setTransform(QTransform::fromScale(1 / r, 1 / r));
  const QRect area = event->rect();
  // Rounded outward, so that a device pixel only partly inside the exposed area is painted too: at
  // 1.5, x 1 and width 1 become device pixels 1 and 2.
  const QRect exposed =
      QRectF(area.x() * r, area.y() * r, area.width() * r, area.height() * r).toAlignedRect();
  // Background goes only where the frame does not, so no pixel is painted twice; with an empty
  // m_frameRect it fills the whole exposed area.
  const QRegion around = QRegion(exposed) - QRegion(m_frameRect);
  for (const QRect& part : around) painter.fillRect(part, Background());
  const QRect shown = exposed & m_frameRect;
  if (!shown.isEmpty())
    painter.drawImage(shown.topLeft(), m_frame, shown.translated(-m_frameRect.topLeft()));
  if (m_picture.IsNull() && !m_picture.missing.isEmpty()) {
    // Text is laid out in logical pixels, and its smoothed edges have to blend with the grey,
    // which the Source mode would not do.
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
  // Set before the early returns: with m_frameRect empty they are a valid result, background only,
  // and are not tried again at every paint.
  m_frameValid = true;
  m_frameRect = QRect();
  if (m_picture.IsNull()) return;
  const QImage& picture = m_picture.pixels;
  const int m = Multiple();
  const QPoint at = PictureOffset();
  const QRect visible = QRect(at, picture.size() * m) & QRect(QPoint(0, 0), view);
  if (visible.isEmpty()) return;
  if (m_frame.size() != visible.size()) m_frame = QImage(visible.size(), QImage::Format_RGB32);
  // When the image cannot be allocated, m_frameRect is still empty and the view shows background.
  if (m_frame.isNull()) return;
  m_frameRect = visible;
  const int x0 = visible.left() - at.x(), width = visible.width();  // in the enlarged picture
  const int y0 = visible.top() - at.y();
  const qsizetype stride = m_frame.bytesPerLine();
  uchar* bits = m_frame.bits();
  for (int y = 0; y < visible.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(bits + stride * y);
    // With m = 3 and y0 = 4, rows 0 and 1 show picture row 1 and row 2 starts picture row 2. The
    // first row is built even in mid-block, having none above to copy.
    if (y > 0 && (y0 + y) % m != 0) {
      std::memcpy(row, bits + stride * (y - 1), sizeof(QRgb) * static_cast<std::size_t>(width));
      continue;
    }
    // Reading the line as QRgb requires pixels of 32 bits in m_picture.
    const auto* source = reinterpret_cast<const QRgb*>(picture.constScanLine((y0 + y) / m));
    int column = x0 / m;
    // The first block may be cut by the view's left edge: x0 = 4 with m = 3 starts in column 1
    // with 2 pixels left, then full blocks of 3 follow. The last is cut by the row's end.
    int count = m - x0 % m;
    for (int x = 0; x < width; x += count, count = m, ++column) {
      std::fill_n(row + x, std::min(count, width - x), source[column]);
    }
  }
}

}  // namespace ui::picture_window
