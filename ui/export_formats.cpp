#include "ui/export_formats.h"

#include <algorithm>
#include <cctype>

#include "database/bitmap_file.h"
#include "png/bitmap_png.h"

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
  if (picture.IsNull() || picture.bitmapFile.size() != kBitmapFileBytes) return QByteArray();
  const png::EncodedFile file = png::EncodeBitmapImage(picture.bitmapFile.data());
  if (!file.error.empty()) return QByteArray();
  return QByteArray(reinterpret_cast<const char*>(file.bytes.data()), static_cast<qsizetype>(file.bytes.size()));
}

}  // namespace ui
