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
#include <map>
#include <memory>

#include "tests/support/picture_window_helpers.h"
#include "ui/common/clipboard_drag.h"

namespace {

// Tests what the ui::common drag and clipboard functions hand out, using pictures taken from a
// small pattern database that each test writes to its own temporary directory. A picture goes into
// PictureMimeData or PicturesMimeData, and the resulting mime data is compared with the source
// pixels and with the files found in the drag folder. That folder is state the tests of this
// process share, so those that fill it end with RemoveDragFolder, and the test of program end does
// its dragging in a child process. Starting a drag is tested apart from this, with mouse events
// sent straight to a widget.
struct Pictures {
  fixture::TempDir dir;
  // Must stay below dir: members are initialised in declaration order, and the database is written
  // into that directory.
  std::string path = picturetest::PatternDatabase(dir, 3);
};

using readertest::Decoded;

TEST(ClipboardDrag, ADraggedPictureIsPngDataAndAFileInAPrivateFolder) {
  Pictures p;
  const ui::common::ShownPicture first = picturetest::Picture(p.path, 1, 3);
  std::unique_ptr<QMimeData> data(ui::common::PictureMimeData(first, true));
  // An ASSERT rather than an EXPECT, because the lines below dereference the pointer.
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(Decoded(data->data(QStringLiteral("image/png"))), first.pixels);
  ASSERT_EQ(data->urls().size(), 1);
  const QUrl url = data->urls().front();
  ASSERT_TRUE(url.isLocalFile());
  const QFileInfo file(url.toLocalFile());
  // File names count from 1 while pictures are indexed from 0, so index 1 gives DaubrixImage2.png.
  EXPECT_EQ(file.fileName().toStdString(), "DaubrixImage2.png");
  EXPECT_EQ(file.absolutePath(), ui::common::DragFolder());
  QFile read(file.absoluteFilePath());
  ASSERT_TRUE(read.open(QIODevice::ReadOnly));
  EXPECT_EQ(read.readAll(), data->data(QStringLiteral("image/png")));
  struct stat info {};
  ASSERT_EQ(::stat(QFile::encodeName(ui::common::DragFolder()).constData(), &info), 0);
  // The mask drops the file type bits of st_mode and leaves the permissions; 0700 means nothing
  // for group or others.
  EXPECT_EQ(info.st_mode & 0777, 0700u) << "only the user may look in";

  // The next drag replaces the file: the folder holds one picture only.
  const ui::common::ShownPicture third = picturetest::Picture(p.path, 2, 3);
  // The first mime data is still alive here, so the replacement may not wait for it to be
  // destroyed.
  std::unique_ptr<QMimeData> next(ui::common::PictureMimeData(third, true));
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(QDir(ui::common::DragFolder()).entryList(QDir::Files),
            QStringList{QStringLiteral("DaubrixImage3.png")});

  // Kept before the removal, so that the check looks for the very folder that was in use.
  const QString folder = ui::common::DragFolder();
  ui::common::RemoveDragFolder();
  EXPECT_FALSE(QFileInfo::exists(folder));
}

// The files a drag handed out, by name, each with its bytes.
std::map<QString, QByteArray> DraggedFiles(const QMimeData& data) {
  std::map<QString, QByteArray> files;
  for (const QUrl& url : data.urls()) {
    QFile file(url.toLocalFile());
    // A file that cannot be opened is entered as "?", which no PNG equals, so it fails the
    // comparison instead of passing for an empty file. The map sorts by name and merges equal
    // names, which is why order is checked through Names.
    files[QFileInfo(file).fileName()] = file.open(QIODevice::ReadOnly) ? file.readAll() : "?";
  }
  return files;
}

QStringList Names(const QList<QUrl>& urls) {
  QStringList names;
  for (const QUrl& url : urls) names << QFileInfo(url.toLocalFile()).fileName();
  return names;
}

TEST(ClipboardDrag, SeveralPicturesAreOneListOfFilesThatTheNextDragReplaces) {
  Pictures p;
  // The default-constructed entry in the middle is a null picture.
  const std::vector<ui::common::ShownPicture> three = {picturetest::Picture(p.path, 0, 3),
                                                       ui::common::ShownPicture(),
                                                       picturetest::Picture(p.path, 2, 3)};
  // The callback made here holds a reference to the vector and does not check its index. The
  // vector must outlive the call it is passed to, and the count given with it must not exceed its
  // size.
  auto from = [](const std::vector<ui::common::ShownPicture>& pictures) {
    return [&pictures](std::int32_t k) { return pictures[static_cast<std::size_t>(k)]; };
  };
  std::unique_ptr<QMimeData> data(ui::common::PicturesMimeData(3, from(three)));
  ASSERT_NE(data, nullptr);
  // The picture that is none is left out; the others come in their order.
  EXPECT_EQ(Names(data->urls()), (QStringList{QStringLiteral("DaubrixImage1.png"),
                                              QStringLiteral("DaubrixImage3.png")}));
  for (const QUrl& url : data->urls())
    EXPECT_EQ(QFileInfo(url.toLocalFile()).absolutePath(), ui::common::DragFolder());
  EXPECT_EQ(DraggedFiles(*data),
            (std::map<QString, QByteArray>{
                {QStringLiteral("DaubrixImage1.png"), ui::common::PngFile(three[0])},
                {QStringLiteral("DaubrixImage3.png"), ui::common::PngFile(three[2])}}));
  EXPECT_EQ(data->data(QStringLiteral("image/png")), ui::common::PngFile(three[0]));
  // Guards the comparisons above: if both pictures had the same bytes, a mix-up between them would
  // go unnoticed.
  EXPECT_NE(ui::common::PngFile(three[0]), ui::common::PngFile(three[2]));

  // Many files, more than the folder gives out at one read; then a drag of one replaces
  // them all.
  std::vector<ui::common::ShownPicture> many(300, three[0]);
  // The 300 entries share the same pixels, so the numbers 1 to 300 are what gives each its own
  // file name.
  for (std::size_t k = 0; k < many.size(); ++k) many[k].number = static_cast<std::int32_t>(k) + 1;
  data.reset(ui::common::PicturesMimeData(300, from(many)));
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->urls().size(), 300);
  EXPECT_EQ(QDir(ui::common::DragFolder()).entryList(QDir::Files).size(), 300);
  data.reset(ui::common::PictureMimeData(three[2], true));
  ASSERT_NE(data, nullptr);
  // Hidden files are listed too, so a leftover whose name starts with a dot would also be caught.
  EXPECT_EQ(QDir(ui::common::DragFolder()).entryList(QDir::Files | QDir::Hidden),
            QStringList{QStringLiteral("DaubrixImage3.png")});

  // The first picture that is one gives the image types.
  const std::vector<ui::common::ShownPicture> nullFirst = {ui::common::ShownPicture(), three[2]};
  data.reset(ui::common::PicturesMimeData(2, from(nullFirst)));
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->data(QStringLiteral("image/png")), ui::common::PngFile(three[2]));
  EXPECT_EQ(Names(data->urls()), QStringList{QStringLiteral("DaubrixImage3.png")});

  // None that is a picture, and too many: no drag, and the files of the last one stay.
  const std::vector<ui::common::ShownPicture> none(2);
  EXPECT_EQ(ui::common::PicturesMimeData(2, from(none)), nullptr);
  // Counts the callback's calls; it must stay 0, which shows that the refusal rests on the count
  // alone, before a picture is asked for.
  int asked = 0;
  EXPECT_EQ(ui::common::PicturesMimeData(ui::common::kMostDraggedPictures + 1,
                                         [&](std::int32_t) {
                                           ++asked;
                                           return three[0];
                                         }),
            nullptr);
  EXPECT_EQ(asked, 0) << "nothing is made of a drag that is refused";
  EXPECT_EQ(ui::common::PicturesMimeData(0, from(none)), nullptr);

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
    int pictures;
  } cases[] = {{"normal end", 0, 1},         {"SIGTERM", SIGTERM, 1},
               {"SIGINT", SIGINT, 1},        {"SIGHUP", SIGHUP, 1},
               {"many, normal end", 0, 250}, {"many, SIGTERM", SIGTERM, 250}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new empty directory for each case, so whatever the listing finds at the end was left by
    // this child.
    fixture::TempDir temp;
    const std::string tempPath = temp.Path();
    const int signal = c.signal;
    const int pictures = c.pictures;
    // The report tells the endings apart: no value when a signal ended the child, an empty string
    // after a plain exit, and a text when the drag itself failed. A failure text fails both kinds
    // of case.
    const std::optional<std::string> report =
        fixture::ReportFromChild([&picture, tempPath, signal, pictures] {
          ::setenv("TMPDIR", tempPath.c_str(), 1);
          std::unique_ptr<QMimeData> data(
              pictures == 1 ? ui::common::PictureMimeData(picture, true)
                            : ui::common::PicturesMimeData(pictures, [&picture](std::int32_t k) {
                                ui::common::ShownPicture numbered = picture;
                                numbered.number = k + 1;
                                return numbered;
                              }));
          if (!data || data->urls().size() != pictures) return std::string("no file");
          if (!QFileInfo::exists(data->urls().front().toLocalFile()))
            return std::string("not written");
          // If the signal did not end the process, the exit below would produce an empty report
          // and the signal case would fail.
          if (signal != 0) ::raise(signal);
          // std::exit does not destroy local objects, so data is never deleted and the clean-up
          // cannot depend on its destructor.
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
  // Taken from Qt so that the cases follow the platform's setting. The limit is inclusive: with a
  // distance of 10, a move of 10 starts a drag and one of 9 does not.
  const int far = QApplication::startDragDistance();
  // sendEvent delivers before it returns, so started is up to date after each call.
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
    // One DragStarter serves all the cases, so the count is reset here and each case ends with a
    // release, leaving no press pending for the next.
    started = 0;
    send(QEvent::MouseButtonPress, c.press, c.button, c.button);
    // As in real mouse input, a move names no button of its own and reports the pressed one only
    // as held.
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
  // QImage comparison also requires equal formats, hence the conversion before comparing with the
  // pixels.
  EXPECT_EQ(ppm.convertToFormat(QImage::Format_RGB32), picture.pixels);
  // Readers in this process still get the picture.
  const QVariant image = data->imageData();
  EXPECT_EQ(image.typeName(), std::string("QImage"));
  EXPECT_EQ(qvariant_cast<QImage>(image).size(), picture.pixels.size());
  EXPECT_EQ(qvariant_cast<QImage>(image).convertToFormat(QImage::Format_RGB32), picture.pixels);
}

}  // namespace
