// The reader window's keys, mouse wheel and dropped files. Each goes the way of the
// button or command it stands for.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeySequence>
#include <QMimeData>
#include <QShortcut>
#include <QUrl>
#include <QWheelEvent>

#include "platform/qt_prompt_safe.h"
#include "ui/navigation.h"
#include "ui/reader_dlg.h"
#include "ui/reader_layout.h"
#include "ui/strip_control.h"

void CReaderDlg::ConnectKeys() {
  struct Key {
    QKeySequence keys;
    void (CReaderDlg::*handler)();
  };
  const Key keys[] = {
      {QKeySequence(Qt::Key_Right), &CReaderDlg::OnNextImage},
      {QKeySequence(Qt::Key_Left), &CReaderDlg::OnPrevImage},
      {QKeySequence(Qt::Key_Home), &CReaderDlg::OnFirstImage},
      {QKeySequence(Qt::Key_End), &CReaderDlg::OnLastImage},
      {QKeySequence(Qt::Key_PageDown), &CReaderDlg::OnStripRight},
      {QKeySequence(Qt::Key_PageUp), &CReaderDlg::OnStripLeft},
      {QKeySequence(Qt::CTRL | Qt::Key_O), &CReaderDlg::OnOpenDatabase},
      {QKeySequence(Qt::CTRL | Qt::Key_S), &CReaderDlg::OnSaveImage},
      {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), &CReaderDlg::OnSaveAllImages},
  };
  // Window shortcuts come before the focused control, so the arrows step pictures
  // instead of moving the focus between buttons.
  for (const Key& key : keys) {
    auto* shortcut = new QShortcut(key.keys, this);
    shortcut->setContext(Qt::WindowShortcut);
    shortcut->setAutoRepeat(true);
    const auto handler = key.handler;
    connect(shortcut, &QShortcut::activated, this, [this, handler] { RunCommand(handler); });
  }
}

void CReaderDlg::wheelEvent(QWheelEvent* event) {
  if (!TurnWheel(event, event->position().toPoint())) QDialog::wheelEvent(event);
}

void CReaderDlg::WatchWheel(QWidget* control) { control->installEventFilter(this); }

bool CReaderDlg::TurnWheel(QWheelEvent* event, QPoint at) {
  const QPoint delta = event->angleDelta();
  const int turn = delta.y() != 0 ? delta.y() : delta.x();
  void (CReaderDlg::*back)() = nullptr;
  void (CReaderDlg::*on)() = nullptr;
  int* remainder = nullptr;
  if (m_strip->geometry().contains(at)) {
    back = &CReaderDlg::OnStripLeft;
    on = &CReaderDlg::OnStripRight;
    remainder = &m_stripWheel;
  } else if (QRect(layout::kViewLeft, layout::kViewTop, 320, 256).contains(at)) {
    back = &CReaderDlg::OnPrevImage;
    on = &CReaderDlg::OnNextImage;
    remainder = &m_viewWheel;
  } else {
    return false;
  }
  event->accept();
  // Turned away from the user (positive): back; toward: on.
  for (int notches = navigation::WheelNotches(*remainder, turn); notches != 0;) {
    if (notches > 0) {
      RunCommand(back);
      --notches;
    } else {
      RunCommand(on);
      ++notches;
    }
  }
  return true;
}

namespace {

// The one local file a drag carries, or an empty string: folders, several files,
// remote addresses and anything that is not a regular file are refused.
QString DroppedFile(const QMimeData* data) {
  if (!data || !data->hasUrls()) return QString();
  const QList<QUrl> urls = data->urls();
  if (urls.size() != 1 || !urls.front().isLocalFile()) return QString();
  const QString path = urls.front().toLocalFile();
  return QFileInfo(path).isFile() ? path : QString();
}

}  // namespace

void CReaderDlg::dragEnterEvent(QDragEnterEvent* event) {
  if (DroppedFile(event->mimeData()).isEmpty()) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
}

void CReaderDlg::dragMoveEvent(QDragMoveEvent* event) {
  if (DroppedFile(event->mimeData()).isEmpty()) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
}

void CReaderDlg::dropEvent(QDropEvent* event) {
  const QString path = DroppedFile(event->mimeData());
  if (path.isEmpty()) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
  // Opened once the drop has ended, so the dragging program is not kept waiting by a
  // message the file may raise, and never inside the loop of a box open meanwhile.
  const std::string local = QFile::encodeName(path).toStdString();
  platform::PostWhenNoPromptOpen(this, [this, local] { OpenDatabaseFile(local); });
}
