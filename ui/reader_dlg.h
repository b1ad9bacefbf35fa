// The reader window: the program's one main window, built from dialog template 102.
// It owns the viewer's state (the open database, the number of pictures, the picture in
// the large view and the first picture of the thumbnail strip) and draws both views.
#pragma once

#include <QDialog>
#include <QIcon>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "database/image_database.h"
#include "platform/prompts.h"
#include "ui/navigation.h"
#include "ui/resource.h"

class QLabel;
class CButton;
class CLinkLabel;
class CStripControl;

namespace platform {
class SurfaceWidget;
class WindowMenu;
}  // namespace platform

namespace ui {
// `list` holds the same message as `message`.
bool ContainsMessage(const std::vector<platform::MessageRequest>& list,
                     const platform::MessageRequest& message);
}  // namespace ui

// The image index whose selection frame is on screen, -1 when none is.
extern std::int32_t g_markedIndex;

class CReaderDlg : public QDialog {
  Q_OBJECT
 public:
  enum { IDD = IDD_READER };

  explicit CReaderDlg(QWidget* parent = nullptr);
  ~CReaderDlg() override;

  // Message handlers.
  bool OnInitDialog();
  QIcon OnQueryDragIcon() const;
  void OnWhereImages();
  void OnOpenDatabase();
  // The repaint sequence, run for a repaint request of the system.
  void OnPaint();
  void OnAbout();
  void OnSysCommand(unsigned id, long param);
  void OnOK();
  void OnNextImage();
  void OnPrevImage();
  void OnFirstImage();
  void OnLastImage();
  void OnStripLeft();
  void OnStripRight();
  // Picks the slot under the pointer where it is when the click is handled.
  void OnStripClicked();
  void OnSaveImage();
  void OnSaveAllImages();

  // Opens `path` as a user command, exactly as when it is chosen in Open Images.
  void OpenDatabaseFile(const std::string& path);

  // Drawing.
  bool ShowImage(std::int32_t index);
  bool DrawThumbnail(std::int32_t index, int x, int y);
  void DrawStrip();
  void MarkSelection(bool eraseOnly);
  void CenterStripOnCurrent();

  // Exporting. `name` has no folder: the file lands in the folder chosen in the last save
  // dialog (the current directory while none was chosen).
  bool SaveImage(std::int32_t n, std::string name);
  bool SaveAllImages(std::string base);

  // Runs a user command the way the framework dispatches one: a file exception that
  // escapes it is reported and the program goes on.
  void RunCommand(void (CReaderDlg::*handler)());

  // A repaint request of the system (shown, restored, uncovered): the repaint sequence
  // runs once the current event has been handled and no box is open. Requests made
  // meanwhile merge.
  void RequestRepaint();

  QWidget* GetDlgItem(int id) const;
  // Every control in template order (tab and stacking order, first on top).
  const std::vector<QWidget*>& TemplateControls() const { return m_templateControls; }
  platform::WindowMenu* GetSystemMenu() const { return m_windowMenu; }
  // The reader window's client area, on which the large view is drawn.
  platform::SurfaceWidget* ClientArea() const { return m_clientArea; }
  CStripControl* Strip() const { return m_strip; }

  std::int32_t Current() const { return m_current; }
  std::int32_t FirstVisible() const { return m_firstVisible; }
  std::int32_t ImageCount() const { return m_imageCount; }
  const CImageDatabase& Database() const { return m_database; }
  navigation::Position Position() const;

  // The dialog background: the colour the views are erased with.
  QColor ButtonFaceColor() const;

 signals:
  // The framework's ID_HELP command (F1).
  void helpRequested();

 protected:
  void DoDataExchange();
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Dispatch(const std::function<void()>& command);
  void CreateFromTemplate();
  void ConnectCommands();
  void ConnectKeys();
  // Wheel turns over `control` reach the window. True when one was taken.
  void WatchWheel(QWidget* control);
  bool TurnWheel(QWheelEvent* event, QPoint at);
  void OpenChosenDatabase(const std::string& path);
  void MoveCurrent(navigation::Position (*step)(navigation::Position));
  void RunRepaintSequence(bool byRepaintRequest);
  void DefaultPaint();
  void OnPromptsClosed();
  // Tells assistive technology which pictures the views show.
  void DescribeViews();
  void ReportSequenceMessages(const std::vector<platform::MessageRequest>& raised,
                              bool byRepaintRequest);
  void DrawSelectionFrame(int slot, const QColor& color);

  QIcon m_icon;
  std::int32_t m_current = 0;
  std::int32_t m_firstVisible = 0;
  std::int32_t m_imageCount = 0;
  std::int32_t m_shownIndex = -1;  // the picture last drawn in the large view
  CImageDatabase m_database;
  CStripControl* m_strip = nullptr;
  CLinkLabel* m_downloadLink = nullptr;
  CLinkLabel* m_buyLink = nullptr;
  CButton* m_prevButton = nullptr;
  CButton* m_nextButton = nullptr;
  CButton* m_stripLeftButton = nullptr;
  CButton* m_stripRightButton = nullptr;
  CButton* m_openButton = nullptr;
  CButton* m_saveImageButton = nullptr;
  CButton* m_saveAllButton = nullptr;
  CButton* m_aboutButton = nullptr;
  CButton* m_exitButton = nullptr;

  // What stands in for the platform's window: its client area, controls and menu.
  platform::SurfaceWidget* m_clientArea = nullptr;
  std::vector<QWidget*> m_templateControls;
  std::vector<std::pair<int, QWidget*>> m_controlsById;
  platform::WindowMenu* m_windowMenu = nullptr;
  bool m_windowWatched = false;

  // Parts of a wheel notch not yet turned into steps, over the strip and the large view.
  int m_stripWheel = 0;
  int m_viewWheel = 0;

  // The folder of the file chosen in the last save dialog, with its trailing separator.
  std::string m_exportFolder;
  // Save All Images is running: its many names replace a symbolic link, never follow it.
  bool m_savingAll = false;

  // Repaint bookkeeping.
  bool m_repaintPosted = false;
  bool m_eraseRequested = false;
  bool m_inSequence = false;
  bool m_sequenceAgain = false;
  bool m_repaintWaiting = false;  // requested while a box was open
  // Messages shown during the user command that runs now (and the ones it runs in).
  std::vector<platform::MessageRequest> m_saidByCommand;
  int m_commandDepth = 0;
  // Messages the last repaint sequence raised, while no user command came after it.
  std::vector<platform::MessageRequest> m_lastSequenceMessages;
};
