// The file types the save dialogs offer, and which format a chosen name and type write;
// the picture object writes it (CPicture::SaveToFile).
#pragma once

#include <string>

#include "picture/picture.h"
#include "platform/prompts.h"

namespace ui::common {

// Bitmap first (selected when the dialog opens), PNG, everything last.
extern const char kSaveFilter[];
using SaveFormat = CPicture::FileFormat;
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

// Has `picture` write itself to `path` in the format its name or `chosenType` says
// (FormatForName). In a batch (`batch`) a symbolic link at the name is replaced, never
// followed. False when nothing was written.
bool SavePicture(CPicture& picture, const std::string& path, int chosenType, bool batch);

}  // namespace ui::common
