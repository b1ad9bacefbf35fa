// The reader window: the program's one main window, built from dialog template 102.
// It owns the viewer's state (the open database, the number of pictures, the picture in
// the large view and the first picture of the thumbnail strip) and draws both views.
#pragma once

#include <QIcon>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "database/image_database.h"
#include "platform/prompts.h"
#include "ui/controls/template_dialog.h"
#include "ui/reader/large_view.h"
#include "ui/reader/navigation.h"
#include "ui/reader/repaint_sequence.h"
#include "ui/reader/strip_view.h"
#include "ui/resources/resource.h"

class CLinkLabel;
namespace ui::controls {
class StripControl;
}
namespace ui::reader {
class LargeViewActions;
}

class CReaderDlg : public ui::controls::TemplateDialog {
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
  // Shows picture `index` as a click on its thumbnail does, the strip brought to it.
  void OnShowPicture(std::int32_t index);
  // Asks for a folder, a name and a type once and writes `pictures` as Save All does.
  void OnSaveSelectedImages(const std::vector<std::int32_t>& pictures);

  // Makes picture `index` current and shows it, as a click on its thumbnail would, the
  // strip centred on it when it lies outside; run as a user command.
  void GoToImage(std::int32_t index);

  // Opens `path` as a user command, exactly as when it is chosen in Open Images.
  void OpenDatabaseFile(const std::string& path);

  // Drawing: the views draw themselves.
  bool ShowImage(std::int32_t index);
  void DrawStrip();
  void MarkSelection(bool eraseOnly);
  void CenterStripOnCurrent();

  // Exporting. `name` has no folder: the file lands in the folder chosen in the last save
  // dialog (the current directory while none was chosen).
  bool SaveImage(std::int32_t n, std::string name);
  // Writes every picture; the progress box's Cancel (or Escape) stops the run after the
  // picture being written, and one box then says how many of how many were written.
  bool SaveAllImages(std::string base);
  // `pictures` (zero-based) as base1.bmp, base2.bmp, ... by their numbers.
  bool SaveImages(std::string base, const std::vector<std::int32_t>& pictures);

  // Runs a user command the way the framework dispatches one: a file exception that
  // escapes it is reported and the program goes on.
  void RunCommand(void (CReaderDlg::*handler)());
  void RunCommand(const std::function<void()>& command) { Dispatch(command); }

  // A repaint request of the system (shown, restored, uncovered): the repaint sequence
  // runs once the current event has been handled and no box is open. Requests made
  // meanwhile merge.
  void RequestRepaint();

  ui::controls::StripControl* Strip() const { return m_strip; }

  std::int32_t Current() const { return m_current; }
  std::int32_t FirstVisible() const { return m_firstVisible; }
  std::int32_t ImageCount() const { return m_imageCount; }
  const CImageDatabase& Database() const { return m_database; }
  ui::reader::navigation::Position Position() const;

 protected:
  void DoDataExchange();
  void OnEnter() override;
  void wheelEvent(QWheelEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Dispatch(const std::function<void()>& command);
  void ConnectCommands();
  // Wheel turns over `control` reach the window. True when one was taken.
  void WatchWheel(QWidget* control);
  bool TurnWheel(QWheelEvent* event, QPoint at);
  void OpenChosenDatabase(const std::string& path);
  void MoveCurrent(ui::reader::navigation::Position (*step)(ui::reader::navigation::Position));
  void RunRepaintSequence(bool byRepaintRequest);
  void DefaultPaint();
  void OnPromptsClosed();
  // Tells assistive technology which pictures the views show.
  void DescribeViews();

  QIcon m_icon;
  std::int32_t m_current = 0;
  std::int32_t m_firstVisible = 0;
  std::int32_t m_imageCount = 0;
  CImageDatabase m_database;
  ui::controls::StripControl* m_strip = nullptr;
  CLinkLabel* m_downloadLink = nullptr;
  CLinkLabel* m_buyLink = nullptr;

  // Parts of a wheel notch not yet turned into steps, over the strip and the large view.
  int m_stripWheel = 0;
  int m_viewWheel = 0;

  // The folder of the file chosen in the last save dialog, with its trailing separator.
  std::string m_exportFolder;
  // Save All Images is running: its many names replace a symbolic link, never follow it.
  bool m_savingAll = false;
  bool m_lastWritten = false;  // the last SaveImage wrote its file
  int m_saveType = 0;          // the file type chosen in the last save dialog

  ui::reader::LargeView m_largeView;
  ui::reader::StripView m_stripView;
  ui::reader::RepaintSequence m_repaint;
  ui::reader::LargeViewActions* m_viewActions = nullptr;  // a child of the window
};
