#include "picture/picture.h"

#include <QImage>
#include <QPoint>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <vector>

#include "database/bitmap_file.h"
#include "database/image_database.h"
#include "picture/mul_div.h"
#include "picture/picture_png.h"
#include "platform/file_error.h"
#include "platform/file_writer.h"
#include "platform/prompts.h"
#include "platform/qt_dc.h"
#include "platform/vector_state.h"

namespace {

constexpr std::int32_t kHimetricPerInch = 2540;
constexpr std::int32_t kScreenDpi = 96;  // also what a printing context is measured at

const char kNoMemory[] = "Can not allocate enough memory\t";

void ShowPictureError(const std::string& text) {
  platform::MessageRequest request;
  request.owner = platform::MainWindow();
  request.text = text;
  request.caption = "CPicture Error";
  request.icon = platform::Icon::Error;
  request.buttons = platform::Buttons::Ok;
  platform::Prompts().ShowMessage(request);
}

// Draws the source picture, of sourceWidth x sourceHeight pixels and made by
// `makeSource` when something of it is to be drawn, scaled into the destination (left,
// top, width, height); only the part that lands on the target is ever made. An axis that
// shrinks is area-averaged, one that grows or stays repeats pixels (nearest neighbour),
// and so does every axis of a picture with a side longer than kMostSmoothSide.
// False when an image for the drawing cannot be made.
template <typename MakeSource>
bool DrawScaled(platform::CDC& dc, std::int64_t sourceWidth, std::int64_t sourceHeight,
                MakeSource makeSource, std::int64_t left, std::int64_t top, std::int64_t width,
                std::int64_t height) {
  if (width <= 0 || height <= 0) return true;  // an empty destination
  QImage* target = dc.Target();
  if (!target || target->isNull()) return true;
  // On a screen of r device pixels per logical pixel the picture is drawn at the
  // screen's own resolution: the destination in device pixels.
  const qreal scale = dc.DeviceScale();
  if (scale != 1.0) {
    const auto device = [scale](std::int64_t v) {
      return static_cast<std::int64_t>(std::llround(static_cast<double>(v) * scale));
    };
    const std::int64_t right = device(left + width), bottom = device(top + height);
    left = device(left);
    top = device(top);
    width = right - left;
    height = bottom - top;
    if (width <= 0 || height <= 0) return true;
  }
  const std::int64_t x0 = std::max<std::int64_t>(left, 0);
  const std::int64_t y0 = std::max<std::int64_t>(top, 0);
  const std::int64_t x1 = std::min<std::int64_t>(left + width, target->width());
  const std::int64_t y1 = std::min<std::int64_t>(top + height, target->height());
  if (x0 >= x1 || y0 >= y1) return true;  // wholly outside

  const QImage& source = makeSource();
  if (source.isNull()) return false;
  // Qt's smooth scaler works in 16.16 fixed point: for a picture with a side longer than
  // that, it shifts pixels, and once a reduced side reaches 2^17 pixels it reads outside
  // the image. Such a picture is sampled instead.
  constexpr std::int64_t kMostSmoothSide = 65535;
  const bool smooth = sourceWidth <= kMostSmoothSide && sourceHeight <= kMostSmoothSide;
  const bool shrinkX = smooth && width < sourceWidth;
  const bool shrinkY = smooth && height < sourceHeight;
  QImage reduced = source;
  if (shrinkX || shrinkY) {
    // Qt's smooth scaling averages the covered area when it makes an image smaller. It is
    // SSE code, slowed down by the vector state Qt's fills leave behind.
    platform::ClearUpperVectorState();
    reduced = source.scaled(static_cast<int>(shrinkX ? width : sourceWidth),
                            static_cast<int>(shrinkY ? height : sourceHeight),
                            Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (reduced.format() != QImage::Format_RGB32) {
      reduced = reduced.convertToFormat(QImage::Format_RGB32);
    }
    if (reduced.isNull()) return false;
  }

  // An axis that was shrunk, or keeps its size, shows reduced pixel d at destination
  // pixel d: the visible part is a rectangle of `reduced`, drawn as it is.
  const bool sameX = shrinkX || width == sourceWidth;
  const bool sameY = shrinkY || height == sourceHeight;
  if (sameX && sameY) {
    dc.DrawDeviceImage(QPoint(static_cast<int>(x0), static_cast<int>(y0)), reduced,
                       QRect(static_cast<int>(x0 - left), static_cast<int>(y0 - top),
                             static_cast<int>(x1 - x0), static_cast<int>(y1 - y0)));
    return true;
  }

  // Destination pixel d of any other axis shows the source pixel under its centre.
  std::vector<int> columns(static_cast<std::size_t>(x1 - x0));
  for (std::int64_t x = x0; x < x1; ++x) {
    const std::int64_t d = x - left;
    columns[static_cast<std::size_t>(x - x0)] =
        static_cast<int>(shrinkX ? d : (2 * d + 1) * sourceWidth / (2 * width));
  }
  QImage visible(static_cast<int>(x1 - x0), static_cast<int>(y1 - y0), QImage::Format_RGB32);
  if (visible.isNull()) return false;
  for (std::int64_t y = y0; y < y1; ++y) {
    const std::int64_t d = y - top;
    const int row = static_cast<int>(shrinkY ? d : (2 * d + 1) * sourceHeight / (2 * height));
    const auto* in = reinterpret_cast<const QRgb*>(reduced.constScanLine(row));
    auto* out = reinterpret_cast<QRgb*>(visible.scanLine(static_cast<int>(y - y0)));
    for (std::size_t c = 0; c < columns.size(); ++c) out[c] = in[columns[c]];
  }
  dc.DrawDeviceImage(QPoint(static_cast<int>(x0), static_cast<int>(y0)), visible, visible.rect());
  return true;
}

std::uint32_t Little32(const std::uint8_t* at) {
  return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
         static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}
std::uint32_t Little16(const std::uint8_t* at) {
  return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8;
}

constexpr std::size_t kPlainHeaderBytes = 14 + 40 + 256 * 4;
constexpr std::int64_t kPlainMostPixels = std::int64_t{1} << 22;

// The bitmap files the image database builds: uncompressed, 8 bits a pixel, bottom row
// first, a full table of 256 colours right behind a 40-byte information header, every
// row present. Qt's reader makes of such bytes exactly the picture DecodePlainBitmap
// makes; they are decoded here, and only once the picture is drawn, since saving needs
// the bytes alone. Anything else is left to Qt.
bool IsPlainBitmap(const std::uint8_t* data, std::size_t size, int& width, int& height) {
  if (size < kPlainHeaderBytes || data[0] != 'B' || data[1] != 'M') return false;
  if (Little32(data + 10) != kPlainHeaderBytes || Little32(data + 14) != 40) return false;
  const auto w = static_cast<std::int32_t>(Little32(data + 18));
  const auto h = static_cast<std::int32_t>(Little32(data + 22));
  if (w <= 0 || h <= 0 || std::int64_t{w} * h > kPlainMostPixels) return false;
  if (Little16(data + 26) != 1 || Little16(data + 28) != 8 || Little32(data + 30) != 0)
    return false;
  const std::uint32_t colours = Little32(data + 46);
  if (colours != 0 && colours != 256) return false;
  const std::size_t stride = (static_cast<std::size_t>(w) + 3) & ~std::size_t{3};
  if (size - kPlainHeaderBytes < stride * static_cast<std::size_t>(h)) return false;
  width = w;
  height = h;
  return true;
}

#if defined(__GNUC__) && !defined(__clang__)
__attribute__((optimize("no-tree-vectorize")))
#endif
QImage
DecodePlainBitmap(const std::uint8_t* data, int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  if (image.isNull()) return image;
  QRgb colours[256];
  for (int i = 0; i < 256; ++i) {
    const std::uint8_t* entry = data + 54 + 4 * i;  // blue, green, red, unused
    colours[i] = qRgb(entry[2], entry[1], entry[0]);
  }
  const std::size_t stride = (static_cast<std::size_t>(width) + 3) & ~std::size_t{3};
  const std::uint8_t* in = data + kPlainHeaderBytes + stride * static_cast<std::size_t>(height);
  uchar* line = image.bits();
  const qsizetype bytesPerLine = image.bytesPerLine();
  for (int y = 0; y < height; ++y, line += bytesPerLine) {
    in -= stride;
    auto* out = reinterpret_cast<QRgb*>(line);
    const std::uint8_t* p = in;
    const std::uint8_t* const end = in + width;
    // Eight pixels a round: a quarter less time than one at a time.
    for (; end - p >= 8; p += 8, out += 8) {
      out[0] = colours[p[0]];
      out[1] = colours[p[1]];
      out[2] = colours[p[2]];
      out[3] = colours[p[3]];
      out[4] = colours[p[4]];
      out[5] = colours[p[5]];
      out[6] = colours[p[6]];
      out[7] = colours[p[7]];
    }
    for (; p != end; ++p) *out++ = colours[*p];
  }
  return image;
}

// What Qt's reader is given for the bitmap file `bytes`: the bytes themselves, or a copy
// made whole, or nothing (false) for bytes the picture object refuses.
//
// Qt leaves every pixel it does not read as whatever memory it was given: the rows past
// the end of a file cut short, and the pixels an RLE-compressed bitmap skips or never
// reaches. So only bitmap files are decoded, uncompressed ones only (the image database
// builds nothing else); their missing pixel bytes, from where the file ends to the end
// of the top row, read as byte 255, as the database reader reads bytes past the end of a
// database: colour 255 of an 8-bit bitmap's table, black in the database's own. A file
// cut short before its pixels begin is refused.
bool WholeBitmap(const std::vector<std::uint8_t>& bytes, std::vector<std::uint8_t>& whole) {
  whole.clear();
  const std::size_t size = bytes.size();
  if (size < 26 || bytes[0] != 'B' || bytes[1] != 'M') return false;
  const std::uint8_t* data = bytes.data();
  const std::uint32_t header = Little32(data + 14);
  std::int64_t width = 0, height = 0;
  std::uint32_t bits = 0;
  if (header == 12) {  // the old core header: 16-bit sizes, never compressed
    width = Little16(data + 18);
    height = Little16(data + 20);
    bits = Little16(data + 24);
  } else {
    if (header < 40 || size < 34) return false;
    width = static_cast<std::int32_t>(Little32(data + 18));
    height = static_cast<std::int32_t>(Little32(data + 22));
    bits = Little16(data + 28);
    const std::uint32_t compression = Little32(data + 30);
    if (compression != 0 && compression != 3) return false;  // plain or bit fields only
  }
  if (height < 0) height = -height;
  if (width <= 0 || height <= 0 || bits == 0 || bits > 32) return false;
  const std::int64_t stride = (width * bits + 31) / 32 * 4;
  const std::int64_t offset = Little32(data + 10);  // where the pixels begin
  const auto have = static_cast<std::int64_t>(size);
  if (offset < 14 + std::int64_t{header}) {
    // Where Qt takes the pixels to begin is not told: only a file with room for the
    // largest colour table and the bit-field masks before them is certainly whole.
    return have >= 14 + std::int64_t{header} + 12 + 256 * 4 + stride * height;
  }
  const std::int64_t needed = offset + stride * height;
  if (have >= needed) return true;
  if (have < offset) return false;  // cut before the pixels begin
  // A picture Qt would not make anyway (it refuses images of more than 256 MiB).
  constexpr std::int64_t kMostBytes = std::int64_t{256} << 20;
  if (needed > kMostBytes) return false;
  try {
    whole.reserve(static_cast<std::size_t>(needed));
    whole.assign(bytes.begin(), bytes.end());
    whole.resize(static_cast<std::size_t>(needed), 0xFF);
  } catch (const std::bad_alloc&) {
    whole.clear();
    return false;
  }
  return true;
}

}  // namespace

namespace {

// The byte buffer of the last picture let go, for the next picture to fill: pictures
// made one after another (an export of thousands) reuse one block instead of having
// fresh pages faulted in for each. Only buffers up to a megabyte are kept.
constexpr std::size_t kMostSpareBytes = std::size_t{1} << 20;
thread_local std::vector<std::uint8_t> t_spareBytes;

}  // namespace

// The decoded picture, and the bytes it was made from, which are what it saves.
struct CPicture::PlatformPicture {
  PlatformPicture() { bytes.swap(t_spareBytes); }
  ~PlatformPicture() {
    if (bytes.capacity() <= kMostSpareBytes && bytes.capacity() > t_spareBytes.capacity()) {
      bytes.swap(t_spareBytes);
    }
  }
  PlatformPicture(const PlatformPicture&) = delete;
  PlatformPicture& operator=(const PlatformPicture&) = delete;

  std::vector<std::uint8_t> bytes;
  QImage image;  // upright, Format_RGB32; a plain bitmap's only once it is drawn
  bool plain = false;
  int width = 0;
  int height = 0;
  std::int32_t himetricWidth = 0;
  std::int32_t himetricHeight = 0;

  // The picture to draw; null when it cannot be made.
  const QImage& Image() {
    if (image.isNull() && plain) image = DecodePlainBitmap(bytes.data(), width, height);
    return image;
  }
};

CPicture::CPicture() = default;
CPicture::~CPicture() = default;

// Bytes that are not a bitmap file Qt can decode whole (see WholeBitmap) are refused
// without a message: the object stays empty and has nothing to draw or save. Qt gives no refusal
// that corresponds to the platform picture lacking its interface, so "IPicture interface is not
// supported\t" never shows.
bool CPicture::LoadFromMemory(const void* data, std::int32_t size) {
  m_picture.reset();
  if (size < 0) {  // no block of that many bytes can be had
    ShowPictureError(kNoMemory);
    return false;
  }
  if (!data && size > 0) return false;

  std::unique_ptr<PlatformPicture> picture(new (std::nothrow) PlatformPicture);
  if (!picture) {
    ShowPictureError(kNoMemory);
    return false;
  }
  try {
    const auto* first = static_cast<const std::uint8_t*>(data);
    picture->bytes.assign(first, first + size);
  } catch (const std::bad_alloc&) {
    ShowPictureError(kNoMemory);
    return false;
  }

  picture->plain =
      IsPlainBitmap(picture->bytes.data(), picture->bytes.size(), picture->width, picture->height);
  if (!picture->plain) {
    std::vector<std::uint8_t> whole;
    if (!WholeBitmap(picture->bytes, whole)) return false;
    const std::vector<std::uint8_t>& read = whole.empty() ? picture->bytes : whole;
    const QImage decoded = QImage::fromData(read.data(), static_cast<int>(read.size()), "BMP");
    if (decoded.isNull()) return false;
    picture->image = decoded.convertToFormat(QImage::Format_RGB32);
    if (picture->image.isNull()) return false;
    picture->width = picture->image.width();
    picture->height = picture->image.height();
  }
  // The size a platform picture reports: its pixels at the screen's 96 dots per inch.
  picture->himetricWidth = MulDiv(picture->width, kHimetricPerInch, kScreenDpi);
  picture->himetricHeight = MulDiv(picture->height, kHimetricPerInch, kScreenDpi);
  m_picture = std::move(picture);
  return true;
}

bool CPicture::MeasureForDC(platform::CDC* dc) {
  if (!dc || !m_picture) {
    m_height = 0;
    m_width = 0;
    return false;
  }
  const std::int32_t dpiX = dc->IsPrinting() ? kScreenDpi : dc->LogPixelsX();
  const std::int32_t dpiY = dc->IsPrinting() ? kScreenDpi : dc->LogPixelsY();
  m_height = MulDiv(m_picture->himetricHeight, dpiY, kHimetricPerInch);
  m_width = MulDiv(m_picture->himetricWidth, dpiX, kHimetricPerInch);
  return true;
}

bool CPicture::Render(platform::CDC* dc, std::int32_t left, std::int32_t top, std::int32_t width,
                      std::int32_t height, std::int32_t magnifyX, std::int32_t magnifyY) {
  if (!dc || !m_picture) return false;
  const std::int64_t naturalWidth =
      MulDiv(m_picture->himetricWidth, dc->LogPixelsX(), kHimetricPerInch);
  const std::int64_t naturalHeight =
      MulDiv(m_picture->himetricHeight, dc->LogPixelsY(), kHimetricPerInch);
  const std::int64_t destinationWidth = width + naturalWidth * magnifyX;
  const std::int64_t destinationHeight = height + naturalHeight * magnifyY;
  // A destination beyond 32-bit sizes cannot be drawn, as the platform could not either.
  const bool representable = destinationWidth >= INT32_MIN && destinationWidth <= INT32_MAX &&
                             destinationHeight >= INT32_MIN && destinationHeight <= INT32_MAX;
  if (!representable) {
    ShowPictureError(kNoMemory);
    return false;
  }
  PlatformPicture& picture = *m_picture;
  if (!DrawScaled(
          *dc, picture.width, picture.height,
          [&picture]() -> const QImage& { return picture.Image(); }, left, top, destinationWidth,
          destinationHeight)) {
    ShowPictureError(kNoMemory);
    return false;
  }
  return true;
}

// The bytes the picture was loaded from are its serialization, written as they are for a
// bitmap and encoded for PNG; either is written whole or not at all (see WriteWholeFile).
bool CPicture::SaveToFile(const std::string& path, FileFormat format, LinkAtName link) {
  if (!m_picture) return false;
  const std::vector<std::uint8_t>& bytes = m_picture->bytes;
  std::vector<std::uint8_t> png;
  if (format == FileFormat::Png) {
    png = PngFileOf(bytes.data(), bytes.size());
    if (png.empty()) return false;
  }
  const std::vector<std::uint8_t>& file = format == FileFormat::Png ? png : bytes;
  platform::WriteOptions options;
  options.followLink = link == LinkAtName::WriteThrough;
  const platform::WriteResult result =
      platform::WriteWholeFile(path, file.data(), file.size(), options);
  switch (result.stage) {
    case platform::WriteStage::None: return true;
    case platform::WriteStage::Open:
      ShowPictureError(platform::CFileException(result.cause, path).GetErrorMessage());
      return false;
    case platform::WriteStage::Write:
    case platform::WriteStage::Close: break;
  }
  throw platform::CFileException(result.cause, result.fileName);
}

bool CPicture::SaveToBitmapFile(std::string path, LinkAtName link) {
  return SaveToFile(path, FileFormat::Bitmap, link);
}

const std::vector<std::uint8_t>* CPicture::Bytes() const {
  return m_picture ? &m_picture->bytes : nullptr;
}

std::vector<std::uint8_t> PngFileOf(const std::uint8_t* bitmapFile, std::size_t size) {
  if (!bitmapFile || size != kBitmapFileBytes) return {};
  png::EncodedFile file = picture::EncodePng(bitmapFile);
  if (!file.error.empty()) return {};
  return std::move(file.bytes);
}

QImage CPicture::Pixels() { return m_picture ? m_picture->Image() : QImage(); }

std::vector<std::uint8_t> CPicture::TakeBytes() {
  std::vector<std::uint8_t> bytes;
  if (!m_picture) return bytes;
  m_picture->Image();  // the pixels are decoded from the bytes while it has them
  bytes.swap(m_picture->bytes);
  return bytes;
}

bool LoadPicture(CImageDatabase& database, std::int32_t n, CPicture& picture) {
  const std::uint8_t* image = nullptr;
  std::int32_t imageSize = 0;
  if (!database.LoadImage(static_cast<std::uint32_t>(n), image, imageSize)) return false;
  picture.LoadFromMemory(image, imageSize);
  return true;
}
