#include "picture/picture.h"

#include <QByteArray>
#include <QImage>

#include "platform/qt_dc.h"

// First cut: decode and draw. Saving and the error boxes come next.
struct CPicture::PlatformPicture {
  QByteArray bytes;
  QImage image;
};

CPicture::CPicture() = default;
CPicture::~CPicture() = default;

bool CPicture::LoadFromMemory(const void* data, std::int32_t size) {
  if (!data || size <= 0) return false;
  auto picture = std::make_unique<PlatformPicture>();
  picture->bytes = QByteArray(static_cast<const char*>(data), size);
  picture->image = QImage::fromData(picture->bytes);
  if (picture->image.isNull()) return false;
  m_picture = std::move(picture);
  return true;
}

bool CPicture::MeasureForDC(platform::CDC* dc) {
  if (!dc || !m_picture) {
    m_width = m_height = 0;
    return false;
  }
  m_width = m_picture->image.width();
  m_height = m_picture->image.height();
  return true;
}

bool CPicture::Render(platform::CDC* dc, std::int32_t left, std::int32_t top, std::int32_t width,
                      std::int32_t height, std::int32_t magnifyX, std::int32_t magnifyY) {
  if (!dc || !m_picture) return false;
  const QImage& image = m_picture->image;
  const int w = width + image.width() * magnifyX;
  const int h = height + image.height() * magnifyY;
  if (w <= 0 || h <= 0) return true;
  dc->DrawImage(QPoint(left, top), image.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
  return true;
}

bool CPicture::SaveToBitmapFile(std::string) { return false; }
