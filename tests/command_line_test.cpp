// The reader's command line: the options value it is parsed into, the texts it prints,
// the program's exit codes and streams, and opening a named file once the window is up.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTimer>
#include <QWindow>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/reader_app.h"
#include "tests/support/reader_helpers.h"

namespace {

using readertest::PaletteColor;
using readertest::Reader;
using readertest::SolidDatabase;
using readertest::SolidIndex;
using readertest::StripShows;
using readertest::ViewShows;
using Action = ReaderOptions::Action;

struct ParseRow {
  std::vector<std::string> arguments;
  Action action;
  std::optional<std::string> file;
  std::string error;
};

TEST(CommandLine, ParsesIntoOneOptionsValue) {
  const ParseRow rows[] = {
      {{}, Action::Run, std::nullopt, ""},
      {{"db.PDB"}, Action::Run, "db.PDB", ""},
      {{"/media/palm/Backup/DaubrixProImagesHR.PDB"},
       Action::Run,
       "/media/palm/Backup/DaubrixProImagesHR.PDB",
       ""},
      {{"--", "-odd.PDB"}, Action::Run, "-odd.PDB", ""},
      {{"-"}, Action::Run, "-", ""},
      {{"a:b.PDB"}, Action::Run, "a:b.PDB", ""},  // a colon alone makes no address
      // A name that is not UTF-8 (copied from an old disk) is kept byte for byte.
      {{"caf\xE9.PDB"}, Action::Run, "caf\xE9.PDB", ""},
      // Addresses as a desktop entry's %u passes them.
      {{"file:///home/me/My%20Palm/DaubrixProImagesHR.PDB"},
       Action::Run,
       "/home/me/My Palm/DaubrixProImagesHR.PDB",
       ""},
      {{"file://localhost/tmp/a.PDB"}, Action::Run, "/tmp/a.PDB", ""},
      {{"FILE:///tmp/a.PDB"}, Action::Run, "/tmp/a.PDB", ""},
      {{"file:/tmp/a.PDB"}, Action::Run, "/tmp/a.PDB", ""},
      {{"file:///tmp/caf%E9.PDB"}, Action::Run, "/tmp/caf\xE9.PDB", ""},
      {{"file:///tmp/a%23b.PDB"}, Action::Run, "/tmp/a#b.PDB", ""},
      // Help and version win over everything but a wrong option.
      {{"--help"}, Action::ShowHelp, std::nullopt, ""},
      {{"-h"}, Action::ShowHelp, std::nullopt, ""},
      {{"--help", "a.PDB", "b.PDB"}, Action::ShowHelp, std::nullopt, ""},
      {{"--version"}, Action::ShowVersion, std::nullopt, ""},
      {{"-v", "a.PDB"}, Action::ShowVersion, std::nullopt, ""},
      {{"--version", "--help"}, Action::ShowHelp, std::nullopt, ""},
      // Refused.
      {{"--x"}, Action::Fail, std::nullopt, "unknown option '--x'"},
      {{"a.PDB", "-x"}, Action::Fail, std::nullopt, "unknown option '-x'"},
      {{"-hx"}, Action::Fail, std::nullopt, "unknown option '-hx'"},
      {{"--help", "--platform=xcb"}, Action::Fail, std::nullopt, "unknown option '--platform=xcb'"},
      {{"--version=2"}, Action::Fail, std::nullopt, "unexpected value after '--version'"},
      {{"a.PDB", "b.PDB"}, Action::Fail, std::nullopt, "more than one file given"},
      {{"a.PDB", "--", "b.PDB"}, Action::Fail, std::nullopt, "more than one file given"},
      {{""}, Action::Fail, std::nullopt, "the file name is empty"},
      {{"http://daubrix.example/DaubrixProImagesHR.PDB"},
       Action::Fail,
       std::nullopt,
       "not a local file: 'http://daubrix.example/DaubrixProImagesHR.PDB'"},
      {{"sftp://palm/Backup/a.PDB"},
       Action::Fail,
       std::nullopt,
       "not a local file: 'sftp://palm/Backup/a.PDB'"},
      {{"file://otherhost/tmp/a.PDB"},
       Action::Fail,
       std::nullopt,
       "not a local file: 'file://otherhost/tmp/a.PDB'"},
      {{"file://"}, Action::Fail, std::nullopt, "not a local file: 'file://'"},
  };
  for (const ParseRow& row : rows) {
    std::string joined;
    for (const std::string& a : row.arguments) joined += "[" + a + "] ";
    SCOPED_TRACE(joined);
    const ReaderOptions options = ParseReaderCommandLine(row.arguments);
    EXPECT_EQ(options.action, row.action);
    EXPECT_EQ(options.file, row.file);
    EXPECT_EQ(options.error, row.error);
  }
}

TEST(CommandLine, VersionIsTheProjectsWithTheWindowCaption) {
  Reader reader;
  EXPECT_EQ(VersionText("DXR_Reader"),
            "DXR_Reader " DXR_VERSION " (" + reader.dlg.windowTitle().toStdString() + ")\n");
  EXPECT_EQ(UsageText("DXR_Reader"), "Usage: DXR_Reader [--help] [--version] [FILE]\n");
  EXPECT_EQ(HelpText("dxr").rfind(UsageText("dxr"), 0), 0u);  // help starts with the usage
}

// ---- the program itself ---------------------------------------------------------------

struct ProgramRun {
  int exitCode = -1;
  std::string out, err;
};

// Runs the built program with no display at all.
ProgramRun RunProgram(const QString& program, const QStringList& arguments) {
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
    environment.remove(name);
  process.setProcessEnvironment(environment);
  process.start(program, arguments);
  ProgramRun run;
  if (!process.waitForFinished(20000)) {
    process.kill();
    process.waitForFinished();
    return run;
  }
  run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  run.out = process.readAllStandardOutput().toStdString();
  run.err = process.readAllStandardError().toStdString();
  return run;
}

TEST(CommandLine, ProgramPrintsAndExitsWithoutADisplay) {
  const QString program = QStringLiteral(DXR_READER_PROGRAM);
  const std::string usage = UsageText("DXR_Reader");
  struct Row {
    QStringList arguments;
    int exitCode;
    std::string out, err;
  } rows[] = {
      {{"--version"}, 0, VersionText("DXR_Reader"), ""},
      {{"-v"}, 0, VersionText("DXR_Reader"), ""},
      {{"--help"}, 0, HelpText("DXR_Reader"), ""},
      {{"--x"}, 2, "", "DXR_Reader: unknown option '--x'\n" + usage},
      {{"a.PDB", "b.PDB"}, 2, "", "DXR_Reader: more than one file given\n" + usage},
      {{"http://daubrix.example/a.PDB"},
       2,
       "",
       "DXR_Reader: not a local file: 'http://daubrix.example/a.PDB'\n" + usage},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.arguments.join(' ').toStdString());
    const ProgramRun run = RunProgram(program, row.arguments);
    EXPECT_EQ(run.exitCode, row.exitCode);
    EXPECT_EQ(run.out, row.out);
    EXPECT_EQ(run.err, row.err);
  }
}

// A process started in an environment of `variables` only.
void StartInEnvironment(QProcess& process, const QString& program, const QStringList& arguments,
                        const std::vector<std::pair<QString, QString>>& variables) {
  QProcessEnvironment environment;
  environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
  for (const auto& variable : variables) environment.insert(variable.first, variable.second);
  process.setProcessEnvironment(environment);
  process.start(program, arguments);
}

// Limits that only keep a test that goes wrong from hanging: the waits end at the event.
constexpr int kGuardMs = 60000;

// Runs the built program in an environment of `variables` only, to its end.
ProgramRun RunInEnvironment(const QString& program, const QStringList& arguments,
                            const std::vector<std::pair<QString, QString>>& variables) {
  QProcess process;
  StartInEnvironment(process, program, arguments, variables);
  ProgramRun run;
  if (!process.waitForFinished(kGuardMs)) {
    process.kill();
    process.waitForFinished();
    run.err = process.readAllStandardError().toStdString();
    return run;  // exit code -1: it was still running
  }
  run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : 256;
  run.out = process.readAllStandardOutput().toStdString();
  run.err = process.readAllStandardError().toStdString();
  return run;
}

// Starts the built program with the database `file` to open, in an environment of
// `variables` only, and waits until its window is up: the program opens a named file
// only once its window shows, so the first open of the file is the sign. Then ends it.
// True when the window came up; false, with what it said, when the program ended first.
bool TheWindowComesUp(const QString& program, const std::string& file,
                      const std::vector<std::pair<QString, QString>>& variables,
                      std::string& said) {
  const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (watch < 0 || ::inotify_add_watch(watch, file.c_str(), IN_OPEN) < 0) {
    said = std::string("inotify: ") + std::strerror(errno);
    if (watch >= 0) ::close(watch);
    return false;
  }
  QProcess process;
  StartInEnvironment(process, program, {QString::fromStdString(file)}, variables);
  bool opened = false;
  QElapsedTimer guard;
  guard.start();
  while (!opened && guard.elapsed() < kGuardMs) {
    pollfd ready{watch, POLLIN, 0};
    if (::poll(&ready, 1, 50) > 0) {
      alignas(inotify_event) char events[4096];
      opened = ::read(watch, events, sizeof events) > 0;
    }
    // Lets QProcess notice an end; returns at once while the program runs.
    if (!opened && process.waitForFinished(0)) break;
    if (!opened && process.state() == QProcess::NotRunning) break;
  }
  ::close(watch);
  const bool up = opened && process.state() != QProcess::NotRunning;
  if (process.state() != QProcess::NotRunning) {
    process.kill();
    process.waitForFinished();
  }
  said = process.readAllStandardError().toStdString();
  if (!opened && guard.elapsed() >= kGuardMs) said += "(no window after a minute)";
  return up;
}

// An X server of our own, when Xvfb is there; nothing when it is not.
class VirtualScreen {
 public:
  VirtualScreen() {
    if (!QFileInfo::exists(QStringLiteral("/usr/bin/Xvfb"))) return;
    // The server picks a free display itself and writes its number: no race with another
    // server starting at the same time. Without -noreset it would reset as the last
    // program leaves, and turn away the next one for a moment.
    m_server.start(QStringLiteral("/usr/bin/Xvfb"),
                   {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                    QStringLiteral("tcp"), QStringLiteral("-noreset")});
    QByteArray number;
    while (!number.contains('\n') && m_server.waitForReadyRead(kGuardMs))
      number += m_server.readAllStandardOutput();
    bool ok = false;
    const int n = number.trimmed().toInt(&ok);
    if (ok) {
      m_name = QStringLiteral(":%1").arg(n);
    } else {
      m_server.kill();
      m_server.waitForFinished();
    }
  }
  ~VirtualScreen() {
    if (m_server.state() != QProcess::NotRunning) {
      m_server.terminate();
      if (!m_server.waitForFinished(5000)) {
        m_server.kill();
        m_server.waitForFinished();
      }
    }
  }
  const QString& Name() const { return m_name; }
  // What became of the server, for a failure's message.
  std::string State() {
    if (m_server.state() != QProcess::Running || m_server.waitForFinished(0)) {
      return " (the X server " + m_name.toStdString() +
             " has ended: " + m_server.readAllStandardError().toStdString() + ")";
    }
    return " (the X server " + m_name.toStdString() + " is running)";
  }

 private:
  QProcess m_server;
  QString m_name;
};

TEST(CommandLine, WithoutADisplayTheProgramSaysSoInOneLineAndExits1) {
  const QString program = QStringLiteral(DXR_READER_PROGRAM);
  fixture::TempDir runtime;
  const std::string at = "DXR_Reader: no display to show the window on (";
  struct Row {
    const char* what;
    std::vector<std::pair<QString, QString>> variables;
    std::string err;
  } rows[] = {
      {"nothing set", {}, at + "DISPLAY and WAYLAND_DISPLAY are not set)\n"},
      {"an X display nobody serves",
       {{"DISPLAY", ":249"}},
       at + "cannot connect to the X display ':249' named by DISPLAY)\n"},
      {"a Wayland display nobody serves",
       {{"WAYLAND_DISPLAY", "wayland-9"},
        {"XDG_RUNTIME_DIR", QString::fromStdString(runtime.Path())}},
       at + "cannot connect to the Wayland display 'wayland-9' named by WAYLAND_DISPLAY: no such "
            "file or "
            "directory)\n"},
      {"xcb asked for",
       {{"QT_QPA_PLATFORM", "xcb"}},
       at + "QT_QPA_PLATFORM is 'xcb', and DISPLAY is not set)\n"},
  };
  ASSERT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X249")));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const ProgramRun run = RunInEnvironment(program, {}, row.variables);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, row.err);
    EXPECT_EQ(run.out, "");
  }
  // A platform the user names that Qt cannot start: one line of ours after Qt's own, no abort.
  const ProgramRun unknown = RunInEnvironment(program, {}, {{"QT_QPA_PLATFORM", "nosuch"}});
  EXPECT_EQ(unknown.exitCode, 1);
  const std::string last =
      "DXR_Reader: cannot show the window (Could not find the Qt platform plugin \"nosuch\" in "
      "\"\")\n";
  EXPECT_TRUE(unknown.err.size() >= last.size() &&
              unknown.err.compare(unknown.err.size() - last.size(), last.size(), last) == 0)
      << unknown.err;
  // --help and --version need no display.
  EXPECT_EQ(RunInEnvironment(program, {QStringLiteral("--help")}, {}).out, HelpText("DXR_Reader"));
  const ProgramRun version = RunInEnvironment(program, {QStringLiteral("--version")}, {});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.out, VersionText("DXR_Reader"));
}

TEST(CommandLine, APlatformOrDisplayThatCanBeUsedStartsTheWindow) {
  const QString program = QStringLiteral(DXR_READER_PROGRAM);
  fixture::TempDir dir;
  const std::string file = dir.Write("db.PDB", SolidDatabase(2));
  std::string said;
  // The user's choice of platform is kept, with no display named at all.
  EXPECT_TRUE(TheWindowComesUp(program, file, {{"QT_QPA_PLATFORM", "offscreen"}}, said))
      << "it ended: " << said;
  VirtualScreen screen;
  if (screen.Name().isEmpty()) GTEST_SKIP() << "no Xvfb to start an X display with";
  EXPECT_TRUE(TheWindowComesUp(program, file, {{"DISPLAY", screen.Name()}}, said))
      << "it ended: " << said << screen.State();
  // An unreachable Wayland display beside a reachable X display: the window goes to X.
  EXPECT_TRUE(TheWindowComesUp(
      program, file, {{"DISPLAY", screen.Name()}, {"WAYLAND_DISPLAY", "wayland-9"}}, said))
      << "it ended: " << said << screen.State();
}

TEST(CommandLine, TheLowercaseLinkSpeaksWithTheProgramsName) {
  // The link beside the program in the build tree, as installed in bin.
  const QString link = QStringLiteral(DXR_READER_LINK);
  const ProgramRun version = RunProgram(link, {QStringLiteral("--version")});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.out, VersionText("DXR_Reader"));
  const ProgramRun wrong = RunProgram(link, {QStringLiteral("--x")});
  EXPECT_EQ(wrong.exitCode, 2);
  EXPECT_EQ(wrong.err, "DXR_Reader: unknown option '--x'\n" + UsageText("DXR_Reader"));
}

// ---- opening the named file -----------------------------------------------------------

// Runs the window's modal loop as the program does; `whileUp` runs inside it once the
// window has shown and the queued work has run, then the window is closed.
void RunWindow(Reader& reader, const std::function<void()>& whileUp) {
  QTimer::singleShot(0, &reader.dlg, [&] {
    for (int k = 0;
         k < 50 && !(reader.dlg.windowHandle() && reader.dlg.windowHandle()->isExposed()); ++k) {
      readertest::HandleEvents();
    }
    readertest::HandleEvents();
    whileUp();
    reader.dlg.accept();
  });
  reader.dlg.exec();
}

TEST(CommandLine, ANamedFileOpensOnceTheWindowIsUpAsOpenImagesWould) {
  fixture::TempDir dir;
  const std::string path = dir.Write("db.PDB", SolidDatabase(12));
  Reader reader;
  OpenWhenShown(reader.dlg, path);
  readertest::HandleEvents();
  EXPECT_EQ(reader.dlg.Database().GetPath(), "");  // not before the window is up
  RunWindow(reader, [&] {
    EXPECT_EQ(reader.dlg.Database().GetPath(), path);
    EXPECT_EQ(reader.dlg.ImageCount(), 12);
    EXPECT_TRUE(ViewShows(reader, PaletteColor(SolidIndex(0))));
    EXPECT_TRUE(StripShows(reader, 12, 0, 0));
    EXPECT_TRUE(reader.prompts.messages.empty());
    EXPECT_TRUE(reader.prompts.dialogs.empty());  // no file dialog was involved
    // Shown again later (restored, another desktop): it is not opened a second time.
    std::filesystem::remove(path);
    reader.dlg.hide();
    reader.dlg.show();
    readertest::HandleEvents();
  });
  // The repaint after showing again reports the vanished file; nothing re-opened it.
  EXPECT_EQ(reader.dlg.ImageCount(), 12);
}

TEST(CommandLine, AnUnreadableNamedFileGetsTheReadersMessagesAndTheWindowStaysUsable) {
  fixture::TempDir dir;
  const std::string good = dir.Write("good.PDB", SolidDatabase(3));
  std::filesystem::create_directory(dir.File("Backup"));
  ASSERT_EQ(::mkfifo(dir.File("pipe.PDB").c_str(), 0600), 0);
  const std::string rows[] = {dir.File("missing.PDB"), dir.File("Backup"), dir.File("pipe.PDB"),
                              "/dev/null"};
  for (const std::string& path : rows) {
    SCOPED_TRACE(path);
    // What Open Images shows for the same choice.
    std::vector<platform::MessageRequest> expected;
    {
      Reader chosen;
      chosen.Open(path);
      expected = chosen.prompts.messages;
    }
    ASSERT_FALSE(expected.empty());

    Reader reader;
    bool upForEveryMessage = true;
    reader.prompts.onMessage = [&](const platform::MessageRequest&) {
      upForEveryMessage = upForEveryMessage && reader.dlg.isVisible() &&
                          reader.dlg.windowHandle() && reader.dlg.windowHandle()->isExposed();
    };
    OpenWhenShown(reader.dlg, path);
    RunWindow(reader, [&] {
      ASSERT_EQ(reader.prompts.messages.size(), expected.size());
      for (std::size_t k = 0; k < expected.size(); ++k) {
        EXPECT_EQ(reader.prompts.messages[k].text, expected[k].text);
        EXPECT_EQ(reader.prompts.messages[k].caption, expected[k].caption);
        EXPECT_EQ(reader.prompts.messages[k].icon, expected[k].icon);
      }
      EXPECT_TRUE(upForEveryMessage);
      EXPECT_EQ(reader.dlg.ImageCount(), 0);
      EXPECT_TRUE(ViewShows(reader, reader.Background()));
      // Still usable: Open Images opens a good file.
      reader.prompts.onMessage = nullptr;
      reader.prompts.Clear();
      reader.Open(good);
      EXPECT_EQ(reader.dlg.ImageCount(), 3);
      EXPECT_TRUE(ViewShows(reader, PaletteColor(SolidIndex(0))));
      EXPECT_TRUE(reader.prompts.messages.empty());
    });
    EXPECT_FALSE(reader.dlg.isVisible());
  }
}

}  // namespace
