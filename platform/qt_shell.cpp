#include "platform/qt_shell.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

// Nothing opens, nothing is registered, nothing runs.
class ClosedShell final : public IShell {
 public:
  int OpenAddress(const std::string&) override { return SE_ERR_NOASSOC; }
  std::optional<WebPageCommand> FindWebPageCommand() override { return std::nullopt; }
  int Run(const std::vector<std::string>&) override { return SE_ERR_FNF; }
};

ClosedShell g_closed;
IShell* g_shell = nullptr;

const char kWebPageType[] = "text/html";
constexpr qint64 kMaxEntrySize = 1 << 20;  // larger files are no desktop entries of ours

QString Env(const char* name) { return qEnvironmentVariable(name); }

// An XDG base directory variable: its value, or `fallback` when unset or relative.
QString BaseDir(const char* name, const QString& fallback) {
  const QString value = Env(name);
  return QDir::isAbsolutePath(value) ? value : fallback;
}

// An XDG directory list: its absolute entries, or `fallback` when none.
QStringList BaseDirs(const char* name, const QString& fallback) {
  QStringList dirs;
  for (const QString& dir : Env(name).split(':', Qt::SkipEmptyParts)) {
    if (QDir::isAbsolutePath(dir)) dirs << dir;
  }
  return dirs.isEmpty() ? fallback.split(':') : dirs;
}

QStringList ApplicationDirs() {
  QStringList dirs;
  dirs << BaseDir("XDG_DATA_HOME", QDir::homePath() + "/.local/share") + "/applications";
  for (const QString& dir : BaseDirs("XDG_DATA_DIRS", "/usr/local/share:/usr/share"))
    dirs << dir + "/applications";
  return dirs;
}

// The mimeapps.list files from most to least important.
QStringList MimeAppsFiles() {
  QStringList desktops;
  for (const QString& desktop : Env("XDG_CURRENT_DESKTOP").split(':', Qt::SkipEmptyParts))
    desktops << desktop.toLower();
  QStringList dirs;
  dirs << BaseDir("XDG_CONFIG_HOME", QDir::homePath() + "/.config");
  dirs << BaseDirs("XDG_CONFIG_DIRS", "/etc/xdg");
  dirs << ApplicationDirs();
  QStringList files;
  for (const QString& dir : dirs) {
    for (const QString& desktop : desktops) files << dir + '/' + desktop + "-mimeapps.list";
    files << dir + "/mimeapps.list";
  }
  return files;
}

std::string ReadSmallFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxEntrySize) return {};
  return file.readAll().toStdString();
}

std::vector<std::string> TypeList(const std::string& text, const char* group) {
  const auto values = ReadDesktopGroup(text, group);
  const auto found = values.find(kWebPageType);
  return found == values.end() ? std::vector<std::string>{} : SplitDesktopList(found->second);
}

// The file of a desktop ID under `dir`: the ID itself, or with dashes standing for
// subfolders ("foo-bar.desktop" is also foo/bar.desktop).
QString ResolveDesktopId(const QString& dir, const QString& id) {
  const QFileInfo direct(dir + '/' + id);
  if (direct.isFile()) return direct.filePath();
  for (qsizetype dash = id.indexOf('-'); dash > 0; dash = id.indexOf('-', dash + 1)) {
    const QString sub = dir + '/' + id.left(dash);
    if (!QFileInfo(sub).isDir()) continue;
    const QString found = ResolveDesktopId(sub, id.mid(dash + 1));
    if (!found.isEmpty()) return found;
  }
  return {};
}

// The installed application entry of a desktop ID, if it can be launched.
std::optional<WebPageCommand> LoadDesktopEntry(const std::string& desktopId) {
  const QString id = QString::fromStdString(desktopId);
  if (!id.endsWith(".desktop") || id.contains('/') || id.startsWith('.')) return std::nullopt;
  for (const QString& dir : ApplicationDirs()) {
    const QString path = ResolveDesktopId(dir, id);
    if (path.isEmpty()) continue;
    // The first folder holding the ID decides, valid or not.
    const auto values = ReadDesktopGroup(ReadSmallFile(path), "Desktop Entry");
    auto value = [&](const char* key) -> const std::string* {
      const auto found = values.find(key);
      return found == values.end() ? nullptr : &found->second;
    };
    const std::string* type = value("Type");
    const std::string* hidden = value("Hidden");
    const std::string* exec = value("Exec");
    if (!type || *type != "Application" || (hidden && *hidden == "true") || !exec)
      return std::nullopt;
    WebPageCommand command;
    command.source = WebPageCommand::Source::DesktopEntry;
    command.command = *exec;
    if (const std::string* name = value("Name")) command.entry.name = *name;
    if (const std::string* icon = value("Icon")) command.entry.icon = *icon;
    command.entry.location = path.toStdString();
    return command;
  }
  return std::nullopt;
}

// 33 when `path` names a program we may start, its failure code otherwise.
int CheckProgram(const std::string& path) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) {
    const int error = errno;
    const std::size_t slash = path.rfind('/');
    if (error == ENOENT && slash != std::string::npos) {
      // The file is missing; is its folder missing too?
      const std::string dir = slash == 0 ? "/" : path.substr(0, slash);
      struct stat dirInfo;
      if (::stat(dir.c_str(), &dirInfo) != 0 || !S_ISDIR(dirInfo.st_mode)) return SE_ERR_PNF;
    }
    return ShellCodeForErrno(error);
  }
  if (S_ISDIR(info.st_mode)) return SE_ERR_ACCESSDENIED;
  if (::access(path.c_str(), X_OK) != 0) return ShellCodeForErrno(errno);
  return SHELL_OK;
}

// A program path, or a bare name looked up in PATH's absolute folders.
int ResolveProgram(const std::string& program, std::string& path) {
  if (program.find('/') != std::string::npos) {
    path = program;
    return CheckProgram(path);
  }
  const char* searchPath = std::getenv("PATH");
  const QStringList dirs =
      QString::fromLocal8Bit(searchPath ? searchPath : "/usr/local/bin:/usr/bin:/bin")
          .split(':', Qt::SkipEmptyParts);
  int code = SE_ERR_FNF;
  for (const QString& dir : dirs) {
    if (!QDir::isAbsolutePath(dir)) continue;
    const std::string candidate = dir.toStdString() + '/' + program;
    const int result = CheckProgram(candidate);
    if (ShellSucceeded(result)) {
      path = candidate;
      return result;
    }
    if (result == SE_ERR_ACCESSDENIED) code = result;
  }
  return code;
}

// QProcess reports why exec failed only as text: "execv: " and the system's message.
int CodeForStartError(const QString& message) {
  for (const int error : {ENOENT, ENOTDIR, ENAMETOOLONG, ELOOP, EACCES, EPERM, EISDIR, ENOMEM,
                          E2BIG, ENOEXEC, ETXTBSY}) {
    if (message.endsWith(QString::fromLocal8Bit(std::strerror(error))))
      return ShellCodeForErrno(error);
  }
  return SHELL_ERR_RESOURCES;
}

// Qt opens addresses through the desktop portal inside a Flatpak or Snap sandbox.
bool Sandboxed() {
  return QFileInfo::exists(QStringLiteral("/.flatpak-info")) || !Env("SNAP").isEmpty();
}

// Openers still running after their grace time: kept until they end.
std::vector<QProcess*> g_runningOpeners;

}  // namespace

IShell& Shell() { return g_shell ? *g_shell : g_closed; }

IShell* SetShell(IShell* shell) {
  IShell* previous = g_shell;
  g_shell = shell;
  return previous;
}

int DesktopShell::OpenAddress(const std::string& address) {
  const QUrl url = QUrl::fromUserInput(QString::fromStdString(address));
  if (address.empty() || !url.isValid()) return SE_ERR_NOASSOC;
  // xdg-open is what Qt itself starts, without looking at how it ends.
  std::string opener;
  if (!Sandboxed() && ShellSucceeded(ResolveProgram("xdg-open", opener)))
    return RunOpener({opener, url.toEncoded().toStdString()}, m_openerGrace);
  return QDesktopServices::openUrl(url) ? SHELL_OK : SE_ERR_NOASSOC;
}

std::optional<WebPageCommand> DesktopShell::FindWebPageCommand() { return LookUpWebPageCommand(); }

int DesktopShell::Run(const std::vector<std::string>& argv) { return RunDetached(argv); }

std::optional<WebPageCommand> LookUpWebPageCommand() {
  std::vector<std::string> texts;
  for (const QString& file : MimeAppsFiles()) texts.push_back(ReadSmallFile(file));

  for (const std::string& text : texts) {
    for (const std::string& id : TypeList(text, "Default Applications")) {
      if (auto command = LoadDesktopEntry(id)) return command;
    }
  }
  // No installed default: the associations added by hand, less those removed in the
  // same or a more important file.
  QSet<QString> removed;
  for (const std::string& text : texts) {
    for (const std::string& id : TypeList(text, "Removed Associations"))
      removed.insert(QString::fromStdString(id));
    for (const std::string& id : TypeList(text, "Added Associations")) {
      if (removed.contains(QString::fromStdString(id))) continue;
      if (auto command = LoadDesktopEntry(id)) return command;
    }
  }
  const QString browser = Env("BROWSER");
  if (browser.isEmpty()) return std::nullopt;
  WebPageCommand command;
  command.source = WebPageCommand::Source::BrowserVariable;
  command.command = browser.toStdString();
  return command;
}

namespace {

// Sets `process` up to run `argv`, its program looked up as the shell would; the shell's
// success code, or the code of what went wrong.
int PrepareProcess(const std::vector<std::string>& argv, QProcess& process) {
  if (argv.empty() || argv.front().empty()) return SE_ERR_FNF;
  std::string program;
  const int found = ResolveProgram(argv.front(), program);
  if (!ShellSucceeded(found)) return found;
  QStringList arguments;
  for (std::size_t i = 1; i < argv.size(); ++i) arguments << QString::fromStdString(argv[i]);
  process.setProgram(QString::fromStdString(program));
  process.setArguments(arguments);
  return SHELL_OK;
}

}  // namespace

int RunDetached(const std::vector<std::string>& argv) {
  QProcess process;
  const int prepared = PrepareProcess(argv, process);
  if (!ShellSucceeded(prepared)) return prepared;
  if (process.startDetached()) return SHELL_OK;
  return CodeForStartError(process.errorString());
}

int RunOpener(const std::vector<std::string>& argv, std::chrono::milliseconds grace) {
  auto* process = new QProcess;
  const int prepared = PrepareProcess(argv, *process);
  if (!ShellSucceeded(prepared)) {
    delete process;
    return prepared;
  }
  // Its messages go where ours go, as with a detached start; it reads nothing.
  process->setProcessChannelMode(QProcess::ForwardedChannels);
  process->setStandardInputFile(QProcess::nullDevice());
  process->start();
  if (!process->waitForStarted()) {
    const int code = CodeForStartError(process->errorString());
    delete process;
    return code;
  }

  QEventLoop loop;
  QObject::connect(process, &QProcess::finished, &loop, &QEventLoop::quit);
  QTimer::singleShot(grace, &loop, &QEventLoop::quit);
  if (process->state() != QProcess::NotRunning) loop.exec(QEventLoop::ExcludeUserInputEvents);

  if (process->state() == QProcess::NotRunning) {
    const bool opened = process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
    delete process;
    return opened ? SHELL_OK : SE_ERR_NOASSOC;
  }
  // Taken as opened. Deleting a QProcess kills what it runs, so it is kept until it ends.
  g_runningOpeners.push_back(process);
  QObject::connect(process, &QProcess::finished, process, [process] {
    g_runningOpeners.erase(std::find(g_runningOpeners.begin(), g_runningOpeners.end(), process));
    process->deleteLater();
  });
  return SHELL_OK;
}

int RunWebPageCommand(IShell& shell, const WebPageCommand& command, const std::string& address) {
  if (command.source == WebPageCommand::Source::DesktopEntry) {
    const OpenCommand built = BuildExecCommand(command.command, address, command.entry);
    switch (built.error) {
      case CommandError::Empty: return SE_ERR_FNF;
      case CommandError::Malformed: return SE_ERR_ASSOCINCOMPLETE;
      case CommandError::None: break;
    }
    return shell.Run(built.argv);
  }
  int result = SE_ERR_FNF;
  for (const auto& argv : BuildBrowserCommands(command.command, address)) {
    result = shell.Run(argv);
    if (ShellSucceeded(result)) break;
  }
  return result;
}

}  // namespace platform
