#include "ui/overview/thumbnails.h"

#include <QMetaObject>
#include <algorithm>
#include <atomic>
#include <vector>

#include "database/bitmap_file.h"
#include "database/image_database.h"

namespace ui::overview {

namespace {
// The cache holds at least this much, and at least three screenfuls.
constexpr std::size_t kLeastBudget = 6u << 20;
}  // namespace

// What the workers read from, shared with them: the open file and the pictures in view.
struct Thumbnails::Source {
  DatabaseFile file;
  std::atomic<std::int32_t> first{0};
  std::atomic<std::int32_t> last{0};
};

Thumbnails::Thumbnails(QObject* parent) : QObject(parent) {
  m_pool.setMaxThreadCount(std::clamp(QThread::idealThreadCount() - 1, 1, 4));
  m_budget = kLeastBudget;
}

Thumbnails::~Thumbnails() {
  m_pool.clear();
  m_pool.waitForDone();
}

void Thumbnails::Open(const std::string& path) {
  m_pool.clear();
  m_source = std::make_shared<Source>();
  if (m_source->file.Open(path) != ReadFailure::None) m_source->file.Close();
  m_source->first = m_first;
  m_source->last = m_last;
  Clear();
}

void Thumbnails::SetSize(QSize logical, qreal ratio) {
  if (logical == m_logical && ratio == m_ratio) return;
  m_logical = logical;
  m_ratio = ratio;
  Clear();
}

void Thumbnails::Clear() {
  ++m_generation;  // what is under way now arrives for nothing
  m_cache.clear();
  m_uses.clear();
  m_queued.clear();
  m_bytes = 0;
}

void Thumbnails::SetVisible(std::int32_t first, std::int32_t last) {
  m_first = first;
  m_last = last;
  if (m_source) {
    m_source->first = first;
    m_source->last = last;
  }
  const QSize device = m_logical * m_ratio;
  const std::size_t each = static_cast<std::size_t>(device.width()) * device.height() * 4;
  m_budget = std::max(kLeastBudget, 3 * each * static_cast<std::size_t>(std::max(last - first, 0)));
  Evict();
}

const Thumbnail* Thumbnails::Find(std::int32_t index) {
  const auto found = m_cache.find(index);
  if (found != m_cache.end()) {
    m_uses.splice(m_uses.begin(), m_uses, found->second.use);
    return &found->second.thumbnail;
  }
  if (!m_source || m_queued.count(index)) return nullptr;
  m_queued.insert(index);
  const std::shared_ptr<Source> source = m_source;
  const std::uint64_t generation = m_generation;
  const QSize device(qRound(m_logical.width() * m_ratio), qRound(m_logical.height() * m_ratio));
  const qreal ratio = m_ratio;
  m_pool.start([this, source, generation, index, device, ratio] {
    // Scrolled past before its turn came: skipped, asked for again if it comes back.
    const bool skipped = index < source->first || index >= source->last;
    Thumbnail made;
    if (!skipped) made = Make(source->file, index, device, ratio);
    QMetaObject::invokeMethod(
        this,
        [this, generation, index, made = std::move(made), skipped]() mutable {
          Arrived(generation, index, std::move(made), skipped);
        },
        Qt::QueuedConnection);
  });
  return nullptr;
}

void Thumbnails::Arrived(std::uint64_t generation, std::int32_t index, Thumbnail thumbnail,
                         bool skipped) {
  if (generation != m_generation) return;
  m_queued.erase(index);
  if (skipped || m_cache.count(index)) return;
  // Kept in memory of this thread's own: what the workers allocate stays their scratch
  // space, and the cache's memory does not spread over every worker's heap.
  if (!thumbnail.image.isNull()) {
    const qreal ratio = thumbnail.image.devicePixelRatio();
    thumbnail.image = thumbnail.image.copy();
    thumbnail.image.setDevicePixelRatio(ratio);
  }
  m_uses.push_front(index);
  m_bytes += static_cast<std::size_t>(thumbnail.image.sizeInBytes());
  m_cache.emplace(index, Cached{std::move(thumbnail), m_uses.begin()});
  Evict();
  emit made(index);
}

void Thumbnails::Evict() {
  auto it = m_uses.end();
  while (m_bytes > m_budget && it != m_uses.begin()) {
    --it;
    const std::int32_t index = *it;
    if (index >= m_first && index < m_last) continue;  // in view
    const auto found = m_cache.find(index);
    m_bytes -= static_cast<std::size_t>(found->second.thumbnail.image.sizeInBytes());
    m_cache.erase(found);
    it = m_uses.erase(it);
  }
}

void Thumbnails::WaitForWork() { m_pool.waitForDone(); }

Thumbnail Thumbnails::Make(const DatabaseFile& file, std::int32_t index, QSize device,
                           qreal ratio) {
  Thumbnail thumbnail;
  // Scratch space of each worker, made once: the bitmap file image and its pixels.
  thread_local std::vector<std::uint8_t> image(kBitmapFileBytes);
  thread_local QImage picture(kImageWidth, kImageHeight, QImage::Format_RGB32);
  if (index < 0 || device.isEmpty() ||
      file.ReadImage(static_cast<std::uint32_t>(index), image.data(), &thumbnail.missing) !=
          ReadFailure::None) {
    return thumbnail;
  }
  // The bitmap's rows come bottom row first, each pixel an entry of the colour table.
  const std::uint8_t* pixels = image.data() + kBitmapHeaderBytes;
  for (int y = 0; y < kImageHeight; ++y) {
    auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
    const std::uint8_t* row = pixels + static_cast<std::size_t>(kImageHeight - 1 - y) * kImageWidth;
    for (int x = 0; x < kImageWidth; ++x) {
      const PaletteEntry& e = g_palmPalette[row[x]];
      line[x] = qRgb(e.red, e.green, e.blue);
    }
  }
  // Reduced by averaging, as the strip's thumbnails are: a whole number of the picture's
  // pixels to one of the screen's wherever the size allows.
  thumbnail.image = picture.scaled(device, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  thumbnail.image.setDevicePixelRatio(ratio);
  thumbnail.readable = !thumbnail.image.isNull();
  return thumbnail;
}

}  // namespace ui::overview
