// dxr-export on the largest database into a fresh folder, run as the program it is:
// BMP with one worker beside the floor (each picture's 81920 bytes read from the file
// and its 82998 bytes written to a new file, in this process, then the file system synced
// once, as dxr-export does), and PNG with one worker
// and with N = min(cores, 8). Then PNG with N workers into a folder that holds the files
// already, beside the file system's own cost of replacing: the same number of small files
// made new, and made as temporary files renamed over names that are taken.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench/export_databases.h"
#include "database/bitmap_file.h"

extern char** environ;

namespace {

const fixture::TempDir& Workspace() {
  static fixture::TempDir dir;
  return dir;
}

const std::string& Largest() {
  static const std::string path =
      Workspace().Write("largest.pdb", bench::ExportDatabase(bench::kLargestPictures));
  return path;
}

// A folder not there yet; the one before goes, so that runs do not pile up on the disk.
// Then everything written so far goes to the disk: the run that follows syncs the file
// system before it reports success, and should find only its own files to write there.
std::string FreshFolder(std::string& previous) {
  static int run = 0;
  if (!previous.empty()) std::filesystem::remove_all(previous);
  previous = Workspace().File("out" + std::to_string(run++));
  std::filesystem::remove_all(previous);
  ::sync();
  return previous;
}

std::size_t Files(const std::string& folder) {
  std::size_t count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    count += entry.is_regular_file() ? 1 : 0;
  return count;
}

bool RunExport(std::vector<std::string> args) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(DXR_EXPORT_PATH));
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  const int spawned = posix_spawn(&child, DXR_EXPORT_PATH, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;
  int status = 0;
  return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

unsigned Workers() { return std::min(8u, std::max(1u, std::thread::hardware_concurrency())); }

void BM_Export(benchmark::State& state, const char* format, unsigned jobs) {
  const std::string& database = Largest();
  std::string folder;
  for (auto _ : state) {
    state.PauseTiming();
    FreshFolder(folder);
    state.ResumeTiming();
    if (!RunExport({"-q", "-f", format, "-j", std::to_string(jobs), "-o", folder, database})) {
      state.SkipWithError("dxr-export failed");
      break;
    }
    state.PauseTiming();
    if (Files(folder) != bench::kLargestPictures)
      state.SkipWithError("not every picture was written");
    state.ResumeTiming();
  }
  std::filesystem::remove_all(folder);
  state.SetItemsProcessed(state.iterations() * bench::kLargestPictures);
  state.counters["jobs"] = jobs;
}

// Into a folder that holds every file from the run before (not timed).
void BM_ExportPngReplacing(benchmark::State& state) {
  const std::string& database = Largest();
  std::string folder;
  FreshFolder(folder);
  const std::vector<std::string> args = {"-q", "-f",   "png",   "-j", std::to_string(Workers()),
                                         "-o", folder, database};
  if (!RunExport(args)) state.SkipWithError("dxr-export failed");
  for (auto _ : state) {
    if (!RunExport(args)) {
      state.SkipWithError("dxr-export failed");
      break;
    }
  }
  if (Files(folder) != bench::kLargestPictures)
    state.SkipWithError("not every picture was written");
  std::filesystem::remove_all(folder);
  state.SetItemsProcessed(state.iterations() * bench::kLargestPictures);
}

// The file system alone: 32767 files of 750 bytes made new (made = false), or each
// written to a temporary file renamed over a name that holds one (made = true); no sync.
void SmallFiles(benchmark::State& state, bool replacing) {
  const std::vector<char> bytes(750, 'x');
  std::string folder;
  for (auto _ : state) {
    state.PauseTiming();
    FreshFolder(folder);
    std::filesystem::create_directory(folder);
    std::vector<std::string> names;
    for (std::uint32_t n = 0; n < bench::kLargestPictures; ++n)
      names.push_back(folder + "/DaubrixImage" + std::to_string(n + 1) + ".png");
    if (replacing) {
      for (const std::string& name : names) {
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) < 0)
          state.SkipWithError("write failed");
        if (fd >= 0) ::close(fd);
      }
      ::sync();  // the files replaced are on the disk, as an earlier export's are
    }
    state.ResumeTiming();
    for (const std::string& name : names) {
      const std::string temporary = replacing ? name + ".tmp" : name;
      const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) < 0)
        state.SkipWithError("write failed");
      if (fd >= 0) ::close(fd);
      if (replacing && ::rename(temporary.c_str(), name.c_str()) != 0)
        state.SkipWithError("rename failed");
    }
  }
  std::filesystem::remove_all(folder);
  state.SetItemsProcessed(state.iterations() * bench::kLargestPictures);
}

void BM_NewFilesFloor(benchmark::State& state) { SmallFiles(state, false); }
void BM_RenamedOverFloor(benchmark::State& state) { SmallFiles(state, true); }

void BM_ExportBmp(benchmark::State& state) { BM_Export(state, "bmp", 1); }
void BM_ExportPng(benchmark::State& state) { BM_Export(state, "png", 1); }
void BM_ExportPngParallel(benchmark::State& state) { BM_Export(state, "png", Workers()); }

void BM_ReadAndWriteFloor(benchmark::State& state) {
  const std::string& database = Largest();
  std::vector<char> image(kBitmapFileBytes, 'x');
  const std::uint32_t data = 78 + 8 * 65535 + 2;
  std::string folder;
  for (auto _ : state) {
    state.PauseTiming();
    FreshFolder(folder);
    state.ResumeTiming();
    std::filesystem::create_directory(folder);
    const int db = ::open(database.c_str(), O_RDONLY | O_CLOEXEC);
    for (std::uint32_t n = 0; n < bench::kLargestPictures; ++n) {
      const off_t at = data + static_cast<off_t>(n % 7) * 81920;
      if (db < 0 || ::pread(db, image.data() + kBitmapHeaderBytes, 81920, at) != 81920)
        state.SkipWithError("read failed");
      const std::string path = folder + "/DaubrixImage" + std::to_string(n + 1) + ".bmp";
      const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd < 0 || ::write(fd, image.data(), image.size()) != static_cast<ssize_t>(image.size())) {
        state.SkipWithError("write failed");
      }
      if (fd >= 0) ::close(fd);
    }
    if (db >= 0) ::close(db);
    // As dxr-export does before it reports success: the files on the disk.
    const int written = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (written < 0 || ::syncfs(written) != 0) state.SkipWithError("syncfs failed");
    if (written >= 0) ::close(written);
  }
  std::filesystem::remove_all(folder);
  state.SetItemsProcessed(state.iterations() * bench::kLargestPictures);
}

BENCHMARK(BM_ReadAndWriteFloor)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_ExportBmp)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_ExportPng)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_ExportPngParallel)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_ExportPngReplacing)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_NewFilesFloor)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_RenamedOverFloor)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
