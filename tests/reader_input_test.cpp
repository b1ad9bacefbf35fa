// Keys, the mouse wheel, dropped files and what assistive technology is told: each key
// and wheel turn does what its button does, whichever control has the focus.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <QWheelEvent>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/reader_helpers.h"

namespace navigation = ui::reader::navigation;

namespace {

using readertest::Reader;
using readertest::SolidDatabase;

// What a person can tell of the window after a command.
struct Seen {
  int current;
  int firstVisible;
  // Copy of g_markedIndex, which is a global and not part of the window, so it has to be taken
  // before another reader changes it.
  int marked;
  QImage view;
  QImage strip;
  std::vector<std::string> dialogs;  // initial names of the file dialogs shown
  std::vector<std::string> messages;
};

// The initializer must follow the field order of Seen; `dialogs` starts empty and is filled below.
// The result holds copies, so it can be compared after the Reader has been destroyed.
Seen Look(const Reader& reader) {
  Seen seen{reader.dlg.Current(),  reader.dlg.FirstVisible(),
            g_markedIndex,         reader.View(),
            reader.Strip(),        {},
            reader.prompts.Texts()};
  for (const auto& d : reader.prompts.dialogs) seen.dialogs.push_back(d.initialName);
  return seen;
}

// A window on a database of `pictures`, shown and active, at picture `start`, with the
// focus on `focus`.
void Prepare(Reader& reader, const std::string& path, int start, int focus) {
  // The window is shown and activated before the focus is set, because Qt gives the keyboard focus
  // only to a widget in the active window.
  reader.dlg.show();
  QApplication::setActiveWindow(&reader.dlg);
  readertest::HandleEvents();
  reader.Open(path);
  // Steps through RunCommand and not through keys or buttons, so the starting position does not
  // depend on the input under test. `start` must be below the number of pictures to be reached.
  for (int k = 0; k < start; ++k) reader.dlg.RunCommand(&CReaderDlg::OnNextImage);
  // Drops the dialog that opening has shown, so that whatever is recorded later belongs to the
  // command under test.
  reader.prompts.Clear();
  reader.dlg.GetDlgItem(focus)->setFocus();
}

// Seven keys with four focused controls make 28 pairs. In each pair one fresh window gets a click
// and another the key, and the two snapshots must match. No positions are written down here: the
// button is the reference.
TEST(ReaderKeys, EachKeyDoesWhatItsButtonDoesWhereverTheFocusIs) {
  struct Row {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int button;
  };
  const Row rows[] = {
      {"Right", Qt::Key_Right, Qt::NoModifier, IDC_NEXT_IMAGE},
      {"Left", Qt::Key_Left, Qt::NoModifier, IDC_PREV_IMAGE},
      {"Page Down", Qt::Key_PageDown, Qt::NoModifier, IDC_STRIP_RIGHT},
      {"Page Up", Qt::Key_PageUp, Qt::NoModifier, IDC_STRIP_LEFT},
      {"Ctrl+O", Qt::Key_O, Qt::ControlModifier, IDC_OPEN_DB},
      {"Ctrl+S", Qt::Key_S, Qt::ControlModifier, IDC_SAVE_IMAGE},
      {"Ctrl+Shift+S", Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier, IDC_SAVE_ALL},
  };
  const int focuses[] = {IDOK, IDC_STRIP, IDC_NEXT_IMAGE, IDC_OPEN_DB};
  fixture::TempDir dir;
  // Thirty pictures and a start at 12 leave room in both directions. From picture 0, Left and Page
  // Up could match their buttons by doing nothing.
  const std::string path = dir.Write("db.PDB", SolidDatabase(30));
  for (const Row& row : rows) {
    for (int focus : focuses) {
      SCOPED_TRACE(testing::Message() << row.name << ", focus on control " << focus);
      Seen byButton, byKey;
      {
        // The inner blocks end the first reader's life before the second one starts, so only one
        // window is active and g_markedIndex serves one reader at a time.
        Reader reader;
        Prepare(reader, path, 12, focus);
        qobject_cast<QAbstractButton*>(reader.dlg.GetDlgItem(row.button))->click();
        byButton = Look(reader);
      }
      {
        Reader reader;
        Prepare(reader, path, 12, focus);
        // Sent to the focused control, as a real keyboard would do, so a control that swallowed
        // the key would make the row fail.
        QTest::keyClick(reader.dlg.GetDlgItem(focus), row.key, row.modifiers);
        byKey = Look(reader);
        EXPECT_TRUE(reader.dlg.isVisible());
        // By default Qt's buttons move the focus on arrow keys. Here it must stay where it was, or
        // the next key would reach another control.
        EXPECT_EQ(QApplication::focusWidget(), reader.dlg.GetDlgItem(focus));
      }
      EXPECT_EQ(byKey.current, byButton.current);
      EXPECT_EQ(byKey.firstVisible, byButton.firstVisible);
      EXPECT_EQ(byKey.marked, byButton.marked);
      EXPECT_TRUE(byKey.view == byButton.view);
      EXPECT_TRUE(byKey.strip == byButton.strip);
      // No answer is queued for these dialogs, so the fake cancels them and only the proposed
      // names are compared. At picture 12, Save Image proposes DaubrixImage13 and Save All
      // DaubrixImage, which tells the two commands apart.
      EXPECT_EQ(byKey.dialogs, byButton.dialogs);
      EXPECT_EQ(byKey.messages, byButton.messages);
    }
  }
}

TEST(ReaderKeys, HomeAndEndGoToTheEndsAndCentreTheStripAsNextDoes) {
  struct Row {
    Qt::Key key;
    int pictures;
    int start;
    int current;
    int firstVisible;
  };
  // The strip shows nine thumbnails, so its last position is 30 - 9 = 21, and End selects picture
  // 29. Five pictures fit into the strip at once, so it stays at 0.
  const Row rows[] = {
      {Qt::Key_End, 30, 0, 29, 21}, {Qt::Key_Home, 30, 20, 0, 0},  {Qt::Key_End, 5, 0, 4, 0},
      {Qt::Key_Home, 5, 3, 0, 0},   {Qt::Key_End, 30, 27, 29, 21},  // already in the strip: it
                                                                    // stays
  };
  fixture::TempDir dir;
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.pictures << " pictures from " << row.start);
    const std::string path = dir.Write("db.PDB", SolidDatabase(row.pictures));
    Reader reader;
    Prepare(reader, path, row.start, IDOK);
    QTest::keyClick(reader.dlg.GetDlgItem(IDOK), row.key);
    EXPECT_EQ(reader.dlg.Current(), row.current);
    EXPECT_EQ(reader.dlg.FirstVisible(), row.firstVisible);
    EXPECT_EQ(g_markedIndex, row.current);
    EXPECT_TRUE(readertest::ViewShows(
        reader, readertest::PaletteColor(readertest::SolidIndex(row.current))));
    // The last argument is the selected slot: after End on 30 pictures it is 29 - 21 = 8, the last
    // of the nine.
    EXPECT_TRUE(readertest::StripShows(reader, row.pictures, row.firstVisible,
                                       row.current - row.firstVisible));
    EXPECT_TRUE(reader.prompts.messages.empty());
  }
}

TEST(ReaderKeys, WithoutADatabaseTheKeysDoNothingAndSpaceStillPressesTheFocusedButton) {
  Reader reader;
  reader.dlg.show();
  QApplication::setActiveWindow(&reader.dlg);
  QWidget* where = reader.dlg.GetDlgItem(IDC_WHERE_IMAGES);
  where->setFocus();
  for (Qt::Key key :
       {Qt::Key_Right, Qt::Key_Left, Qt::Key_Home, Qt::Key_End, Qt::Key_PageDown, Qt::Key_PageUp}) {
    QTest::keyClick(where, key);
  }
  // With no pictures, End must stay at 0 and not go to the count minus one, which would be -1.
  EXPECT_EQ(reader.dlg.Current(), 0);
  EXPECT_EQ(reader.dlg.FirstVisible(), 0);
  EXPECT_TRUE(reader.prompts.messages.empty());
  // Space presses whichever button has the focus. The caption below belongs to `where`, so this
  // also shows that none of the six keys moved the focus away.
  QTest::keyClick(where, Qt::Key_Space);
  ASSERT_EQ(reader.prompts.messages.size(), 1u);
  EXPECT_EQ(reader.prompts.messages[0].caption, "Where can I find my Daubrix-PRO images?");
}

// `at` is in the coordinates of `over`. The pixel delta is left empty, so the turn is carried by
// the angle delta alone. sendEvent delivers before it returns, and Qt passes a wheel event that
// the widget does not accept on to its parent.
void Wheel(QWidget* over, QPoint at, QPoint angle) {
  QWheelEvent event(QPointF(at), QPointF(over->mapToGlobal(at)), QPoint(), angle, Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(over, &event);
}

TEST(ReaderWheel, NotchesStepTheStripOrThePictureUnderThePointer) {
  struct Row {
    const char* name;
    bool overStrip;
    std::vector<int> turns;  // angle deltas, one event each
    int current;
    int firstVisible;
  };
  // A notch is 120 units, negative toward the user. Over the strip it moves by 8, up to 30 - 9 =
  // 21, so three notches go to 8, 16 and 21. Over the large view it moves by one picture. Four
  // turns of -40 make -160, one notch with -40 kept; three of -60 make -180, again one notch.
  const Row rows[] = {
      {"one notch toward the user over the strip", true, {-120}, 0, 8},
      {"two notches, then one back", true, {-120, -120, 120}, 0, 8},
      {"high resolution: steps only at whole notches", true, {-40, -40, -30}, 0, 0},
      {"high resolution: the remainder is kept", true, {-40, -40, -40, -40}, 0, 8},
      {"one event of three notches", true, {-360}, 0, 21},
      {"over the large view: next pictures", false, {-120, -120, -120}, 3, 0},
      {"over the large view: back again", false, {-240, 120}, 1, 0},
      {"over the large view, in halves", false, {-60, -60, -60}, 1, 0},
  };
  fixture::TempDir dir;
  const std::string path = dir.Write("db.PDB", SolidDatabase(30));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row gets a new reader, so no remainder is carried from one row into the next.
    Reader reader;
    Prepare(reader, path, 0, IDOK);
    for (int turn : row.turns) {
      if (row.overStrip) {
        Wheel(reader.dlg.Strip(), QPoint(300, 30), QPoint(0, turn));
      } else {
        // The frame around the large view lies over it: the event comes through it.
        QWidget* over = reader.dlg.childAt(QPoint(150, 140));
        ASSERT_NE(over, nullptr);
        // childAt takes a point of the dialog, but Wheel expects one of the widget it was given,
        // so the same point is converted.
        Wheel(over, over->mapFrom(&reader.dlg, QPoint(150, 140)), QPoint(0, turn));
      }
    }
    EXPECT_EQ(reader.dlg.Current(), row.current);
    EXPECT_EQ(reader.dlg.FirstVisible(), row.firstVisible);
    EXPECT_TRUE(reader.prompts.messages.empty());
  }
}

TEST(ReaderWheel, ElsewhereTheWheelDoesNothing) {
  fixture::TempDir dir;
  Reader reader;
  // Picture 3 of 30 has room to move, so a notch handled by mistake would show: picture 4 instead
  // of 3, or the strip at 8 instead of 0.
  Prepare(reader, dir.Write("db.PDB", SolidDatabase(30)), 3, IDOK);
  Wheel(reader.dlg.GetDlgItem(IDC_OPEN_DB), QPoint(5, 5), QPoint(0, -120));
  Wheel(&reader.dlg, QPoint(600, 200), QPoint(0, -120));
  EXPECT_EQ(reader.dlg.Current(), 3);
  EXPECT_EQ(reader.dlg.FirstVisible(), 0);
}

// The delta is added to the remainder, whole notches of 120 are returned and the rest stays in the
// first argument. The division rounds toward zero: -100 - 40 = -140 gives -1 and -20, not -2 and
// 100. Turning back uses up the remainder: 50 - 80 leaves -30 and no notch.
TEST(Navigation, WheelNotchesKeepTheirRemainder) {
  struct Row {
    int remainder, delta, notches, left;
  } rows[] = {{0, 120, 1, 0},   {0, -120, -1, 0}, {0, 60, 0, 60},    {60, 60, 1, 0},
              {100, 260, 3, 0}, {0, 250, 2, 10},  {50, -80, 0, -30}, {-100, -40, -1, -20}};
  for (const Row& row : rows) {
    // WheelNotches changes its first argument, so it gets a copy and the row keeps the starting
    // value for the failure text.
    int remainder = row.remainder;
    EXPECT_EQ(navigation::WheelNotches(remainder, row.delta), row.notches)
        << row.remainder << " + " << row.delta;
    EXPECT_EQ(remainder, row.left) << row.remainder << " + " << row.delta;
  }
}

// Whether the window takes a drag of `urls` (or of plain text, when empty).
bool TakesDrag(CReaderDlg& dlg, const QList<QUrl>& urls) {
  QMimeData data;
  // The text is a plausible file name, which checks that a name without a URL is not enough.
  if (urls.isEmpty())
    data.setText(QStringLiteral("DaubrixProImagesHR.PDB"));
  else
    data.setUrls(urls);
  QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&dlg, &enter);
  return enter.isAccepted();
}

void Drop(CReaderDlg& dlg, const QList<QUrl>& urls) {
  // Destroyed when Drop returns, while the window opens the file in a later event, so the handler
  // has to copy the path out during the drop.
  QMimeData data;
  data.setUrls(urls);
  QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  // Qt hands a drop only to the target of a drag it runs itself: straight to the window.
  static_cast<QObject&>(dlg).event(&drop);
}

QUrl Local(const std::string& path) { return QUrl::fromLocalFile(QString::fromStdString(path)); }

TEST(ReaderDrop, OnlyOneLocalRegularFileIsTakenWhileDragging) {
  fixture::TempDir dir;
  const std::string db = dir.Write("db.PDB", SolidDatabase(3));
  const std::string other = dir.Write("other.PDB", SolidDatabase(3));
  const std::string fifo = dir.File("fifo.PDB");
  // Opening a FIFO for reading can block until something writes to it, so it has to be refused by
  // its type, without being opened.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::filesystem::create_directory(dir.File("folder"));
  struct Row {
    const char* name;
    QList<QUrl> urls;
    bool taken;
  };
  const Row rows[] = {
      {"one database file", {Local(db)}, true},
      {"a folder", {Local(dir.File("folder"))}, false},
      {"a FIFO", {Local(fifo)}, false},
      {"a device", {Local("/dev/null")}, false},
      {"a missing file", {Local(dir.File("missing.PDB"))}, false},
      {"two files", {Local(db), Local(other)}, false},
      {"a remote address",
       {QUrl(QStringLiteral("https://daubrix.example/DaubrixProImagesHR.PDB"))},
       false},
      {"plain text", {}, false},
  };
  Reader reader;
  for (const Row& row : rows) {
    EXPECT_EQ(TakesDrag(reader.dlg, row.urls), row.taken) << row.name;
  }
  // A refused drop changes nothing.
  Drop(reader.dlg, {Local(db), Local(other)});
  Drop(reader.dlg, {Local(dir.File("folder"))});
  // A dropped file is opened from the event loop, so pending events have to run before an empty
  // path proves that nothing was opened.
  readertest::HandleEvents();
  EXPECT_EQ(reader.dlg.Database().GetPath(), "");
  EXPECT_TRUE(reader.prompts.messages.empty());
}

TEST(ReaderDrop, ADroppedFileOpensAsIfChosenInOpenImages) {
  fixture::TempDir dir;
  const std::string first = dir.Write("first.PDB", SolidDatabase(12));
  // The second argument shifts the colours: picture 3 of this file is checked as SolidIndex(20 +
  // 3), not as SolidIndex(3), which tells it from the first file's.
  const std::string second = dir.Write("second.PDB", SolidDatabase(4, 20));
  Reader reader;
  reader.dlg.show();
  readertest::HandleEvents();
  reader.Open(first);
  // Ten steps put the position at 10, beyond the second file's last index, 3.
  for (int k = 0; k < 10; ++k) reader.dlg.RunCommand(&CReaderDlg::OnNextImage);
  reader.prompts.Clear();
  Drop(reader.dlg, {Local(second)});
  readertest::HandleEvents();
  EXPECT_EQ(reader.dlg.Database().GetPath(), second);
  EXPECT_EQ(reader.dlg.ImageCount(), 4);
  // The carried-over position is brought inside the new file, as Open Images does.
  EXPECT_EQ(reader.dlg.Current(), 3);
  EXPECT_TRUE(readertest::ViewShows(reader, readertest::PaletteColor(readertest::SolidIndex(23))));
  EXPECT_TRUE(reader.prompts.messages.empty());
  EXPECT_TRUE(reader.prompts.dialogs.empty());

  // Gone between the drop and the open: the reader's own message, once.
  const std::string gone = dir.Write("gone.PDB", SolidDatabase(3));
  Drop(reader.dlg, {Local(gone)});
  // Removed after the drop was taken but before events run, so the check made during the drop
  // still finds the file and only the open fails.
  std::filesystem::remove(gone);
  readertest::HandleEvents();
  EXPECT_EQ(reader.prompts.Texts(), std::vector<std::string>{"file not found."});
  // The failed open leaves no database at all: the four pictures of the second file are gone too.
  EXPECT_EQ(reader.dlg.ImageCount(), 0);
}

QString NameOf(QWidget* widget) {
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
  // Without an accessible interface the result is "(none)", which matches no expected name, so the
  // check fails instead of dereferencing null.
  return accessible ? accessible->text(QAccessible::Name) : QStringLiteral("(none)");
}

TEST(ReaderAccessibility, TheViewsSayWhichPicturesTheyShow) {
  fixture::TempDir dir;
  Reader reader;
  reader.dlg.show();
  readertest::HandleEvents();
  QWidget* view = reader.dlg.ClientArea();
  QWidget* strip = reader.dlg.Strip();
  EXPECT_EQ(NameOf(view), "No database open");
  EXPECT_EQ(NameOf(strip), "No database open");

  reader.Open(dir.Write("db.PDB", SolidDatabase(12)));
  EXPECT_EQ(NameOf(view), "Picture 1 of 12");
  EXPECT_EQ(NameOf(strip), "Thumbnails of pictures 1 to 9 of 12");
  reader.dlg.RunCommand(&CReaderDlg::OnNextImage);
  reader.dlg.RunCommand(&CReaderDlg::OnNextImage);
  EXPECT_EQ(NameOf(view), "Picture 3 of 12");
  reader.dlg.RunCommand(&CReaderDlg::OnStripRight);
  // The strip would step by 8 but stops at 12 - 9 = 3, which is picture 4 when counted from 1.
  EXPECT_EQ(NameOf(strip), "Thumbnails of pictures 4 to 12 of 12");
  reader.dlg.RunCommand(&CReaderDlg::OnLastImage);
  EXPECT_EQ(NameOf(view), "Picture 12 of 12");

  // Failing to open a file also closes the one that was open, and both names must follow, or a
  // screen reader would go on announcing picture 12 of 12.
  reader.Open(dir.File("missing.PDB"));
  EXPECT_EQ(NameOf(view), "No database open");
  EXPECT_EQ(NameOf(strip), "No database open");
}

}  // namespace
