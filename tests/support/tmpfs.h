// A small tmpfs mounted over a test's folder while the object lives: a disk that fills up,
// or one that may not be written. Mounting needs root; elsewhere Mounted() is false and
// Error() says why.
#pragma once

#include <sys/mount.h>

#include <cerrno>
#include <string>

namespace fixture {

class Tmpfs {
 public:
  Tmpfs(const std::string& folder, const char* options, unsigned long flags = 0)
      : m_folder(folder) {
    m_mounted = ::mount("tmpfs", folder.c_str(), "tmpfs", flags, options) == 0;
    if (!m_mounted) m_error = errno;
  }
  ~Tmpfs() {
    if (m_mounted) ::umount2(m_folder.c_str(), MNT_DETACH);
  }
  Tmpfs(const Tmpfs&) = delete;
  Tmpfs& operator=(const Tmpfs&) = delete;

  bool Mounted() const { return m_mounted; }
  int Error() const { return m_error; }

 private:
  std::string m_folder;
  bool m_mounted = false;
  int m_error = 0;
};

}  // namespace fixture
