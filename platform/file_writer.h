// Writing a whole file so that a failure never leaves a broken one. A new file is written
// without a name in the target's folder and named once every byte is in it; an existing
// one is replaced by a temporary file in its folder only once every byte of that is
// written and on the disk, so that the old file survives even a crash. (Where unnamed
// files cannot be made, a new file goes the temporary way too.)
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/file_error.h"

namespace platform {

// Where a write failed.
enum class WriteStage {
  None,   // it did not fail
  Open,   // nothing was created and an old file is untouched
  Write,  // writing or flushing the bytes; the old file is untouched
  Close,  // closing or naming the finished file; the old file is untouched
};

class ReplaceBatch;

struct WriteOptions {
  // True: a symbolic link at the final name is followed and its target written (or
  // created). False: the link itself is replaced by the new file and nothing it points
  // at is touched; a dangling link creates nothing outside.
  bool followLink = true;
  // True: the file is made only if its name is free, in one step with making it; a taken
  // name (a file, a folder, a link, dangling or not) is left alone.
  bool onlyIfFree = false;
  // Given: a file that goes the temporary way (one replaced) is written but neither synced
  // nor named; it waits in the batch, under `tag`, until the batch is committed.
  ReplaceBatch* batch = nullptr;
  std::uint64_t tag = 0;
};

// What became of one write.
struct WriteResult {
  FileErrorCause cause = FileErrorCause::None;
  WriteStage stage = WriteStage::None;
  // The name a message about it carries: the path as given for a failed open, the file's
  // full path for a failed write, none for a failed close.
  std::string fileName;
  bool leftAlone = false;  // onlyIfFree and the name was taken: nothing was written
  bool pending = false;    // written into the batch: its result comes from Commit
  // The system's error number behind `cause`, for a message in the system's words; 0 when
  // the failure has none (an empty path, no temporary name left to try).
  int error = 0;

  bool Failed() const { return stage != WriteStage::None; }
};

// Writes `size` bytes from `data` to `path`, creating the file (mode 0666 less the umask)
// or replacing it (its permissions kept). An existing target that is not a regular file,
// or that we may not write, is refused as access denied (error EISDIR for a folder, EPERM
// for anything else not a regular file). A failed write removes its
// temporary file and leaves an old file as it was.
WriteResult WriteWholeFile(const std::string& path, const void* data, std::size_t size,
                           const WriteOptions& options = {});

// Replacements written and waiting to be named, so that many cost about what one does:
// Commit syncs each file system they are on once (not each file), names each file, then
// syncs each folder once. Until then the old files are as they were; one that is never
// committed is removed with the batch. Writers on many threads may add to one batch.
class ReplaceBatch {
 public:
  ReplaceBatch();
  ReplaceBatch(const ReplaceBatch&) = delete;
  ReplaceBatch& operator=(const ReplaceBatch&) = delete;
  ~ReplaceBatch();

  std::size_t Pending();
  // What became of each waiting write, with its tag, in the order they were added.
  std::vector<std::pair<std::uint64_t, WriteResult>> Commit();

  // At most this many should wait at once (two batches beside the writers in flight fit
  // the room for temporary files).
  static constexpr std::size_t kMostPending = 1024;
  // One write waiting: WriteWholeFile's.
  struct Entry;
  void Add(std::unique_ptr<Entry> entry);
  // True once a write has replaced a file: the next names are likely taken too.
  bool Replacing() const { return m_replacing.load(std::memory_order_relaxed); }

 private:
  std::atomic<bool> m_replacing{false};
  std::mutex m_mutex;
  std::vector<std::unique_ptr<Entry>> m_entries;
};

// Syncs the file system that holds `folder` (every file written there so far, named or
// not, reaches the disk): 0, or the errno of the failure.
int SyncFileSystem(const std::string& folder);

// `path` made absolute against the current folder, "." and ".." resolved by name.
std::string FullPath(const std::string& path);

// Removes the temporary files of the writes in flight, for a process about to end; a
// write that would make one afterwards fails instead. For a signal handler:
// async-signal-safe, takes no lock and allocates nothing (it may wait some milliseconds
// for a writer that is making its temporary file right then).
void RemoveTemporaryFiles();

}  // namespace platform
