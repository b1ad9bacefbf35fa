/*
 * Chooses between bitmap and PNG for an exported picture, adapts dialog texts to the choice, and
 * writes the file. SavePicture lets the name's ending decide before the chosen type, then passes
 * bitmaps to the picture object and PNGs to SavePngFile. PngFile makes the same PNG in memory,
 * without a file.
 */
#include "ui/export_formats.h"

#include <algorithm>
#include <cctype>

#include "database/bitmap_file.h"
#include "picture/picture.h"
#include "picture/picture_png.h"
#include "platform/file_error.h"
#include "platform/file_writer.h"
#include "platform/prompts.h"
#include "ui/folder_settings.h"

namespace ui {

const char kSaveFilter[] = "Bitmap (*.bmp)|*.bmp|PNG image (*.png)|*.png|All Files (*.*)|*.*||";

namespace {

// The length test comes first because a longer tail would put the start of the comparison before
// the beginning of the name.
bool EndsWithNoCase(const std::string& name, const std::string& tail) {
  if (name.size() < tail.size()) return false;
  return std::equal(tail.begin(), tail.end(), name.end() - static_cast<std::ptrdiff_t>(tail.size()),
                    [](char a, char b) {
                      // std::tolower is undefined for negative values, which a plain char can hold
                      // for bytes above 127.
                      return std::tolower(static_cast<unsigned char>(a)) ==
                             std::tolower(static_cast<unsigned char>(b));
                    });
}

}  // namespace

// The ending wins over the type: "a.PNG" is a PNG even when the bitmap type is chosen, while
// "a.jpg" follows the type.
SaveFormat FormatForName(const std::string& name, int chosenType) {
  if (EndsWithNoCase(name, ".png")) return SaveFormat::Png;
  if (EndsWithNoCase(name, ".bmp")) return SaveFormat::Bitmap;
  return FormatForType(chosenType);
}

SaveFormat FormatForType(int chosenType) {
  return chosenType == kPngType ? SaveFormat::Png : SaveFormat::Bitmap;
}

const char* Extension(SaveFormat format) { return format == SaveFormat::Png ? ".png" : ".bmp"; }

// The texts are written for bitmaps. The search is case-sensitive, so ".BMP" stays as it is.
std::string ForFormat(const std::string& text, SaveFormat format) {
  if (format == SaveFormat::Bitmap) return text;
  std::string out = text;
  for (std::string::size_type at = out.find(".bmp"); at != std::string::npos;
       at = out.find(".bmp", at + 4)) {
    out.replace(at, 4, ".png");
  }
  return out;
}

std::string ForType(const std::string& text, int chosenType) {
  return ForFormat(text, FormatForType(chosenType));
}

void PrepareSaveDialog(platform::FileDialogRequest& request, int* chosenType) {
  request.filter = kSaveFilter;
  request.initialFolder = folders::SaveStart();
  request.chosenType = chosenType;
}

// Returns the caller's own string, not a copy, so the result must not outlive the argument.
const std::string& RememberExport(const std::string& folder) {
  folders::ExportChosen(folder);
  return folder;
}

bool SavePicture(CPicture& picture, const std::string& path, int chosenType, bool batch) {
  // In a batch a link found at the name is replaced; a single save writes through it to its
  // target.
  const CPicture::LinkAtName link =
      batch ? CPicture::LinkAtName::Replace : CPicture::LinkAtName::WriteThrough;
  if (FormatForName(path, chosenType) == SaveFormat::Bitmap) {
    return picture.SaveToBitmapFile(path, link);
  }
  const std::vector<std::uint8_t>* bytes = picture.Bytes();
  if (!bytes) return false;  // nothing to save, as for a bitmap
  return SavePngFile(path, bytes->data(), static_cast<std::int32_t>(bytes->size()), link);
}

bool SavePngFile(const std::string& path, const std::uint8_t* bitmapFile, std::int32_t size,
                 CPicture::LinkAtName link) {
  // EncodePng is given no length, so this test is what guarantees it a whole bitmap file.
  if (!bitmapFile || size != static_cast<std::int32_t>(kBitmapFileBytes)) return false;
  const png::EncodedFile file = picture::EncodePng(bitmapFile);
  if (!file.error.empty()) return false;
  platform::WriteOptions options;
  options.followLink = link == CPicture::LinkAtName::WriteThrough;
  const platform::WriteResult result =
      platform::WriteWholeFile(path, file.bytes.data(), file.bytes.size(), options);
  // A failed open is shown to the user and returns false; a failed write or close leaves the
  // switch and is thrown, so callers have to expect both.
  switch (result.stage) {
    case platform::WriteStage::None: return true;
    case platform::WriteStage::Open: {
      // The picture object's own error box.
      platform::MessageRequest request;
      request.owner = platform::MainWindow();
      request.text = platform::CFileException(result.cause, path).GetErrorMessage();
      request.caption = "CPicture Error";
      request.icon = platform::Icon::Error;
      request.buttons = platform::Buttons::Ok;
      platform::Prompts().ShowMessage(request);
      return false;
    }
    case platform::WriteStage::Write:
    case platform::WriteStage::Close: break;
  }
  throw platform::CFileException(result.cause, result.fileName);
}

// A null picture, a wrong size and a failed encoding all give an empty array. The result owns a
// copy of the bytes, since the encoded file ends with this function.
QByteArray PngFile(const ShownPicture& picture) {
  if (picture.IsNull() || picture.bitmapFile.size() != kBitmapFileBytes) return QByteArray();
  const png::EncodedFile file = picture::EncodePng(picture.bitmapFile.data());
  if (!file.error.empty()) return QByteArray();
  return QByteArray(reinterpret_cast<const char*>(file.bytes.data()),
                    static_cast<qsizetype>(file.bytes.size()));
}

}  // namespace ui
