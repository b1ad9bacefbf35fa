// dxr-export: the pictures of a database out as PNG or BMP files, on every core.
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "cli/options.h"
#include "cli/picture_list.h"
#include "cli/resample.h"
#include "database/bitmap_file.h"
#include "database/image_database.h"
#include "picture/file_writer.h"
#include "platform/file_error.h"
#include "png/bitmap_png.h"

#ifndef DXR_VERSION
#define DXR_VERSION "unknown"
#endif

namespace {

using cli::Format;
using cli::Options;
using cli::PictureRange;

constexpr int kExitWritten = 0;
constexpr int kExitSomeFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kExitInterrupted = 130;

std::atomic<bool> g_interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler needs a lock-free flag");

extern "C" void OnInterrupt(int) { g_interrupted.store(true); }

void CatchInterrupts() {
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  // A file size limit makes a write fail with EFBIG (a full disk) instead of ending us.
  signal(SIGXFSZ, SIG_IGN);
}

// stderr is shared by the workers' messages and the progress bar.
std::mutex g_stderr;
bool g_barShown = false;

void ClearBarLocked() {
  if (g_barShown) std::fputs("\r\x1b[K", stderr);
  g_barShown = false;
}

void Message(const std::string& subject, const std::string& cause) {
  std::lock_guard<std::mutex> lock(g_stderr);
  ClearBarLocked();
  std::fprintf(stderr, "dxr-export: %s: %s\n", subject.c_str(), cause.c_str());
}

void UsageError(const std::string& text) {
  std::fprintf(stderr, "dxr-export: %s (see dxr-export --help)\n", text.c_str());
}

std::string Plural(std::uint64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string ErrnoWords(int error) {
  std::string text = std::strerror(error);
  if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  return text;
}

std::string WriteCauseWords(platform::FileErrorCause cause) {
  using platform::FileErrorCause;
  switch (cause) {
    case FileErrorCause::None: return "no error";
    case FileErrorCause::Generic: return "cannot be written (unknown error)";
    case FileErrorCause::FileNotFound: return "cannot be written: no such file or folder";
    case FileErrorCause::BadPath: return "cannot be written: invalid path";
    case FileErrorCause::TooManyOpenFiles: return "cannot be written: too many open files";
    case FileErrorCause::AccessDenied: return "cannot be written: permission denied";
    case FileErrorCause::InvalidFile: return "cannot be written: invalid file handle";
    case FileErrorCause::RemoveCurrentDir: return "cannot be written: it is the current folder";
    case FileErrorCause::DirectoryFull: return "cannot be written: the folder is full";
    case FileErrorCause::BadSeek: return "cannot be written: seek failed";
    case FileErrorCause::HardIO: return "cannot be written: input/output error";
    case FileErrorCause::SharingViolation: return "cannot be written: the file is in use";
    case FileErrorCause::LockViolation: return "cannot be written: the file is locked";
    case FileErrorCause::DiskFull: return "cannot be written: the disk is full";
    case FileErrorCause::EndOfFile: return "cannot be written: past the end of the file";
  }
  return "cannot be written";
}

std::string ReadCauseWords(ReadFailure failure) {
  switch (failure) {
    case ReadFailure::EntryCut: return "its record entry lies past the end of the file";
    case ReadFailure::BadOffset: return "its record entry points 2 GiB or more into the file";
    case ReadFailure::NoSuchPicture: return "it is past the end of the database";
    default: return "the database cannot be read";
  }
}

// Opens the database for an export or a list; prints why not. False: exit 2.
bool OpenDatabase(const std::string& path, CDatabaseFile& file) {
  switch (file.Open(path)) {
    case ReadFailure::None: return true;
    case ReadFailure::CannotOpen: Message(path, "cannot be opened: " + ErrnoWords(file.OpenError())); return false;
    case ReadFailure::NotRegularFile: {
      const mode_t mode = file.FileMode();
      const char* kind = S_ISDIR(mode)    ? "is a folder"
                         : S_ISFIFO(mode) ? "is a FIFO"
                         : S_ISSOCK(mode) ? "is a socket"
                         : (S_ISCHR(mode) || S_ISBLK(mode)) ? "is a device"
                                                            : "is not a regular file";
      Message(path, std::string(kind) + ", not a database file");
      return false;
    }
    case ReadFailure::TooShort: Message(path, "is too short: it ends inside the database header"); return false;
    default: Message(path, "cannot be read"); return false;
  }
}

unsigned Cores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<unsigned>(std::max(1, CPU_COUNT(&set)));
  return std::max(1u, std::thread::hardware_concurrency());
}

// The k-th picture (from 0) of the ranges, by its number; prefix holds the totals before
// each range.
std::uint32_t NumberAt(const std::vector<PictureRange>& ranges, const std::vector<std::uint64_t>& prefix,
                       std::uint64_t k) {
  const auto after = std::upper_bound(prefix.begin(), prefix.end(), k);
  const std::size_t range = static_cast<std::size_t>(after - prefix.begin()) - 1;
  return ranges[range].first + static_cast<std::uint32_t>(k - prefix[range]);
}

std::string FilePath(const Options& options, std::uint32_t number) {
  const std::string name = options.name + std::to_string(number) + (options.format == Format::Png ? ".png" : ".bmp");
  if (options.output == ".") return name;
  return options.output.back() == '/' ? options.output + name : options.output + "/" + name;
}

enum class Outcome { Written, Skipped, ReadFailed, WriteFailed, DiskFull, NotStarted };

struct Result {
  Outcome outcome = Outcome::NotStarted;
  std::string subject;
  std::string cause;
};

Result ExportOne(const Options& options, const CDatabaseFile& database, std::uint32_t number,
                 std::uint8_t* image) {
  Result result;
  const std::string path = FilePath(options, number);
  if (options.skipExisting) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0) {
      result.outcome = Outcome::Skipped;
      return result;
    }
  }
  const ReadFailure failure = database.ReadImage(number - 1, image);
  if (failure != ReadFailure::None) {
    result.outcome = Outcome::ReadFailed;
    result.subject = options.database;
    result.cause = "picture " + std::to_string(number) + " cannot be read: " + ReadCauseWords(failure);
    return result;
  }
  png::EncodedFile png;
  const void* bytes = image;
  std::size_t size = kBitmapFileBytes;
  if (options.format == Format::Png) {
    png = png::EncodeBitmapImage(image);
    if (!png.error.empty()) {
      result.outcome = Outcome::WriteFailed;
      result.subject = path;
      result.cause = "cannot be written: " + png.error;
      return result;
    }
    bytes = png.bytes.data();
    size = png.bytes.size();
  }
  std::optional<platform::FileErrorCause> cause;
  try {
    cause = picture::WriteWholeFile(path, bytes, size);
  } catch (const platform::CFileException& error) {
    cause = error.Cause();
  }
  if (!cause) {
    result.outcome = Outcome::Written;
    return result;
  }
  result.outcome = *cause == platform::FileErrorCause::DiskFull ? Outcome::DiskFull : Outcome::WriteFailed;
  result.subject = path;
  result.cause = WriteCauseWords(*cause);
  return result;
}

// Collects the workers' results and reports them in picture order, whatever the order
// they come in.
class Reporter {
 public:
  void Add(std::uint64_t k, Result result) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pending.emplace(k, std::move(result));
    for (auto next = m_pending.find(m_next); next != m_pending.end(); next = m_pending.find(m_next)) {
      Report(next->second);
      m_pending.erase(next);
      ++m_next;
    }
    ++m_done;
  }
  std::uint64_t Done() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_done;
  }

  std::uint64_t written = 0;
  std::uint64_t skipped = 0;
  std::uint64_t failed = 0;
  bool stopped = false;  // the disk filled
  std::string firstReason;

 private:
  void Report(const Result& result) {
    if (result.outcome == Outcome::Written) {
      ++written;  // a file written after the disk filled is complete all the same
      return;
    }
    if (stopped) return;  // what came after the full disk is not reported
    switch (result.outcome) {
      case Outcome::Skipped: ++skipped; return;
      case Outcome::DiskFull: stopped = true; break;
      default: break;
    }
    ++failed;
    if (firstReason.empty()) firstReason = result.subject + ": " + result.cause;
    Message(result.subject, result.cause);
  }

  std::mutex m_mutex;
  std::map<std::uint64_t, Result> m_pending;
  std::uint64_t m_next = 0;
  std::uint64_t m_done = 0;
};

std::string Duration(double seconds) {
  const auto total = static_cast<long>(seconds + 0.5);
  char text[32];
  if (total >= 3600) {
    std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", total / 3600, total / 60 % 60, total % 60);
  } else {
    std::snprintf(text, sizeof text, "%ld:%02ld", total / 60, total % 60);
  }
  return text;
}

void DrawBar(std::uint64_t done, std::uint64_t total, double seconds) {
  constexpr int kWidth = 30;
  const int filled = total ? static_cast<int>(done * kWidth / total) : kWidth;
  std::string bar(static_cast<std::size_t>(filled), '#');
  bar.append(static_cast<std::size_t>(kWidth - filled), '-');
  const double rate = seconds > 0 ? static_cast<double>(done) / seconds : 0;
  std::string left = "--:--";
  if (rate > 0) left = Duration(static_cast<double>(total - done) / rate);
  std::lock_guard<std::mutex> lock(g_stderr);
  std::fprintf(stderr, "\r[%s] %llu/%llu  %.0f/s  %s left\x1b[K", bar.c_str(), static_cast<unsigned long long>(done),
               static_cast<unsigned long long>(total), rate, left.c_str());
  std::fflush(stderr);
  g_barShown = true;
}

// The pictures asked for: all of them, or the --pictures list. False after a usage error.
bool Selection(const Options& options, std::uint32_t count, std::vector<PictureRange>& ranges) {
  ranges.clear();
  if (!options.picturesGiven) {
    if (count > 0) ranges.push_back({1, count});
    return true;
  }
  std::string error;
  ranges = cli::ParsePictureList(options.pictures, count, error);
  if (error.empty()) return true;
  UsageError("--pictures " + options.pictures + ": " + error);
  return false;
}

bool PrepareOutput(const std::string& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) {
    Message(folder, "the folder cannot be created: " + ErrnoWords(error.value()));
    return false;
  }
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0) {
    Message(folder, "the folder cannot be created: " + ErrnoWords(errno));
    return false;
  }
  if (!S_ISDIR(info.st_mode)) {
    Message(folder, "is not a folder");
    return false;
  }
  if (::access(folder.c_str(), W_OK | X_OK) != 0) {
    Message(folder, "the folder cannot be written: " + ErrnoWords(errno));
    return false;
  }
  return true;
}

int Export(const Options& options) {
  CDatabaseFile database;
  if (!OpenDatabase(options.database, database)) return kExitUsage;
  const auto count = static_cast<std::uint32_t>(database.ImageCount());
  if (count == 0) {
    Message(options.database, "holds no pictures");
    return kExitUsage;
  }
  std::vector<PictureRange> ranges;
  if (!Selection(options, count, ranges)) return kExitUsage;
  if (!PrepareOutput(options.output)) return kExitSomeFailed;

  const std::uint64_t total = cli::PictureTotal(ranges);
  std::vector<std::uint64_t> prefix;
  std::uint64_t sum = 0;
  for (const PictureRange& range : ranges) {
    prefix.push_back(sum);
    sum += static_cast<std::uint64_t>(range.last) - range.first + 1;
  }
  const unsigned jobs =
      static_cast<unsigned>(std::min<std::uint64_t>(options.jobs ? options.jobs : Cores(), total));

  CatchInterrupts();
  Reporter reporter;
  std::atomic<std::uint64_t> next{0};
  std::atomic<bool> diskFull{false};
  std::mutex doneMutex;
  std::condition_variable doneSignal;
  unsigned running = jobs;

  auto work = [&] {
    std::vector<std::uint8_t> image(kBitmapFileBytes);
    for (;;) {
      if (g_interrupted.load() || diskFull.load()) break;
      const std::uint64_t k = next.fetch_add(1);
      if (k >= total) break;
      Result result = ExportOne(options, database, NumberAt(ranges, prefix, k), image.data());
      if (result.outcome == Outcome::DiskFull) diskFull.store(true);
      reporter.Add(k, std::move(result));
    }
    std::lock_guard<std::mutex> lock(doneMutex);
    if (--running == 0) doneSignal.notify_all();
  };
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::thread> workers;
  for (unsigned j = 0; j < jobs; ++j) workers.emplace_back(work);

  const bool bar = !options.quiet && ::isatty(STDERR_FILENO);
  {
    std::unique_lock<std::mutex> lock(doneMutex);
    while (running > 0) {
      doneSignal.wait_for(lock, std::chrono::milliseconds(100));  // at most ten redraws a second
      if (bar && running > 0) {
        lock.unlock();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        DrawBar(reporter.Done(), total, seconds);
        lock.lock();
      }
    }
  }
  for (std::thread& worker : workers) worker.join();
  {
    std::lock_guard<std::mutex> lock(g_stderr);
    ClearBarLocked();
  }

  const bool interrupted = g_interrupted.load();
  if (!options.quiet) {
    const std::string where = options.output == "." ? "the current folder" : options.output;
    std::string line = std::string(interrupted ? "interrupted: " : "") + std::to_string(reporter.written) + " of " +
                       Plural(total, "picture", "pictures") + " written to " + where;
    if (reporter.skipped) line += "; " + std::to_string(reporter.skipped) + " left alone as they exist";
    const std::uint64_t notWritten = total - reporter.written - reporter.skipped;
    if (!interrupted && notWritten > 0) {
      line += "; " + std::to_string(notWritten) + " could not be";
      if (reporter.stopped) line += " (stopped when the disk filled)";
      line += ", the first: " + reporter.firstReason;
    }
    std::fprintf(stderr, "dxr-export: %s\n", line.c_str());
  }
  if (interrupted) return kExitInterrupted;
  return reporter.written + reporter.skipped == total ? kExitWritten : kExitSomeFailed;
}

int List(const Options& options) {
  CDatabaseFile database;
  if (!OpenDatabase(options.database, database)) return kExitUsage;
  const auto count = static_cast<std::uint32_t>(database.ImageCount());
  std::vector<PictureRange> ranges;
  if (!Selection(options, count, ranges)) return kExitUsage;
  std::printf("%s\n", Plural(count, "picture", "pictures").c_str());
  bool allRead = true;
  for (const PictureRange& range : ranges) {
    for (std::uint64_t number = range.first; number <= range.last; ++number) {
      std::size_t missing = 0;
      const ReadFailure failure = database.ProbeImage(static_cast<std::uint32_t>(number - 1), &missing);
      if (failure != ReadFailure::None) {
        allRead = false;
        std::printf("%llu does not read: %s\n", static_cast<unsigned long long>(number), ReadCauseWords(failure).c_str());
      } else if (missing > 0) {
        std::printf("%llu reads, cut short: its last %zu bytes are past the end of the file and show black\n",
                    static_cast<unsigned long long>(number), missing);
      } else {
        std::printf("%llu reads\n", static_cast<unsigned long long>(number));
      }
    }
  }
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    Message("standard output", "cannot be written: " + ErrnoWords(errno));
    return kExitUsage;
  }
  return allRead ? kExitWritten : kExitSomeFailed;
}

int Thumbnail(const Options& options) {
  CDatabaseFile database;
  if (!OpenDatabase(options.database, database)) return kExitSomeFailed;
  const auto count = static_cast<std::uint32_t>(database.ImageCount());
  std::vector<std::uint8_t> image(kBitmapFileBytes);
  std::uint32_t n = 0;
  while (n < count && database.ReadImage(n, image.data()) != ReadFailure::None) ++n;
  if (n == count) {
    Message(options.database, count == 0 ? "holds no pictures" : "no picture reads");
    return kExitSomeFailed;
  }
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  const std::vector<std::uint8_t> scaled =
      cli::FitSmoothly(cli::PictureRgb(image.data()), kImageWidth, kImageHeight, options.thumbnailSize, width, height);
  const png::EncodedFile png = png::EncodeRgb(scaled.data(), width, height);
  if (!png.error.empty()) {
    Message(options.thumbnailOut, "cannot be written: " + png.error);
    return kExitSomeFailed;
  }
  signal(SIGXFSZ, SIG_IGN);
  std::optional<platform::FileErrorCause> cause;
  try {
    cause = picture::WriteWholeFile(options.thumbnailOut, png.bytes.data(), png.bytes.size());
  } catch (const platform::CFileException& error) {
    cause = error.Cause();
  }
  if (cause) {
    Message(options.thumbnailOut, WriteCauseWords(*cause));
    return kExitSomeFailed;
  }
  return kExitWritten;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  std::string error;
  if (!cli::ParseArguments(argc, argv, options, error)) {
    UsageError(error);
    return kExitUsage;
  }
  switch (options.mode) {
    case cli::Mode::Help: std::fputs(cli::HelpText(), stdout); return kExitWritten;
    case cli::Mode::Version: std::printf("dxr-export (DXR Reader) %s\n", DXR_VERSION); return kExitWritten;
    case cli::Mode::List: return List(options);
    case cli::Mode::Thumbnail: return Thumbnail(options);
    case cli::Mode::Export: break;
  }
  return Export(options);
}
