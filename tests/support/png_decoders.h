// PNG files read back by three decoders (libspng, Qt, ImageMagick) as RGB, top row first,
// three bytes a pixel, and the header facts a file's chunks state.
#pragma once

#include <spng.h>

#include <QImage>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pngcheck {

using Bytes = std::vector<std::uint8_t>;

struct Header {
  std::vector<std::string> chunks;  // types, in order
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  int depth = 0;
  int colourType = -1;
  Bytes plte;  // PLTE's data: three bytes a colour
};

inline std::uint32_t Big32(const Bytes& b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) << 24 | static_cast<std::uint32_t>(b[at + 1]) << 16 |
         static_cast<std::uint32_t>(b[at + 2]) << 8 | b[at + 3];
}

inline Header ReadHeader(const Bytes& png) {
  Header header;
  for (std::size_t at = 8; at + 8 <= png.size();) {
    const std::size_t length = Big32(png, at);
    const std::string type(png.begin() + static_cast<long>(at) + 4,
                           png.begin() + static_cast<long>(at) + 8);
    header.chunks.push_back(type);
    if (at + 12 + length > png.size()) break;
    const std::size_t data = at + 8;
    if (type == "IHDR" && length == 13) {
      header.width = Big32(png, data);
      header.height = Big32(png, data + 4);
      header.depth = png[data + 8];
      header.colourType = png[data + 9];
    }
    if (type == "PLTE")
      header.plte.assign(png.begin() + static_cast<long>(data),
                         png.begin() + static_cast<long>(data + length));
    at += 12 + length;
  }
  return header;
}

// Empty when libspng refuses the file.
inline Bytes SpngRgb(const Bytes& png) {
  std::unique_ptr<spng_ctx, void (*)(spng_ctx*)> ctx(spng_ctx_new(0), spng_ctx_free);
  if (!ctx || spng_set_png_buffer(ctx.get(), png.data(), png.size()) != 0) return {};
  std::size_t size = 0;
  if (spng_decoded_image_size(ctx.get(), SPNG_FMT_RGB8, &size) != 0) return {};
  Bytes rgb(size);
  if (spng_decode_image(ctx.get(), rgb.data(), rgb.size(), SPNG_FMT_RGB8, 0) != 0) return {};
  return rgb;
}

// Empty when Qt refuses the file.
inline Bytes QtRgb(const Bytes& png) {
  const QImage image = QImage::fromData(png.data(), static_cast<int>(png.size()), "PNG");
  if (image.isNull()) return {};
  const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
  Bytes out;
  for (int y = 0; y < rgb.height(); ++y) {
    const uchar* line = rgb.constScanLine(y);
    out.insert(out.end(), line, line + 3 * rgb.width());
  }
  return out;
}

// Whether ImageMagick's convert is installed (scripts/install-deps brings it).
inline bool HaveMagick() { return std::system("convert -version >/dev/null 2>&1") == 0; }

// The file at `path` as ImageMagick reads it; empty when convert fails.
inline Bytes MagickRgb(const std::string& path) {
  const std::string command = "convert 'png:" + path + "' -depth 8 rgb:- 2>/dev/null";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
  if (!pipe) return {};
  Bytes out;
  std::uint8_t buffer[65536];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0;)
    out.insert(out.end(), buffer, buffer + got);
  return out;
}

}  // namespace pngcheck
