#include "ui/common/folder_settings.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <cerrno>
#include <optional>

namespace ui::common::folders {
namespace {

const char kDatabaseKey[] = "folders/database";
const char kExportKey[] = "folders/export";

// What this run opened and wrote, absolute folders.
std::optional<QString> g_database;
std::optional<QString> g_export;

// The one file, without the fallbacks a QSettings by organisation would read as well.
QSettings Settings() { return QSettings(SettingsFile(), QSettings::IniFormat); }

// Absent, or a regular file: opening it cannot block.
bool SafeToOpen(const QString& path) {
  struct stat info {};
  if (::stat(QFile::encodeName(path).constData(), &info) != 0) return errno == ENOENT;
  return S_ISREG(info.st_mode);
}

// Whether QSettings may open its file and its lock file.
bool SettingsUsable() {
  const QString file = SettingsFile();
  return SafeToOpen(file) && SafeToOpen(file + QStringLiteral(".lock"));
}

QString Read(const char* key) {
  if (!SettingsUsable()) return QString();
  return Settings().value(QLatin1String(key)).toString();
}

void Remember(const char* key, const QString& folder) {
  if (!SettingsUsable()) return;
  QSettings settings = Settings();
  settings.setValue(QLatin1String(key), folder);
  settings.sync();
}

// `folder`, or home when it no longer is a folder; empty when none is known.
std::string StartIn(const QString& folder) {
  if (folder.isEmpty()) return std::string();
  const QString start = QFileInfo(folder).isDir() ? folder : QDir::homePath();
  return QFile::encodeName(start).toStdString();
}

}  // namespace

QString SettingsFile() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/" DXR_APP_ID "/settings.conf");
}

std::string OpenStart() { return StartIn(g_database ? *g_database : Read(kDatabaseKey)); }
std::string SaveStart() { return StartIn(g_export ? *g_export : Read(kExportKey)); }

void DatabaseOpened(const std::string& path) {
  const QFileInfo file(QFile::decodeName(path.c_str()));
  g_database = file.absolutePath();
  Remember(kDatabaseKey, *g_database);
}

void ExportChosen(const std::string& folder) {
  QString chosen = QFile::decodeName(folder.c_str());
  if (chosen.isEmpty()) chosen = QDir::currentPath();
  g_export = QDir(chosen).absolutePath();
  Remember(kExportKey, *g_export);
}

void StartNewRun() {
  g_database.reset();
  g_export.reset();
}

}  // namespace ui::common::folders
