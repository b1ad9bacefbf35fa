// The shell seam: opening a web address the desktop's own way, looking up the command
// registered for web pages, and running a program from an argument vector without any
// shell. Every result is a success-or-code integer (greater than 32 is success; the
// codes are in platform/shell_command.h):
//
//   desktop's own way fails (no handler, bad address)          31 no association
//   the desktop's opener exits non-zero within its grace time  31 no association
//   no program left in the registered command                  2  file not found
//   registered command malformed (open quote, unknown code)    27 association invalid
//   program missing (bare name not on PATH, path not there)    2  file not found
//   a directory of the program's path missing                  3  path not found
//   program not executable, or a directory                     5  access denied
//   program not in an executable format                        11 bad format
//   program busy being written                                 26 sharing violation
//   out of memory, argument list too long                      8  not enough memory
//   any other failure to start (fork failed, ...)              0  out of resources
//   started                                                    33
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "platform/shell_command.h"

namespace platform {

// The command registered for opening web pages.
struct WebPageCommand {
  enum class Source {
    DesktopEntry,     // default handler of text/html: `command` is its Exec value
    BrowserVariable,  // $BROWSER: `command` is the variable's value
  };
  Source source = Source::DesktopEntry;
  std::string command;
  DesktopEntryInfo entry;  // Name, Icon and location of the desktop entry
};

class IShell {
 public:
  virtual ~IShell() = default;
  // Opens `address` the way the desktop opens addresses.
  virtual int OpenAddress(const std::string& address) = 0;
  // The command registered for web pages, or nothing when none is.
  virtual std::optional<WebPageCommand> FindWebPageCommand() = 0;
  // Starts argv[0] with the rest as its arguments, detached, without a shell.
  virtual int Run(const std::vector<std::string>& argv) = 0;
};

// The shell in use. Until one is installed, a closed one answers: nothing opens (31),
// nothing is registered, nothing runs (2). The application installs DesktopShell.
IShell& Shell();
// Installs `shell` (not owned); nullptr goes back to the closed one. Returns the previous.
IShell* SetShell(IShell* shell);

class ScopedShell {
 public:
  explicit ScopedShell(IShell* shell) : m_previous(SetShell(shell)) {}
  ~ScopedShell() { SetShell(m_previous); }
  ScopedShell(const ScopedShell&) = delete;
  ScopedShell& operator=(const ScopedShell&) = delete;

 private:
  IShell* m_previous;
};

// The desktop's shell: xdg-open (QDesktopServices where there is none, or inside a
// sandbox), the XDG MIME associations, QProcess.
class DesktopShell final : public IShell {
 public:
  static constexpr std::chrono::milliseconds kOpenerGrace{2000};

  explicit DesktopShell(std::chrono::milliseconds openerGrace = kOpenerGrace)
      : m_openerGrace(openerGrace) {}

  // xdg-open with the address, watched by RunOpener.
  int OpenAddress(const std::string& address) override;
  std::optional<WebPageCommand> FindWebPageCommand() override;
  int Run(const std::vector<std::string>& argv) override;

 private:
  std::chrono::milliseconds m_openerGrace;
};

// Starts an opener (argv[0] with the rest as its arguments, without a shell) and waits
// up to `grace` for it: one that exits with a non-zero status or dies in that time could
// not open the address (31); one that exits with 0, or is still running then, has opened
// it (33) and is left running. A program that cannot start gets RunDetached's codes.
// While it waits, windows are repainted but user input waits.
int RunOpener(const std::vector<std::string>& argv, std::chrono::milliseconds grace);

// The default handler of text/html from the mimeapps.list files of XDG_CONFIG_HOME,
// XDG_CONFIG_DIRS, XDG_DATA_HOME and XDG_DATA_DIRS (desktop-specific lists of
// XDG_CURRENT_DESKTOP first), its desktop entry found in the applications folders of
// XDG_DATA_HOME and XDG_DATA_DIRS; without one, $BROWSER when it is set.
std::optional<WebPageCommand> LookUpWebPageCommand();

// Starts a program as DesktopShell::Run does.
int RunDetached(const std::vector<std::string>& argv);

// Runs the registered command for `address` through `shell`: a desktop entry's Exec
// value is built into one argument vector; the $BROWSER commands are tried in order
// until one starts. The result of the last attempt is returned.
int RunWebPageCommand(IShell& shell, const WebPageCommand& command, const std::string& address);

}  // namespace platform
