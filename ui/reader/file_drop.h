// What a drag brings the reader window: one local regular file, or nothing.
#pragma once

#include <QString>

class QDropEvent;

namespace ui::reader {

// The file `event` carries, with its proposed action accepted; when it carries folders,
// several files, remote addresses or anything that is not a regular file, the event is
// refused and the result empty.
QString TakeDroppedFile(QDropEvent* event);

}  // namespace ui::reader
