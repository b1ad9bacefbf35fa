// The overview as the reader window offers it: G in the reader and picture windows opens
// it, and the reader is its host (its picture, its database, its commands). Also the
// context menu of the large view, the strip and the picture window.
#pragma once

#include <QObject>
#include <QPointer>
#include <cstdint>
#include <string>
#include <vector>

#include "ui/overview/overview_host.h"

class CReaderDlg;
class QPoint;
class QWidget;
namespace ui::overview {
class OverviewWindow;
}
namespace ui::picture_window {
class PictureWindow;
}
namespace ui::reader {

class LargeView;
class LargeViewActions;

class ReaderOverview : public QObject, public ui::overview::Host {
  Q_OBJECT
 public:
  // Follows what `view` shows; `extras` gives the picture window and copying.
  ReaderOverview(CReaderDlg* dlg, LargeView& view, LargeViewActions* extras);

  void OpenOverview();
  ui::overview::OverviewWindow* Overview() const;

  std::string DatabasePath() const override;
  std::int32_t PictureCount() const override;
  std::int32_t CurrentPicture() const override;
  void ShowPicture(std::int32_t index) override;
  void Run(Command command) override;
  void SavePictures(const std::vector<std::int32_t>& pictures) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void HookPictureWindow(ui::picture_window::PictureWindow* window);
  void ShowMenu(QWidget* over, const QPoint& global);

  CReaderDlg* m_dlg;
  LargeViewActions* m_extras;
  QWidget* m_overView = nullptr;  // what lies over the large view, if not the client area
  QPointer<ui::overview::OverviewWindow> m_overview;
};

}  // namespace ui::reader
