#include "ui/export_formats.h"

#include <QBuffer>
#include <algorithm>
#include <cctype>

namespace ui {

const char kSaveFilter[] = "Bitmap (*.bmp)|*.bmp|PNG image (*.png)|*.png|All Files (*.*)|*.*||";

namespace {

bool EndsWithNoCase(const std::string& name, const std::string& tail) {
  if (name.size() < tail.size()) return false;
  return std::equal(tail.begin(), tail.end(), name.end() - static_cast<std::ptrdiff_t>(tail.size()),
                    [](char a, char b) {
                      return std::tolower(static_cast<unsigned char>(a)) ==
                             std::tolower(static_cast<unsigned char>(b));
                    });
}

}  // namespace

SaveFormat FormatForName(const std::string& name, int chosenType) {
  if (EndsWithNoCase(name, ".png")) return SaveFormat::Png;
  if (EndsWithNoCase(name, ".bmp")) return SaveFormat::Bitmap;
  return FormatForType(chosenType);
}

SaveFormat FormatForType(int chosenType) {
  return chosenType == kPngType ? SaveFormat::Png : SaveFormat::Bitmap;
}

const char* Extension(SaveFormat format) { return format == SaveFormat::Png ? ".png" : ".bmp"; }

QByteArray PngFile(const ShownPicture& picture) {
  QByteArray bytes;
  if (picture.IsNull()) return bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!picture.pixels.save(&buffer, "PNG")) bytes.clear();
  return bytes;
}

}  // namespace ui
