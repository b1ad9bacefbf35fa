/*
 * Finds out whether a window can be shown by connecting to the displays the environment names and
 * dropping each connection at once. ChooseDisplay reads the variables through the callback it is
 * given. It tries the platforms listed in QT_QPA_PLATFORM in order or, when none is named there,
 * both X and Wayland. The reasons returned by the failed attempts are joined into one problem
 * text.
 */
#include "platform/display.h"

#include <dlfcn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <vector>

namespace platform {
namespace {

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

std::string Lowercase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The first letter is lowered because the words follow a colon inside a longer message.
std::string ErrorWords(int error) {
  std::string words = std::strerror(error);
  if (!words.empty())
    words[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(words[0])));
  return words;
}

// A variable that is present but empty counts as not set.
bool Set(const char* value) { return value && *value; }

std::string Joined(const std::vector<std::string>& reasons) {
  std::string text;
  for (const std::string& reason : reasons) text += (text.empty() ? "" : "; ") + reason;
  return text;
}

// The connection test of the X library the toolkit itself uses, loaded only for it.
struct Xcb {
  using Connect = void* (*)(const char*, int*);
  using HasError = int (*)(void*);
  using Disconnect = void (*)(void*);
  void* library = nullptr;
  Connect connect = nullptr;
  HasError hasError = nullptr;
  Disconnect disconnect = nullptr;

  Xcb() {
    // Loading at run time turns a missing library into a message that TryXDisplay can return.
    library = ::dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!library) return;
    connect = reinterpret_cast<Connect>(::dlsym(library, "xcb_connect"));
    hasError = reinterpret_cast<HasError>(::dlsym(library, "xcb_connection_has_error"));
    disconnect = reinterpret_cast<Disconnect>(::dlsym(library, "xcb_disconnect"));
  }
  ~Xcb() {
    if (library) ::dlclose(library);
  }
  // A library that lacks one of the three functions is treated like a missing one.
  bool Loaded() const { return connect && hasError && disconnect; }
};

}  // namespace

std::string TryXDisplay(const std::string& name) {
  const std::string what = "the X display " + Quoted(name) + " named by DISPLAY";
  const Xcb xcb;
  if (!xcb.Loaded()) return "cannot connect to " + what + ": the X library libxcb.so.1 is missing";
  void* connection = xcb.connect(name.c_str(), nullptr);
  // xcb_connect returns a connection object even when it fails, so the error is asked of that
  // object, and it has to be disconnected in either case.
  const int error = xcb.hasError(connection);
  xcb.disconnect(connection);
  switch (error) {
    case 0: return std::string();
    case 5: return Quoted(name) + ", named by DISPLAY, is not an X display name";
    case 6: return what + " has no such screen";
    default: return "cannot connect to " + what;
  }
}

std::string TryWaylandDisplay(const std::string& name, const char* runtimeDir) {
  const std::string what = "the Wayland display " + Quoted(name) + " named by WAYLAND_DISPLAY";
  std::string path = name;
  // A relative name is looked up in the runtime folder: "wayland-0" with "/run/user/1000" gives
  // "/run/user/1000/wayland-0". An absolute path is used as it stands and needs no folder.
  if (path.empty() || path[0] != '/') {
    if (!Set(runtimeDir)) return "cannot connect to " + what + ": XDG_RUNTIME_DIR is not set";
    path = std::string(runtimeDir) + "/" + name;
  }
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // Equal length is refused too, because the copy below includes the terminating zero.
  if (path.size() >= sizeof address.sun_path)
    return "cannot connect to " + what + ": the path is too long";
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return "cannot connect to " + what + ": " + ErrorWords(errno);
  const bool connected =
      ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  // Kept before close, which may overwrite errno.
  const int error = errno;
  ::close(fd);
  return connected ? std::string() : "cannot connect to " + what + ": " + ErrorWords(error);
}

DisplayChoice ChooseDisplay(const Environment& environment) {
  const char* display = environment("DISPLAY");
  const char* wayland = environment("WAYLAND_DISPLAY");
  const char* runtimeDir = environment("XDG_RUNTIME_DIR");
  const char* requested = environment("QT_QPA_PLATFORM");
  DisplayChoice choice;

  const auto tryWayland = [&] {
    if (Set(environment("WAYLAND_SOCKET"))) return std::string();  // handed over already connected
    return Set(wayland) ? TryWaylandDisplay(wayland, runtimeDir)
                        : std::string("WAYLAND_DISPLAY is not set");
  };

  if (Set(requested)) {
    // "wayland;xcb": tried in order; "xcb:option=value": the platform comes before the colon.
    const std::string list = requested;
    std::vector<std::string> reasons;
    bool named = false;
    // For "wayland;xcb", 11 characters long, the entries start at 0 and 8, and start then becomes
    // 12, which ends the loop. A trailing semicolon gives one more, empty entry, which is skipped.
    for (std::size_t start = 0; start <= list.size();) {
      std::size_t end = list.find(';', start);
      if (end == std::string::npos) end = list.size();
      const std::string entry = list.substr(start, end - start);
      start = end + 1;
      const std::string name = Lowercase(entry.substr(0, entry.find(':')));
      if (name.empty()) continue;
      named = true;
      std::string reason;
      if (name == "xcb") {
        reason = Set(display) ? TryXDisplay(display) : std::string("DISPLAY is not set");
      } else if (name.compare(0, 7, "wayland") == 0) {
        reason = tryWayland();
      } else {
        choice.usable = true;  // offscreen, vnc and the like: no display of ours to look at
        return choice;
      }
      // The first entry that can be reached settles the choice; reasons collected from earlier
      // entries are dropped.
      if (reason.empty()) {
        choice.usable = true;
        return choice;
      }
      reasons.push_back(reason);
    }
    // A value without a platform name, such as ";", falls through and is handled as if the
    // variable were not set.
    if (named) {
      choice.problem = "no display to show the window on (QT_QPA_PLATFORM is " + Quoted(list) +
                       ", and " + Joined(reasons) + ")";
      return choice;
    }
  }

  const bool hasX = Set(display);
  const bool hasWayland = Set(wayland) || Set(environment("WAYLAND_SOCKET"));
  if (!hasX && !hasWayland) {
    choice.problem = "no display to show the window on (DISPLAY and WAYLAND_DISPLAY are not set)";
    return choice;
  }
  std::vector<std::string> reasons;
  const std::string x = hasX ? TryXDisplay(display) : std::string();
  const std::string w = hasWayland ? tryWayland() : std::string();
  // An empty reason alone doesn't prove a connection, since a display that was not tried has one
  // too; hence the check of hasX and hasWayland.
  const bool xReached = hasX && x.empty();
  const bool waylandReached = hasWayland && w.empty();
  choice.usable = xReached || waylandReached;
  if (xReached && !waylandReached) choice.platform = "xcb";
  if (waylandReached && !xReached) choice.platform = "wayland";
  if (!choice.usable) {
    if (!x.empty()) reasons.push_back(x);
    if (!w.empty()) reasons.push_back(w);
    choice.problem = "no display to show the window on (" + Joined(reasons) + ")";
  }
  return choice;
}

}  // namespace platform
