// The picture window's repaint full screen, 3840 x 2160 device pixels: each repaint
// after a step to another picture composes the whole view (the picture 8 times in
// 2560 x 2048, the background around it) and shows it. The floor is one nearest-
// neighbour scaling of the picture into the size it takes there, with Qt's own fast
// transformation. A repaint that only shows again what was composed is measured too.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include "database/bitmap_file.h"
#include "tests/support/pdb_fixture.h"
#include "ui/common/shown_picture.h"
#include "ui/picture_window/picture_window.h"

namespace {

constexpr int kScreenW = 3840;
constexpr int kScreenH = 2160;

// Pattern picture `seed` as the windows get it.
ui::common::ShownPicture Pattern(std::uint32_t seed) {
  const fixture::Bytes pixels = fixture::PatternPicture(seed);
  QImage image(kImageWidth, kImageHeight, QImage::Format_RGB32);
  for (int y = 0; y < kImageHeight; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < kImageWidth; ++x) {
      const PaletteEntry& e = g_palmPalette[pixels[static_cast<std::size_t>(y * kImageWidth + x)]];
      line[x] = qRgb(e.red, e.green, e.blue);
    }
  }
  ui::common::ShownPicture picture;
  picture.pixels = image;
  picture.number = static_cast<std::int32_t>(seed);
  picture.count = 2;
  return picture;
}

struct FullScreen {
  ui::picture_window::PictureWindow window;
  ui::common::ShownPicture pictures[2] = {Pattern(1), Pattern(2)};
  QImage target{kScreenW, kScreenH, QImage::Format_RGB32};

  FullScreen() {
    window.SetPicture(pictures[0]);
    window.resize(kScreenW, kScreenH);
    window.show();
    target.fill(Qt::black);
  }
  bool Ready() const {
    return window.devicePixelRatioF() == 1.0 &&
           window.viewport()->size() == QSize(kScreenW, kScreenH) && window.Multiple() == 8;
  }
  void Paint() {
    window.viewport()->render(&target, QPoint(), QRegion(), QWidget::RenderFlags());
    benchmark::DoNotOptimize(target.constBits());
  }
};

void BM_PictureWindowRepaint(benchmark::State& state) {
  FullScreen screen;
  if (!screen.Ready()) {
    state.SkipWithError("the window is not 3840 x 2160 at 8x");
    return;
  }
  int next = 1;
  for (auto _ : state) {
    screen.window.SetPicture(screen.pictures[next]);
    next ^= 1;
    screen.Paint();
  }
  // The last picture shown is where it belongs.
  const int m = 8, left = (kScreenW - 320 * m) / 2, top = (kScreenH - 256 * m) / 2;
  const ui::common::ShownPicture& last = screen.pictures[next ^ 1];
  if (screen.target.pixel(left + 5 * m, top + 7 * m) != last.pixels.pixel(5, 7) ||
      screen.target.pixel(0, 0) != ui::picture_window::PictureWindow::Background().rgb()) {
    state.SkipWithError("the repaint did not show the picture");
  }
}
BENCHMARK(BM_PictureWindowRepaint)->Unit(benchmark::kMillisecond);

void BM_PictureWindowShowAgain(benchmark::State& state) {
  FullScreen screen;
  if (!screen.Ready()) {
    state.SkipWithError("the window is not 3840 x 2160 at 8x");
    return;
  }
  screen.Paint();
  for (auto _ : state) screen.Paint();
}
BENCHMARK(BM_PictureWindowShowAgain)->Unit(benchmark::kMillisecond);

void BM_NearestNeighbourFloor(benchmark::State& state) {
  const ui::common::ShownPicture pictures[2] = {Pattern(1), Pattern(2)};
  int next = 1;
  for (auto _ : state) {
    QImage scaled = pictures[next].pixels.scaled(320 * 8, 256 * 8, Qt::IgnoreAspectRatio,
                                                 Qt::FastTransformation);
    next ^= 1;
    benchmark::DoNotOptimize(scaled.constBits());
  }
}
BENCHMARK(BM_NearestNeighbourFloor)->Unit(benchmark::kMillisecond);

}  // namespace
