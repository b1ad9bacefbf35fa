/*
 * Builds bitmaps and icons from embedded files named by id, and looks up strings by id.
 */
#include "ui/resource.h"

#include <QFile>

QPixmap LoadBitmapResource(int id) {
  return QPixmap(QStringLiteral(":/res/bitmaps/%1.bmp").arg(id));
}

QIcon LoadIconResource(int id) {
  QIcon icon;
  for (int size : {16, 32}) {
    const QString path = QStringLiteral(":/res/icons/%1-%2.png").arg(id).arg(size);
    // Id 128 looks for 128-16.png and 128-32.png; a missing size is left out.
    if (QFile::exists(path)) icon.addFile(path, QSize(size, size));
  }
  return icon;
}

QString LoadStringResource(int id) {
  switch (id) {
    case IDS_ABOUT_ITEM: return QStringLiteral("&About DXR_Reader...");
    default: return QString();
  }
}
