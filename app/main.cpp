#include <QString>
#include <QtGlobal>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "app/command_line.h"
#include "app/reader_app.h"
#include "platform/display.h"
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

// While the application object starts: a fatal message of Qt's (no platform plugin could
// start after all, say the display went away since it was tried) ends the program with
// one line and status 1 instead of an abort. Other messages go on as usual.
std::string g_programName;
QtMessageHandler g_usualHandler = nullptr;
std::string g_firstStartMessage;

void WatchStartMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type != QtFatalMsg) {
    if (g_firstStartMessage.empty()) g_firstStartMessage = message.toStdString();
    if (g_usualHandler) g_usualHandler(type, context, message);
    return;
  }
  std::string cause = g_firstStartMessage.empty() ? message.toStdString() : g_firstStartMessage;
  cause = cause.substr(0, cause.find('\n'));
  std::fputs((g_programName + ": cannot show the window (" + cause + ")\n").c_str(), stderr);
  std::fflush(stderr);
  std::_Exit(1);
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
    case ReaderOptions::Action::Run: break;
  }

  // Without a display Qt would end the process with an abort: say so in one line instead.
  const platform::DisplayChoice display =
      platform::ChooseDisplay([](const char* name) -> const char* { return std::getenv(name); });
  if (!display.usable) {
    std::fputs((ProgramName(argv0) + ": " + display.problem + "\n").c_str(), stderr);
    return 1;
  }

  // A write past the file-size limit then fails with EFBIG and is reported as a full
  // disk, instead of ending the process half-way through a file.
  std::signal(SIGXFSZ, SIG_IGN);
  // Every argument has been handled: Qt is given none of its own to take, only the
  // platform when just one kind of display could be reached.
  static char fallbackName[] = "DXR_Reader";
  static char platformOption[] = "-platform";
  std::string platformName = display.platform;
  std::vector<char*> qtArgv = {argc > 0 && argv[0] ? argv[0] : fallbackName};
  if (!platformName.empty()) {
    qtArgv.push_back(platformOption);
    qtArgv.push_back(platformName.data());
  }
  int qtArgc = static_cast<int>(qtArgv.size());
  qtArgv.push_back(nullptr);
  g_programName = ProgramName(argv0);
  g_usualHandler = qInstallMessageHandler(WatchStartMessages);
  CReaderApp app(qtArgc, qtArgv.data());
  qInstallMessageHandler(g_usualHandler);
  platform::QtPrompts prompts;
  platform::ScopedPrompts usePrompts(&prompts);
  platform::DesktopShell shell;
  platform::ScopedShell useShell(&shell);
  app.InitInstance(options.file);
  return 0;
}
