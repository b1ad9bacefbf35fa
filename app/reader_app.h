// The application object: starts the reader window as the modal main window and lets
// the process end when it closes.
#pragma once

#include <QApplication>
#include <QString>
#include <optional>
#include <string>

class CReaderDlg;

class CReaderApp : public QApplication {
  Q_OBJECT
 public:
  CReaderApp(int& argc, char** argv);

  // Runs the program, opening `file` once the window is up; always false, so that no
  // message loop of the application's own follows the reader window's.
  bool InitInstance(const std::optional<std::string>& file = std::nullopt);

  // The application's name as the framework derives it: the executable's file name
  // without its extension.
  static QString NameFromExecutable(const QString& path);
};

// Opens `path` in `dlg` as the user command Open Images would, once the window is first
// on screen (exposed), from the window's own message loop.
void OpenWhenShown(CReaderDlg& dlg, std::string path);
