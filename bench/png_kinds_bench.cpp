// The PNG encoder on the five kinds of picture (bench/picture_kinds.h), 20 of each, beside
// the floor of a plain loop that deflates each picture's 8-bit rows with libdeflate level 6
// and nothing else. Each iteration encodes all 20 of a kind.
#include <benchmark/benchmark.h>
#include <libdeflate.h>

#include <array>
#include <cstring>
#include <vector>

#include "bench/kind_bench.h"
#include "database/bitmap_file.h"
#include "png/png_encoder.h"

namespace {

// Built once, on the first call, and kept until the program ends, so the pointer put into each
// IndexedPicture stays valid.
const std::array<png::Colour, 256>& Palm() {
  static const std::array<png::Colour, 256> colours = [] {
    std::array<png::Colour, 256> table{};
    for (std::size_t i = 0; i < table.size(); ++i)
      table[i] = {g_palmPalette[i].red, g_palmPalette[i].green, g_palmPalette[i].blue};
    return table;
  }();
  return colours;
}

void BM_EncodeKind(benchmark::State& state) {
  const auto kind = static_cast<bench::Kind>(state.range(0));
  const auto& pictures = bench::BenchPictures(kind);
  std::size_t bytes = 0;
  for (auto _ : state) {
    // Starts again in each iteration, so the reported size is that of one pass over the pictures,
    // however many passes are timed.
    bytes = 0;
    for (const auto& pixels : pictures) {
      png::IndexedPicture picture;
      picture.topRow = pixels.data();
      picture.rowStride = kImageWidth;
      picture.width = kImageWidth;
      picture.height = kImageHeight;
      picture.colours = Palm().data();
      // The full table goes in whatever the kind, so even for two-colour line art the encoder is
      // not told how few entries are used.
      picture.colourCount = Palm().size();
      const png::EncodedFile file = png::EncodeIndexed(picture);
      // This does not leave the inner loop: the remaining pictures of the pass are still encoded.
      if (!file.error.empty()) state.SkipWithError(file.error.c_str());
      bytes += file.bytes.size();
      benchmark::DoNotOptimize(file.bytes.data());
    }
  }
  bench::ReportKind(state, kind, bytes);
}

void BM_LibdeflateFloor(benchmark::State& state) {
  const auto kind = static_cast<bench::Kind>(state.range(0));
  const auto& pictures = bench::BenchPictures(kind);
  libdeflate_compressor* compressor = libdeflate_alloc_compressor(6);
  // Each row has one byte more than its pixels, for the filter type that PNG puts in front: 321 *
  // 256 = 82176 bytes.
  std::vector<std::uint8_t> rows((kImageWidth + 1) * kImageHeight);
  // Sized for the worst case, so a compression cannot fail for lack of room and add 0 to the
  // total.
  std::vector<std::uint8_t> out(libdeflate_zlib_compress_bound(compressor, rows.size()));
  std::size_t bytes = 0;
  for (auto _ : state) {
    bytes = 0;
    for (const auto& pixels : pictures) {
      for (int y = 0; y < kImageHeight; ++y) {
        // Filter type 0, no filtering. Building the rows is inside the timed loop, so the floor
        // includes this copying, while allocating the compressor and buffers is not timed.
        rows[static_cast<std::size_t>(y) * (kImageWidth + 1)] = 0;
        std::memcpy(&rows[static_cast<std::size_t>(y) * (kImageWidth + 1) + 1],
                    &pixels[static_cast<std::size_t>(y) * kImageWidth], kImageWidth);
      }
      // Counts the zlib stream alone, without the signature, palette and chunk framing of a PNG
      // file.
      bytes +=
          libdeflate_zlib_compress(compressor, rows.data(), rows.size(), out.data(), out.size());
      benchmark::DoNotOptimize(out.data());
    }
  }
  libdeflate_free_compressor(compressor);
  bench::ReportKind(state, kind, bytes);
}

BENCHMARK(BM_EncodeKind)->Apply(bench::Kinds)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibdeflateFloor)->Apply(bench::Kinds)->Unit(benchmark::kMillisecond);

}  // namespace
