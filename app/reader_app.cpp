#include "app/reader_app.h"

#include <QEvent>
#include <QFileInfo>
#include <QWindow>

#include "platform/prompts.h"
#include "ui/reader/reader_dlg.h"

CReaderApp::CReaderApp(int& argc, char** argv) : QApplication(argc, argv) {
  const QString name = NameFromExecutable(applicationFilePath());
  platform::SetAppName(name.toStdString());
  setApplicationName(name);  // also under the lowercase link (window class, settings)
  setApplicationVersion(QStringLiteral(DXR_VERSION));
  // The task bar matches the window to its desktop entry (and icon) by this name.
  setDesktopFileName(QStringLiteral(DXR_APP_ID));
}

QString CReaderApp::NameFromExecutable(const QString& path) {
  return QFileInfo(path).completeBaseName();
}

bool CReaderApp::InitInstance(const std::optional<std::string>& file) {
  CReaderDlg dlg;
  platform::SetMainWindow(&dlg);
  if (file) OpenWhenShown(dlg, *file);
  dlg.exec();
  platform::SetMainWindow(nullptr);
  return false;
}

namespace {

// Waits for the window to be shown, then for its window to be exposed, then posts the open.
class OpenOnFirstExpose : public QObject {
 public:
  OpenOnFirstExpose(CReaderDlg& dlg, std::string path)
      : QObject(&dlg), m_dlg(dlg), m_path(std::move(path)) {
    if (dlg.windowHandle()) dlg.windowHandle()->installEventFilter(this);
    dlg.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &m_dlg && event->type() == QEvent::Show && m_dlg.windowHandle()) {
      m_dlg.windowHandle()->installEventFilter(this);
    } else if (watched == m_dlg.windowHandle() && event->type() == QEvent::Expose &&
               m_dlg.windowHandle()->isExposed() && !m_posted) {
      m_posted = true;
      CReaderDlg* dlg = &m_dlg;
      QMetaObject::invokeMethod(
          dlg, [dlg, path = m_path] { dlg->OpenDatabaseFile(path); }, Qt::QueuedConnection);
      deleteLater();
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  CReaderDlg& m_dlg;
  std::string m_path;
  bool m_posted = false;
};

}  // namespace

void OpenWhenShown(CReaderDlg& dlg, std::string path) {
  new OpenOnFirstExpose(dlg, std::move(path));
}
