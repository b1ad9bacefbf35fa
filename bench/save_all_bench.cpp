// "Save All Images" of a 2000-picture database into a fresh folder, through the reader
// window's command with its prompts answered, beside the floor: for each picture, its
// 81920 bytes read from the database file (as every export must) and an 82998-byte file
// written with plain write() calls. The same writes without the reads are measured too.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "database/bitmap_file.h"
#include "platform/prompts.h"
#include "tests/support/pdb_fixture.h"
#include "ui/reader/reader_dlg.h"

namespace {

constexpr int kPictures = 2000;

// Answers the save dialog with `folder`/DaubrixImage and confirms; counts other messages.
class Answers final : public platform::IPrompts {
 public:
  std::string folder;
  int otherMessages = 0;
  platform::Answer ShowMessage(const platform::MessageRequest& request) override {
    if (request.caption != "Save all images?") ++otherMessages;
    return platform::Answer::Ok;
  }
  std::optional<std::string> ShowFileDialog(const platform::FileDialogRequest& request) override {
    if (request.save) return folder + "/DaubrixImage";
    return database;
  }
  std::string database;
};

const fixture::TempDir& Workspace() {
  static fixture::TempDir dir;
  return dir;
}

const std::string& Database() {
  static const std::string path = [] {
    fixture::DatabaseBuilder builder;
    for (int i = 0; i < kPictures; ++i) {
      builder.AddPicture(fixture::PatternPicture(static_cast<std::uint32_t>(i)));
    }
    return Workspace().Write("DaubrixProImagesHR.PDB", builder.Build());
  }();
  return path;
}

// A fresh folder for each run; the one before goes, so that runs do not pile up on the disk.
std::string FreshFolder(const std::string& previous, int run) {
  if (!previous.empty()) std::filesystem::remove_all(previous);
  const std::string folder = Workspace().File("out" + std::to_string(run));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directory(folder);
  return folder;
}

int NextRun() {
  static int run = 0;
  return run++;
}

void BM_SaveAllImages(benchmark::State& state) {
  Answers answers;
  platform::ScopedPrompts scope(&answers);
  answers.database = Database();
  CReaderDlg dlg;
  dlg.RunCommand(&CReaderDlg::OnOpenDatabase);
  if (dlg.ImageCount() != kPictures) {
    state.SkipWithError("the database did not open");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    answers.folder = FreshFolder(answers.folder, NextRun());
    state.ResumeTiming();
    dlg.RunCommand(&CReaderDlg::OnSaveAllImages);
  }
  std::size_t written = 0;
  for (const auto& entry : std::filesystem::directory_iterator(answers.folder)) {
    if (entry.file_size() == kBitmapFileBytes) ++written;
  }
  std::filesystem::remove_all(answers.folder);
  if (written != static_cast<std::size_t>(kPictures) || answers.otherMessages != 0) {
    state.SkipWithError("not every picture was written");
  }
  state.SetItemsProcessed(state.iterations() * kPictures);
}

void WriteFloor(benchmark::State& state, bool readFirst) {
  const std::string& database = Database();
  std::vector<char> bytes(kBitmapFileBytes, 'x');
  std::string folder;
  for (auto _ : state) {
    state.PauseTiming();
    folder = FreshFolder(folder, NextRun());
    state.ResumeTiming();
    for (int i = 1; i <= kPictures; ++i) {
      if (readFirst) {
        const int db = ::open(database.c_str(), O_RDONLY | O_CLOEXEC);
        const off_t at = 78 + 16 * kPictures + 2 + static_cast<off_t>(i - 1) * 81920;
        if (db < 0 || ::pread(db, bytes.data() + 1078, 81920, at) != 81920)
          state.SkipWithError("read failed");
        if (db >= 0) ::close(db);
      }
      const std::string path = folder + "/DaubrixImage" + std::to_string(i) + ".bmp";
      const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
        state.SkipWithError("write failed");
      }
      if (fd >= 0) ::close(fd);
    }
  }
  std::filesystem::remove_all(folder);
  state.SetItemsProcessed(state.iterations() * kPictures);
}

void BM_PlainWriteFloor(benchmark::State& state) { WriteFloor(state, false); }
void BM_ReadAndWriteFloor(benchmark::State& state) { WriteFloor(state, true); }

BENCHMARK(BM_PlainWriteFloor)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ReadAndWriteFloor)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SaveAllImages)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
