#include "app/reader_app.h"

#include <QFileInfo>

#include "platform/prompts.h"
#include "ui/reader_dlg.h"

CReaderApp::CReaderApp(int& argc, char** argv) : QApplication(argc, argv) {
  platform::SetAppName(NameFromExecutable(applicationFilePath()).toStdString());
}

QString CReaderApp::NameFromExecutable(const QString& path) {
  return QFileInfo(path).completeBaseName();
}

bool CReaderApp::InitInstance() {
  // Common controls need no registration on Qt.
  // The base initialisation is QApplication's constructor.
  // No ActiveX controls to host: nothing to enable.
  // No setting is ever stored, so no settings location is named.
  CReaderDlg dlg;
  platform::SetMainWindow(&dlg);
  connect(&dlg, &CReaderDlg::helpRequested, this, &CReaderApp::OnHelp);
  dlg.exec();
  platform::SetMainWindow(nullptr);
  return false;
}

void CReaderApp::OnHelp() {
  // No help file ships with the program.
}
