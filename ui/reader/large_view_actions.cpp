#include "ui/reader/large_view_actions.h"

#include <QDragEnterEvent>
#include <QHelpEvent>
#include <QKeySequence>
#include <QMetaObject>
#include <QShortcut>
#include <QToolTip>
#include <algorithm>

#include "ui/common/clipboard_drag.h"
#include "ui/common/picture_words.h"
#include "ui/reader/large_view.h"
#include "ui/reader/navigation.h"
#include "ui/reader/reader_layout.h"

namespace ui::reader {

LargeViewActions::LargeViewActions(std::unique_ptr<ViewHost> host, LargeView& view)
    : QObject(host->Window()),
      m_host(std::move(host)),
      m_view(view),
      m_rect(layout::kViewLeft, layout::kViewTop, layout::kViewWidth, layout::kViewHeight) {
  QWidget* window = m_host->Window();
  view.onShown = [this](const common::ShownPicture&) { Follow(); };
  // An erase is followed by a drawing or by nothing: the window follows once it is over.
  view.onErased = [this] { FollowLater(); };
  // F: no button's mnemonic (Alt+X, Alt+A) and no other key of the window.
  auto* open = new QShortcut(QKeySequence(Qt::Key_F), window);
  open->setContext(Qt::WindowShortcut);
  connect(open, &QShortcut::activated, this, [this] { OpenPictureWindow(); });
  auto* copy = new QShortcut(QKeySequence::Copy, window);
  copy->setContext(Qt::WindowShortcut);
  connect(copy, &QShortcut::activated, this, [this] { CopyPicture(); });

  // Whatever lies over the large view takes its mouse: the client area and the frame.
  Watch(m_host->ClientArea());
  if (QWidget* over = window->childAt(m_rect.center())) {
    if (over != m_host->ClientArea()) Watch(over);
  }
  // Its own pictures dragged back onto the window are no database to open.
  window->installEventFilter(this);
}

void LargeViewActions::Watch(QWidget* widget) {
  widget->installEventFilter(this);
  new common::DragStarter(
      widget,
      [this, widget] {
        return QRect(widget->mapFrom(m_host->Window(), m_rect.topLeft()), m_rect.size());
      },
      [this, widget] {
        const common::ShownPicture picture = Current();
        if (!picture.IsNull()) common::DragPicture(widget, picture);
      });
}

bool LargeViewActions::OverView(QWidget* widget, QPoint at) const {
  return m_rect.contains(widget->mapTo(m_host->Window(), at));
}

common::ShownPicture LargeViewActions::Current() const {
  const std::int32_t count = m_host->PictureCount();
  if (count <= 0) return common::ShownPicture::Missing(QStringLiteral("No pictures"));
  const std::int32_t current = m_host->CurrentPicture();
  const common::ShownPicture& shown = m_view.Shown();
  if (!shown.IsNull() && shown.number == current + 1 && shown.count == count) return shown;
  return common::ShownPicture::Missing(
      QStringLiteral("Picture %1 cannot be read").arg(current + 1));
}

void LargeViewActions::Follow() {
  if (!m_window || !m_window->isVisible()) return;
  const common::ShownPicture current = Current();
  m_window->SetDatabaseName(m_host->DatabaseName());
  // A repaint draws the same picture again: the picture window keeps what it shows.
  if (!current.SameAs(m_window->Picture())) m_window->SetPicture(current);
}

// Right and Left in the picture window go on to the nearest picture that can be read;
// those passed over (or, at the end, those that could not be reached) are named in its
// title until it shows another picture. Home and End are the window's own commands.
void LargeViewActions::StepPictureWindow(picture_window::PictureWindow::Step step) {
  using Step = picture_window::PictureWindow::Step;
  if (step != Step::Next && step != Step::Previous) {
    m_host->Step(step);
    return;
  }
  const navigation::Readable next =
      navigation::NextReadable(m_host->CurrentPicture(), m_host->PictureCount(), step == Step::Next,
                               [this](std::int32_t n) { return m_host->Readable(n); });
  // Without one that way the reader's own step runs: at an end it draws the end picture
  // again, and a database gone meanwhile says so.
  if (next.target >= 0) {
    m_host->Show(next.target);
  } else {
    m_host->Step(step);
  }
  if (next.passedFrom < 0 || !m_window) return;
  const std::int32_t low = std::min(next.passedFrom, next.passedTo) + 1;
  const std::int32_t high = std::max(next.passedFrom, next.passedTo) + 1;
  QString note = low == high
                     ? QStringLiteral("picture %1 cannot be read").arg(low)
                     : QStringLiteral("pictures %1 to %2 cannot be read").arg(low).arg(high);
  if (next.target >= 0) note += QStringLiteral(", passed over");
  m_window->SetNote(note);
}

void LargeViewActions::FollowLater() {
  if (m_followPosted) return;
  m_followPosted = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        m_followPosted = false;
        Follow();
      },
      Qt::QueuedConnection);
}

void LargeViewActions::OpenPictureWindow() {
  const common::ShownPicture picture = Current();
  if (picture.IsNull()) return;
  if (!m_window) {
    m_window = new picture_window::PictureWindow(m_host->Window());
    connect(m_window, &picture_window::PictureWindow::stepRequested, this,
            [this](picture_window::PictureWindow::Step step) { StepPictureWindow(step); });
    emit pictureWindowOpened(m_window);
  }
  m_window->SetDatabaseName(m_host->DatabaseName());
  m_window->SetPicture(picture);
  if (!m_window->isVisible()) m_window->PlaceBeside(m_host->Window());
  m_window->show();
  m_window->raise();
  m_window->activateWindow();
}

void LargeViewActions::CopyPicture() const { common::CopyPicture(Current()); }

bool LargeViewActions::eventFilter(QObject* watched, QEvent* event) {
  QWidget* window = m_host->Window();
  if (watched == window) {
    const QEvent::Type type = event->type();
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
      const common::ShownPicture current = Current();
      if (m_host->PictureCount() > 0) {
        const QString text = current.IsNull()
                                 ? current.missing
                                 : QString::fromStdString(common::PictureOfCount(
                                       current.number, current.count, current.bytesMissing));
        QToolTip::showText(help->globalPos(), text, widget,
                           QRect(widget->mapFrom(window, m_rect.topLeft()), m_rect.size()));
      } else {
        QToolTip::hideText();
      }
      return true;
    }
  }
  return false;
}

}  // namespace ui::reader
