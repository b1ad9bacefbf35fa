// Drawing surfaces and the drawing context over them. A surface widget owns a
// persistent image of its client area; drawing through a CDC lands in that image at
// once and stays until drawn over or erased. paintEvent only shows the image.
#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QWidget>

namespace platform {

// Fills the logical pixels `area` of `widget` (its own coordinates) with exactly the
// device pixels that a surface of the window gives them: logical coordinate v of the
// window starts at device pixel round(v * ratio), as the pictures on the surfaces are
// placed. Lines drawn so meet what the surfaces show at any ratio without covering any
// of it; at a ratio of 1 this is a plain fill.
void FillLogicalPixels(QPainter& painter, const QWidget* widget, const QRect& area,
                       const QColor& color);

// A widget's client area as a surface. Every window holding one is drawn again whole
// each time it is exposed (RedrawWindowsWhenExposed, platform/qt_expose.h).
class SurfaceWidget : public QWidget {
  Q_OBJECT
 public:
  explicit SurfaceWidget(QWidget* parent = nullptr);

  // The client area as drawn so far, at the screen's resolution: one pixel per logical
  // pixel at a device pixel ratio of 1, r x r pixels at a ratio of r (the image carries
  // the ratio).
  const QImage& Surface() const { return m_surface; }
  QImage& Surface() { return m_surface; }

  // Fills the whole surface with `color`.
  void EraseSurface(const QColor& color);

 signals:
  // The screen's resolution changed under the surface: what it shows must be drawn anew.
  void resolutionChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Remake(const QSize& size, qreal ratio);

  QImage m_surface;
};

// A drawing context for one drawing, over a surface widget or a plain image.
class CDC {
 public:
  explicit CDC(SurfaceWidget* window, bool printing = false);
  explicit CDC(QImage* image, bool printing = false);
  ~CDC();  // schedules the widget to show what was drawn
  CDC(const CDC&) = delete;
  CDC& operator=(const CDC&) = delete;

  // Logical resolution of the attribute device: 96 dots per inch on a screen.
  int LogPixelsX() const { return m_logPixelsX; }
  int LogPixelsY() const { return m_logPixelsY; }
  void SetLogPixels(int x, int y) {
    m_logPixelsX = x;
    m_logPixelsY = y;
  }
  bool IsPrinting() const { return m_printing; }

  // Device pixels per logical pixel of the target (1 on a plain image).
  qreal DeviceScale() const;
  // Draws the part `source` of `image` pixel for pixel at device pixel `topLeft`, whatever
  // the target's scale.
  void DrawDeviceImage(const QPoint& topLeft, const QImage& image, const QRect& source);

  // A one-pixel outline just inside `rect` (right and bottom exclusive), as FrameRect.
  void FrameRect(const QRect& rect, const QColor& color);
  void FillRect(const QRect& rect, const QColor& color);

  QImage* Target() { return m_target; }

 private:
  SurfaceWidget* m_window = nullptr;
  QImage* m_target = nullptr;
  bool m_printing = false;
  int m_logPixelsX = 96;
  int m_logPixelsY = 96;
};

}  // namespace platform
