#include "picture/file_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

// Plain POSIX calls rather than QSaveFile: every step reports its own errno, which picks
// the cause the user is shown, and nothing here can swap a device node or a FIFO for a
// regular file behind our back.

namespace picture {
namespace {

using platform::CFileException;
using platform::FileErrorCause;

constexpr int kMaxSymlinkHops = 40;

std::string FolderOf(const std::string& path) {
  const std::string::size_type slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

struct Target {
  std::string path;  // where the bytes go: the given path with symbolic links followed
  bool exists = false;
  struct stat info {};
};

// 0 when `path` leads to a file that exists or may be created, an errno otherwise.
int ResolveTarget(const std::string& path, Target& target) {
  std::string current = path;
  for (int hop = 0; hop <= kMaxSymlinkHops; ++hop) {
    struct stat info {};
    if (::lstat(current.c_str(), &info) != 0) {
      if (errno != ENOENT) return errno;
      target.path = current;
      target.exists = false;
      return 0;
    }
    if (!S_ISLNK(info.st_mode)) {
      target.path = current;
      target.exists = true;
      target.info = info;
      return 0;
    }
    std::string link(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 1, '\0');
    for (;;) {
      const ssize_t length = ::readlink(current.c_str(), link.data(), link.size());
      if (length < 0) return errno;
      if (static_cast<std::size_t>(length) < link.size()) {
        link.resize(static_cast<std::size_t>(length));
        break;
      }
      link.resize(link.size() * 2);
    }
    current = (!link.empty() && link[0] == '/') ? link : FolderOf(current) + "/" + link;
  }
  return ELOOP;
}

std::string RandomTag() {
  // Several threads may write at once: each call takes its own step of the sequence.
  static std::atomic<std::uint64_t> state{[] {
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return (static_cast<std::uint64_t>(::getpid()) << 32) ^
           static_cast<std::uint64_t>(now.tv_nsec) ^
           (static_cast<std::uint64_t>(now.tv_sec) << 20);
  }()};
  // splitmix64
  std::uint64_t z = state.fetch_add(0x9E3779B97F4A7C15ull) + 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string tag;
  for (int k = 0; k < 10; ++k) {
    tag += digits[z % 36];
    z /= 36;
  }
  return tag;
}

// Closes and removes the unfinished temporary file, then reports `error`.
[[noreturn]] void Abandon(int fd, const std::string& temporary, int error,
                          const std::string& fileName) {
  if (fd >= 0) ::close(fd);
  ::unlink(temporary.c_str());
  throw CFileException(platform::CauseFromErrno(error), fileName);
}

// Writes every byte to `fd`; 0, or the errno of the failure.
int WriteAll(int fd, const void* data, std::size_t size) {
  const auto* next = static_cast<const unsigned char*>(data);
  std::size_t left = size;
  while (left > 0) {
    const std::size_t chunk = left < (std::size_t{1} << 30) ? left : (std::size_t{1} << 30);
    const ssize_t written = ::write(fd, next, chunk);
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (written == 0) return ENOSPC;  // no progress: the disk is full
    next += written;
    left -= static_cast<std::size_t>(written);
  }
  return 0;
}

// A file that does not exist yet is written without a name and named only once every
// byte is in it: nothing is ever seen under the name before the file is whole, and
// nothing at all remains when writing fails or the process ends part-way. True when the
// file was made. False when this way is not open here (no unnamed files on this file
// system, /proc not mounted, the name taken meanwhile, ...): the caller goes the named
// way, which reports whatever is wrong.
// `path` is the name the caller gave, for the message.
bool WriteNewFile(const std::string& folder, const std::string& target, const void* data,
                  std::size_t size, const std::string& path) {
  const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  if (const int error = WriteAll(fd, data, size)) {
    ::close(fd);
    throw CFileException(platform::CauseFromErrno(error), FullPath(path));
  }
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) != 0) {
    ::close(fd);
    return false;
  }
  if (::close(fd) != 0 && errno != EINTR) {
    const int error = errno;
    ::unlink(target.c_str());
    throw CFileException(platform::CauseFromErrno(error), std::string());
  }
  return true;
}

void SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);  // not every file system can; the file itself is already on the disk
  ::close(fd);
}

}  // namespace

std::string FullPath(const std::string& path) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  if (error) return path;
  return absolute.lexically_normal().string();
}

std::optional<FileErrorCause> WriteWholeFile(const std::string& path, const void* data,
                                             std::size_t size) {
  if (path.empty()) return FileErrorCause::BadPath;
  // Most files written are new: that is tried first, without looking the name up. A name
  // that is taken (a file, a folder, a link) fails to link and goes the long way below.
  if (WriteNewFile(FolderOf(path), path, data, size, path)) return std::nullopt;

  Target target;
  if (const int error = ResolveTarget(path, target)) return platform::CauseFromErrno(error);
  if (target.exists) {
    if (!S_ISREG(target.info.st_mode)) return FileErrorCause::AccessDenied;
    if (::faccessat(AT_FDCWD, target.path.c_str(), W_OK, AT_EACCESS) != 0) {
      return platform::CauseFromErrno(errno);
    }
  }

  const std::string folder = FolderOf(target.path);
  // A link to a name not taken yet gets the unnamed way at the link's end; for the given
  // name itself it was tried above already.
  if (!target.exists && target.path != path && WriteNewFile(folder, target.path, data, size, path)) {
    return std::nullopt;
  }
  const std::string fullPath = FullPath(path);

  // The temporary name does not grow with the target's, so it fits wherever the target does.
  std::string temporary;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temporary = folder + "/.dxr-" + RandomTag() + ".tmp";
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return platform::CauseFromCreateErrno(errno);
  }
  if (fd < 0) return FileErrorCause::Generic;

  if (target.exists) {
    // A replaced file keeps its owner where we may give it, and its permissions.
    if (target.info.st_uid != ::geteuid() || target.info.st_gid != ::getegid()) {
      if (::fchown(fd, target.info.st_uid, target.info.st_gid) != 0) {
        // not permitted: the new file stays ours
      }
    }
    ::fchmod(fd, target.info.st_mode & 07777);
  }

  if (const int error = WriteAll(fd, data, size)) Abandon(fd, temporary, error, fullPath);
  if (::fsync(fd) != 0) Abandon(fd, temporary, errno, fullPath);
  // On Linux an interrupted close has closed the descriptor all the same.
  if (::close(fd) != 0 && errno != EINTR) Abandon(-1, temporary, errno, std::string());
  if (::rename(temporary.c_str(), target.path.c_str()) != 0) {
    Abandon(-1, temporary, errno, std::string());
  }
  SyncFolder(folder);
  return std::nullopt;
}

}  // namespace picture
