// The file types the save dialogs offer, which one a chosen name and type write, and a
// picture's PNG file.
#pragma once

#include <QByteArray>
#include <cstdint>
#include <string>

#include "picture/picture.h"
#include "platform/prompts.h"
#include "ui/common/shown_picture.h"

namespace ui::common {

// Bitmap first (selected when the dialog opens), PNG, everything last.
extern const char kSaveFilter[];
enum class SaveFormat { Bitmap, Png };
// The position of each type in kSaveFilter.
constexpr int kBitmapType = 0;
constexpr int kPngType = 1;
constexpr int kAllFilesType = 2;

// What Save Image writes for a chosen file name and type: a name ending in .png or .bmp
// (any case) says so itself; any other name is written as the chosen type says, PNG for
// PNG and a bitmap otherwise.
SaveFormat FormatForName(const std::string& name, int chosenType);
// What Save All writes for the chosen type.
SaveFormat FormatForType(int chosenType);
// ".bmp" or ".png".
const char* Extension(SaveFormat format);

// `text` naming bitmap files (".bmp") made to name files of `format`, or of the format the
// type at `chosenType` writes.
std::string ForFormat(const std::string& text, SaveFormat format);
std::string ForType(const std::string& text, int chosenType);

// A save dialog of the reader window: its file types, the folder it starts in (the last
// export's, the first time in a run) and where the type chosen goes.
void PrepareSaveDialog(platform::FileDialogRequest& request, int* chosenType);
// `folder`, chosen in a save dialog for an export, remembered for the next run.
const std::string& RememberExport(const std::string& folder);

// Writes `picture` to `path` in the format its name or `chosenType` says (FormatForName):
// a bitmap through the picture itself, PNG through SavePngFile. In a batch (`batch`) a
// symbolic link at the name is replaced, never followed. False when nothing was written.
bool SavePicture(CPicture& picture, const std::string& path, int chosenType, bool batch);

// Writes the picture of the `size` bytes of `bitmapFile` to `path` as PNG, the way a
// picture object writes its bitmap file (`link` as there): a file that cannot be opened
// shows the picture object's error box and gives false; a failed write throws
// platform::CFileException.
bool SavePngFile(const std::string& path, const std::uint8_t* bitmapFile, std::int32_t size,
                 CPicture::LinkAtName link = CPicture::LinkAtName::WriteThrough);

// The picture as a PNG file: 8-bit indexed with the Palm colour table, as dxr-export
// writes it, byte for byte. Empty when it cannot be made (a picture not made from a
// database's bitmap file image).
QByteArray PngFile(const ShownPicture& picture);

}  // namespace ui::common
