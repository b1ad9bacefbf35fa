/*
 * Settles whether an export is written as PNG or bitmap, and carries that choice from the save
 * dialog to the picture. PrepareSaveDialog passes along the address that receives the chosen type;
 * that index, together with the file name, later selects the format SavePicture hands to the
 * picture. The starting folder comes from the folder settings, which also receive the confirmed
 * one.
 */
#include "ui/common/export_formats.h"

#include <algorithm>
#include <cctype>

#include "ui/common/folder_settings.h"

namespace ui::common {

const char kSaveFilter[] = "Bitmap (*.bmp)|*.bmp|PNG image (*.png)|*.png|All Files (*.*)|*.*||";

namespace {

bool EndsWithNoCase(const std::string& name, const std::string& tail) {
  // Without this check a name shorter than the tail would give an iterator before its beginning.
  if (name.size() < tail.size()) return false;
  return std::equal(tail.begin(), tail.end(), name.end() - static_cast<std::ptrdiff_t>(tail.size()),
                    [](char a, char b) {
                      // The casts matter because tolower is undefined for negative values, which a
                      // plain char holding a non-ASCII byte can be.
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

std::string ForFormat(const std::string& text, SaveFormat format) {
  if (format == SaveFormat::Bitmap) return text;
  std::string out = text;
  // The search is case-sensitive and resumes past the four characters just written: "a.bmp b.bmp"
  // becomes "a.png b.png", while ".BMP" stays.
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

const std::string& RememberExport(const std::string& folder) {
  folders::ExportChosen(folder);
  return folder;
}

bool SavePicture(CPicture& picture, const std::string& path, int chosenType, bool batch) {
  const CPicture::LinkAtName link =
      batch ? CPicture::LinkAtName::Replace : CPicture::LinkAtName::WriteThrough;
  return picture.SaveToFile(path, FormatForName(path, chosenType), link);
}

}  // namespace ui::common
