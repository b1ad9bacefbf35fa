#include "ui/controls/artwork.h"

#include <QFile>
#include <QGuiApplication>
#include <QString>

QPixmap LoadBitmapResource(int id) {
  // Where a screen has more than one device pixel per logical pixel, the bitmap drawn at
  // twice the size: Qt reads its ratio of 2 from the "@2x" in its name.
  if (qApp->devicePixelRatio() > 1.0) {
    const QPixmap doubled(QStringLiteral(":/res/bitmaps/%1@2x.bmp").arg(id));
    if (!doubled.isNull()) return doubled;
  }
  return QPixmap(QStringLiteral(":/res/bitmaps/%1.bmp").arg(id));
}

QIcon LoadIconResource(int id) {
  QIcon icon;
  for (int size : {16, 32}) {
    const QString path = QStringLiteral(":/res/icons/%1-%2.png").arg(id).arg(size);
    if (QFile::exists(path)) icon.addFile(path, QSize(size, size));
  }
  return icon;
}
