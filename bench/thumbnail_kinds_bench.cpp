// dxr-export's thumbnail on the five kinds of picture (bench/picture_kinds.h), 20 of each:
// the picture smooth-scaled to fit 256 pixels, then encoded as PNG, beside the floor of a
// plain encoder's loop over the same scaled pixels (each RGB row with the Sub filter,
// deflated with libdeflate level 6). Each iteration encodes all 20 of a kind; scaling is
// done once, outside the timing.
#include <benchmark/benchmark.h>
#include <libdeflate.h>

#include <array>
#include <vector>

#include "bench/kind_bench.h"
#include "cli/resample.h"
#include "database/bitmap_file.h"
#include "png/png_encoder.h"

namespace {

constexpr std::uint32_t kThumbnailSize = 256;

// The pixels are packed RGB, three bytes each with no padding between rows, so row y starts at y *
// width * 3. The floor below finds its rows by that rule.
struct Thumbnail {
  std::vector<std::uint8_t> rgb;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// Scales a kind's pictures on the first call and keeps the result in a static slot for that kind,
// so both benchmarks encode the same pixels. Later calls find the slot filled and return the same
// reference, which stays good because the array never changes size.
const std::vector<Thumbnail>& Thumbnails(bench::Kind kind) {
  static std::array<std::vector<Thumbnail>, std::size(bench::kKinds)> made;
  auto& thumbnails = made[static_cast<std::size_t>(kind)];
  if (thumbnails.empty()) {
    for (const std::vector<std::uint8_t>& indices : bench::BenchPictures(kind)) {
      std::vector<std::uint8_t> rgb;
      // Each palette index becomes three bytes, red, green and blue, so the whole size is known
      // before the loop.
      rgb.reserve(indices.size() * 3);
      for (const std::uint8_t index : indices)
        rgb.insert(rgb.end(), {g_palmPalette[index].red, g_palmPalette[index].green,
                               g_palmPalette[index].blue});
      Thumbnail thumbnail;
      thumbnail.rgb = cli::FitSmoothly(rgb, kImageWidth, kImageHeight, kThumbnailSize,
                                       thumbnail.width, thumbnail.height);
      thumbnails.push_back(std::move(thumbnail));
    }
  }
  return thumbnails;
}

void BM_EncodeThumbnail(benchmark::State& state) {
  const auto kind = static_cast<bench::Kind>(state.range(0));
  const auto& thumbnails = Thumbnails(kind);
  std::size_t bytes = 0;
  for (auto _ : state) {
    // Reset in every iteration, so that the figure reported is the size of one pass over the kind
    // and not the sum of all passes.
    bytes = 0;
    for (const Thumbnail& thumbnail : thumbnails) {
      const png::EncodedFile file =
          png::EncodeRgb(thumbnail.rgb.data(), thumbnail.width, thumbnail.height);
      if (!file.error.empty()) state.SkipWithError(file.error.c_str());
      bytes += file.bytes.size();
      benchmark::DoNotOptimize(file.bytes.data());
    }
  }
  bench::ReportKind(state, kind, bytes);
}

void BM_SubLibdeflateFloor(benchmark::State& state) {
  const auto kind = static_cast<bench::Kind>(state.range(0));
  const auto& thumbnails = Thumbnails(kind);
  // One compressor serves the whole run, so the cost of allocating it stays outside the timed
  // loop.
  libdeflate_compressor* compressor = libdeflate_alloc_compressor(6);
  std::vector<std::uint8_t> rows;
  std::vector<std::uint8_t> out;
  std::size_t bytes = 0;
  for (auto _ : state) {
    bytes = 0;
    for (const Thumbnail& thumbnail : thumbnails) {
      const std::size_t rowBytes = static_cast<std::size_t>(thumbnail.width) * 3;
      // Every output row is one byte longer than its pixels, for the PNG filter type in front. A
      // 256 by 256 thumbnail would take 769 * 256 = 196864 bytes.
      rows.resize((rowBytes + 1) * thumbnail.height);
      for (std::size_t y = 0; y < thumbnail.height; ++y) {
        const std::uint8_t* row = &thumbnail.rgb[y * rowBytes];
        std::uint8_t* to = &rows[y * (rowBytes + 1)];
        *to++ = 1;
        // The pointer has moved past the filter byte, so to[k] matches row[k]. The first pixel has
        // no left neighbour and subtracts 0; the rest wrap modulo 256, so 10 after 250 is stored
        // as 16.
        for (std::size_t k = 0; k < rowBytes; ++k)
          to[k] = static_cast<std::uint8_t>(row[k] - (k >= 3 ? row[k - 3] : 0));
      }
      // Sized for the worst case, so that the compressor cannot run out of room and return 0.
      out.resize(libdeflate_zlib_compress_bound(compressor, rows.size()));
      bytes +=
          libdeflate_zlib_compress(compressor, rows.data(), rows.size(), out.data(), out.size());
      benchmark::DoNotOptimize(out.data());
    }
  }
  libdeflate_free_compressor(compressor);
  bench::ReportKind(state, kind, bytes);
}

BENCHMARK(BM_EncodeThumbnail)->Apply(bench::Kinds)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SubLibdeflateFloor)->Apply(bench::Kinds)->Unit(benchmark::kMillisecond);

}  // namespace
