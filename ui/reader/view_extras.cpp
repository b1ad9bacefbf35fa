/*
 * Serves the picture window, the clipboard, drags and the tooltip from a private copy of the
 * bitmap file last drawn in the large view. The view's callbacks feed it: Shown stores bytes and
 * index, Erased resets the index, and Current packs both for whoever needs the picture. The view
 * is only a rectangle of the dialog, so mouse events are caught by filters on the widgets lying
 * over it.
 */
#include "ui/reader/view_extras.h"

#include <QDragEnterEvent>
#include <QHelpEvent>
#include <QKeySequence>
#include <QShortcut>
#include <QToolTip>

#include "database/bitmap_file.h"
#include "platform/qt_dc.h"
#include "ui/common/clipboard_drag.h"
#include "ui/picture_window/picture_window.h"
#include "ui/reader/large_view.h"
#include "ui/reader/reader_dlg.h"
#include "ui/reader/reader_layout.h"

CViewExtras::CViewExtras(CReaderDlg* dlg, ui::LargeView& view)
    : QObject(dlg),
      m_dlg(dlg),
      m_view(layout::kViewLeft, layout::kViewTop, layout::kViewWidth, layout::kViewHeight) {
  // The shared bitmap file image holds the picture just drawn.
  view.onShown = [this](std::int32_t index) {
    Shown(index, g_bitmapFile, static_cast<std::int32_t>(kBitmapFileBytes));
  };
  view.onErased = [this] { Erased(); };
  // F: no button's mnemonic (Alt+X, Alt+A) and no other key of the window.
  auto* open = new QShortcut(QKeySequence(Qt::Key_F), dlg);
  open->setContext(Qt::WindowShortcut);
  connect(open, &QShortcut::activated, this, [this] { OpenPictureWindow(); });
  auto* copy = new QShortcut(QKeySequence::Copy, dlg);
  copy->setContext(Qt::WindowShortcut);
  connect(copy, &QShortcut::activated, this, [this] { CopyPicture(); });

  // Whatever lies over the large view takes its mouse: the client area and the frame.
  Watch(dlg->ClientArea());
  // The client area is skipped here because a second Watch would give it a second drag starter.
  if (QWidget* over = dlg->childAt(m_view.center())) {
    if (over != dlg->ClientArea()) Watch(over);
  }
  // Its own pictures dragged back onto the window are no database to open.
  dlg->installEventFilter(this);
}

void CViewExtras::Watch(QWidget* widget) {
  widget->installEventFilter(this);
  // Both callbacks are evaluated when called, so a drag carries the picture shown then, not the
  // one at construction.
  new ui::DragStarter(
      widget,
      [this, widget] { return QRect(widget->mapFrom(m_dlg, m_view.topLeft()), m_view.size()); },
      [this, widget] {
        const ui::ShownPicture picture = Current();
        if (!picture.IsNull()) ui::DragPicture(widget, picture);
      });
}

bool CViewExtras::OverView(QWidget* widget, QPoint at) const {
  return m_view.contains(widget->mapTo(m_dlg, at));
}

void CViewExtras::Shown(std::int32_t index, const std::uint8_t* bitmapFile, std::int32_t size) {
  // Unusable input leaves the previous picture and index in place.
  if (!bitmapFile || size <= 0) return;
  // Copied because the caller's buffer is shared and can be overwritten before a later copy or
  // drag.
  m_bitmapFile.assign(bitmapFile, bitmapFile + size);
  m_index = index;
  // A hidden window can be skipped: OpenPictureWindow sets the picture again before showing it.
  if (!m_window || !m_window->isVisible()) return;
  // A repaint draws the same picture again: the picture window keeps what it shows.
  const ui::ShownPicture& shown = m_window->Picture();
  // Numbers are one-based: index 4 matches number 5. The bytes are compared last, as the costliest
  // test.
  if (shown.number == index + 1 && shown.count == m_dlg->ImageCount() &&
      shown.bitmapFile == m_bitmapFile) {
    return;
  }
  m_window->SetPicture(Current());
}

// The bytes stay, so m_index alone tells whether there is a picture; an open picture window keeps
// its own.
void CViewExtras::Erased() { m_index = -1; }

ui::ShownPicture CViewExtras::Current() const {
  if (m_index < 0) return ui::ShownPicture();
  return ui::MakeShownPicture(m_bitmapFile.data(), static_cast<std::int32_t>(m_bitmapFile.size()),
                              m_index, m_dlg->ImageCount());
}

void CViewExtras::OpenPictureWindow() {
  const ui::ShownPicture picture = Current();
  if (picture.IsNull()) return;
  // The window is reused and connected once, so one step runs one command; the QPointer turns null
  // if it is destroyed.
  if (!m_window) {
    m_window = new CPictureWindow(m_dlg);
    connect(m_window, &CPictureWindow::stepRequested, this, [this](CPictureWindow::Step step) {
      switch (step) {
        case CPictureWindow::Step::Next: m_dlg->RunCommand(&CReaderDlg::OnNextImage); break;
        case CPictureWindow::Step::Previous: m_dlg->RunCommand(&CReaderDlg::OnPrevImage); break;
        case CPictureWindow::Step::First: m_dlg->RunCommand(&CReaderDlg::OnFirstImage); break;
        case CPictureWindow::Step::Last: m_dlg->RunCommand(&CReaderDlg::OnLastImage); break;
      }
    });
    emit pictureWindowOpened(m_window);
  }
  m_window->SetPicture(picture);
  m_window->show();
  m_window->raise();
  m_window->activateWindow();
}

void CViewExtras::CopyPicture() const { ui::CopyPicture(Current()); }

bool CViewExtras::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_dlg) {
    const QEvent::Type type = event->type();
    // A drag's source is non-null only when it began in this application; files from other
    // programs pass on to the dialog. All three event types derive from QDropEvent, which the cast
    // needs.
    if ((type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::Drop) &&
        static_cast<QDropEvent*>(event)->source() != nullptr) {
      event->ignore();
      return true;
    }
    return false;
  }
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget) return false;
  if (event->type() == QEvent::MouseButtonDblClick) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::LeftButton && OverView(widget, mouse->position().toPoint())) {
      OpenPictureWindow();
      return true;
    }
  } else if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    if (OverView(widget, help->pos())) {
      // With 12 pictures, index 0 gives "Picture 1 of 12"; -1 or 12 hides the tip.
      if (m_index >= 0 && m_index < m_dlg->ImageCount()) {
        QToolTip::showText(
            help->globalPos(),
            QStringLiteral("Picture %1 of %2").arg(m_index + 1).arg(m_dlg->ImageCount()), widget,
            QRect(widget->mapFrom(m_dlg, m_view.topLeft()), m_view.size()));
      } else {
        QToolTip::hideText();
      }
      return true;
    }
  }
  return false;
}
