#include "ui/reader/strip_view.h"

#include <algorithm>

#include "picture/picture.h"
#include "platform/qt_dc.h"
#include "ui/controls/strip_control.h"
#include "ui/reader/reader_layout.h"

using namespace ui::reader::layout;

std::int32_t g_markedIndex = -1;

namespace ui::reader {

bool StripView::DrawThumbnail(CImageDatabase& database, std::int32_t index, int x, int y) {
  CPicture picture;
  if (!LoadPicture(database, index, picture)) return false;
  platform::CDC dc(m_control);
  picture.Render(&dc, x, y, kThumbWidth, kThumbHeight, 0, 0);
  return true;
}

void StripView::DrawThumbnails(CImageDatabase& database, std::int32_t firstVisible) {
  for (int s = 0; s < navigation::kSlots; ++s) {
    DrawThumbnail(database, firstVisible + s, kThumbLeft + kSlotPitch * s, kThumbTop);
  }
}

void StripView::DrawSelectionFrame(int slot, const QColor& color) {
  platform::CDC dc(m_control);
  // One-pixel outlines, innermost first, each one pixel larger on every side.
  const QRect innermost(kThumbLeft + kSlotPitch * slot - kFrameGap, kThumbTop - kFrameGap,
                        kThumbWidth + 2 * kFrameGap, kThumbHeight + 2 * kFrameGap);
  for (int grow = 0; grow < kFrameWidth; ++grow) {
    dc.FrameRect(innermost.adjusted(-grow, -grow, grow, grow), color);
  }
}

void StripView::MarkSelection(const navigation::Position& at, bool eraseOnly, const QColor& face) {
  if (g_markedIndex != -1) DrawSelectionFrame(g_markedIndex - at.firstVisible, face);
  if (!eraseOnly && navigation::InStrip(at)) {
    DrawSelectionFrame(at.current - at.firstVisible, SelectionBlue());
    g_markedIndex = at.current;
  } else {
    g_markedIndex = -1;
  }
}

void StripView::Erase(const QColor& face) { m_control->EraseSurface(face); }

void StripView::Describe(const navigation::Position& at) {
  if (at.count <= 0) {
    m_control->setAccessibleName(QStringLiteral("No database open"));
    return;
  }
  const std::int32_t first = std::max(at.firstVisible, 0);
  const std::int32_t last = std::min(at.firstVisible + navigation::kSlots, at.count);
  m_control->setAccessibleName(first < last
                                   ? QStringLiteral("Thumbnails of pictures %1 to %2 of %3")
                                         .arg(first + 1)
                                         .arg(last)
                                         .arg(at.count)
                                   : QStringLiteral("No thumbnails shown"));
}

}  // namespace ui::reader
