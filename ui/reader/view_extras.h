// What the reader window offers around its large view: the picture window (F or a double
// click), Ctrl+C, dragging the picture out, and the tooltip "Picture N of M". The reader
// window tells it what the large view shows; the picture window's steps go back through
// the reader window's own navigation commands.
#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <cstdint>
#include <vector>

#include "ui/common/shown_picture.h"
#include "ui/picture_window/picture_window.h"

class CReaderDlg;
namespace ui {
class LargeView;
}

class CViewExtras : public QObject {
  Q_OBJECT
 public:
  // Listens to `view`, the reader window's large view, for what it shows.
  CViewExtras(CReaderDlg* dlg, ui::LargeView& view);

  // The large view now shows picture `index`, drawn from the `size` bytes of `bitmapFile`.
  void Shown(std::int32_t index, const std::uint8_t* bitmapFile, std::int32_t size);
  // The large view shows no picture any more.
  void Erased();

  // Commands of the keys and the mouse. Without a picture in the large view they do
  // nothing.
  void OpenPictureWindow();
  void CopyPicture() const;

  // The picture in the large view, null when there is none.
  ui::ShownPicture Current() const;
  // The picture window once opened, else null.
  CPictureWindow* PictureWindow() const { return m_window; }

 signals:
  // The picture window was made, before it is first shown.
  void pictureWindowOpened(CPictureWindow* window);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Watch(QWidget* widget);
  // `at` in the coordinates of `widget`; true when it lies over the large view.
  bool OverView(QWidget* widget, QPoint at) const;

  CReaderDlg* m_dlg;
  QRect m_view;
  std::vector<std::uint8_t> m_bitmapFile;  // of the picture the large view shows
  std::int32_t m_index = -1;               // -1: none
  QPointer<CPictureWindow> m_window;
};
