// The prompts of the running program: QMessageBox for message boxes, QFileDialog for
// the open and save dialogs. The conversions from the request's terms into Qt's are
// plain functions so they can be checked on their own.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <string>
#include <vector>

#include "platform/prompts.h"

namespace platform {

// One choice of a file filter: the name the user sees and the patterns it lists.
struct FileFilterEntry {
  std::string name;
  std::vector<std::string> patterns;

  bool operator==(const FileFilterEntry& other) const {
    return name == other.name && patterns == other.patterns;
  }
};

// Splits a filter written "Name|pattern|Name|pattern||" into its choices. An empty field
// ends the list, as does the end of the text; a name without a pattern is dropped.
// Several patterns in one field are separated by ';'.
std::vector<FileFilterEntry> ParseFileFilter(const std::string& filter);

// Qt name filters for `entries`, "name (pattern pattern)", in the same order. "*.*" lists
// every file, also those without a dot, and becomes "*".
QStringList QtNameFilters(const std::vector<FileFilterEntry>& entries);

// The suffix Qt appends to a name typed without extension: ".PDB" and "PDB" give "PDB".
QString QtDefaultSuffix(const std::string& defaultExtension);
// The extension a type names, when it names one (a single pattern "*.ext"); otherwise
// `fallback`.
QString QtTypeSuffix(const FileFilterEntry& entry, const QString& fallback);

class QtPrompts final : public IPrompts {
 public:
  Answer ShowMessage(const MessageRequest& request) override;
  std::optional<std::string> ShowFileDialog(const FileDialogRequest& request) override;
};

}  // namespace platform
