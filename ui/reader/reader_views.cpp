// The reader window's views: opening a database, the repaint sequence and the entry
// points that draw the large view and the strip (the views themselves draw).
#include <QMetaObject>

#include "platform/prompts.h"
#include "platform/qt_dc.h"
#include "ui/common/folder_settings.h"
#include "ui/reader/reader_dlg.h"

namespace navigation = ui::reader::navigation;
namespace folders = ui::common::folders;

void CReaderDlg::OnOpenDatabase() {
  platform::FileDialogRequest request;
  request.owner = this;
  request.save = false;
  request.defaultExtension = ".PDB";
  request.initialName = "DaubrixProImagesHR.PDB";
  request.filter = "Palm Database File (*.PDB)|*.PDB||";
  request.fileMustExist = true;
  request.initialFolder = folders::OpenStart();
  const std::optional<std::string> path = platform::Prompts().ShowFileDialog(request);
  if (!path) return;
  folders::DatabaseOpened(*path);
  OpenChosenDatabase(*path);
}

void CReaderDlg::OpenDatabaseFile(const std::string& path) {
  folders::DatabaseOpened(path);
  Dispatch([this, &path] { OpenChosenDatabase(path); });
}

void CReaderDlg::OpenChosenDatabase(const std::string& path) {
  m_database.SetPath(path);
  m_imageCount = m_database.GetImageCount();
  // A file that reads as a database but is something else by its structure shows no
  // pictures: nothing of it is read again, and one box says why.
  std::string notPictures;
  if (m_imageCount > 0) notPictures = m_database.WhyNotAPictureDatabase();
  if (!notPictures.empty()) {
    m_database.SetPath(std::string());
    m_imageCount = 0;
  }

  // Nothing of the previous file stays on screen, and the carried-over positions are
  // brought inside the new file when they lie outside it.
  MarkSelection(true);
  m_largeView.Erase(ButtonFaceColor());
  m_stripView.Erase(ButtonFaceColor());
  const navigation::Position inside = navigation::Reopened(Position(), m_imageCount);
  m_current = inside.current;
  m_firstVisible = inside.firstVisible;

  DescribeViews();
  if (!notPictures.empty()) {
    const std::string::size_type slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    platform::AfxMessageBox(name + " is not a picture database (" + notPictures + ").");
  }
  RunRepaintSequence(false);
}

void CReaderDlg::OnPaint() {
  m_repaint.RequestErase();
  RunRepaintSequence(true);
}

void CReaderDlg::RequestRepaint() {
  if (!m_repaint.Request()) return;
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (m_repaint.Arrives(platform::OpenPrompts() > 0)) OnPaint();
      },
      Qt::QueuedConnection);
}

void CReaderDlg::OnPromptsClosed() {
  if (m_repaint.PromptsClosed()) RequestRepaint();
}

void CReaderDlg::RunRepaintSequence(bool byRepaintRequest) {
  const bool again = m_repaint.Run(byRepaintRequest, [this] {
    DrawStrip();
    DefaultPaint();
    ShowImage(m_current);
    DrawStrip();
  });
  if (again) RequestRepaint();
}

void CReaderDlg::DefaultPaint() {
  // The paint cycle validates the window; where the system asked for it, the background
  // is erased, over the large view and the strip as well.
  if (!m_repaint.TakeErase()) return;
  m_largeView.Erase(ButtonFaceColor());
  m_stripView.Erase(ButtonFaceColor());
}

bool CReaderDlg::ShowImage(std::int32_t index) {
  if (!m_largeView.Show(m_database, index, m_imageCount)) return false;
  MarkSelection(false);
  DescribeViews();
  return true;
}

void CReaderDlg::DrawStrip() {
  m_stripView.DrawThumbnails(m_database, m_firstVisible);
  MarkSelection(false);
  DescribeViews();
}

void CReaderDlg::MarkSelection(bool eraseOnly) {
  m_stripView.MarkSelection(Position(), eraseOnly, ButtonFaceColor());
}

void CReaderDlg::DescribeViews() {
  m_largeView.Describe(m_imageCount);
  m_stripView.Describe(Position());
}
