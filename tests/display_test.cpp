// Finding out, before Qt starts, whether there is a display to show the window on.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <string>

#include "platform/display.h"
#include "tests/support/pdb_fixture.h"

namespace {

using Variables = std::map<std::string, std::string>;

// Stands in for the process environment: the lookup handed to ChooseDisplay reads the map, so a
// row's outcome does not depend on the shell the tests run in. An unset name gives nullptr, as
// getenv does, while a name set to "" gives a pointer to an empty string. The pointers lead into
// the map and hold while the map lives unchanged.
platform::DisplayChoice Choose(const Variables& variables) {
  return platform::ChooseDisplay([&variables](const char* name) -> const char* {
    const auto it = variables.find(name);
    return it == variables.end() ? nullptr : it->second.c_str();
  });
}

// A socket that takes connections, as a compositor's does.
class ListeningSocket {
 public:
  // A constructor cannot use ASSERT, so failure is kept in m_ok for the test to check. The address
  // starts zeroed and the copy stops one byte short of the field, which keeps the path terminated;
  // a longer path would be cut.
  explicit ListeningSocket(const std::string& path) {
    m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    // The checks run in this order and stop at the first failure, so bind never sees a bad
    // descriptor. Nothing here accepts: a connection succeeds by waiting in the queue, which the
    // backlog of 4 limits. More rows that reach this socket may need a larger backlog.
    m_ok = m_fd >= 0 &&
           ::bind(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
           ::listen(m_fd, 4) == 0;
  }
  // Closes the descriptor but leaves the socket's file at its path.
  ~ListeningSocket() {
    if (m_fd >= 0) ::close(m_fd);
  }
  bool Ok() const { return m_ok; }

 private:
  int m_fd = -1;
  bool m_ok = false;
};

// An X display number that nothing serves: no socket under /tmp/.X11-unix.
std::string UnservedXDisplay() {
  // The search starts high because X servers are usually numbered from 0 up. If
  // /tmp/.X11-unix/X180 is not there, the answer is ":180".
  for (int n = 180; n < 400; ++n) {
    if (!fixture::FileExists("/tmp/.X11-unix/X" + std::to_string(n)))
      return ":" + std::to_string(n);
  }
  return ":399";
}

// Runs ChooseDisplay over a table of environments. The platform is expected to be filled in just
// where QT_QPA_PLATFORM is unset and Wayland was reached; where the variable already settles it,
// the platform stays empty even though the display is usable.
TEST(Display, NamesWhatIsMissingOrUnreachable) {
  fixture::TempDir runtime;
  ListeningSocket compositor(runtime.File("wayland-7"));
  ASSERT_TRUE(compositor.Ok());
  // An ordinary file where a socket is expected: connecting to it gives "connection refused",
  // unlike a path that does not exist.
  runtime.Write("not-a-socket", {1});
  const std::string x = UnservedXDisplay();
  // Opens a parenthesis that each expected problem closes after its own reasons.
  const std::string none = "no display to show the window on (";
  struct Row {
    const char* what;
    Variables variables;
    bool usable;
    std::string platform;
    std::string problem;
  };
  const Row rows[] = {
      {"nothing set", {}, false, "", none + "DISPLAY and WAYLAND_DISPLAY are not set)"},
      {"both empty",
       {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}},
       false,
       "",
       none + "DISPLAY and WAYLAND_DISPLAY are not set)"},
      {"offscreen asked for", {{"QT_QPA_PLATFORM", "offscreen"}}, true, "", ""},
      {"vnc asked for, with options", {{"QT_QPA_PLATFORM", "vnc:size=800x600"}}, true, "", ""},
      {"xcb asked for, no DISPLAY",
       {{"QT_QPA_PLATFORM", "xcb"}},
       false,
       "",
       none + "QT_QPA_PLATFORM is 'xcb', and DISPLAY is not set)"},
      {"a list whose second entry needs nothing",
       {{"QT_QPA_PLATFORM", "xcb;offscreen"}},
       true,
       "",
       ""},
      {"wayland asked for and reached",
       {{"QT_QPA_PLATFORM", "wayland"},
        {"WAYLAND_DISPLAY", "wayland-7"},
        {"XDG_RUNTIME_DIR", runtime.Path()}},
       true,
       "",
       ""},
      {"wayland reached, no X",
       {{"WAYLAND_DISPLAY", "wayland-7"}, {"XDG_RUNTIME_DIR", runtime.Path()}},
       true,
       "wayland",
       ""},
      {"wayland by its full path",
       {{"WAYLAND_DISPLAY", runtime.File("wayland-7")}},
       true,
       "wayland",
       ""},
      {"wayland reached, X not",
       {{"DISPLAY", x}, {"WAYLAND_DISPLAY", "wayland-7"}, {"XDG_RUNTIME_DIR", runtime.Path()}},
       true,
       "wayland",
       ""},
      {"wayland without its runtime folder",
       {{"WAYLAND_DISPLAY", "wayland-7"}},
       false,
       "",
       none + "cannot connect to the Wayland display 'wayland-7' named by WAYLAND_DISPLAY: "
              "XDG_RUNTIME_DIR is not set)"},
      {"wayland socket missing",
       {{"WAYLAND_DISPLAY", "wayland-9"}, {"XDG_RUNTIME_DIR", runtime.Path()}},
       false,
       "",
       none + "cannot connect to the Wayland display 'wayland-9' named by WAYLAND_DISPLAY: "
              "no such file or directory)"},
      {"wayland name not a socket",
       {{"WAYLAND_DISPLAY", "not-a-socket"}, {"XDG_RUNTIME_DIR", runtime.Path()}},
       false,
       "",
       none + "cannot connect to the Wayland display 'not-a-socket' named by WAYLAND_DISPLAY: "
              "connection refused)"},
      {"X not served",
       {{"DISPLAY", x}},
       false,
       "",
       none + "cannot connect to the X display '" + x + "' named by DISPLAY)"},
      {"X not a display name",
       {{"DISPLAY", "no display"}},
       false,
       "",
       none + "'no display', named by DISPLAY, is not an X display name)"},
      {"neither reached",
       {{"DISPLAY", x}, {"WAYLAND_DISPLAY", "wayland-9"}, {"XDG_RUNTIME_DIR", runtime.Path()}},
       false,
       "",
       none + "cannot connect to the X display '" + x +
           "' named by DISPLAY; cannot connect to the "
           "Wayland display 'wayland-9' named by WAYLAND_DISPLAY: no such file or directory)"},
  };
  // EXPECT instead of ASSERT, so a wrong row does not hide the rows after it; the trace names the
  // row.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const platform::DisplayChoice choice = Choose(row.variables);
    EXPECT_EQ(choice.usable, row.usable);
    EXPECT_EQ(choice.platform, row.platform);
    EXPECT_EQ(choice.problem, row.problem);
  }
}

}  // namespace
