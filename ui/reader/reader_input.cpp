// The reader window's mouse wheel and dropped files. Each goes the way of the command it
// stands for.
#include <QDragEnterEvent>
#include <QFile>
#include <QWheelEvent>

#include "platform/qt_prompt_safe.h"
#include "ui/controls/strip_control.h"
#include "ui/reader/file_drop.h"
#include "ui/reader/navigation.h"
#include "ui/reader/reader_dlg.h"
#include "ui/reader/reader_layout.h"

namespace navigation = ui::reader::navigation;
namespace layout = ui::reader::layout;

void CReaderDlg::wheelEvent(QWheelEvent* event) {
  if (!TurnWheel(event, event->position().toPoint())) QDialog::wheelEvent(event);
}

void CReaderDlg::WatchWheel(QWidget* control) { control->installEventFilter(this); }

bool CReaderDlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Wheel && watched->isWidgetType() && watched != this) {
    auto* control = static_cast<QWidget*>(watched);
    auto* wheel = static_cast<QWheelEvent*>(event);
    if (control->parentWidget() == this &&
        TurnWheel(wheel, control->mapToParent(wheel->position().toPoint()))) {
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

bool CReaderDlg::TurnWheel(QWheelEvent* event, QPoint at) {
  // Over the strip the wheel moves the strip, over the large view the picture: turned
  // away from the user (positive) back, toward the user on.
  struct Region {
    QRect area;
    int& remainder;
    void (CReaderDlg::*back)();
    void (CReaderDlg::*on)();
  };
  const Region regions[] = {
      {m_strip->geometry(), m_stripWheel, &CReaderDlg::OnStripLeft, &CReaderDlg::OnStripRight},
      {QRect(layout::kViewLeft, layout::kViewTop, layout::kViewWidth, layout::kViewHeight),
       m_viewWheel, &CReaderDlg::OnPrevImage, &CReaderDlg::OnNextImage},
  };
  for (const Region& region : regions) {
    if (!region.area.contains(at)) continue;
    event->accept();
    const QPoint delta = event->angleDelta();
    const int turn = delta.y() != 0 ? delta.y() : delta.x();
    int notches = navigation::WheelNotches(region.remainder, turn);
    for (; notches > 0; --notches) RunCommand(region.back);
    for (; notches < 0; ++notches) RunCommand(region.on);
    return true;
  }
  return false;
}

// Entering and moving over the window alike: a drag is taken only with a file to open.
void CReaderDlg::dragEnterEvent(QDragEnterEvent* event) { dragMoveEvent(event); }

void CReaderDlg::dragMoveEvent(QDragMoveEvent* event) { ui::reader::TakeDroppedFile(event); }

void CReaderDlg::dropEvent(QDropEvent* event) {
  const QString path = ui::reader::TakeDroppedFile(event);
  if (path.isEmpty()) return;
  // Opened once the drop has ended, so the dragging program is not kept waiting by a
  // message the file may raise, and never inside the loop of a box open meanwhile.
  const std::string local = QFile::encodeName(path).toStdString();
  platform::PostWhenNoPromptOpen(this, [this, local] { OpenDatabaseFile(local); });
}
