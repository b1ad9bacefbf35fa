/*
 * Reduces a drop to one local file path and answers the event to match.
 */
#include "ui/reader/file_drop.h"

#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

namespace ui::reader {

QString TakeDroppedFile(QDropEvent* event) {
  const QMimeData* data = event->mimeData();
  QString path;
  if (data && data->hasUrls() && data->urls().size() == 1 && data->urls().front().isLocalFile()) {
    path = data->urls().front().toLocalFile();
    // Folders and paths that do not exist are refused here.
    if (!QFileInfo(path).isFile()) path.clear();
  }
  if (path.isEmpty()) {
    event->ignore();
  } else {
    event->acceptProposedAction();
  }
  return path;
}

}  // namespace ui::reader
