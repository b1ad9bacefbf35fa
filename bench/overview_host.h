// What the overview benchmarks open it on: a database and a picture, nothing to show or
// save; and the wait until every thumbnail in view is drawn.
#pragma once

#include <QCoreApplication>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ui/overview/overview_host.h"
#include "ui/overview/overview_window.h"

namespace bench {

class FixedHost : public ui::overview::Host {
 public:
  FixedHost(std::string path, std::int32_t count) : m_path(std::move(path)), m_count(count) {}
  std::string DatabasePath() const override { return m_path; }
  std::int32_t PictureCount() const override { return m_count; }
  std::int32_t CurrentPicture() const override { return 0; }
  void ShowPicture(std::int32_t) override {}
  void Run(Command) override {}
  void SavePictures(const std::vector<std::int32_t>&) override {}

 private:
  std::string m_path;
  std::int32_t m_count;
};

// Paints the view until a paint asks for no thumbnail that is not made yet.
inline void Settle(ui::overview::OverviewWindow& window) {
  for (;;) {
    QCoreApplication::processEvents();
    window.viewport()->repaint();
    if (window.ThumbnailCache().Idle()) return;
    window.ThumbnailCache().WaitForWork();
    QCoreApplication::processEvents();
  }
}

}  // namespace bench
