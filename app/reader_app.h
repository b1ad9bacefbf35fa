// The application object: starts the reader window as the modal main window and lets
// the process end when it closes.
#pragma once

#include <QApplication>
#include <QString>

class CReaderApp : public QApplication {
  Q_OBJECT
 public:
  CReaderApp(int& argc, char** argv);

  // Runs the program; always false, so that no message loop of the application's own
  // follows the reader window's.
  bool InitInstance();

  // The framework's help handler (ID_HELP): there is no help file, so it finds nothing.
  void OnHelp();

  // The application's name as the framework derives it: the executable's file name
  // without its extension.
  static QString NameFromExecutable(const QString& path);
};
