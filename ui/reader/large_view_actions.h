// What the reader window offers around its large view: the picture window (F or a double
// click), Ctrl+C, dragging the picture out, and the tooltip "Picture N of M". All of them
// hand out the current picture as the large view drew it, and nothing when the view does
// not show the current picture; the picture window then says why in its place. The
// picture window's Home and End go back through the window's own commands; its Right and
// Left (and wheel) go on to the nearest picture that can be read.
#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <memory>

#include "ui/common/shown_picture.h"
#include "ui/picture_window/picture_window.h"
#include "ui/reader/view_host.h"

namespace ui::reader {

class LargeView;

class LargeViewActions : public QObject {
  Q_OBJECT
 public:
  // Listens to `view`, the large view of `host`'s window, for what it shows.
  LargeViewActions(std::unique_ptr<ViewHost> host, LargeView& view);

  // The open picture window follows the current picture; called after each command,
  // which may have moved it without drawing.
  void Follow();

  // Commands of the keys and the mouse. Without the current picture in the large view
  // they do nothing.
  void OpenPictureWindow();
  void CopyPicture() const;

  // The current picture as the large view shows it; without one, null and why.
  common::ShownPicture Current() const;
  // The picture window once opened, else null.
  picture_window::PictureWindow* PictureWindow() const { return m_window; }

 signals:
  // The picture window was made, before it is first shown.
  void pictureWindowOpened(picture_window::PictureWindow* window);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Watch(QWidget* widget);
  // `at` in the coordinates of `widget`; true when it lies over the large view.
  bool OverView(QWidget* widget, QPoint at) const;
  void StepPictureWindow(picture_window::PictureWindow::Step step);
  // Follow() once the events now waiting have been handled.
  void FollowLater();

  std::unique_ptr<ViewHost> m_host;
  const LargeView& m_view;
  QRect m_rect;  // the large view in the window's coordinates
  QPointer<picture_window::PictureWindow> m_window;
  bool m_followPosted = false;
};

}  // namespace ui::reader
