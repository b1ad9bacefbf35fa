// The overview on the largest database (32,767 pictures over seven distinct ones), in a
// 1000 x 800 window: the first paint, from opening until every thumbnail in view is
// drawn, and a page scroll (Page Down until the new page is drawn). Each floor makes the
// thumbnails the view shows once, on one thread, as a worker makes each: read the
// picture, turn its bitmap file image into pixels, reduce them to the thumbnail's size.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>

#include "bench/export_databases.h"
#include "bench/overview_host.h"
#include "database/image_database.h"
#include "ui/overview/overview_window.h"

namespace {

constexpr int kWidth = 1000;
constexpr int kHeight = 800;

struct Largest {
  fixture::TempDir dir;
  bench::FixedHost host{
      dir.Write("DaubrixProImagesHR.PDB", bench::ExportDatabase(bench::kLargestPictures)),
      static_cast<std::int32_t>(bench::kLargestPictures)};
};
Largest& Files() {
  static Largest files;
  return files;
}

// Thumbnails [first, last) made once, on this thread, the way a worker makes each.
void DecodeOnce(const DatabaseFile& file, std::int32_t first, std::int32_t last) {
  for (std::int32_t i = first; i < last; ++i) {
    const ui::overview::Thumbnail made = ui::overview::Thumbnails::Make(
        file, i, QSize(ui::overview::kThumbWidth, ui::overview::kThumbHeight), 1.0);
    benchmark::DoNotOptimize(made.image.constBits());
  }
}

void BM_OverviewFirstPaint(benchmark::State& state) {
  Largest& files = Files();
  for (auto _ : state) {
    ui::overview::OverviewWindow window(files.host, nullptr);
    window.resize(kWidth, kHeight);
    window.show();
    bench::Settle(window);
  }
}
BENCHMARK(BM_OverviewFirstPaint)->Unit(benchmark::kMillisecond);

void BM_OverviewFirstPaintFloor(benchmark::State& state) {
  Largest& files = Files();
  ui::overview::OverviewWindow window(files.host, nullptr);
  window.resize(kWidth, kHeight);
  window.show();
  bench::Settle(window);
  const ui::overview::Range shown =
      ui::overview::Visible(window.CurrentGrid(), 0, window.viewport()->height());
  DatabaseFile file;
  file.Open(files.host.DatabasePath());
  for (auto _ : state) DecodeOnce(file, shown.first, shown.last);
  state.counters["thumbnails"] = shown.last - shown.first;
}
BENCHMARK(BM_OverviewFirstPaintFloor)->Unit(benchmark::kMillisecond);

void BM_OverviewPageScroll(benchmark::State& state) {
  Largest& files = Files();
  ui::overview::OverviewWindow window(files.host, nullptr);
  window.resize(kWidth, kHeight);
  window.show();
  bench::Settle(window);
  for (auto _ : state) {
    QKeyEvent down(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &down);
    bench::Settle(window);
  }
}
BENCHMARK(BM_OverviewPageScroll)->Unit(benchmark::kMillisecond);

void BM_OverviewPageScrollFloor(benchmark::State& state) {
  Largest& files = Files();
  ui::overview::OverviewWindow window(files.host, nullptr);
  window.resize(kWidth, kHeight);
  window.show();
  bench::Settle(window);
  const ui::overview::Grid grid = window.CurrentGrid();
  const std::int32_t page = ui::overview::RowsPerPage(window.viewport()->height()) * grid.columns;
  DatabaseFile file;
  file.Open(files.host.DatabasePath());
  for (auto _ : state) DecodeOnce(file, 1000, 1000 + page);
  state.counters["thumbnails"] = page;
}
BENCHMARK(BM_OverviewPageScrollFloor)->Unit(benchmark::kMillisecond);

}  // namespace
