// The overview scrolled through every picture, a page at a time, each page drawn whole
// before the next: on the largest database ("largest") or a 10-picture one ("small").
// scripts/bench measures its peak memory with /usr/bin/time -v.
#include <QApplication>
#include <QKeyEvent>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/export_databases.h"
#include "bench/overview_host.h"

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const std::string which = argc > 1 ? argv[1] : "";
  if (which != "largest" && which != "small") {
    std::fprintf(stderr, "usage: overview_walk largest|small\n");
    return 2;
  }
  QApplication app(argc, argv);
  const std::uint32_t pictures = which == "largest" ? bench::kLargestPictures : 10;
  fixture::TempDir dir;
  bench::FixedHost host(dir.Write("DaubrixProImagesHR.PDB", bench::ExportDatabase(pictures)),
                        static_cast<std::int32_t>(pictures));
  ui::overview::OverviewWindow window(host, nullptr);
  window.resize(1000, 800);
  window.show();
  bench::Settle(window);
  int pages = 0;
  for (std::int32_t before = -1; window.Selected().Focus() != before; ++pages) {
    before = window.Selected().Focus();
    QKeyEvent down(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &down);
    bench::Settle(window);
  }
  std::printf("%d pages to picture %d, %zu bytes of thumbnails\n", pages,
              window.Selected().Focus() + 1, window.ThumbnailCache().Bytes());
  return 0;
}
