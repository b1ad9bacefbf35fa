// The large view: one picture at its own size in the reader window's client area.
#pragma once

#include <QColor>
#include <cstdint>
#include <functional>

class CImageDatabase;

namespace platform {
class SurfaceWidget;
}

namespace ui {

class LargeView {
 public:
  void Attach(platform::SurfaceWidget* area) { m_area = area; }

  // Draws picture `index` at the view's top left corner; false when it cannot be read,
  // and the view keeps what it showed.
  bool Show(CImageDatabase& database, std::int32_t index);
  // Erases the whole client area: the view shows no picture afterwards.
  void Erase(const QColor& face);
  // Tells assistive technology which picture the view shows.
  void Describe(std::int32_t imageCount);

  // Told of each picture drawn, while the shared bitmap file image holds it, and of each
  // erase.
  std::function<void(std::int32_t index)> onShown;
  std::function<void()> onErased;

 private:
  platform::SurfaceWidget* m_area = nullptr;
  std::int32_t m_shownIndex = -1;  // the picture last drawn
};

}  // namespace ui
