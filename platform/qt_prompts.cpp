/*
 * Turns a message or file dialog request into a Qt box, runs it modally and hands the user's
 * choice back in the request's terms. For files, the filter text is split into entries whose order
 * is kept through Qt's name filters and the dialog's type list, so one index serves to name a
 * type, pick its suffix and report the choice. Display texts are read as UTF-8, while file names
 * go through QFile's own encoding both ways.
 */
#include "platform/qt_prompts.h"

#include <algorithm>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

#include "platform/qt_palette.h"

namespace platform {
namespace {

std::string Trimmed(const std::string& text) {
  const char* blanks = " \t";
  const std::string::size_type first = text.find_first_not_of(blanks);
  // Without this return, substr() would throw on a text that is empty or all blanks.
  if (first == std::string::npos) return std::string();
  const std::string::size_type last = text.find_last_not_of(blanks);
  return text.substr(first, last - first + 1);
}

// Empty pieces are dropped: "*.pdb; *.ent;" gives "*.pdb" and "*.ent". A field of blanks or
// semicolons alone gives an empty list.
std::vector<std::string> SplitPatterns(const std::string& field) {
  std::vector<std::string> patterns;
  std::string::size_type start = 0;
  while (start <= field.size()) {
    std::string::size_type end = field.find(';', start);
    if (end == std::string::npos) end = field.size();
    std::string pattern = Trimmed(field.substr(start, end - start));
    if (!pattern.empty()) patterns.push_back(std::move(pattern));
    start = end + 1;
  }
  return patterns;
}

QMessageBox::Icon QtIcon(Icon icon) {
  switch (icon) {
    case Icon::Error: return QMessageBox::Critical;
    case Icon::Question: return QMessageBox::Question;
    case Icon::Warning: return QMessageBox::Warning;
    case Icon::Information: return QMessageBox::Information;
    case Icon::None: break;
  }
  return QMessageBox::NoIcon;
}

}  // namespace

// "PDB|*.pdb|All|*.*||" gives four fields, then an empty one that stops the scan, and so two
// entries. Fields are paired by position, names at even indexes and patterns at odd ones.
std::vector<FileFilterEntry> ParseFileFilter(const std::string& filter) {
  std::vector<std::string> fields;
  std::string::size_type start = 0;
  while (start < filter.size()) {
    std::string::size_type end = filter.find('|', start);
    if (end == std::string::npos) end = filter.size();
    if (end == start) break;  // an empty field ends the list
    fields.push_back(filter.substr(start, end - start));
    start = end + 1;
  }
  std::vector<FileFilterEntry> entries;
  for (std::size_t k = 0; k + 1 < fields.size(); k += 2) {
    entries.push_back(FileFilterEntry{fields[k], SplitPatterns(fields[k + 1])});
  }
  return entries;
}

QStringList QtNameFilters(const std::vector<FileFilterEntry>& entries) {
  QStringList filters;
  for (const FileFilterEntry& entry : entries) {
    QStringList patterns;
    for (const std::string& pattern : entry.patterns) {
      patterns << (pattern == "*.*" ? QStringLiteral("*") : QString::fromUtf8(pattern.c_str()));
    }
    // Qt reads the patterns from the last parentheses; the name may have its own.
    filters << QString::fromUtf8(entry.name.c_str()) + QStringLiteral(" (") +
                   patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
  }
  return filters;
}

QString QtDefaultSuffix(const std::string& defaultExtension) {
  QString suffix = QString::fromUtf8(defaultExtension.c_str());
  // Only one leading dot is taken off, and the letter case stays as given.
  if (suffix.startsWith(QLatin1Char('.'))) suffix.remove(0, 1);
  return suffix;
}

QString QtTypeSuffix(const FileFilterEntry& entry, const QString& fallback) {
  if (entry.patterns.size() != 1) return fallback;
  const std::string& pattern = entry.patterns.front();
  // The shortest pattern that names an extension has three characters, such as "*.c"; "*." names
  // none.
  if (pattern.size() < 3 || pattern.compare(0, 2, "*.") != 0) return fallback;
  const std::string extension = pattern.substr(2);
  // "*.*" and "*.pd?" pass the test above but match many extensions, so they give the fallback
  // too.
  if (extension.find_first_of("*?[") != std::string::npos) return fallback;
  return QString::fromUtf8(extension.c_str());
}

Answer QtPrompts::ShowMessage(const MessageRequest& request) {
  // The cast is unchecked: the owner handed in must be a QWidget, or null for a box without a
  // parent.
  QMessageBox box(static_cast<QWidget*>(request.owner));
  UseLightPalette(&box);
  box.setWindowTitle(QString::fromUtf8(request.caption.c_str()));
  box.setTextFormat(Qt::PlainText);
  box.setText(QString::fromUtf8(request.text.c_str()));
  box.setIcon(QtIcon(request.icon));
  if (request.buttons == Buttons::OkCancel) {
    box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    box.setEscapeButton(QMessageBox::Cancel);
  } else {
    box.setStandardButtons(QMessageBox::Ok);
    // With OK as the escape button, closing an OK-only box or pressing Escape answers Ok.
    box.setEscapeButton(QMessageBox::Ok);
  }
  box.setDefaultButton(QMessageBox::Ok);
  // Declared before exec() and alive until the return, so it spans the whole time the box's own
  // loop runs.
  const PromptOpen open;
  box.exec();
  return box.clickedButton() == box.button(QMessageBox::Ok) ? Answer::Ok : Answer::Cancel;
}

std::optional<std::string> QtPrompts::ShowFileDialog(const FileDialogRequest& request) {
  QFileDialog dialog(static_cast<QWidget*>(request.owner));
  // Qt's own dialog everywhere: the same names, matching and options on every desktop.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // fileMustExist counts only when opening; a save may always name a new file.
  dialog.setFileMode(!request.save && request.fileMustExist ? QFileDialog::ExistingFile
                                                            : QFileDialog::AnyFile);
  // Qt's option is the negative one, hence the inversion.
  if (request.save) dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.overwritePrompt);
  // Names match their patterns whatever the case, "x.pdb" under "*.PDB". The dialog has
  // no read-only check box, so hiding it needs nothing.
  dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);

  const std::vector<FileFilterEntry> entries = ParseFileFilter(request.filter);
  if (!entries.empty()) {
    const QStringList filters = QtNameFilters(entries);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setNameFilters(filters);
    dialog.selectNameFilter(filters.first());
    // Qt shows each name with its blanks simplified; show them as given.
    if (auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))) {
      // Bounded by both lists, so an index never runs past the entries.
      for (int k = 0; k < types->count() && k < static_cast<int>(entries.size()); ++k) {
        types->setItemText(k, QString::fromUtf8(entries[static_cast<std::size_t>(k)].name.c_str()));
      }
    }
  }
  const QString defaultSuffix = QtDefaultSuffix(request.defaultExtension);
  dialog.setDefaultSuffix(defaultSuffix);
  // The dialog's names are the types' own (set above), so a type is known by its place.
  auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
  if (!defaultSuffix.isEmpty() && types) {
    // A bare name gets the extension of the type chosen, where it names one.
    QObject::connect(types, QOverload<int>::of(&QComboBox::currentIndexChanged), &dialog,
                     [&](int k) {
                       // The index is -1 when the list has no current item.
                       if (k < 0 || k >= static_cast<int>(entries.size())) return;
                       const FileFilterEntry& entry = entries[static_cast<std::size_t>(k)];
                       // Choosing a type with the single pattern "*.ent" turns a typed "x" into
                       // "x.ent"; choosing "*.*" brings the request's own suffix back.
                       dialog.setDefaultSuffix(QtTypeSuffix(entry, defaultSuffix));
                     });
  }
  if (!request.initialFolder.empty()) {
    dialog.setDirectory(QFile::decodeName(request.initialFolder.c_str()));
  }
  if (!request.initialName.empty())
    dialog.selectFile(QFile::decodeName(request.initialName.c_str()));

  const PromptOpen open;
  // A cancelled dialog leaves here, before chosenType is written, so the caller's value stays as
  // it was.
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty()) return std::nullopt;
  // Counted from zero in the order of the filter's entries; 0 also stands for no current type or
  // no type list.
  if (request.chosenType) *request.chosenType = types ? std::max(0, types->currentIndex()) : 0;
  return QFile::encodeName(chosen.first()).toStdString();
}

}  // namespace platform
