// The overview inside the program: opened with G on the reader's picture, it shows a
// picture in the reader on Enter and a double click, follows the reader, names its items
// for assistive technology, marks pictures it cannot read or that are cut short, saves
// the selected pictures through the reader's write path and keeps its thumbnails
// within their budget.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QToolTip>
#include <filesystem>
#include <map>
#include <memory>

#include "tests/support/reader_helpers.h"
#include "ui/common/clipboard_drag.h"
#include "ui/common/export_formats.h"
#include "ui/common/shown_picture.h"
#include "ui/overview/overview_window.h"
#include "ui/reader/reader_overview.h"

namespace {

using readertest::HandleEvents;
using readertest::PaletteColor;
using readertest::Reader;
using readertest::SolidIndex;

// Pictures are numbered from zero in the code and from one in titles, item names and file names,
// so index 56 is "Picture 57".
constexpr int kPictures = 120;
constexpr int kUnreadable = 9;  // zero-based: "Picture 10"
// Few enough bytes that the cut stays inside the last picture: item 119 is still expected to carry
// its plain name, without "cut short".
constexpr std::size_t kCutBy = 1000;

// 120 solid pictures; picture 10's entry points where no file can reach, the last picture
// misses its last 1000 bytes.
fixture::Bytes TestDatabase() {
  // The colours repeat every 25 pictures, so neighbours always differ and index i is recognised by
  // SolidIndex(i % 25); index 56, for example, has the colour of index 6.
  fixture::DatabaseBuilder builder;
  for (int i = 0; i < kPictures; ++i) builder.AddPicture(fixture::SolidPicture(SolidIndex(i % 25)));
  // Each picture takes two record entries, so picture n starts at entry 2 * n: entry 18 for index
  // 9. The offset 0x80000000 is 2 GiB, far past the end of this file.
  builder.Entry(2 * kUnreadable, 0x80000000u);
  // The first Build only measures the full length. The cut has to be given as a length to keep, so
  // it can be set only once that is known, and the second Build then returns the shortened file.
  const std::size_t whole = builder.Build().size();
  builder.TruncateTo(whole - kCutBy);
  return builder.Build();
}

// The search goes through the dialog's child objects and gives null if there is no such child.
// OpenWithG uses the result without a check, so the dialog must already own its hook.
ui::reader::ReaderOverview* HookOf(CReaderDlg& dlg) {
  return dlg.findChild<ui::reader::ReaderOverview*>();
}

// The key goes to the reader's dialog, not to the overview. The events are handled before the
// window is asked for, and callers assert that it is not null before using it.
ui::overview::OverviewWindow* OpenWithG(Reader& reader) {
  QTest::keyClick(&reader.dlg, Qt::Key_G);
  HandleEvents();
  return HookOf(reader.dlg)->Overview();
}

// The viewport once every thumbnail in view is made.
QImage Settled(ui::overview::OverviewWindow& window) {
  // Waiting for the work is not enough by itself: the events handled afterwards can bring finished
  // thumbnails into the view and lead to further requests. The two steps therefore alternate for a
  // fixed 20 rounds instead of testing for an end.
  for (int round = 0; round < 20; ++round) {
    window.ThumbnailCache().WaitForWork();
    HandleEvents();
  }
  // One fixed pixel format lets callers compare colours without regard to the format the grab came
  // in.
  return window.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The whole name must match, so "Picture 10" does not find an item called "Picture 10, cannot be
// read". Null means that the viewport has no accessible interface or that no child bears the name.
QAccessibleInterface* ItemNamed(ui::overview::OverviewWindow& window, const QString& name) {
  QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(window.viewport());
  if (!grid) return nullptr;
  for (int i = 0; i < grid->childCount(); ++i) {
    QAccessibleInterface* item = grid->child(i);
    if (item && item->text(QAccessible::Name) == name) return item;
  }
  return nullptr;
}

// The order of the members matters: `path` is written into `dir`, so `dir` must be initialised
// first. Destruction runs the other way, so the reader is gone before the directory it reads from.
struct OverviewTest : ::testing::Test {
  fixture::TempDir dir;
  std::string path = dir.Write("DaubrixProImagesHR.PDB", TestDatabase());
  Reader reader;
  void SetUp() override {
    reader.dlg.show();
    reader.Open(path);
    HandleEvents();
  }
};

TEST_F(OverviewTest, GOpensOnTheReadersPictureAndEnterShowsTheChosenOne) {
  // Index 4 is neither the first nor the last picture, so an overview that simply started at the
  // beginning would fail the selection check below.
  reader.dlg.RunCommand([this] { reader.dlg.OnShowPicture(4); });
  ui::overview::OverviewWindow* window = OpenWithG(reader);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->windowTitle(),
            QStringLiteral("All pictures — 120 pictures — DaubrixProImagesHR.PDB"));
  EXPECT_EQ(window->Selected().Selected(), (std::vector<std::int32_t>{4}));

  QTest::keyClick(window, Qt::Key_Down);
  // The column count is taken from the live grid because it depends on the layout. With 6 columns,
  // say, Down leads from index 4 to index 10.
  const std::int32_t below = 4 + window->CurrentGrid().columns;
  EXPECT_EQ(window->Selected().Focus(), below);
  EXPECT_EQ(reader.dlg.Current(), 4);  // moving the selection shows nothing yet
  QTest::keyClick(window, Qt::Key_Return);
  HandleEvents();
  EXPECT_EQ(reader.dlg.Current(), below);
  EXPECT_TRUE(readertest::ViewShows(reader, PaletteColor(SolidIndex(below % 25))));

  // The reader steps: the selection follows and stays in view.
  reader.dlg.RunCommand(&CReaderDlg::OnLastImage);
  HandleEvents();
  EXPECT_EQ(window->Selected().Selected(), (std::vector<std::int32_t>{kPictures - 1}));
  EXPECT_TRUE(window->viewport()->rect().contains(window->CellRect(kPictures - 1)));

  QTest::keyClick(window, Qt::Key_Escape);
  EXPECT_FALSE(window->isVisible());
}

TEST_F(OverviewTest, TheItemPicture57IsFoundAndADoubleClickOnItShowsIt) {
  ui::overview::OverviewWindow* window = OpenWithG(reader);
  ASSERT_NE(window, nullptr);
  window->resize(700, 500);
  HandleEvents();
  // The item is looked up before any scrolling and used again after it, so its rectangle and state
  // must be worked out when asked for, not when the item was found.
  QAccessibleInterface* item = ItemNamed(*window, QStringLiteral("Picture 57"));
  ASSERT_NE(item, nullptr);
  // Scrolled into view, its middle is double-clicked.
  QTest::keyClick(window, Qt::Key_End);
  // CellRect is relative to the viewport, so adding the scroll value gives the position within the
  // whole grid. With a top of -300 at scroll value 2000 the cell lies at 1700; scrolling to 1690
  // puts it 10 pixels below the upper edge.
  window->verticalScrollBar()->setValue(window->CellRect(56).top() +
                                        window->verticalScrollBar()->value() - 10);
  HandleEvents();
  // Accessible rectangles are in screen coordinates, while the mouse event needs viewport
  // coordinates.
  const QPoint middle = window->viewport()->mapFromGlobal(item->rect().center());
  ASSERT_TRUE(window->viewport()->rect().contains(middle));
  QTest::mouseDClick(window->viewport(), Qt::LeftButton, Qt::NoModifier, middle);
  HandleEvents();
  EXPECT_EQ(reader.dlg.Current(), 56);
  EXPECT_TRUE(readertest::ViewShows(reader, PaletteColor(SolidIndex(56 % 25))));
  EXPECT_TRUE(item->state().selected);
}

TEST_F(OverviewTest, ThumbnailsShowThePicturesAndMarkTheUnreadableAndTheCutShort) {
  ui::overview::OverviewWindow* window = OpenWithG(reader);
  ASSERT_NE(window, nullptr);
  window->resize(1000, 800);
  HandleEvents();
  const QImage shot = Settled(*window);
  // These indexes avoid the unreadable picture, and each has a colour of its own, so a thumbnail
  // drawn in the wrong cell shows up.
  for (int i : {0, 3, 11}) {
    const QRect cell = window->CellRect(i);
    const QRect thumb(cell.x() + ui::overview::kThumbLeft, cell.y() + ui::overview::kThumbTop,
                      ui::overview::kThumbWidth, ui::overview::kThumbHeight);
    // The adjustment leaves the rightmost column and the bottom row of the thumbnail out of the
    // comparison.
    EXPECT_TRUE(
        readertest::AllPixels(shot, thumb.adjusted(0, 0, -1, -1), PaletteColor(SolidIndex(i % 25))))
        << "picture " << i + 1;
  }
  const QRect unreadable = window->CellRect(kUnreadable);
  // An area wholly of this grey would be a blank placeholder; at least one pixel must differ, as
  // it does when something is drawn on it.
  EXPECT_FALSE(readertest::AllPixels(
      shot,
      QRect(unreadable.x() + ui::overview::kThumbLeft, unreadable.y() + ui::overview::kThumbTop,
            ui::overview::kThumbWidth, ui::overview::kThumbHeight),
      QColor(0xe4, 0xe4, 0xe4)))
      << "the placeholder says something";

  EXPECT_NE(ItemNamed(*window, QStringLiteral("Picture 10, cannot be read")), nullptr);
  EXPECT_NE(ItemNamed(*window, QStringLiteral("Picture 120, cut short")), nullptr);
  EXPECT_NE(ItemNamed(*window, QStringLiteral("Picture 119")), nullptr);

  // The last cell has to be scrolled into view first, since the tooltip is asked for at a position
  // in the viewport.
  QTest::keyClick(window, Qt::Key_End);
  HandleEvents();
  const QRect last = window->CellRect(kPictures - 1);
  // The help event is sent directly, so the test need not hover and wait for Qt's tooltip delay.
  QHelpEvent tip(QEvent::ToolTip, last.center(), window->viewport()->mapToGlobal(last.center()));
  QApplication::sendEvent(window->viewport(), &tip);
  EXPECT_EQ(QToolTip::text(), QStringLiteral("cut short: %1 bytes missing").arg(kCutBy));
}

TEST_F(OverviewTest, ShiftAndCtrlPickThreeThatAreSavedAsTheReaderSavesThem) {
  ui::overview::OverviewWindow* window = OpenWithG(reader);
  ASSERT_NE(window, nullptr);
  // The reader is on index 0, which anchors the range; Shift+Right extends it to index 1. The
  // Ctrl+click then adds index 4 without dropping these two, which leaves a selection with a gap.
  QTest::keyClick(window, Qt::Key_Right, Qt::ShiftModifier);  // pictures 1 and 2
  const QPoint fifth = window->CellRect(4).center();
  QTest::mouseClick(window->viewport(), Qt::LeftButton, Qt::ControlModifier, fifth);
  ASSERT_EQ(window->Selected().Selected(), (std::vector<std::int32_t>{0, 1, 4}));

  const std::string out = dir.File("out");
  std::filesystem::create_directory(out);
  // Both answers are laid ready before the key press, because the save asks its questions while
  // the key is being handled.
  reader.prompts.AnswerDialog(out + "/pick", 1);  // PNG
  reader.prompts.AnswerMessage(platform::Answer::Ok);
  QTest::keyClick(window, Qt::Key_S, Qt::ControlModifier);
  HandleEvents();
  // The number in a file name is that of the picture, not its place in the selection: the third
  // file is pick5.png, not pick3.png.
  EXPECT_EQ(fixture::Listing(out), (std::set<std::string>{"pick1.png", "pick2.png", "pick5.png"}));
  ASSERT_FALSE(reader.prompts.messages.empty());
  EXPECT_EQ(reader.prompts.messages.back().text,
            "This will save 3 selected images as: pick1.png, ..., pick5.png. \n"
            "Files of the same names will be overwritten. \n\nProceed?");
  // The expected bytes come from the same picture and PNG functions the program offers, so the
  // files must match byte for byte and not merely look alike.
  for (int n : {0, 1, 4}) {
    const fixture::Bytes image = readertest::BitmapImage(path, n);
    const ui::common::ShownPicture picture = ui::common::MakeShownPicture(
        image.data(), static_cast<std::int32_t>(image.size()), n, kPictures);
    const QByteArray png = ui::common::PngFile(picture);
    const fixture::Bytes written =
        fixture::ReadFile(out + "/pick" + std::to_string(n + 1) + ".png");
    EXPECT_EQ(written, fixture::Bytes(png.begin(), png.end())) << "picture " << n + 1;
  }
}

TEST_F(OverviewTest, ADragHandsOutEverySelectedPictureAsFilesOrTheOnePressedOn) {
  ui::overview::OverviewWindow* window = OpenWithG(reader);
  ASSERT_NE(window, nullptr);
  window->resize(1000, 800);
  HandleEvents();
  // Index 0 is already selected when the overview opens, so three Ctrl+clicks make four selected
  // pictures. The unreadable one is among them on purpose.
  for (int n : {1, 4, kUnreadable}) {
    QTest::mouseClick(window->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      window->CellRect(n).center());
  }
  ASSERT_EQ(window->Selected().Selected(), (std::vector<std::int32_t>{0, 1, 4, kUnreadable}));
  auto pngOf = [this](int n) {
    const fixture::Bytes image = readertest::BitmapImage(path, n);
    return ui::common::PngFile(ui::common::MakeShownPicture(
        image.data(), static_cast<std::int32_t>(image.size()), n, kPictures));
  };
  // A plain press and a move far enough, as a drag starts; the offscreen platform ends
  // the drag at once, and the files stay until the next one.
  auto dragFrom = [window](int n, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    // The move goes 5 pixels beyond Qt's drag threshold, so it counts as a drag and not as an
    // unsteady click. As Qt has it, a move names no button of its own but lists the left one as
    // held, and the release lists none.
    const QPoint at = window->CellRect(n).center();
    const QPoint to = at + QPoint(QApplication::startDragDistance() + 5, 0);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at),
                      QPointF(window->viewport()->mapToGlobal(at)), Qt::LeftButton, Qt::LeftButton,
                      mods);
    QApplication::sendEvent(window->viewport(), &press);
    QMouseEvent move(QEvent::MouseMove, QPointF(to), QPointF(window->viewport()->mapToGlobal(to)),
                     Qt::NoButton, Qt::LeftButton, mods);
    QApplication::sendEvent(window->viewport(), &move);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(to),
                        QPointF(window->viewport()->mapToGlobal(to)), Qt::LeftButton, Qt::NoButton,
                        mods);
    QApplication::sendEvent(window->viewport(), &release);
    HandleEvents();
  };
  auto folderHolds = [] {
    // A file that cannot be opened is entered as "?", so it fails the comparison instead of
    // passing for an empty or absent file. Hidden files are listed too, so leftovers are noticed.
    std::map<QString, QByteArray> files;
    const QDir folder(ui::common::DragFolder());
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden)) {
      QFile file(folder.filePath(name));
      files[name] = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("?");
    }
    return files;
  };

  // From a selected picture: the selection stays and all of it that can be read goes.
  dragFrom(4);
  EXPECT_EQ(window->Selected().Selected(), (std::vector<std::int32_t>{0, 1, 4, kUnreadable}));
  // Four pictures are selected but only three files appear: index 9 cannot be read and is left out
  // without stopping the others.
  EXPECT_EQ(folderHolds(), (std::map<QString, QByteArray>{{"DaubrixImage1.png", pngOf(0)},
                                                          {"DaubrixImage2.png", pngOf(1)},
                                                          {"DaubrixImage5.png", pngOf(4)}}));
  // The caller owns the returned data, hence the unique_ptr.
  std::unique_ptr<QMimeData> data(window->DragData());
  ASSERT_NE(data, nullptr);
  QStringList urls;
  for (const QUrl& url : data->urls()) urls << url.toLocalFile();
  EXPECT_EQ(urls, (QStringList{ui::common::DragFolder() + "/DaubrixImage1.png",
                               ui::common::DragFolder() + "/DaubrixImage2.png",
                               ui::common::DragFolder() + "/DaubrixImage5.png"}));
  // Image data can hold only one picture, and it is the first of the selection, whereas the URLs
  // name all the files.
  EXPECT_EQ(data->data(QStringLiteral("image/png")), pngOf(0));

  // From one that is not selected: it alone is selected and dragged, the files before go.
  dragFrom(6);
  EXPECT_EQ(window->Selected().Selected(), (std::vector<std::int32_t>{6}));
  EXPECT_EQ(folderHolds(), (std::map<QString, QByteArray>{{"DaubrixImage7.png", pngOf(6)}}));

  // A Ctrl+press picks and drags nothing.
  dragFrom(8, Qt::ControlModifier);
  EXPECT_EQ(window->Selected().Selected(), (std::vector<std::int32_t>{6, 8}));
  // The file of the previous drag is still there and there is none for index 8, which shows that
  // no new drag began.
  EXPECT_EQ(folderHolds(), (std::map<QString, QByteArray>{{"DaubrixImage7.png", pngOf(6)}}));
  // The path is kept from before the removal, so the check looks at the very folder that was in
  // use.
  const QString folder = ui::common::DragFolder();
  ui::common::RemoveDragFolder();
  EXPECT_FALSE(QFileInfo::exists(folder));
}

TEST_F(OverviewTest, APictureThatCannotBeReadIsSaidOnceAndTheRestAreSaved) {
  ui::overview::OverviewWindow* window = OpenWithG(reader);
  ASSERT_NE(window, nullptr);
  // End and then Home bring the focus to index 0 wherever it was. Eight plain steps then lead to
  // index 8, and two with Shift extend the range over 9 and 10.
  QTest::keyClick(window, Qt::Key_End);
  QTest::keyClick(window, Qt::Key_Home);
  for (int k = 0; k < kUnreadable - 1; ++k) QTest::keyClick(window, Qt::Key_Right);
  QTest::keyClick(window, Qt::Key_Right, Qt::ShiftModifier);
  QTest::keyClick(window, Qt::Key_Right, Qt::ShiftModifier);  // pictures 9, 10 and 11
  ASSERT_EQ(window->Selected().Selected(),
            (std::vector<std::int32_t>{kUnreadable - 1, kUnreadable, kUnreadable + 1}));
  const std::string out = dir.File("out");
  std::filesystem::create_directory(out);
  reader.prompts.AnswerDialog(out + "/DaubrixImage", 0);  // Bitmap
  reader.prompts.AnswerMessage(platform::Answer::Ok);
  // Clearing drops the messages recorded so far, so the list compared below holds only those of
  // this save. The answers given just before must outlast it, as the save still needs them.
  reader.prompts.Clear();
  window->SaveSelected();
  HandleEvents();
  EXPECT_EQ(fixture::Listing(out),
            (std::set<std::string>{"DaubrixImage9.bmp", "DaubrixImage11.bmp"}));
  // The question counts all three pictures, the unreadable one included, and names just the first
  // and the last file. The failure is reported once, after it.
  EXPECT_EQ(reader.prompts.Texts(),
            (std::vector<std::string>{"This will save 3 selected images as: DaubrixImage9.bmp, "
                                      "..., DaubrixImage11.bmp. \nFiles of the same names will "
                                      "be overwritten. \n\nProceed?",
                                      "Can't Read Palm database."}));
  // Saved as a bitmap, the picture is written exactly as the database yields it. This one comes
  // after the unreadable picture, so it also shows that the save went on.
  EXPECT_EQ(fixture::ReadFile(out + "/DaubrixImage11.bmp"),
            readertest::BitmapImage(path, kUnreadable + 1));
}

TEST_F(OverviewTest, RightClicksOpenTheMenuOfWhatCanBeDoneThere) {
  // Only visible menus with this object name are read, so the window menu never counts. Each is
  // closed once read, so that the next right click starts with none open.
  auto menuTexts = [] {
    QStringList texts;
    for (QWidget* top : QApplication::topLevelWidgets()) {
      auto* menu = qobject_cast<QMenu*>(top);
      if (!menu || !menu->isVisible() || menu->objectName() != "ContextMenu") continue;
      for (QAction* action : menu->actions()) {
        if (!action->isSeparator()) texts << action->text();
      }
      menu->close();
    }
    return texts;
  };
  auto rightClick = [](QWidget* target, QPoint at) {
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
    QApplication::sendEvent(target, &event);
    HandleEvents();
  };
  const QStringList reader_items = {"Show in Picture Window\tF", "All Pictures\tG", "Copy\tCtrl+C",
                                    "Save Image…\tCtrl+S", "Save All Images…\tCtrl+Shift+S"};
  rightClick(reader.dlg.ClientArea(), QPoint(100, 100));
  EXPECT_EQ(menuTexts(), reader_items);
  rightClick(reader.dlg.Strip(), QPoint(30, 30));
  EXPECT_EQ(menuTexts(), reader_items);
  // Beside the large view the window menu opens, as before.
  rightClick(reader.dlg.ClientArea(), QPoint(550, 250));
  EXPECT_TRUE(menuTexts().isEmpty());
  // The window menu is checked through its own accessor, since menuTexts passes over it, and is
  // hidden by hand for the same reason.
  EXPECT_TRUE(reader.dlg.GetSystemMenu()->Menu()->isVisible());
  reader.dlg.GetSystemMenu()->Menu()->hide();

  ui::overview::OverviewWindow* window = OpenWithG(reader);
  ASSERT_NE(window, nullptr);
  rightClick(window->viewport(), window->CellRect(2).center());
  // A right click on a picture outside the selection selects that one alone, so the menu's
  // commands apply to the picture under the pointer.
  EXPECT_EQ(window->Selected().Selected(), (std::vector<std::int32_t>{2}));
  // Here Ctrl+S belongs to the selected pictures, so "Save Image…" is listed without the shortcut
  // it has in the reader.
  EXPECT_EQ(
      menuTexts(),
      (QStringList{"Show in Picture Window\tF", "All Pictures\tG", "Copy\tCtrl+C", "Save Image…",
                   "Save All Images…\tCtrl+Shift+S", "Save Selected Pictures…\tCtrl+S"}));
}

TEST_F(OverviewTest, ItsSizeIsRememberedForTheNextRun) {
  ui::overview::OverviewWindow* window = OpenWithG(reader);
  ASSERT_NE(window, nullptr);
  // An uneven size is hardly one the window would take by itself, so finding it again means that
  // it was stored.
  window->resize(613, 457);
  HandleEvents();
  window->close();
  // A second reader in the same process stands for the next run. The first one still exists, so
  // the size must have been stored by the time its overview closed, not when the reader is
  // destroyed.
  Reader next;
  next.dlg.show();
  next.Open(path);
  HandleEvents();
  ui::overview::OverviewWindow* again = OpenWithG(next);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->size(), QSize(613, 457));
}

TEST(Overview, ANonDatabaseShowsTheReadersMessageNotAnEmptyGrid) {
  fixture::TempDir dir;
  // Forty bytes are fewer than the 78 of a Palm database header, so the file cannot be taken for a
  // database.
  const std::string path = dir.Write("notes.PDB", fixture::Bytes(40, 'x'));
  Reader reader;
  reader.dlg.show();
  reader.Open(path);
  HandleEvents();
  ui::overview::OverviewWindow* window = OpenWithG(reader);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->CurrentGrid().count, 0);
  EXPECT_EQ(window->Message(), QStringLiteral("Can't Read Palm database."));

  // A database opened while it is open replaces the message by its grid.
  const std::string good = dir.Write("DaubrixProImagesHR.PDB", readertest::SolidDatabase(4));
  reader.Open(good);
  HandleEvents();
  EXPECT_EQ(window->CurrentGrid().count, 4);
  EXPECT_TRUE(window->Message().isEmpty());
  // And a file that is none brings the message back.
  reader.Open(path);
  HandleEvents();
  EXPECT_EQ(window->CurrentGrid().count, 0);
  EXPECT_EQ(window->Message(), QStringLiteral("Can't Read Palm database."));
}

TEST(Overview, ThumbnailsStayWithinTheirBudgetThroughThreeThousandPictures) {
  fixture::TempDir dir;
  // 3000 pictures over five distinct ones.
  fixture::DatabaseBuilder builder;
  builder.RecordCount(6000);
  // The pixel data follows the 78-byte header, 8 bytes for each of the 6000 record entries and 2
  // more bytes: 78 + 48000 + 2 = 48080.
  const std::uint32_t data = 78 + 8 * 6000 + 2;
  for (std::uint32_t k = 0; k < 5; ++k) {
    builder.Put(data + k * static_cast<std::uint32_t>(fixture::kPictureBytes),
                fixture::SolidPicture(SolidIndex(k)));
  }
  for (std::uint32_t n = 0; n < 3000; ++n) {
    // Many entries share one stored picture, which keeps the file small: n = 7 sets entry 14 to
    // the third picture, as 7 % 5 is 2. The grid still has 3000 separate items to make thumbnails
    // for.
    builder.Entry(2 * n, data + (n % 5) * static_cast<std::uint32_t>(fixture::kPictureBytes));
  }
  const std::string path = dir.Write("DaubrixProImagesHR.PDB", builder.Build());
  Reader reader;
  reader.dlg.show();
  reader.Open(path);
  HandleEvents();
  ui::overview::OverviewWindow* window = OpenWithG(reader);
  ASSERT_NE(window, nullptr);
  window->resize(1000, 800);
  std::size_t most = 0;
  // The start value -1 is no picture, so the loop runs at least once. It ends when Page Down no
  // longer moves the focus, which is at the bottom of the grid.
  for (std::int32_t before = -1; window->Selected().Focus() != before;) {
    before = window->Selected().Focus();
    QTest::keyClick(window, Qt::Key_PageDown);
    // Called for its waiting alone; the image is dropped. The size is read after each page has
    // settled, so `most` is the highest of these readings.
    Settled(*window);
    most = std::max(most, window->ThumbnailCache().Bytes());
  }
  // Rows are compared, not indexes, because Page Down may reach the last row in a column other
  // than that of the last picture. With 7 columns that row is 2999 / 7 = 428.
  EXPECT_EQ(window->Selected().Focus() / window->CurrentGrid().columns,
            2999 / window->CurrentGrid().columns);
  // Without this a cache that stored nothing would pass the budget check.
  EXPECT_GT(most, 0u);
  EXPECT_LE(most, window->ThumbnailCache().Budget());
  // The limit is 16 MiB. At 80 x 64 pixels of four bytes, 3000 thumbnails would need 61,440,000
  // bytes, so keeping them all could not pass.
  EXPECT_LT(window->ThumbnailCache().Budget(), std::size_t{16} << 20);
}

}  // namespace
