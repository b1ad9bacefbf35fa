// Prints, for each file name given, the file type Qt's database gives it by name, and
// whether that type is a kind of `--parent` (when given):
//
//   XDG_DATA_DIRS=<scratch>/share dxr_mime_lookup --parent application/vnd.palm x/Name.PDB
//   x/Name.PDB application/x-daubrix-pro-images yes
#include <QCoreApplication>
#include <QMimeDatabase>
#include <QStringList>
#include <cstdio>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QStringList names = app.arguments().mid(1);
  QString parent;
  if (names.size() >= 2 && names.first() == QLatin1String("--parent")) {
    parent = names.at(1);
    names = names.mid(2);
  }
  const QMimeDatabase database;
  for (const QString& name : names) {
    const QMimeType type = database.mimeTypeForFile(name, QMimeDatabase::MatchExtension);
    QString line = name + QLatin1Char(' ') + type.name();
    if (!parent.isEmpty())
      line += type.inherits(parent) ? QLatin1String(" yes") : QLatin1String(" no");
    std::printf("%s\n", qPrintable(line));
  }
  return 0;
}
