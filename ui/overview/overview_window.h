// The overview: every picture of the database as a thumbnail with its number, in as many
// columns as fit. The reader's picture is selected; arrows, Home, End, Page Up and Page
// Down move the selection (with Shift they extend it, with Ctrl they move the focus only),
// Ctrl+click and Shift+click pick several, Ctrl+A all. Enter or a double click shows the
// picture in the reader; Escape closes. Ctrl+S saves the selected pictures, Ctrl+C copies
// the first, a drag hands them all out as files. Thumbnails are made on worker threads as they come
// into view.
#pragma once

#include <QAbstractScrollArea>
#include <QPoint>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "database/image_database.h"
#include "ui/overview/overview_grid.h"
#include "ui/overview/thumbnails.h"

class QMimeData;

namespace ui::overview {

class Host;

class OverviewWindow : public QAbstractScrollArea {
  Q_OBJECT
 public:
  // `owner` is the window it belongs to.
  OverviewWindow(Host& host, QWidget* owner);
  ~OverviewWindow() override;

  // Reads the host's database again when it changed, and selects `index` when it is not
  // the focus already: the reader stepped.
  void Follow(std::int32_t index);

  const Selection& Selected() const { return m_selection; }
  const Grid& CurrentGrid() const { return m_grid; }
  Thumbnails& ThumbnailCache() { return m_thumbnails; }
  // Picture `index`'s cell in the viewport's coordinates.
  QRect CellRect(std::int32_t index) const;
  // "Picture N", with ", cut short" or ", cannot be read".
  QString ItemName(std::int32_t index) const;
  // The message shown instead of the grid; empty while there is a grid.
  QString Message() const { return m_message; }

  void SaveSelected();
  void CopySelected() const;
  // What a drag out of the overview hands out: every selected picture that can be read,
  // as files written into the drag folder, and the first one's image types (see
  // ui::common::PicturesMimeData). nullptr when none can be read or too many are
  // selected. A drag starts only on a selected picture, so a press on another one
  // selects it alone first.
  QMimeData* DragData() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  bool viewportEvent(QEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void closeEvent(QCloseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;

 private:
  friend class GridAccessible;
  void Reload();
  void Relayout();
  void UpdateVisible();
  std::int64_t Top() const;
  void ScrollTo(std::int32_t index);
  void Select(std::int32_t index, Selection::Mode mode);
  std::int32_t IndexAt(QPoint viewportPoint) const;
  // Bytes missing from picture `index` (0 for whole), or -1 when it cannot be read.
  std::int64_t Missing(std::int32_t index) const;
  void ShowInReader(std::int32_t index);
  void NotifyFocus();

  Host& m_host;
  std::string m_path;
  std::int32_t m_count = -1;
  DatabaseFile m_file;  // for the names, marks and copies; the workers have their own
  QString m_message;
  Grid m_grid;
  Selection m_selection;
  Thumbnails m_thumbnails;
  QPoint m_pressedAt;
  bool m_dragArmed = false;
};

}  // namespace ui::overview
