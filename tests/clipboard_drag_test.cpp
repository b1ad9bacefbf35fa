// What a copied or dragged picture offers: its exact pixels as image/png, and for a drag
// a file DaubrixImageN.png in a private folder that goes when the program ends.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <cstdlib>
#include <memory>

#include "tests/support/picture_window_helpers.h"
#include "ui/common/clipboard_drag.h"

namespace {

struct Pictures {
  fixture::TempDir dir;
  std::string path = picturetest::PatternDatabase(dir, 3);
};

using readertest::Decoded;

TEST(ClipboardDrag, ADraggedPictureIsPngDataAndAFileInAPrivateFolder) {
  Pictures p;
  const ui::common::ShownPicture first = picturetest::Picture(p.path, 1, 3);
  std::unique_ptr<QMimeData> data(ui::common::PictureMimeData(first, true));
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(Decoded(data->data(QStringLiteral("image/png"))), first.pixels);
  ASSERT_EQ(data->urls().size(), 1);
  const QUrl url = data->urls().front();
  ASSERT_TRUE(url.isLocalFile());
  const QFileInfo file(url.toLocalFile());
  EXPECT_EQ(file.fileName().toStdString(), "DaubrixImage2.png");
  EXPECT_EQ(file.absolutePath(), ui::common::DragFolder());
  QFile read(file.absoluteFilePath());
  ASSERT_TRUE(read.open(QIODevice::ReadOnly));
  EXPECT_EQ(read.readAll(), data->data(QStringLiteral("image/png")));
  struct stat info {};
  ASSERT_EQ(::stat(QFile::encodeName(ui::common::DragFolder()).constData(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u) << "only the user may look in";

  // The next drag replaces the file: the folder holds one picture only.
  const ui::common::ShownPicture third = picturetest::Picture(p.path, 2, 3);
  std::unique_ptr<QMimeData> next(ui::common::PictureMimeData(third, true));
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(QDir(ui::common::DragFolder()).entryList(QDir::Files),
            QStringList{QStringLiteral("DaubrixImage3.png")});

  const QString folder = ui::common::DragFolder();
  ui::common::RemoveDragFolder();
  EXPECT_FALSE(QFileInfo::exists(folder));
}

TEST(ClipboardDrag, ANullPictureOffersNothing) {
  EXPECT_EQ(ui::common::PictureMimeData(ui::common::ShownPicture(), true), nullptr);
  EXPECT_EQ(ui::common::PictureMimeData(ui::common::ShownPicture(), false), nullptr);
}

TEST(ClipboardDrag, TheFolderGoesWhenTheProgramEndsOrIsEndedBySignal) {
  Pictures p;
  const ui::common::ShownPicture picture = picturetest::Picture(p.path, 0, 3);
  struct Case {
    const char* name;
    int signal;  // 0: the program returns from main
  } cases[] = {{"normal end", 0}, {"SIGTERM", SIGTERM}, {"SIGINT", SIGINT}, {"SIGHUP", SIGHUP}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fixture::TempDir temp;
    const std::string tempPath = temp.Path();
    const int signal = c.signal;
    const std::optional<std::string> report =
        fixture::ReportFromChild([&picture, tempPath, signal] {
          ::setenv("TMPDIR", tempPath.c_str(), 1);
          std::unique_ptr<QMimeData> data(ui::common::PictureMimeData(picture, true));
          if (!data || data->urls().size() != 1) return std::string("no file");
          if (!QFileInfo::exists(data->urls().front().toLocalFile()))
            return std::string("not written");
          if (signal != 0) ::raise(signal);
          std::exit(0);  // runs what the end of the program runs
          return std::string();
        });
    if (c.signal != 0) {
      EXPECT_FALSE(report.has_value()) << "ended by the signal";
    } else {
      EXPECT_EQ(report, std::optional<std::string>("")) << "the file was written";
    }
    EXPECT_TRUE(fixture::Listing(tempPath).empty())
        << "left behind: " << fixture::Listing(tempPath).size();
  }
}

TEST(ClipboardDrag, ADragStartsFromAPressInsideTheAreaMovedFarEnough) {
  QWidget widget;
  widget.resize(400, 300);
  int started = 0;
  new ui::common::DragStarter(
      &widget, [] { return QRect(100, 100, 100, 100); }, [&] { ++started; });
  const int far = QApplication::startDragDistance();
  auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent event(type, QPointF(at), QPointF(widget.mapToGlobal(at)), button, held,
                      Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
  };
  struct Case {
    const char* name;
    QPoint press;
    Qt::MouseButton button;
    int moved;
    int expected;
  } cases[] = {
      {"inside, moved far enough", {150, 150}, Qt::LeftButton, far, 1},
      {"inside, not far enough", {150, 150}, Qt::LeftButton, far - 1, 0},
      {"outside", {50, 150}, Qt::LeftButton, far + 5, 0},
      {"the right button", {150, 150}, Qt::RightButton, far + 5, 0},
  };
  for (const Case& c : cases) {
    started = 0;
    send(QEvent::MouseButtonPress, c.press, c.button, c.button);
    send(QEvent::MouseMove, c.press + QPoint(c.moved, 0), Qt::NoButton, c.button);
    send(QEvent::MouseMove, c.press + QPoint(c.moved, 0), Qt::NoButton, c.button);  // once only
    send(QEvent::MouseButtonRelease, c.press + QPoint(c.moved, 0), c.button, Qt::NoButton);
    EXPECT_EQ(started, c.expected) << c.name;
  }
}

TEST(ClipboardDrag, EveryImageTypeIsOfferedByNameAndPngAndBmpAreTheProgramsOwnBytes) {
  Pictures p;
  const ui::common::ShownPicture picture = picturetest::Picture(p.path, 1, 3);
  std::unique_ptr<QMimeData> data(ui::common::PictureMimeData(picture, false));
  ASSERT_NE(data, nullptr);
  // No image of Qt's own: a platform clipboard that writes image types anew from it (the
  // Wayland one) has only our bytes to hand out, as the X11 one does.
  EXPECT_FALSE(data->hasImage());
  EXPECT_FALSE(data->formats().contains(QStringLiteral("application/x-qt-image")));
  ASSERT_FALSE(data->formats().isEmpty());
  EXPECT_EQ(data->formats().front().toStdString(), "image/png");
  EXPECT_EQ(data->data(QStringLiteral("image/png")), ui::common::PngFile(picture));
  const std::vector<std::uint8_t>& bitmap = picture.BitmapFile();
  EXPECT_EQ(data->data(QStringLiteral("image/bmp")),
            QByteArray(reinterpret_cast<const char*>(bitmap.data()),
                       static_cast<qsizetype>(bitmap.size())));
  // The other types are made from the pixels.
  ASSERT_TRUE(data->hasFormat(QStringLiteral("image/x-portable-pixmap")));
  const QImage ppm = QImage::fromData(data->data(QStringLiteral("image/x-portable-pixmap")), "PPM");
  EXPECT_EQ(ppm.convertToFormat(QImage::Format_RGB32), picture.pixels);
  // Readers in this process still get the picture.
  const QVariant image = data->imageData();
  EXPECT_EQ(image.typeName(), std::string("QImage"));
  EXPECT_EQ(qvariant_cast<QImage>(image).size(), picture.pixels.size());
  EXPECT_EQ(qvariant_cast<QImage>(image).convertToFormat(QImage::Format_RGB32), picture.pixels);
}

}  // namespace
