// One repaint sequence of the reader window (nineteen loads, nine thumbnails twice, the
// large view) on the largest database, with the current picture at 0 and at 32766, beside
// the floor: nineteen 81920-byte reads from the same file, eighteen smooth 320 x 256 ->
// 64 x 51 scalings of an RGB32 image (what the picture object decodes to) and one
// 320 x 256 RGB32 draw. The floor is measured twice: after a Qt fill, as every surface
// of the viewer is filled, and with the CPU's vector state as if Qt had never filled
// anything (see platform/vector_state.h).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <QImage>
#include <QPainter>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "database/bitmap_file.h"
#include "platform/prompts.h"
#include "platform/vector_state.h"
#include "tests/support/pdb_fixture.h"
#include "ui/controls/strip_control.h"
#include "ui/reader/reader_dlg.h"

namespace {

constexpr std::uint32_t kRecords = 65535;
constexpr std::uint32_t kPictures = kRecords / 2;
constexpr std::uint32_t kDataOffset = 78 + 8 * kRecords + 2;
constexpr int kDistinct = 7;

struct Files {
  Files() {
    // The largest database: picture n shows one of seven patterns.
    fixture::DatabaseBuilder largest;
    largest.RecordCount(kRecords);
    for (std::uint32_t n = 0; n < kPictures; ++n) {
      largest.Entry(2 * n, kDataOffset + (n % kDistinct) * static_cast<std::uint32_t>(kPixelBytes));
    }
    for (int k = 0; k < kDistinct; ++k) {
      largest.Put(kDataOffset + static_cast<std::uint32_t>(k * kPixelBytes),
                  fixture::PatternPicture(static_cast<std::uint32_t>(k)));
    }
    path = dir.Write("largest.pdb", largest.Build());
  }
  fixture::TempDir dir;
  std::string path;
};

Files& Database() {
  static Files files;
  return files;
}

// Answers the open dialog with `path`; counts every message.
class Answers final : public platform::IPrompts {
 public:
  std::string path;
  int messages = 0;
  platform::Answer ShowMessage(const platform::MessageRequest&) override {
    ++messages;
    return platform::Answer::Ok;
  }
  std::optional<std::string> ShowFileDialog(const platform::FileDialogRequest&) override {
    return path;
  }
};

void BM_Repaint(benchmark::State& state) {
  const int current = static_cast<int>(state.range(0));
  Answers answers;
  platform::ScopedPrompts scope(&answers);
  CReaderDlg dlg;
  answers.path = Database().path;
  dlg.RunCommand(&CReaderDlg::OnOpenDatabase);
  // The last picture (End), the strip at the last nine.
  if (current > 0) dlg.RunCommand(&CReaderDlg::OnLastImage);
  const int firstVisible = current > 0 ? static_cast<int>(kPictures) - 9 : 0;
  if (dlg.Current() != current || dlg.FirstVisible() != firstVisible ||
      dlg.ImageCount() != static_cast<int>(kPictures) || answers.messages != 0) {
    state.SkipWithError("could not position the window");
    return;
  }
  for (auto _ : state) dlg.OnPaint();
  if (answers.messages != 0 || g_markedIndex != current) state.SkipWithError("the repaint failed");
  state.counters["firstVisible"] = dlg.FirstVisible();
}
BENCHMARK(BM_Repaint)->Arg(0)->Arg(32766)->Unit(benchmark::kMillisecond);

// One table look-up and one store a pixel, as fast as plain code does it here (gcc's
// vectorised gathers are slower).
#if defined(__GNUC__) && !defined(__clang__)
__attribute__((optimize("no-tree-vectorize")))
#endif
void Decode(const std::uint8_t* pixels, const QRgb* colours, QImage& picture) {
  for (int y = 0; y < kImageHeight; ++y) {
    auto* out = reinterpret_cast<QRgb*>(picture.scanLine(y));
    const std::uint8_t* in = pixels + static_cast<std::size_t>(y) * kImageWidth;
    for (int x = 0; x < kImageWidth; x += 8, in += 8, out += 8) {
      out[0] = colours[in[0]];
      out[1] = colours[in[1]];
      out[2] = colours[in[2]];
      out[3] = colours[in[3]];
      out[4] = colours[in[4]];
      out[5] = colours[in[5]];
      out[6] = colours[in[6]];
      out[7] = colours[in[7]];
    }
  }
  benchmark::DoNotOptimize(picture.constBits());
}

// The floor. `decode`: every picture read is also turned from its 8-bit colour indices
// into the RGB32 image that is scaled or drawn, as a repaint must do with nothing cached.
// `filledSurface`: the surface is filled with Qt, as every surface of the
// viewer is (and every widget Qt paints); Qt's fill leaves the vector registers in a
// state that, on some x86 CPUs, makes its smooth scaling several times slower, and
// nothing in this floor clears it. Otherwise the surface is filled by hand and the state
// is cleared before each scaling, as on a surface Qt never filled: the scalings run at
// their full speed. Both run in one process, their repetitions interleaved.
void RepaintFloor(benchmark::State& state, bool filledSurface, bool decode) {
  std::vector<std::uint8_t> pixels(kPixelBytes);
  // A 320 x 256 RGB32 picture, as decoded.
  QImage picture(kImageWidth, kImageHeight, QImage::Format_RGB32);
  const fixture::Bytes pattern = fixture::PatternPicture(3);
  for (int y = 0; y < kImageHeight; ++y) {
    auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
    for (int x = 0; x < kImageWidth; ++x) {
      const PaletteEntry& e = g_palmPalette[pattern[static_cast<std::size_t>(y * kImageWidth + x)]];
      line[x] = qRgb(e.red, e.green, e.blue);
    }
  }
  QRgb colours[256];
  for (int i = 0; i < 256; ++i)
    colours[i] = qRgb(g_palmPalette[static_cast<std::size_t>(i)].red,
                      g_palmPalette[static_cast<std::size_t>(i)].green,
                      g_palmPalette[static_cast<std::size_t>(i)].blue);
  QImage surface(746, 358, QImage::Format_RGB32);
  if (filledSurface) {
    surface.fill(Qt::gray);
  } else {
    for (int y = 0; y < surface.height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(surface.scanLine(y));
      for (int x = 0; x < surface.width(); ++x) line[x] = qRgb(128, 128, 128);
    }
  }
  const std::string& path = Database().path;
  // In the order of the sequence: nine thumbnails, the large view, nine thumbnails.
  auto read = [&] {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (::pread(fd, pixels.data(), kPixelBytes, kDataOffset) != static_cast<ssize_t>(kPixelBytes)) {
      state.SkipWithError("read failed");
    }
    ::close(fd);
    benchmark::DoNotOptimize(pixels.data());
    if (decode) Decode(pixels.data(), colours, picture);
  };
  auto thumbnail = [&] {
    if (!filledSurface) platform::ClearUpperVectorState();
    QImage scaled = picture.scaled(64, 51, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    benchmark::DoNotOptimize(scaled.constBits());
  };
  for (auto _ : state) {
    for (int k = 0; k < 9; ++k) {
      read();
      thumbnail();
    }
    read();
    QPainter painter(&surface);
    painter.drawImage(11, 12, picture);
    painter.end();
    benchmark::DoNotOptimize(surface.constBits());
    for (int k = 0; k < 9; ++k) {
      read();
      thumbnail();
    }
  }
}
void BM_RepaintFloor(benchmark::State& state) { RepaintFloor(state, true, false); }
void BM_RepaintFloorUnfilled(benchmark::State& state) { RepaintFloor(state, false, false); }
void BM_RepaintFloorDecoding(benchmark::State& state) { RepaintFloor(state, true, true); }
BENCHMARK(BM_RepaintFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepaintFloorDecoding)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepaintFloorUnfilled)->Unit(benchmark::kMillisecond);

}  // namespace
