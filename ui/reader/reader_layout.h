// Where the reader window draws, in pixels of its client area (large view) and of the
// strip control (thumbnails and the selection frame).
#pragma once

#include <QColor>

#include "database/bitmap_file.h"

namespace ui::reader::layout {

constexpr int kViewLeft = 11;
constexpr int kViewTop = 12;
constexpr int kViewWidth = kImageWidth;  // the large view shows a picture at its own size
constexpr int kViewHeight = kImageHeight;
constexpr int kSlotPitch = 74;  // from one thumbnail to the next
constexpr int kThumbLeft = 9;
constexpr int kThumbTop = 8;
constexpr int kThumbWidth = 64;
constexpr int kThumbHeight = 51;
constexpr int kFrameGap = 2;    // between a thumbnail and the innermost outline of its frame
constexpr int kFrameWidth = 4;  // outlines of the selection frame
inline QColor SelectionBlue() { return QColor(0, 0, 255); }

// The slot under strip column x (truncating toward zero, so columns left of 5 give 0).
inline int SlotAt(int x) { return (x - 5) / kSlotPitch; }

}  // namespace ui::reader::layout
