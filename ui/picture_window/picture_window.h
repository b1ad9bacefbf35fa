// The picture window: the current picture on its own, resizable, maximisable and full
// screen (F11 or a double click), at a whole multiple of its size in device pixels, so
// that every pixel of the picture is a solid block of the screen's pixels. It fits the
// largest multiple until + or - (or Ctrl+wheel) picks one (1x to 16x, scrolling when the
// picture is larger than the window); 0 fits again. A chosen multiple stays while the
// window is resized by hand; maximising, full screen and back fit again
// (zoom::Choice). Right, Left, Home, End and a plain wheel notch ask the owner to step;
// Escape, once let go, leaves full screen, then closes; its repeats do nothing. Ctrl+C
// copies the picture. A drag on the picture offers it to other programs; while the
// picture is larger than the window a plain drag pans it (an open hand) and Ctrl+drag
// offers it. Titled "DaubrixImage5 (5 of 12) — 3× — DaubrixProImagesHR.PDB".
#pragma once

#include <QAbstractScrollArea>
#include <QColor>
#include <QImage>

#include "ui/common/shown_picture.h"
#include "ui/picture_window/picture_zoom.h"

namespace ui::picture_window {

class PictureWindow : public QAbstractScrollArea {
  Q_OBJECT
 public:
  enum class Step { Next, Previous, First, Last };

  // `owner` is the window it belongs to (it stays usable while the owner runs modally).
  explicit PictureWindow(QWidget* owner = nullptr);

  // Shows `picture`, titled "DaubrixImageN (N of M)", then ", cut short: 30,000 bytes
  // missing" for a picture cut short, the multiple and the database's file name. A null
  // picture with a line says it on the background instead, titled the same, and gives
  // nothing to copy or drag; a null picture without one changes nothing. Another
  // picture drops the note.
  void SetPicture(const common::ShownPicture& picture);
  const common::ShownPicture& Picture() const { return m_picture; }
  // The database's file name, as the title ends.
  void SetDatabaseName(const QString& name);
  // Words at the end of the title until another picture is shown ("picture 6 cannot be
  // read, passed over"); empty for none.
  void SetNote(const QString& note);

  // Opens on the screen `reader` is on, wholly, beside it where there is room.
  void PlaceBeside(const QWidget* reader);

  // The multiple now shown, and whether it follows the window's size.
  int Multiple() const;
  bool Fitting() const { return m_choice.Fixed() == 0; }
  // The picture is larger than the view: a plain drag pans it.
  bool Pannable() const;
  void ZoomIn();
  void ZoomOut();
  void ZoomToFit();
  void ToggleFullScreen();

  // Where the picture's top left pixel lands in the view, in device pixels.
  QPoint PictureOffset() const;

  // Around the picture: a neutral dark grey, whatever the theme; the line in place of a
  // missing picture is drawn in a light grey.
  static QColor Background() { return QColor(0x40, 0x40, 0x40); }
  static QColor LineColour() { return QColor(0xD0, 0xD0, 0xD0); }

 signals:
  void stepRequested(ui::picture_window::PictureWindow::Step step);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  QSize ViewSize() const;  // the view in device pixels
  void SetMultiple(int multiple, QPoint keep);
  void UpdateScrollBars();
  void UpdateTitle();
  void UpdateCursor();
  void UpdateMinimumSize();
  void Compose();

  common::ShownPicture m_picture;
  QString m_databaseName;
  QString m_note;
  zoom::Choice m_choice;
  int m_wheel = 0;      // of Ctrl+wheel, zooming
  int m_stepWheel = 0;  // of the plain wheel, stepping
  bool m_panning = false;
  bool m_escapeDown = false;  // Escape pressed here and not yet let go
  QPoint m_panFrom;           // where the pan's last move was, in logical pixels of the view
  QString m_title;
  bool m_wasMaximized = false;
  bool m_updatingBars = false;
  // The visible part of the enlarged picture as last composed, and where it lies in the
  // view, in device pixels; the view around it is background.
  QImage m_frame;
  QRect m_frameRect;
  QSize m_composedFor;  // the view size it was composed for
  qreal m_composedRatio = 0;
  bool m_frameValid = false;
};

}  // namespace ui::picture_window
