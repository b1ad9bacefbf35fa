/*
 * Loads a picture, draws it on the attached area and keeps a copy that callers can read or are
 * handed through onShown. Attach() has to come before the other calls, which use the area without
 * a test.
 */
#include "ui/reader/large_view.h"

#include "database/image_database.h"
#include "picture/picture.h"
#include "platform/qt_dc.h"
#include "ui/reader/reader_layout.h"

namespace ui::reader {

bool LargeView::Show(CImageDatabase& database, std::int32_t index, std::int32_t count) {
  CPicture picture;
  // Loading into a local picture leaves the view's state alone on failure.
  if (!LoadPicture(database, index, picture)) return false;
  {
    platform::CDC dc(m_area);
    picture.MeasureForDC(&dc);
    picture.Render(&dc, layout::kViewLeft, layout::kViewTop, picture.m_width, picture.m_height, 0,
                   0);
  }
  m_shownIndex = index;
  const std::vector<std::uint8_t>* bytes = picture.Bytes();
  // Number, count and file bytes must all match before the earlier copy is reused.
  if (!m_last.IsNull() && m_last.number == index + 1 && m_last.count == count && bytes &&
      *bytes == m_last.BitmapFile()) {
    m_shown = m_last;
  } else {
    m_shown = common::TakeShownPicture(picture, index, count);
    m_shown.bytesMissing = database.BytesMissing(static_cast<std::uint32_t>(index));
    // A picture that did not decode never replaces the last good one.
    if (!m_shown.IsNull()) m_last = m_shown;
  }
  if (onShown) onShown(m_shown);
  return true;
}

void LargeView::Erase(const QColor& face) {
  m_area->EraseSurface(face);
  m_shownIndex = -1;
  m_shown = common::ShownPicture();
  if (onErased) onErased();
}

void LargeView::Describe(std::int32_t imageCount) {
  if (imageCount <= 0) {
    m_area->setAccessibleName(QStringLiteral("No database open"));
    return;
  }
  // Index 4 of 12 reads "Picture 5 of 12".
  m_area->setAccessibleName(
      m_shownIndex >= 0 && m_shownIndex < imageCount
          ? QStringLiteral("Picture %1 of %2").arg(m_shownIndex + 1).arg(imageCount)
          : QStringLiteral("No picture shown"));
}

}  // namespace ui::reader
