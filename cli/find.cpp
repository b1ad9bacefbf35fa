/*
 * Walks the folders given, opens the files that could be databases, and prints one line for each
 * that is, sorted by path. A single Walk serves all the folders, so its list, file count and set
 * of visited folders span the whole run. Root takes a name the user typed, Folder recurses below
 * it and Consider decides on one file. A folder that cannot be read is reported and the walk goes
 * on, without changing the exit status. An interrupt during the walk ends the run with no list
 * printed.
 */
#include "cli/find.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "cli/causes.h"
#include "cli/commands.h"
#include "cli/database_header.h"
#include "cli/quote.h"
#include "cli/report.h"
#include "cli/signals.h"
#include "database/image_database.h"

namespace cli {
namespace {

constexpr off_t kHeaderBytes = 78;  // the record count ends the header

std::string Joined(const std::string& folder, const char* name) {
  return !folder.empty() && folder.back() == '/' ? folder + name : folder + "/" + name;
}

class Walk {
 public:
  std::vector<std::pair<std::string, std::string>> found;  // path, line
  // Counts the files tried: in a walk those of at least 78 bytes, but a file given by name
  // whatever its size.
  std::uint64_t files = 0;

  // A file is a picture database by what it holds, never by its name.
  void Consider(const std::string& path) {
    ++files;
    DatabaseFile file;
    if (file.Open(path) != ReadFailure::None || file.ImageCount() == 0) return;
    if (!file.WhyNotAPictureDatabase().empty()) return;
    found.emplace_back(path, HeaderLine(path, file));
  }

  // Takes `fd`, a folder opened without following a link; closes it.
  void Folder(int fd, const std::string& path) {
    struct stat info {};
    // Device and inode identify a folder whatever its path, so with `a/b` and then `a` given, b is
    // walked only under the first.
    if (::fstat(fd, &info) != 0 || !m_seen.insert({info.st_dev, info.st_ino}).second) {
      ::close(fd);  // a folder met twice (a bind mount) is walked once
      return;
    }
    // On success the stream owns `fd` and closedir closes it; only on failure is it closed here.
    DIR* folder = ::fdopendir(fd);
    if (!folder) {
      Say(QuoteName(path) + ": the folder cannot be read: " + ErrnoWords(errno));
      ::close(fd);
      return;
    }
    // Subfolders wait until the listing is done. They are opened relative to `folder`, which stays
    // open meanwhile, so each level of depth holds a descriptor.
    std::vector<std::string> folders;
    for (;;) {
      if (Interrupted()) break;
      // readdir returns null both at the end and on failure; only errno, cleared first, tells them
      // apart.
      errno = 0;
      const dirent* entry = ::readdir(folder);
      if (!entry) {
        if (errno != 0) Say(QuoteName(path) + ": the folder cannot be read: " + ErrnoWords(errno));
        break;
      }
      const char* name = entry->d_name;
      if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
      struct stat entryInfo {};
      if (::fstatat(::dirfd(folder), name, &entryInfo, AT_SYMLINK_NOFOLLOW) != 0) continue;
      // Links are never followed: they may lead out of the tree, or round in it.
      if (S_ISDIR(entryInfo.st_mode)) {
        folders.emplace_back(name);
      } else if (S_ISREG(entryInfo.st_mode) && entryInfo.st_size >= kHeaderBytes) {
        Consider(Joined(path, name));
      }
    }
    for (const std::string& name : folders) {
      if (Interrupted()) break;
      const std::string inner = Joined(path, name.c_str());
      // Should the name have become a link since it was listed, O_NOFOLLOW makes the open fail.
      const int innerFd =
          ::openat(::dirfd(folder), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (innerFd < 0) {
        Say(QuoteName(inner) + ": the folder cannot be read: " + ErrnoWords(errno));
        continue;
      }
      Folder(innerFd, inner);
    }
    ::closedir(folder);
  }

  // A folder given: the one link that is followed is the name the user typed.
  void Root(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
      Say(QuoteName(path) + ": cannot be looked in: " + ErrnoWords(errno));
      return;
    }
    if (S_ISREG(info.st_mode)) {
      Consider(path);
      return;
    }
    if (!S_ISDIR(info.st_mode)) {
      Say(QuoteName(path) + ": is not a folder");
      return;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
      Say(QuoteName(path) + ": the folder cannot be read: " + ErrnoWords(errno));
      return;
    }
    Folder(fd, path);
  }

 private:
  std::set<std::pair<dev_t, ino_t>> m_seen;
};

}  // namespace

int Find(const Options& options) {
  CatchSignals();
  Walk walk;
  for (const std::string& folder : options.findFolders) {
    if (Interrupted()) break;
    walk.Root(folder);
  }
  if (Interrupted()) return InterruptedStatus();
  // readdir promises no order. A file given by name and met again in a folder under the same path
  // leaves equal pairs, which unique removes only once sorting has made them neighbours.
  std::sort(walk.found.begin(), walk.found.end());
  walk.found.erase(std::unique(walk.found.begin(), walk.found.end()), walk.found.end());
  for (const auto& database : walk.found) std::printf("%s\n", database.second.c_str());
  if (!StandardOutputWritten()) return kExitUsage;
  if (!options.quiet) {
    const std::size_t n = walk.found.size();
    Say(std::to_string(n) + (n == 1 ? " picture database" : " picture databases") +
        " found among " + std::to_string(walk.files) + (walk.files == 1 ? " file" : " files"));
  }
  return walk.found.empty() ? kExitSomeFailed : kExitWritten;
}

}  // namespace cli
