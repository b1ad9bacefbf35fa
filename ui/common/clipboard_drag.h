// A picture on the clipboard and dragged out of a window: offered as image/png (the
// picture's PNG file) and, for a drag, as a file DaubrixImageN.png in a private
// temporary folder that is removed when the program ends. A drag may hand out several
// pictures as files.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>
#include <cstdint>
#include <functional>

#include "ui/common/shown_picture.h"

class QMimeData;
class QWidget;

namespace ui::common {

// The picture's PNG file, as Save Image writes it (PngFileOf); empty when it has none.
QByteArray PngFile(const ShownPicture& picture);

// The picture's data for the clipboard or a drop; nullptr for a null picture. With
// `asFile`, its PNG file is written into the drag folder and named in a text/uri-list.
QMimeData* PictureMimeData(const ShownPicture& picture, bool asFile);

// The most pictures one drag hands out: writing them all happens before the drag starts.
constexpr std::int32_t kMostDraggedPictures = 2000;

// The data for a drag of `count` pictures, made one at a time by `pictureAt(k)` (k from 0):
// the files of the drag before are removed, then each picture's PNG file is written into
// the drag folder and all are named in one text/uri-list, in their order; the image types
// are the first picture's, as PictureMimeData offers them. A null picture is left out.
// nullptr when none is a picture, and when `count` is more than kMostDraggedPictures (the
// drag is not started rather than handing out only some).
QMimeData* PicturesMimeData(std::int32_t count,
                            const std::function<ShownPicture(std::int32_t)>& pictureAt);

// Puts the picture on the clipboard; a null picture leaves the clipboard as it is.
void CopyPicture(const ShownPicture& picture);

// Drags the picture out of `source` (copying only) until it is dropped or given up.
void DragPicture(QWidget* source, const ShownPicture& picture);
// The same for `data` from PicturesMimeData (taken over; nothing for nullptr), shown as
// its first picture.
void DragMimeData(QWidget* source, QMimeData* data);

// The private folder the dragged files are written in, made on first use (mode 0700);
// empty when it cannot be made. It holds the last drag's files only.
QString DragFolder();
// Removes the folder and what is in it; also done when the program ends, and when it is
// ended by SIGINT, SIGTERM or SIGHUP.
void RemoveDragFolder();

// Watches presses of the left button on `widget`: a press inside `area()` followed by a
// move of at least the platform's drag distance calls `start` once.
class DragStarter : public QObject {
 public:
  DragStarter(QWidget* widget, std::function<QRect()> area, std::function<void()> start);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* m_widget;
  std::function<QRect()> m_area;
  std::function<void()> m_start;
  QPoint m_pressedAt;
  bool m_armed = false;
};

}  // namespace ui::common
