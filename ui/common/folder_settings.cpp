#include "ui/common/folder_settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace ui::common::folders {
namespace {

const char kDatabaseKey[] = "folders/database";
const char kExportKey[] = "folders/export";

bool g_openUsed = false;
bool g_saveUsed = false;

QSettings Settings() {
  return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral(DXR_APP_ID),
                   QStringLiteral("settings"));
}

// The remembered folder under `key`, home when it no longer is a folder, empty when
// none is remembered.
std::string Remembered(const char* key) {
  const QString folder = Settings().value(QLatin1String(key)).toString();
  if (folder.isEmpty()) return std::string();
  const QString start = QFileInfo(folder).isDir() ? folder : QDir::homePath();
  return QFile::encodeName(start).toStdString();
}

void Remember(const char* key, const QString& folder) {
  QSettings settings = Settings();
  settings.setValue(QLatin1String(key), folder);
  settings.sync();
}

}  // namespace

QString SettingsFile() { return Settings().fileName(); }

std::string OpenStart() { return g_openUsed ? std::string() : Remembered(kDatabaseKey); }
std::string SaveStart() { return g_saveUsed ? std::string() : Remembered(kExportKey); }

void DatabaseOpened(const std::string& path, bool fromDialog) {
  if (fromDialog) g_openUsed = true;
  const QFileInfo file(QFile::decodeName(path.c_str()));
  Remember(kDatabaseKey, file.absolutePath());
}

void ExportChosen(const std::string& folder) {
  g_saveUsed = true;
  QString chosen = QFile::decodeName(folder.c_str());
  if (chosen.isEmpty()) chosen = QDir::currentPath();
  Remember(kExportKey, QDir(chosen).absolutePath());
}

void StartNewRun() {
  g_openUsed = false;
  g_saveUsed = false;
}

}  // namespace ui::common::folders
