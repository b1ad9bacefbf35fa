#include <QString>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "app/command_line.h"
#include "app/reader_app.h"
#include "platform/qt_prompts.h"
#include "platform/qt_shell.h"

namespace {

// The name the reader gives itself, known before the application object exists: taken
// from the executable the process runs, as the application object takes it.
std::string ProgramName(const char* argv0) {
  std::error_code error;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  const std::string path = error ? std::string(argv0 ? argv0 : "DXR_Reader") : exe.string();
  return CReaderApp::NameFromExecutable(QString::fromLocal8Bit(path)).toStdString();
}

}  // namespace

int main(int argc, char** argv) {
  const ReaderOptions options =
      ParseReaderCommandLine(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
  const char* argv0 = argc > 0 ? argv[0] : nullptr;
  switch (options.action) {
    case ReaderOptions::Action::ShowHelp:
      std::fputs(HelpText(ProgramName(argv0)).c_str(), stdout);
      return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
    case ReaderOptions::Action::ShowVersion:
      std::fputs(VersionText(ProgramName(argv0)).c_str(), stdout);
      return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
    case ReaderOptions::Action::Fail: {
      const std::string program = ProgramName(argv0);
      std::fputs((program + ": " + options.error + "\n" + UsageText(program)).c_str(), stderr);
      return kUsageExitCode;
    }
    case ReaderOptions::Action::Run:
      break;
  }

  // A write past the file-size limit then fails with EFBIG and is reported as a full
  // disk, instead of ending the process half-way through a file.
  std::signal(SIGXFSZ, SIG_IGN);
  // Every argument has been handled: Qt is given none of its own to take.
  static char fallbackName[] = "DXR_Reader";
  int qtArgc = 1;
  char* qtArgv[] = {argc > 0 && argv[0] ? argv[0] : fallbackName, nullptr};
  CReaderApp app(qtArgc, qtArgv);
  platform::QtPrompts prompts;
  platform::ScopedPrompts usePrompts(&prompts);
  platform::DesktopShell shell;
  platform::ScopedShell useShell(&shell);
  app.InitInstance(options.file);
  return 0;
}
