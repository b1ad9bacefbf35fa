// The thumbnail strip: a static control that draws only a thin white frame and keeps
// whatever is drawn on its surface. A press of the left button reports a click; the
// second press of a double click does not.
#pragma once

#include "platform/qt_dc.h"

namespace ui::controls {

class StripControl : public platform::SurfaceWidget {
  Q_OBJECT
 public:
  explicit StripControl(QWidget* parent = nullptr);

 signals:
  void clicked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
};

}  // namespace ui::controls
