// The thumbnail strip as drawn: the thumbnails of nine pictures from the first visible one
// on, and the blue selection frame around the current picture's.
#pragma once

#include <QColor>
#include <cstdint>

#include "ui/reader/navigation.h"

class CImageDatabase;
namespace ui::controls {
class StripControl;
}

// The image index whose selection frame is on screen, -1 when none is.
extern std::int32_t g_markedIndex;

namespace ui::reader {

class StripView {
 public:
  void Attach(controls::StripControl* control) { m_control = control; }

  // Draws picture `index` at thumbnail size with its top left corner at (x, y) of the
  // strip; false when it cannot be read, and nothing is drawn.
  bool DrawThumbnail(CImageDatabase& database, std::int32_t index, int x, int y);
  // The nine slots from `firstVisible` on; a slot whose picture cannot be read keeps
  // what it showed.
  void DrawThumbnails(CImageDatabase& database, std::int32_t firstVisible);
  // Takes the frame of g_markedIndex away (drawn over in `face`) and, unless `eraseOnly`,
  // draws it around the current picture when that is in the strip; g_markedIndex follows.
  void MarkSelection(const navigation::Position& at, bool eraseOnly, const QColor& face);
  void Erase(const QColor& face);
  // Tells assistive technology which pictures the strip shows.
  void Describe(const navigation::Position& at);

 private:
  void DrawSelectionFrame(int slot, const QColor& color);

  controls::StripControl* m_control = nullptr;
};

}  // namespace ui::reader
