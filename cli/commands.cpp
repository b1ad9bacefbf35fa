/*
 * Opens a database and exports its pictures, lists them, or writes one thumbnail. Export checks
 * the database, the picture list and the folder, then lets a worker pool take picture positions;
 * each worker reads, encodes and writes a picture through ExportOne and passes a Result to the
 * shared Reporter. A write that replaces a file stays pending, and its Result waits in a map until
 * the batch is committed. Finish turns the Reporter's counts into the summary and exit status. The
 * shared checks report their own failures, so callers only return a status.
 */
#include "cli/commands.h"

#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "cli/causes.h"
#include "cli/database_header.h"
#include "cli/enlarge.h"
#include "cli/picture_list.h"
#include "cli/picture_png.h"
#include "cli/quote.h"
#include "cli/report.h"
#include "cli/signals.h"
#include "cli/thumbnail.h"
#include "cli/worker_pool.h"
#include "database/bitmap_file.h"
#include "database/image_database.h"
#include "platform/file_error.h"
#include "platform/file_writer.h"

namespace cli {
namespace {

// Replaced files named together, as many as a batch holds.
constexpr std::size_t kReplaceBatch = platform::ReplaceBatch::kMostPending;

std::string Plural(std::uint64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

// Says why when it fails, so callers print nothing more. The error number comes from the file
// object and not from errno, which later calls may have changed.
bool OpenDatabase(const std::string& path, DatabaseFile& file) {
  const std::string name = QuoteName(path);
  switch (file.Open(path)) {
    case ReadFailure::None: return true;
    case ReadFailure::CannotOpen:
      Say(name + ": cannot be opened: " + ErrnoWords(file.OpenError()));
      return false;
    case ReadFailure::NotRegularFile:
      Say(name + ": " + NotRegularFileWords(file.FileMode()) + ", not a database file");
      return false;
    case ReadFailure::TooShort:
      Say(name + ": is too short: it ends inside the database header");
      return false;
    default: Say(name + ": cannot be read"); return false;
  }
}

// A database without pictures is refused here, which suits an export. List accepts an empty one
// and therefore makes its own check.
bool IsPictureDatabase(const std::string& path, const DatabaseFile& file) {
  if (file.ImageCount() == 0) {
    Say(QuoteName(path) + ": holds no pictures");
    return false;
  }
  const std::string reason = file.WhyNotAPictureDatabase();
  if (reason.empty()) return true;
  Say(QuoteName(path) + ": is not a picture database (" + reason + ")");
  return false;
}

namespace {

// Counts the processors this process may run on, so a run limited to two of sixteen gets two
// workers. If the system call fails, the standard library's count is used, which may be 0 and is
// then raised to 1.
unsigned Cores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0)
    return static_cast<unsigned>(std::max(1, CPU_COUNT(&set)));
  return std::max(1u, std::thread::hardware_concurrency());
}

// The k-th picture (from 0) of the ranges, by its number; prefix holds the totals before
// each range.
std::uint32_t NumberAt(const std::vector<PictureRange>& ranges,
                       const std::vector<std::uint64_t>& prefix, std::uint64_t k) {
  // For ranges 1-3 and 10-12 the prefix is {0, 3}. Position 4 lies past both entries, so the range
  // is the second and the number is 10 + (4 - 3) = 11. As the prefix starts with 0, there is at
  // least one entry at or before k and the subtraction of 1 cannot wrap; k must be below the
  // total.
  const auto after = std::upper_bound(prefix.begin(), prefix.end(), k);
  const std::size_t range = static_cast<std::size_t>(after - prefix.begin()) - 1;
  return ranges[range].first + static_cast<std::uint32_t>(k - prefix[range]);
}

}  // namespace

// The output must not be empty, as its last character is read. Folder "out", name "pic" and number
// 7 give "out/pic7.png", and "." gives the bare file name.
std::string FilePath(const Options& options, std::uint32_t number) {
  const std::string name =
      options.name + std::to_string(number) + (options.format == Format::Png ? ".png" : ".bmp");
  if (options.output == ".") return name;
  return options.output.back() == '/' ? options.output + name : options.output + "/" + name;
}

namespace {

// Every name is written in the folder as itself: a link there is replaced, never followed.
platform::WriteOptions ExportWrite(bool onlyIfFree) {
  platform::WriteOptions write;
  write.followLink = false;
  write.onlyIfFree = onlyIfFree;
  return write;
}

// What a write's result makes of the picture's; a picture cut short keeps its note only
// when its file was written.
void Classify(Result& result, const platform::WriteResult& written, const std::string& path) {
  // Called right after the write and, for a pending one, again when the batch is committed. A
  // result that was neither left alone nor failed passes through unchanged, with its note.
  if (written.leftAlone) {
    result.outcome = Outcome::Skipped;
    result.note.clear();
  } else if (written.Failed()) {
    // A full disk has an outcome of its own because it stops the whole export, while other write
    // failures cost only their own picture.
    result.outcome = written.cause == platform::FileErrorCause::DiskFull ? Outcome::DiskFull
                                                                         : Outcome::WriteFailed;
    result.subject = QuoteName(path);
    result.cause = WriteFailureWords(written);
    result.note.clear();
  }
}

// Exports one picture. A file that replaces one waits in `batch` (under the tag `k`), and
// `pending` is set: its result is the one Classify makes once the batch is committed.
Result ExportOne(const Options& options, const DatabaseFile& database, std::uint32_t number,
                 std::uint8_t* image, const ExportRun* run, platform::ReplaceBatch* batch,
                 std::uint64_t k, bool& pending) {
  pending = false;
  Result result;
  result.number = number;
  const std::string path = FilePath(options, number);
  // Only a run started by ExportCollection brings a list of copies. It is consulted before
  // anything is read, so leaving out a copy costs neither reading nor encoding.
  if (run) {
    if (const auto copy = run->copies.find(number); copy != run->copies.end()) {
      result.outcome = Outcome::Copy;
      if (options.verbose) {
        result.subject = QuoteName(options.database);
        result.note = "picture " + std::to_string(number) + " is left out: it is the same as " +
                      QuoteName(copy->second);
      }
      return result;
    }
  }
  if (options.skipExisting) {
    // Saves the reading where the name is taken already; the write checks again.
    struct stat info {};
    // lstat looks at the name itself, so even a link that leads nowhere counts as taken.
    if (::lstat(path.c_str(), &info) == 0) {
      result.outcome = Outcome::Skipped;
      return result;
    }
  }
  std::size_t missing = 0;
  ReadFailure failure = database.ReadImage(number - 1, image, &missing);
  // A read can succeed and still find every byte past the end of the file. Such a picture would be
  // all black, so it is treated as unreadable and no file is written.
  if (failure != ReadFailure::None || missing == kPixelBytes) {
    result.outcome = Outcome::ReadFailed;
    result.subject = QuoteName(options.database);
    result.cause = "picture " + std::to_string(number) + " cannot be read: " +
                   (failure != ReadFailure::None ? ReadFailureWords(failure) : PastTheEndWords());
    return result;
  }
  const PictureFile file =
      EncodePicture(image, options.format, options.scale,
                    options.smallest ? png::Effort::Smallest : png::Effort::Default);
  if (!file.error.empty()) {
    result.outcome = Outcome::EncodeFailed;
    result.subject = QuoteName(path);
    result.cause = "cannot be written: " + file.error;
    return result;
  }
  platform::WriteOptions write = ExportWrite(options.skipExisting);
  write.batch = batch;
  // Commit hands the tag back with each result, which is how the waiting Result is found again.
  write.tag = k;
  const platform::WriteResult written =
      platform::WriteWholeFile(path, file.bytes, file.size, write);
  pending = written.pending;
  // Set before Classify runs, because Classify clears the note again if no file was written.
  if (missing > 0) {
    result.subject = QuoteName(options.database);
    result.note = "picture " + std::to_string(number) + " is cut short: " + CutShortWords(missing);
  }
  Classify(result, written, path);
  return result;
}

}  // namespace

// Without a list the choice is 1 to count. An empty database gives no range at all, so the loops
// over the ranges do nothing.
bool Selection(const Options& options, std::uint32_t count, std::vector<PictureRange>& ranges) {
  ranges.clear();
  if (!options.picturesGiven) {
    if (count > 0) ranges.push_back({1, count});
    return true;
  }
  std::string error;
  ranges = cli::ParsePictureList(options.pictures, count, error);
  if (error.empty()) return true;
  UsageError("--pictures " + QuoteName(options.pictures) + ": " + error);
  return false;
}

// Finds folder trouble once, before the first picture, rather than as a failure of every file.
bool PrepareOutput(const std::string& folder) {
  const std::string name = QuoteName(folder);
  std::error_code error;
  // The form with an error code does not throw for file system errors, and a folder that already
  // exists is not an error.
  std::filesystem::create_directories(folder, error);
  if (error) {
    Say(name + ": the folder cannot be created: " + ErrnoWords(error.value()));
    return false;
  }
  struct stat info {};
  // stat follows links, so a link to a folder serves as the output folder.
  if (::stat(folder.c_str(), &info) != 0) {
    // Copied at once, as building the message may change errno.
    const int cause = errno;
    Say(name + ": the folder cannot be created: " + ErrnoWords(cause));
    return false;
  }
  if (!S_ISDIR(info.st_mode)) {
    Say(name + ": is not a folder");
    return false;
  }
  // Creating a file in a folder needs both write and search permission on it.
  if (::access(folder.c_str(), W_OK | X_OK) != 0) {
    const int cause = errno;
    Say(name + ": the folder cannot be written: " + ErrnoWords(cause));
    return false;
  }
  return true;
}

namespace {

// Reports the end of an export of `total` pictures of which `taken` were taken, and
// returns its status (false `synced`: the files written may not be on the disk). Without
// the memory for the words, says only that.
int Finish(const Options& options, Reporter& reporter, std::uint64_t total, std::uint64_t taken,
           bool interrupted, bool synced, ExportRun* run) {
  // Only the words need memory. If they cannot be built, a fixed text goes out instead, and the
  // counts and status below are still delivered.
  try {
    // Pictures not taken are blamed on memory only when neither an interruption nor a full disk
    // explains them.
    const bool stopped = interrupted || reporter.stopped;
    if (taken < total && !stopped) {
      // Not one worker could get its memory, or the export none.
      Say(std::to_string(total - taken) + " of " + Plural(total, "picture", "pictures") +
          " not exported: out of memory");
      if (reporter.firstReason.empty()) reporter.firstReason = "out of memory";
    }
    if (!options.quiet) {
      const std::string where =
          options.output == "." ? "the current folder" : QuoteName(options.output);
      std::string line = std::string(interrupted ? "interrupted: " : "") +
                         std::to_string(reporter.written) + " of " +
                         Plural(total, "picture", "pictures") + " written to " + where;
      if (reporter.cutShort)
        line += ", " + std::to_string(reporter.cutShort) + " of them cut short";
      if (reporter.skipped)
        line += "; " + std::to_string(reporter.skipped) + " left alone as they exist";
      if (reporter.copies)
        line += "; " + std::to_string(reporter.copies) +
                (reporter.copies == 1 ? " left out as a copy" : " left out as copies");
      // With 10 pictures, 6 written, 2 left alone and 1 a copy, 1 could not be written. Pictures
      // cut short are already among the written. After an interruption this is not reported, as
      // the rest may simply not have been reached.
      const std::uint64_t notWritten =
          total - reporter.written - reporter.skipped - reporter.copies;
      if (!interrupted && notWritten > 0) {
        line += "; " + std::to_string(notWritten) + " could not be";
        if (reporter.stopped) line += " (stopped when the disk filled)";
        line += ", the first: " + reporter.firstReason;
      }
      Say(line);
    }
  } catch (const std::bad_alloc&) {
    std::fputs("dxr-export: out of memory\n", stderr);
  }
  // Filled for an interrupted run too, and before the status is chosen.
  if (run) {
    run->total = total;
    run->written = reporter.written;
    run->skipped = reporter.skipped;
    run->leftOutAsCopies = reporter.copies;
  }
  if (interrupted) return InterruptedStatus();
  // Files left alone and copies count as done. A picture cut short, or files that may not have
  // reached the disk, deny full success even when every file was written.
  return synced && reporter.written + reporter.skipped + reporter.copies == total &&
                 reporter.cutShort == 0
             ? kExitWritten
             : kExitSomeFailed;
}

}  // namespace

int Export(const Options& options, ExportRun* run) {
  DatabaseFile database;
  if (!OpenDatabase(options.database, database)) return kExitUsage;
  const auto count = static_cast<std::uint32_t>(database.ImageCount());
  std::vector<PictureRange> ranges;
  std::vector<std::uint64_t> prefix;
  // The pictures asked for; all of them until the list says otherwise.
  std::uint64_t total = options.picturesGiven ? 0 : count;
  // Until PictureTotal has run, total is 0 if a list was given. Running out of memory then leaves
  // no count to report, and the exception goes on to the caller; otherwise the export ends through
  // Finish with nothing taken.
  try {
    if (!IsPictureDatabase(options.database, database)) return kExitUsage;
    if (!Selection(options, count, ranges)) return kExitUsage;
    if (!PrepareOutput(options.output)) return kExitSomeFailed;
    total = cli::PictureTotal(ranges);
    std::uint64_t sum = 0;
    for (const PictureRange& range : ranges) {
      // Each entry is the number of pictures before its range: 1-3 and 10-12 give {0, 3} and a sum
      // of 6. NumberAt relies on this order.
      prefix.push_back(sum);
      sum += static_cast<std::uint64_t>(range.last) - range.first + 1;
    }
  } catch (const std::bad_alloc&) {
    // Not one picture taken: the end an export has when no worker gets its memory.
    if (total == 0) throw;
    Reporter none(0);
    return Finish(options, none, total, 0, false, true, run);
  }

  CatchSignals();
  Reporter reporter(total);
  bool synced = true;
  // Set by whichever worker or commit first meets a full disk and read by the pool's stop test,
  // hence atomic.
  std::atomic<bool> diskFull{false};
  // The bar is drawn only when standard error is a terminal, so that logs and pipes do not fill
  // with it.
  const bool bar = !options.quiet && ::isatty(STDERR_FILENO);
  const auto start = std::chrono::steady_clock::now();

  // Replaced files are named a batch at a time: their results wait here until then.
  platform::ReplaceBatch batch;
  std::mutex waitingMutex;
  std::map<std::uint64_t, Result> waiting;
  // One commit at a time: a worker that finds the batch full waits for the one under way,
  // so that no more than two batches' files wait at once.
  std::mutex committing;
  const auto commit = [&] {
    std::lock_guard<std::mutex> one(committing);
    for (auto& [k, written] : batch.Commit()) {
      Result result;
      {
        // Held only for the lookup and not for the whole commit, so that other workers can go on
        // storing their results meanwhile.
        std::lock_guard<std::mutex> lock(waitingMutex);
        const auto found = waiting.find(k);
        if (found == waiting.end()) continue;
        result = std::move(found->second);
        waiting.erase(found);
      }
      Classify(result, written, FilePath(options, result.number));
      // A full disk can also come to light at the commit, so it has to stop the pool from here as
      // well.
      if (result.outcome == Outcome::DiskFull) diskFull.store(true);
      reporter.Add(k, std::move(result));
    }
  };

  PoolWork pool;
  pool.total = total;
  // No more workers than pictures: 8 jobs for 3 pictures start 3. A job count of 0 stands for the
  // number of usable cores.
  pool.jobs =
      static_cast<unsigned>(std::min<std::uint64_t>(options.jobs ? options.jobs : Cores(), total));
  pool.scratchBytes = kBitmapFileBytes;
  // Runs on several threads at once. Apart from k and the worker's own image buffer, what it
  // changes is shared: the batch, the waiting map, the reporter and the disk-full flag.
  pool.work = [&](std::uint64_t k, std::vector<std::uint8_t>& image, bool lastTry) {
    const std::uint32_t number = NumberAt(ranges, prefix, k);
    Result result;
    // A buffer below full size means that its memory could not be had, so the picture is not tried
    // with it.
    bool outOfMemory = image.size() < kBitmapFileBytes;
    if (!outOfMemory) {
      try {
        bool pending = false;
        result = ExportOne(options, database, number, image.data(), run, &batch, k, pending);
        // The outcome of a replacement is not known until its batch is committed, so the picture
        // is not reported here. A worker that finds the batch full commits it before taking
        // another picture.
        if (pending) {
          {
            std::lock_guard<std::mutex> lock(waitingMutex);
            waiting[k] = std::move(result);
          }
          if (batch.Pending() >= kReplaceBatch) commit();
          return true;
        }
        // The encoder fails only for want of memory.
        outOfMemory = result.outcome == Outcome::EncodeFailed;
      } catch (const std::bad_alloc&) {
        outOfMemory = true;
      }
    }
    // Nothing is reported before the last try, so a picture that is tried again is not counted
    // twice.
    if (outOfMemory && !lastTry) return false;
    // An encoding failure keeps its own subject and cause. Other shortages get a fresh result with
    // only the outcome and the picture's number.
    if (outOfMemory && result.outcome != Outcome::EncodeFailed) {
      result = Result();
      result.outcome = Outcome::OutOfMemory;
      result.number = number;
    }
    if (result.outcome == Outcome::DiskFull) diskFull.store(true);
    reporter.Add(k, std::move(result));
    return true;
  };
  // A signal or a full disk ends the taking of pictures; what is already waiting in the batch is
  // still committed below.
  pool.stop = [&] { return Interrupted() || diskFull.load(); };
  if (bar) {
    pool.tick = [&] {
      DrawBar(reporter.Done(), total,
              std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    };
  }
  // Without memory for the results not one picture is taken, as when no worker gets its own.
  const std::uint64_t taken = reporter.Ready() ? RunPool(pool) : 0;
  // The last batch is rarely full, so its files are still waiting. They must be committed before
  // reporter.written is read for the sync and the summary.
  commit();
  // New files are named without a sync of their own: one sync of the file system makes
  // every file counted as written be on the disk before the summary says so.
  if (reporter.written > 0) {
    if (const int error = platform::SyncFileSystem(options.output)) {
      // The bar is cleared first, so that the message does not run into it.
      ClearBar();
      Say(QuoteName(options.output) +
          ": the files written may not be on the disk: " + ErrnoWords(error));
      synced = false;
    }
  }
  ClearBar();

  return Finish(options, reporter, total, taken, Interrupted(), synced, run);
}

// Lists without writing files. Unlike Export it accepts an empty database, for which it prints the
// header line and "0 pictures".
int List(const Options& options) {
  DatabaseFile database;
  if (!OpenDatabase(options.database, database)) return kExitUsage;
  const auto count = static_cast<std::uint32_t>(database.ImageCount());
  if (count > 0) {
    const std::string reason = database.WhyNotAPictureDatabase();
    if (!reason.empty()) {
      Say(QuoteName(options.database) + ": is not a picture database (" + reason + ")");
      return kExitUsage;
    }
  }
  std::vector<PictureRange> ranges;
  if (!Selection(options, count, ranges)) return kExitUsage;
  std::printf("%s\n", HeaderLine(options.database, database).c_str());
  std::printf("%s\n", Plural(count, "picture", "pictures").c_str());
  bool allRead = true;
  for (const PictureRange& range : ranges) {
    // A 64-bit counter, so that the loop also ends if a range reaches the largest 32-bit number.
    for (std::uint64_t number = range.first; number <= range.last; ++number) {
      std::size_t missing = 0;
      const ReadFailure failure =
          database.ProbeImage(static_cast<std::uint32_t>(number - 1), &missing);
      // The same test as in ExportOne: a picture with all its bytes missing does not read. One
      // that is only cut short leaves allRead true, so List can return full success where Export
      // would not.
      if (failure != ReadFailure::None || missing == kPixelBytes) {
        allRead = false;
        std::printf(
            "%llu does not read: %s\n", static_cast<unsigned long long>(number),
            (failure != ReadFailure::None ? ReadFailureWords(failure) : PastTheEndWords()).c_str());
      } else if (missing > 0) {
        std::printf("%llu reads, cut short: %s\n", static_cast<unsigned long long>(number),
                    CutShortWords(missing).c_str());
      } else {
        std::printf("%llu reads\n", static_cast<unsigned long long>(number));
      }
    }
  }
  // Asked only at the end, since printf may hold lines back until then. A listing that did not get
  // out fails, whatever the pictures were like.
  if (!StandardOutputWritten()) return kExitUsage;
  return allRead ? kExitWritten : kExitSomeFailed;
}

// Makes the whole PNG in memory before it touches the output file, so a failure up to then leaves
// an existing file as it was. A database that does not open gives the "some failed" status here,
// not the usage status of Export and List.
int Thumbnail(const Options& options) {
  DatabaseFile database;
  if (!OpenDatabase(options.database, database)) return kExitSomeFailed;
  const cli::ThumbnailPng thumbnail = MakeThumbnail(database, options.thumbnailSize);
  // The message names the file at fault: the database when it yields no picture, the output file
  // when the encoding fails.
  switch (thumbnail.failure) {
    case cli::ThumbnailPng::Failure::None: break;
    case cli::ThumbnailPng::Failure::NoPicture:
      Say(QuoteName(options.database) + ": " + thumbnail.why);
      return kExitSomeFailed;
    case cli::ThumbnailPng::Failure::Encoding:
      Say(QuoteName(options.thumbnailOut) + ": cannot be written: " + thumbnail.why);
      return kExitSomeFailed;
  }
  CatchSignals();
  const platform::WriteResult written = platform::WriteWholeFile(
      options.thumbnailOut, thumbnail.png.data(), thumbnail.png.size(), ExportWrite(false));
  if (written.Failed()) {
    Say(QuoteName(options.thumbnailOut) + ": " + WriteFailureWords(written));
    return kExitSomeFailed;
  }
  // A signal caught during the write decides the status even if the file was written.
  return Interrupted() ? InterruptedStatus() : kExitWritten;
}

}  // namespace cli
