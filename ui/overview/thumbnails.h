// The overview's thumbnails, made on worker threads as they are asked for and kept in a
// cache of bounded size: the least recently asked-for go first, never the ones in view.
#pragma once

#include <QImage>
#include <QObject>
#include <QSize>
#include <QThreadPool>
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <unordered_map>
#include <unordered_set>

class DatabaseFile;

namespace ui::overview {

struct Thumbnail {
  bool readable = false;
  QImage image;             // device pixels, its device pixel ratio set
  std::size_t missing = 0;  // bytes of a picture cut short
};

class Thumbnails : public QObject {
  Q_OBJECT
 public:
  explicit Thumbnails(QObject* parent = nullptr);
  ~Thumbnails() override;

  // Reads from the database at `path` from now on; what was made is dropped.
  void Open(const std::string& path);
  // Thumbnails `logical` in size for a screen of `ratio` device pixels per pixel.
  void SetSize(QSize logical, qreal ratio);
  // Pictures [first, last) are in view: work for others still queued is skipped, and
  // they stay in the cache.
  void SetVisible(std::int32_t first, std::int32_t last);

  // The thumbnail of picture `index`, or null while it is being made (it is asked for).
  const Thumbnail* Find(std::int32_t index);
  // The bytes the cached pixels take.
  std::size_t Bytes() const { return m_bytes; }
  std::size_t Budget() const { return m_budget; }
  // Waits until no work is queued or running (for tests and benchmarks).
  void WaitForWork();
  // No thumbnail asked for is still on its way.
  bool Idle() const { return m_queued.empty(); }

  // One thumbnail made the way a worker makes it, on the calling thread.
  static Thumbnail Make(const DatabaseFile& file, std::int32_t index, QSize device, qreal ratio);

 signals:
  void made(std::int32_t index);

 private:
  struct Source;
  struct Cached {
    Thumbnail thumbnail;
    std::list<std::int32_t>::iterator use;
  };
  void Arrived(std::uint64_t generation, std::int32_t index, Thumbnail thumbnail, bool skipped);
  void Clear();
  void Evict();

  QThreadPool m_pool;
  std::shared_ptr<Source> m_source;
  std::uint64_t m_generation = 0;
  QSize m_logical;
  qreal m_ratio = 1;
  std::int32_t m_first = 0;
  std::int32_t m_last = 0;
  std::unordered_map<std::int32_t, Cached> m_cache;
  std::list<std::int32_t> m_uses;  // most recent first
  std::unordered_set<std::int32_t> m_queued;
  std::size_t m_bytes = 0;
  std::size_t m_budget = 0;
};

}  // namespace ui::overview
