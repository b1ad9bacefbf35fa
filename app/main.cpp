#include <csignal>

#include "app/reader_app.h"
#include "platform/qt_prompts.h"
#include "platform/qt_shell.h"

int main(int argc, char** argv) {
  // A write past the file-size limit then fails with EFBIG and is reported as a full
  // disk, instead of ending the process half-way through a file.
  std::signal(SIGXFSZ, SIG_IGN);
  CReaderApp app(argc, argv);
  platform::QtPrompts prompts;
  platform::ScopedPrompts usePrompts(&prompts);
  platform::DesktopShell shell;
  platform::ScopedShell useShell(&shell);
  app.InitInstance();
  return 0;
}
