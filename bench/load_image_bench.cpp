// LoadImage at the start, middle and end of the largest database, beside the floor:
// one 81920-byte read from the same file plus one 82998-byte copy.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <memory>

#include "database/bitmap_file.h"
#include "database/image_database.h"
#include "tests/support/pdb_fixture.h"

namespace {

// A full table over a single stored picture: the entries at even record numbers all hold the same
// offset, 78 + 8 * 65535 + 2 = 524360. The floor reads the pixels from that offset directly.
struct LargestDatabase {
  LargestDatabase() {
    fixture::DatabaseBuilder builder;
    builder.RecordCount(65535);
    dataOffset = 78 + 8 * 65535 + 2;
    for (std::uint32_t k = 0; k < 65535; k += 2) builder.Entry(k, dataOffset);
    builder.Put(dataOffset, fixture::PatternPicture(1));
    path = dir.Write("largest.pdb", builder.Build());
  }
  fixture::TempDir dir;
  std::string path;
  std::uint32_t dataOffset = 0;
};

LargestDatabase& Database() {
  static LargestDatabase db;
  return db;
}

void BM_LoadImage(benchmark::State& state) {
  CImageDatabase db;
  // The first call to Database() writes the file, here before the timed loop starts.
  db.SetPath(Database().path);
  const auto n = static_cast<std::uint32_t>(state.range(0));
  for (auto _ : state) {
    const std::uint8_t* data = nullptr;
    std::int32_t size = 0;
    if (!db.LoadImage(n, data, size)) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(data);
  }
}
// Pictures count from 0, so 32766 is the last of the 32767.
BENCHMARK(BM_LoadImage)->Arg(0)->Arg(1000)->Arg(32766);

void BM_Floor_ReadAndCopy(benchmark::State& state) {
  static std::uint8_t pixels[kPixelBytes];
  static std::uint8_t copy[kBitmapFileBytes];
  for (auto _ : state) {
    // Opening and closing the file are timed along with the read.
    const int fd = ::open(Database().path.c_str(), O_RDONLY);
    if (::pread(fd, pixels, kPixelBytes, Database().dataOffset) !=
        static_cast<ssize_t>(kPixelBytes))
      state.SkipWithError("read failed");
    ::close(fd);
    // Copies the global image, not the pixels just read; the floor needs only a copy of the right
    // size.
    std::memcpy(copy, g_bitmapFile, kBitmapFileBytes);
    // Nothing uses the two buffers afterwards, so this keeps the compiler from dropping the work.
    benchmark::DoNotOptimize(pixels);
    benchmark::DoNotOptimize(copy);
  }
}
BENCHMARK(BM_Floor_ReadAndCopy);

}  // namespace
