// The large view: one picture at its own size in the reader window's client area.
#pragma once

#include <QColor>
#include <cstdint>
#include <functional>

#include "ui/common/shown_picture.h"

class CImageDatabase;

namespace platform {
class SurfaceWidget;
}

namespace ui::reader {

class LargeView {
 public:
  void Attach(platform::SurfaceWidget* area) { m_area = area; }

  // Draws picture `index` of the `count` of `database` at the view's top left corner;
  // false when it cannot be read, and the view keeps what it showed.
  bool Show(CImageDatabase& database, std::int32_t index, std::int32_t count);
  // Erases the whole client area: the view shows no picture afterwards.
  void Erase(const QColor& face);
  // Tells assistive technology which picture the view shows.
  void Describe(std::int32_t imageCount);

  // The picture the view shows, as drawn; null after an erase, or when what was read did
  // not decode.
  const common::ShownPicture& Shown() const { return m_shown; }

  // Told of each picture drawn, with what Shown() now holds, and of each erase.
  std::function<void(const common::ShownPicture& shown)> onShown;
  std::function<void()> onErased;

 private:
  platform::SurfaceWidget* m_area = nullptr;
  std::int32_t m_shownIndex = -1;  // the picture last drawn
  common::ShownPicture m_shown;
  // The picture last drawn, kept through an erase: drawn again unchanged (a repaint), the
  // view hands out the same picture as before.
  common::ShownPicture m_last;
};

}  // namespace ui::reader
