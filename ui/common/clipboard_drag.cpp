#include "ui/common/clipboard_drag.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QDrag>
#include <QFile>
#include <QImageWriter>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWidget>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "picture/picture.h"
#include "platform/file_writer.h"

namespace ui::common {
namespace {

// What a signal handler may remove: the folder, as plain bytes. Everything in it is ours
// (it is private), so it is emptied entry by entry with calls a handler may make.
constexpr std::size_t kMostPath = 4096;
char g_folder[kMostPath];

struct sigaction g_previous[3];
constexpr int kSignals[3] = {SIGINT, SIGTERM, SIGHUP};

// Removes the files in the folder; with `andFolder`, the folder too. No allocation, no
// locks: also called from the signal handler. Entries are read again from the start
// until none is left, as removing some while reading may hide others.
void EmptyFolder(bool andFolder) {
  if (g_folder[0] == '\0') return;
  const int folder = ::open(g_folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
  if (folder < 0) return;
  alignas(struct dirent64) char entries[4096];
  for (int round = 0; round < 16; ++round) {
    bool removed = false;
    ::lseek(folder, 0, SEEK_SET);
    for (;;) {
      const ssize_t got = ::getdents64(folder, entries, sizeof entries);
      if (got <= 0) break;
      for (ssize_t at = 0; at < got;) {
        const auto* entry = reinterpret_cast<const struct dirent64*>(entries + at);
        at += entry->d_reclen;
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
        if (::unlinkat(folder, name, 0) == 0) removed = true;
      }
    }
    if (!removed) break;
  }
  ::close(folder);
  if (andFolder) ::rmdir(g_folder);
}

void RemoveNow() { EmptyFolder(true); }

void OnSignal(int number) {
  const int saved = errno;
  RemoveNow();
  for (int k = 0; k < 3; ++k) {
    if (kSignals[k] == number) ::sigaction(number, &g_previous[k], nullptr);
  }
  errno = saved;
  ::raise(number);
}

// Handlers only where nobody has set one: a program that handles these signals itself
// keeps its own.
void WatchSignals() {
  for (int k = 0; k < 3; ++k) {
    struct sigaction now {};
    if (::sigaction(kSignals[k], nullptr, &now) != 0 || now.sa_handler != SIG_DFL) continue;
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    ::sigaction(kSignals[k], &action, &g_previous[k]);
  }
}

struct Folder {
  QString path;
  bool tried = false;
  ~Folder() { RemoveDragFolder(); }
};

Folder& TheFolder() {
  static Folder folder;
  return folder;
}

bool CopyPath(char* to, const QByteArray& from) {
  if (static_cast<std::size_t>(from.size()) >= kMostPath) return false;
  std::memcpy(to, from.constData(), static_cast<std::size_t>(from.size()));
  to[from.size()] = '\0';
  return true;
}

// Writes one dragged picture's file. True when it is there whole.
bool WriteDragFile(const QString& path, const QByteArray& png) {
  const QByteArray local = QFile::encodeName(path);
  platform::WriteOptions options;
  options.followLink = false;  // nothing but our own files belong in the folder
  const platform::WriteResult result = platform::WriteWholeFile(
      local.toStdString(), png.constData(), static_cast<std::size_t>(png.size()), options);
  return !result.Failed() && !result.leftAlone;
}

// A picture's data offered as image types by name only, never as Qt's own image: the
// X11 and the Wayland clipboard alike then hand out these bytes as they are. Without it
// the Wayland one writes image/png anew from the pixels and never asks for ours.
// image/png is the picture's PNG file, image/bmp its bitmap file image; the other types
// the image writers know are made from the pixels when a receiver asks for one.
class PictureMime : public QMimeData {
 public:
  PictureMime(QByteArray png, QByteArray bmp, QImage pixels)
      : m_png(std::move(png)), m_bmp(std::move(bmp)), m_pixels(std::move(pixels)) {
    m_types << QStringLiteral("image/png") << QStringLiteral("image/bmp");
    for (const QByteArray& type : QImageWriter::supportedMimeTypes()) {
      const QString name = QString::fromLatin1(type);
      if (name.startsWith(QLatin1String("image/")) && !m_types.contains(name)) m_types << name;
    }
  }

  QStringList formats() const override { return m_types + QMimeData::formats(); }
  bool hasFormat(const QString& type) const override { return formats().contains(type); }

 protected:
  QVariant retrieveData(const QString& type, QMetaType preferred) const override {
    if (type == QLatin1String("image/png")) return m_png;
    if (type == QLatin1String("image/bmp")) return m_bmp;
    // Asked for by readers in this process (QClipboard::image), never offered outside.
    if (type == QLatin1String("application/x-qt-image")) return m_pixels;
    const QList<QByteArray> writers = QImageWriter::imageFormatsForMimeType(type.toLatin1());
    if (m_types.contains(type) && !writers.isEmpty()) {
      QBuffer buffer;
      buffer.open(QIODevice::WriteOnly);
      QImageWriter writer(&buffer, writers.front());
      if (!writer.write(m_pixels)) return QVariant();
      return buffer.data();
    }
    return QMimeData::retrieveData(type, preferred);
  }

 private:
  QByteArray m_png, m_bmp;
  QImage m_pixels;
  QStringList m_types;
};

}  // namespace

QString DragFolder() {
  Folder& folder = TheFolder();
  if (!folder.tried) {
    folder.tried = true;
    QByteArray pattern =
        QFile::encodeName(QDir::tempPath() + QStringLiteral("/dxr-reader-drag-XXXXXX"));
    if (char* made = ::mkdtemp(pattern.data())) {  // mode 0700
      if (CopyPath(g_folder, QByteArray(made))) {
        folder.path = QFile::decodeName(made);
        WatchSignals();
      } else {
        ::rmdir(made);
      }
    }
  }
  return folder.path;
}

void RemoveDragFolder() {
  RemoveNow();
  g_folder[0] = '\0';
  Folder& folder = TheFolder();
  folder.path.clear();
  folder.tried = false;
}

QByteArray PngFile(const ShownPicture& picture) {
  if (picture.IsNull()) return QByteArray();
  const std::vector<std::uint8_t>& bitmapFile = picture.BitmapFile();
  const std::vector<std::uint8_t> file = PngFileOf(bitmapFile.data(), bitmapFile.size());
  return QByteArray(reinterpret_cast<const char*>(file.data()),
                    static_cast<qsizetype>(file.size()));
}

namespace {

// The picture's data without a file; nullptr for a null picture or one without a PNG file.
PictureMime* ImageData(const ShownPicture& picture, QByteArray* png) {
  if (picture.IsNull()) return nullptr;
  *png = PngFile(picture);
  if (png->isEmpty()) return nullptr;
  const std::vector<std::uint8_t>& bitmapFile = picture.BitmapFile();
  return new PictureMime(*png,
                         QByteArray(reinterpret_cast<const char*>(bitmapFile.data()),
                                    static_cast<qsizetype>(bitmapFile.size())),
                         picture.pixels);
}

}  // namespace

QMimeData* PictureMimeData(const ShownPicture& picture, bool asFile) {
  if (!asFile) {
    QByteArray png;
    return ImageData(picture, &png);
  }
  return PicturesMimeData(1, [&picture](std::int32_t) { return picture; });
}

QMimeData* PicturesMimeData(std::int32_t count,
                            const std::function<ShownPicture(std::int32_t)>& pictureAt) {
  if (count <= 0 || count > kMostDraggedPictures) return nullptr;
  PictureMime* data = nullptr;
  QList<QUrl> urls;
  QString folder;
  for (std::int32_t k = 0; k < count; ++k) {
    const ShownPicture picture = pictureAt(k);
    QByteArray png;
    if (!data) {
      data = ImageData(picture, &png);
      if (!data) continue;
      // Made only for a drag that has a file to write.
      folder = DragFolder();
      EmptyFolder(false);  // the drag before's files
    } else if (!picture.IsNull()) {
      png = PngFile(picture);
    }
    if (png.isEmpty() || folder.isEmpty()) continue;
    const QString path = folder + QLatin1Char('/') + picture.Name() + QStringLiteral(".png");
    if (WriteDragFile(path, png)) urls << QUrl::fromLocalFile(path);
  }
  if (data && !urls.isEmpty()) data->setUrls(urls);
  return data;
}

void CopyPicture(const ShownPicture& picture) {
  QMimeData* data = PictureMimeData(picture, false);
  if (data) QApplication::clipboard()->setMimeData(data);
}

namespace {

void Drag(QWidget* source, QMimeData* data, const QImage& pixels) {
  auto* drag = new QDrag(source);
  drag->setMimeData(data);
  drag->setPixmap(
      QPixmap::fromImage(pixels.scaled(80, 64, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
  drag->setHotSpot(QPoint(40, 32));
  drag->exec(Qt::CopyAction, Qt::CopyAction);
}

}  // namespace

void DragMimeData(QWidget* source, QMimeData* data) {
  if (data) Drag(source, data, qvariant_cast<QImage>(data->imageData()));
}

void DragPicture(QWidget* source, const ShownPicture& picture) {
  QMimeData* data = PictureMimeData(picture, true);
  if (data) Drag(source, data, picture.pixels);
}

DragStarter::DragStarter(QWidget* widget, std::function<QRect()> area, std::function<void()> start)
    : QObject(widget), m_widget(widget), m_area(std::move(area)), m_start(std::move(start)) {
  widget->installEventFilter(this);
}

bool DragStarter::eventFilter(QObject* watched, QEvent* event) {
  if (watched != m_widget) return false;
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      const QPoint at = mouse->position().toPoint();
      m_armed = mouse->button() == Qt::LeftButton && m_area().contains(at);
      m_pressedAt = at;
      break;
    }
    case QEvent::MouseMove: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (m_armed && (mouse->buttons() & Qt::LeftButton) &&
          (mouse->position().toPoint() - m_pressedAt).manhattanLength() >=
              QApplication::startDragDistance()) {
        m_armed = false;
        m_start();
        return true;
      }
      break;
    }
    case QEvent::MouseButtonRelease: m_armed = false; break;
    default: break;
  }
  return false;
}

}  // namespace ui::common
