#include "platform/file_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

// Plain POSIX calls rather than QSaveFile: every step reports its own errno, which picks
// the cause the user is shown, and nothing here can swap a device node or a FIFO for a
// regular file behind our back.

namespace platform {
namespace {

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
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return (static_cast<std::uint64_t>(::getpid()) << 32) ^
           static_cast<std::uint64_t>(now.tv_nsec) ^ (static_cast<std::uint64_t>(now.tv_sec) << 20);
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

// The temporary files of the writes in flight, for RemoveTemporaryFiles: one slot for each,
// read by a signal handler without a lock.
struct TemporarySlot {
  std::atomic<int> state{0};  // 0 free, 1 being filled, 2 holds a name
  int folder = -1;
  char name[32] = {};
};
static_assert(std::atomic<int>::is_always_lock_free, "a signal handler reads the slots");
// More than the writers that may run at once and the files two replace batches hold.
constexpr std::size_t kTemporarySlots = 2200;
TemporarySlot g_temporaries[kTemporarySlots];
// Writers between naming a temporary file and making it; and whether RemoveTemporaryFiles
// has begun, after which no temporary file is made.
std::atomic<int> g_making{0};
std::atomic<bool> g_removing{false};

// Keeps a temporary file's name where RemoveTemporaryFiles finds it, from before the file
// is made until it is renamed or removed.
class TemporaryName {
 public:
  TemporaryName() = default;
  TemporaryName(const TemporaryName&) = delete;
  TemporaryName& operator=(const TemporaryName&) = delete;
  ~TemporaryName() { Clear(); }

  void Set(int folder, const std::string& name) {
    Clear();
    if (name.size() >= sizeof(TemporarySlot::name)) return;
    for (TemporarySlot& slot : g_temporaries) {
      int expected = 0;
      if (!slot.state.compare_exchange_strong(expected, 1)) continue;
      slot.folder = folder;
      name.copy(slot.name, name.size());
      slot.name[name.size()] = '\0';
      slot.state.store(2);
      m_slot = &slot;
      return;
    }
  }
  void Clear() {
    if (m_slot) m_slot->state.store(0);
    m_slot = nullptr;
  }
  // False when every slot was taken: RemoveTemporaryFiles would not find this file.
  bool Registered() const { return m_slot != nullptr; }

 private:
  TemporarySlot* m_slot = nullptr;
};

WriteResult Failure(FileErrorCause cause, WriteStage stage, std::string fileName, int error) {
  WriteResult result;
  result.cause = cause;
  result.stage = stage;
  result.fileName = std::move(fileName);
  result.error = error;
  return result;
}

// The failure of a system call that set errno to `error`.
WriteResult Failure(int error, WriteStage stage, std::string fileName) {
  return Failure(CauseFromErrno(error), stage, std::move(fileName), error);
}
// The same for a call that creates a file.
WriteResult CreateFailure(int error, std::string fileName) {
  return Failure(CauseFromCreateErrno(error), WriteStage::Open, std::move(fileName), error);
}

WriteResult LeftAlone() {
  WriteResult result;
  result.leftAlone = true;
  return result;
}

// A file that does not exist yet is written without a name and named only once every
// byte is in it: nothing is ever seen under the name before the file is whole, and
// nothing at all remains when writing fails or the process ends part-way. Linking fails
// when the name is taken, by anything, so it is also the one step of "create only if
// free". True when this settled the write (`result` says how). False when this way is
// not open here (no unnamed files on this file system, /proc not mounted, the name taken
// and to be replaced, ...): the caller goes the named way, which reports whatever is wrong.
// `path` is the name the caller gave, for the message.
bool WriteNewFile(const std::string& folder, const std::string& target, const void* data,
                  std::size_t size, const std::string& path, bool onlyIfFree, WriteResult& result) {
  const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  if (const int error = WriteAll(fd, data, size)) {
    ::close(fd);
    result = Failure(error, WriteStage::Write, FullPath(path));
    return true;
  }
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) != 0) {
    const int error = errno;
    ::close(fd);
    if (error == EEXIST && onlyIfFree) {
      result = LeftAlone();
      return true;
    }
    return false;
  }
  if (::close(fd) != 0 && errno != EINTR) {
    const int error = errno;
    ::unlink(target.c_str());
    result = Failure(error, WriteStage::Close, std::string());
    return true;
  }
  result = WriteResult();
  return true;
}

void SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);  // not every file system can; the file itself is already on the disk
  ::close(fd);
}

// Names the finished temporary file `name` in `folder` as `target` only if that name is
// free; 0, EEXIST when it is taken, or the errno of another failure.
int NameIfFree(int folder, const char* name, const std::string& target) {
  if (::renameat2(folder, name, AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errno;
  // No such rename here: a hard link is made only where the name is free, too.
  if (::linkat(folder, name, AT_FDCWD, target.c_str(), 0) != 0) return errno;
  ::unlinkat(folder, name, 0);
  return 0;
}

// Closes the descriptors of an unfinished temporary file and removes it.
class TemporaryFile {
 public:
  TemporaryFile() = default;
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() { Abandon(); }

  void Abandon() {
    if (fd >= 0) ::close(fd);
    fd = -1;
    if (folder >= 0 && !name.empty()) ::unlinkat(folder, name.c_str(), 0);
    registered.Clear();  // before the folder's descriptor can be taken by another file
    if (folder >= 0) ::close(folder);
    folder = -1;
  }
  // The file is named: nothing to remove any more.
  void Keep() {
    name.clear();
    Abandon();
  }

  int folder = -1;
  int fd = -1;
  std::string name;
  TemporaryName registered;
};

}  // namespace

// A replacement written and closed, waiting for its name.
struct ReplaceBatch::Entry {
  TemporaryFile file;  // its folder and name; the descriptor is closed
  std::string target;
  std::string folderPath;
  std::string fullPath;
  bool onlyIfFree = false;
  std::uint64_t tag = 0;
};

ReplaceBatch::ReplaceBatch() = default;
ReplaceBatch::~ReplaceBatch() = default;

std::size_t ReplaceBatch::Pending() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_entries.size();
}

void ReplaceBatch::Add(std::unique_ptr<Entry> entry) {
  m_replacing.store(true, std::memory_order_relaxed);
  std::lock_guard<std::mutex> lock(m_mutex);
  m_entries.push_back(std::move(entry));
}

std::vector<std::pair<std::uint64_t, WriteResult>> ReplaceBatch::Commit() {
  std::vector<std::unique_ptr<Entry>> entries;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    entries.swap(m_entries);
  }
  std::vector<std::pair<std::uint64_t, WriteResult>> results;
  results.reserve(entries.size());
  // Every file's bytes on the disk before any name changes: one sync of each file system
  // they are on. A sync of each file costs a flush of the disk's cache each, which is what
  // made replacing slow.
  std::vector<std::pair<dev_t, int>> synced;  // device, errno of its sync
  std::vector<int> errors(entries.size(), 0);
  for (std::size_t k = 0; k < entries.size(); ++k) {
    struct stat info {};
    if (::fstat(entries[k]->file.folder, &info) != 0) {
      errors[k] = errno;
      continue;
    }
    auto done = synced.begin();
    while (done != synced.end() && done->first != info.st_dev) ++done;
    if (done == synced.end()) {
      const int fd = ::openat(entries[k]->file.folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      int error = fd < 0 ? errno : 0;
      if (fd >= 0) {
        if (::syncfs(fd) != 0) error = errno;
        ::close(fd);
      }
      synced.push_back({info.st_dev, error});
      done = synced.end() - 1;
    }
    errors[k] = done->second;
  }
  std::vector<std::string> folders;
  for (std::size_t k = 0; k < entries.size(); ++k) {
    Entry& entry = *entries[k];
    WriteResult result;
    if (errors[k] != 0) {
      result = Failure(errors[k], WriteStage::Write, entry.fullPath);
    } else if (entry.onlyIfFree) {
      const int error = NameIfFree(entry.file.folder, entry.file.name.c_str(), entry.target);
      if (error == EEXIST) {
        result = LeftAlone();
      } else if (error != 0) {
        result = Failure(error, WriteStage::Close, std::string());
      } else {
        entry.file.Keep();
      }
    } else if (::renameat(entry.file.folder, entry.file.name.c_str(), AT_FDCWD,
                          entry.target.c_str()) != 0) {
      result = Failure(errno, WriteStage::Close, std::string());
    } else {
      entry.file.Keep();
    }
    entry.file.Abandon();  // removes it unless it was named
    if (!result.Failed() && !result.leftAlone &&
        std::find(folders.begin(), folders.end(), entry.folderPath) == folders.end()) {
      folders.push_back(entry.folderPath);
    }
    results.push_back({entry.tag, std::move(result)});
  }
  for (const std::string& folder : folders) SyncFolder(folder);
  return results;
}

int SyncFileSystem(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  const int error = ::syncfs(fd) == 0 ? 0 : errno;
  ::close(fd);
  return error;
}

std::string FullPath(const std::string& path) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  if (error) return path;
  return absolute.lexically_normal().string();
}

void RemoveTemporaryFiles() {
  g_removing.store(true);
  // Lets the writers that are making a temporary file right now finish making it, so
  // that it is found below; a little while at most (one of them may be this thread).
  for (int wait = 0; wait < 2000 && g_making.load() > 0; ++wait) {
    const timespec pause{0, 10000};
    ::nanosleep(&pause, nullptr);
  }
  for (TemporarySlot& slot : g_temporaries) {
    if (slot.state.load() == 2) ::unlinkat(slot.folder, slot.name, 0);
  }
}

WriteResult WriteWholeFile(const std::string& path, const void* data, std::size_t size,
                           const WriteOptions& options) {
  if (path.empty()) return Failure(FileErrorCause::BadPath, WriteStage::Open, path, ENOENT);
  // Most files written are new: that is tried first, without looking the name up. A name
  // that is taken (a file, a folder, a link) fails to link and goes the long way below.
  // In a batch that replaces files, the name is looked up first: writing an unnamed file
  // that cannot be linked would cost a write for nothing.
  WriteResult result;
  struct stat taken {};
  const bool likelyTaken = options.batch && options.batch->Replacing() &&
                           ::lstat(path.c_str(), &taken) == 0 && !S_ISLNK(taken.st_mode);
  if (!likelyTaken &&
      WriteNewFile(FolderOf(path), path, data, size, path, options.onlyIfFree, result)) {
    return result;
  }

  Target target;
  if (options.onlyIfFree || !options.followLink) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0) {
      if (options.onlyIfFree) return LeftAlone();
      target.path = path;
      // A link is replaced as if its name were free; anything else is the target.
      target.exists = !S_ISLNK(info.st_mode);
      target.info = info;
    } else if (errno == ENOENT) {
      target.path = path;
    } else {
      const int error = errno;  // before the name is copied
      return Failure(error, WriteStage::Open, path);
    }
  } else if (const int error = ResolveTarget(path, target)) {
    return Failure(error, WriteStage::Open, path);
  }
  if (target.exists) {
    if (!S_ISREG(target.info.st_mode)) {
      return Failure(FileErrorCause::AccessDenied, WriteStage::Open, path,
                     S_ISDIR(target.info.st_mode) ? EISDIR : EPERM);
    }
    if (::faccessat(AT_FDCWD, target.path.c_str(), W_OK, AT_EACCESS) != 0) {
      const int error = errno;  // before the name is copied
      return Failure(error, WriteStage::Open, path);
    }
  }

  const std::string folderPath = FolderOf(target.path);
  // A link to a name not taken yet gets the unnamed way at the link's end; for the given
  // name itself it was tried above already.
  if (!target.exists && target.path != path &&
      WriteNewFile(folderPath, target.path, data, size, path, false, result)) {
    return result;
  }
  const std::string fullPath = FullPath(path);

  auto entry = std::make_unique<ReplaceBatch::Entry>();
  TemporaryFile& temporary = entry->file;
  temporary.folder = ::open(folderPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (temporary.folder < 0) {
    const int error = errno;  // before the name is copied
    return CreateFailure(error, path);
  }
  // The temporary name does not grow with the target's, so it fits wherever the target does.
  for (int attempt = 0; attempt < 100 && temporary.fd < 0; ++attempt) {
    const std::string name = ".dxr-" + RandomTag() + ".tmp";
    g_making.fetch_add(1);
    if (g_removing.load()) {  // the process is ending
      g_making.fetch_sub(1);
      temporary.Abandon();
      return Failure(FileErrorCause::Generic, WriteStage::Open, path, 0);
    }
    temporary.registered.Set(temporary.folder, name);  // before the file exists
    temporary.fd =
        ::openat(temporary.folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    g_making.fetch_sub(1);
    if (temporary.fd >= 0) {
      temporary.name = name;
    } else if (errno != EEXIST) {
      const int error = errno;
      temporary.Abandon();
      return CreateFailure(error, path);
    }
  }
  if (temporary.fd < 0) {
    temporary.Abandon();
    return Failure(FileErrorCause::Generic, WriteStage::Open, path, 0);
  }

  if (target.exists) {
    // A replaced file keeps its owner where we may give it, and its permissions.
    if (target.info.st_uid != ::geteuid() || target.info.st_gid != ::getegid()) {
      if (::fchown(temporary.fd, target.info.st_uid, target.info.st_gid) != 0) {
        // not permitted: the new file stays ours
      }
    }
    ::fchmod(temporary.fd, target.info.st_mode & 07777);
  }

  if (const int error = WriteAll(temporary.fd, data, size)) {
    return Failure(error, WriteStage::Write, fullPath);
  }
  // Only a file RemoveTemporaryFiles can find waits in a batch; the others are named now.
  if (options.batch && temporary.registered.Registered()) {
    // Synced and named with the rest of the batch.
    const int closed = ::close(temporary.fd);
    temporary.fd = -1;
    if (closed != 0 && errno != EINTR) {
      return Failure(errno, WriteStage::Close, std::string());
    }
    entry->target = target.path;
    entry->folderPath = folderPath;
    entry->fullPath = fullPath;
    entry->onlyIfFree = options.onlyIfFree;
    entry->tag = options.tag;
    options.batch->Add(std::move(entry));
    WriteResult pending;
    pending.pending = true;
    return pending;
  }
  if (::fsync(temporary.fd) != 0) {
    const int error = errno;  // before the name is copied
    return Failure(error, WriteStage::Write, fullPath);
  }
  // On Linux an interrupted close has closed the descriptor all the same.
  const int closed = ::close(temporary.fd);
  temporary.fd = -1;
  if (closed != 0 && errno != EINTR) {
    const int error = errno;  // before the name is copied
    return Failure(error, WriteStage::Close, std::string());
  }
  if (options.onlyIfFree) {
    const int error = NameIfFree(temporary.folder, temporary.name.c_str(), target.path);
    if (error == EEXIST) return LeftAlone();
    if (error != 0) return Failure(error, WriteStage::Close, std::string());
  } else if (::renameat(temporary.folder, temporary.name.c_str(), AT_FDCWD, target.path.c_str()) !=
             0) {
    const int error = errno;  // before the name is copied
    return Failure(error, WriteStage::Close, std::string());
  }
  temporary.Keep();
  SyncFolder(folderPath);
  return WriteResult();
}

}  // namespace platform
