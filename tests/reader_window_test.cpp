// The reader window itself: template, geometry, stacking and tab order, faces, keys,
// the help message, the window menu, the artwork.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <functional>

#include "platform/qt_window_menu.h"
#include "tests/support/reader_helpers.h"
#include "ui/about/about_dlg.h"
#include "ui/controls/button.h"

namespace {

using readertest::Reader;

// One expected control of the template. Index 12, the drop-down list, has no row because its
// height is left unchecked; the other 18 of the 19 controls have one. Pixels divide back into
// dialog units: the strip's width of 675 is 450 units at 1.5 pixels each.
struct Placement {
  const char* what;
  int index;  // in template order
  // Five rows share IDC_STATIC, so an id alone does not identify a control; the index does.
  int id;
  QRect pixels;
};

// Template 102 at 1.5 x 1.625 pixels per dialog unit, halves rounded up.
const Placement kPlacements[] = {
    {"strip", 0, IDC_STRIP, QRect(36, 276, 675, 68)},
    {"strip left", 1, IDC_STRIP_LEFT, QRect(9, 276, 27, 68)},
    {"strip right", 2, IDC_STRIP_RIGHT, QRect(711, 276, 27, 68)},
    {"white backdrop", 3, IDC_STATIC, QRect(342, 10, 396, 93)},
    {"title banner, own size", 4, IDC_STATIC, QRect(342, 13, 254, 34)},
    {"open", 5, IDC_OPEN_DB, QRect(342, 107, 147, 34)},
    {"previous", 6, IDC_PREV_IMAGE, QRect(351, 237, 32, 33)},
    {"next", 7, IDC_NEXT_IMAGE, QRect(384, 237, 30, 33)},
    {"exit", 8, IDOK, QRect(653, 237, 86, 34)},
    {"etched frame", 9, IDC_STATIC, QRect(9, 10, 324, 260)},
    {"save all", 10, IDC_SAVE_ALL, QRect(342, 179, 147, 34)},
    {"save image", 11, IDC_SAVE_IMAGE, QRect(342, 143, 147, 34)},
    {"user label", 13, IDC_STATIC, QRect(632, 153, 29, 24)},
    {"about", 14, IDC_ABOUT, QRect(653, 202, 86, 34)},
    {"where images", 15, IDC_WHERE_IMAGES, QRect(492, 114, 246, 20)},
    {"download link", 16, IDC_DOWNLOAD_LINK, QRect(366, 55, 210, 23)},
    {"buy link", 17, IDC_BUY_LINK, QRect(366, 76, 263, 23)},
    {"logo, own size", 18, IDC_STATIC, QRect(629, 21, 100, 64)},
};

TEST(ReaderWindow, ClientAreaIsFixedAtTheReferenceScale) {
  Reader reader;
  EXPECT_EQ(reader.dlg.size(), QSize(746, 358));
  // Equal minimum and maximum sizes are what keep the user from resizing the window.
  EXPECT_EQ(reader.dlg.minimumSize(), QSize(746, 358));
  EXPECT_EQ(reader.dlg.maximumSize(), QSize(746, 358));
  EXPECT_EQ(reader.dlg.ClientArea()->geometry(), QRect(0, 0, 746, 358));
  EXPECT_EQ(reader.dlg.windowTitle(), QStringLiteral("Daubrix Zerevor Erivaz 1.0beta"));
}

TEST(ReaderWindow, ControlsSitWhereTheTemplatePutsThem) {
  Reader reader;
  const auto& controls = reader.dlg.TemplateControls();
  // The count has to hold before the loop and the fixed indexes 12 and 13 are used, so this check
  // stops the test on failure.
  ASSERT_EQ(controls.size(), 19u);
  for (const Placement& p : kPlacements) {
    SCOPED_TRACE(p.what);
    QWidget* control = controls[static_cast<std::size_t>(p.index)];
    if (p.id == IDC_DOWNLOAD_LINK || p.id == IDC_BUY_LINK) {
      // Link labels keep their corner and fit their size to their text.
      EXPECT_EQ(control->pos(), p.pixels.topLeft());
    } else {
      EXPECT_EQ(control->geometry(), p.pixels);
    }
    // GetDlgItem can be checked just for ids that belong to one control, which rules out the
    // shared IDC_STATIC.
    if (p.id != IDC_STATIC) {
      EXPECT_EQ(reader.dlg.GetDlgItem(p.id), control);
    }
  }
  // The hidden drop-down list keeps the template's position and width.
  QWidget* user = controls[12];
  EXPECT_EQ(reader.dlg.GetDlgItem(IDC_USER), user);
  EXPECT_EQ(user->geometry().topLeft(), QPoint(602, 132));
  EXPECT_EQ(user->width(), 117);
}

TEST(ReaderWindow, OnlyTheUserListAndItsLabelAreHidden) {
  Reader reader;
  const auto& controls = reader.dlg.TemplateControls();
  for (std::size_t i = 0; i < controls.size(); ++i) {
    SCOPED_TRACE(i);
    const bool hidden = i == 12 || i == 13;
    // isVisibleTo tells whether a control would show if the dialog did, so the answer does not
    // depend on the window being on screen.
    EXPECT_EQ(controls[i]->isVisibleTo(&reader.dlg), !hidden);
    // The two hidden controls must be enabled as well: they are hidden, not disabled.
    EXPECT_TRUE(controls[i]->isEnabled());
  }
  EXPECT_EQ(qobject_cast<QLabel*>(controls[13])->text(), QStringLiteral("User:"));
}

TEST(ReaderWindow, StackingFollowsTemplateOrderFirstOnTop) {
  Reader reader;
  const auto& controls = reader.dlg.TemplateControls();
  // children() lists siblings bottom first.
  std::vector<QWidget*> stack;
  for (QObject* child : reader.dlg.children()) {
    // Child windows of their own, such as menus, have no place in the stacking of the controls and
    // are left out.
    if (auto* w = qobject_cast<QWidget*>(child); w && !w->isWindow()) stack.push_back(w);
  }
  // A widget's height is its position in the bottom-first list, so a larger number lies nearer the
  // user.
  auto height = [&](QWidget* w) {
    return std::find(stack.begin(), stack.end(), w) - stack.begin();
  };
  // The client area has to be at the very bottom, or it would cover controls that are its
  // siblings.
  EXPECT_EQ(height(reader.dlg.ClientArea()), 0);
  // Each control must lie above the next one in the template. With the 19 controls and the client
  // area as the siblings, the heights run from 0 for the client area and 1 for the backdrop
  // through 2 for control 18 up to 19 for control 0.
  for (std::size_t i = 0; i + 1 < controls.size(); ++i) {
    if (i == 3) continue;  // the white backdrop lies under what it backs
    EXPECT_GT(height(controls[i]), height(controls[i + 1])) << "control " << i;
  }
  EXPECT_EQ(height(controls[3]), 1);
}

TEST(ReaderWindow, TabOrderFollowsTemplateOrder) {
  Reader reader;
  // The walk below skips widgets that are not visible, so without this call the list of ids would
  // stay empty.
  reader.dlg.show();
  std::vector<int> ids;
  QWidget* first = reader.dlg.GetDlgItem(IDC_STRIP);
  QWidget* w = first;
  // The focus chain is a ring, so the walk ends when it is back at the strip. The test comes after
  // the body because the first widget has to be counted too.
  do {
    // The chain also holds labels, hidden widgets and the dialog itself; this keeps what the Tab
    // key can stop at.
    if (w->isVisible() && (w->focusPolicy() & Qt::TabFocus) && w != &reader.dlg) {
      // A widget without the property yields 0, so a stray Tab stop shows up in the list and fails
      // the comparison.
      ids.push_back(w->property("dialogId").toInt());
    }
    w = w->nextInFocusChain();
  } while (w != first);
  const std::vector<int> expected = {
      IDC_STRIP, IDC_STRIP_LEFT, IDC_STRIP_RIGHT, IDC_OPEN_DB, IDC_PREV_IMAGE,  IDC_NEXT_IMAGE,
      IDOK,      IDC_SAVE_ALL,   IDC_SAVE_IMAGE,  IDC_ABOUT,   IDC_WHERE_IMAGES};
  EXPECT_EQ(ids, expected);
  // The first control that takes the focus has it.
  EXPECT_EQ(reader.dlg.focusWidget(), first);
}

TEST(ReaderWindow, FrameHasTitleAndCloseBoxButNoMinimiseOrMaximise) {
  Reader reader;
  const Qt::WindowFlags flags = reader.dlg.windowFlags();
  // The type bits are compared as a whole because Qt::Dialog includes the Qt::Window bit; a plain
  // test of that bit would pass for a dialog type too.
  EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Window);  // its own task-bar entry
  EXPECT_TRUE(flags & Qt::WindowTitleHint);
  EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
  EXPECT_FALSE(reader.dlg.windowIcon().isNull());
  // Equal cache keys mean that both icons share the same data, which is stricter than looking
  // alike.
  EXPECT_EQ(reader.dlg.OnQueryDragIcon().cacheKey(), reader.dlg.windowIcon().cacheKey());
}

// What one button must show and say. The bitmap is smaller than its button: Open is 147 x 34 in
// kPlacements around a face of 140 x 28.
struct Face {
  int button;
  int bitmap;
  QSize pixels;
  // Holds the mnemonic mark, as in "E&xit"; the accessible name has to come without it.
  const char* text;
  const char* name;
};

const Face kFaces[] = {
    // The arrows keep their texts; a screen reader says what they do.
    {IDC_PREV_IMAGE, IDB_PREV_IMAGE, QSize(27, 28), "<", "Previous picture"},
    {IDC_NEXT_IMAGE, IDB_NEXT_IMAGE, QSize(27, 28), ">", "Next picture"},
    {IDC_STRIP_RIGHT, IDB_STRIP_RIGHT, QSize(23, 64), ">", "Scroll thumbnails right"},
    {IDC_STRIP_LEFT, IDB_STRIP_LEFT, QSize(23, 64), "<", "Scroll thumbnails left"},
    {IDC_OPEN_DB, IDB_OPEN_DB, QSize(140, 28), "Open Images DB", "Open Images DB"},
    {IDC_SAVE_IMAGE, IDB_SAVE_IMAGE, QSize(140, 28), "Save Image", "Save Image"},
    {IDC_SAVE_ALL, IDB_SAVE_ALL, QSize(140, 28), "Save All Images", "Save All Images"},
    {IDOK, IDB_EXIT, QSize(80, 28), "E&xit", "Exit"},
    {IDC_ABOUT, IDB_ABOUT, QSize(80, 28), "&About", "About"},
};

using readertest::Contains;

TEST(ReaderWindow, EveryButtonShowsItsFaceAndKeepsItsTextAsName) {
  Reader reader;
  reader.dlg.show();
  for (const Face& face : kFaces) {
    SCOPED_TRACE(face.text);
    auto* button = qobject_cast<ui::controls::Button*>(reader.dlg.GetDlgItem(face.button));
    ASSERT_NE(button, nullptr);
    const QImage bitmap = LoadBitmapResource(face.bitmap).toImage();
    EXPECT_EQ(bitmap.size(), face.pixels);
    // QImage takes images of different formats as unequal, so both sides are brought to one format
    // and the pixels alone decide.
    EXPECT_EQ(button->Bitmap().toImage().convertToFormat(QImage::Format_RGB32),
              bitmap.convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(button->text(), QString::fromUtf8(face.text));
    // Push buttons in a QDialog are autoDefault unless told otherwise, and Enter would then press
    // one of them even when the focus is elsewhere.
    EXPECT_FALSE(button->isDefault());
    EXPECT_FALSE(button->autoDefault());
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Name), QString::fromUtf8(face.name));
    // What is on screen: the whole bitmap at its own size.
    EXPECT_TRUE(Contains(button->grab().toImage(), bitmap));
  }
}

// The header bytes are read from the resource itself, because a loaded pixmap no longer tells the
// depth or compression of its file. Two of the sizes, 254 x 34 and 100 x 64, are those of the "own
// size" rows in kPlacements.
TEST(ReaderWindow, ArtworkHasItsExactSizesIn24BitsUncompressed) {
  const std::pair<int, QSize> bitmaps[] = {
      {156, {27, 28}},  {153, {27, 28}},   {148, {23, 64}},  {147, {23, 64}},
      {151, {140, 28}}, {150, {140, 28}},  {152, {140, 28}}, {155, {80, 28}},
      {154, {80, 28}},  {1011, {254, 34}}, {140, {100, 64}}, {136, {320, 206}},
  };
  for (const auto& [id, size] : bitmaps) {
    SCOPED_TRACE(id);
    QFile file(QStringLiteral(":/res/bitmaps/%1.bmp").arg(id));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // A file header of 14 bytes and an info header of 40 make 54; with them present, the reads up
    // to byte 33 stay in range.
    ASSERT_GE(bytes.size(), 54);
    // Reads a little-endian number. Each byte goes through quint8 first because char may be
    // signed: the width 140 is stored as 8C 00 00 00, and a sign-extended 8C would turn the result
    // into FFFFFF8C.
    auto u32 = [&](int at) {
      return static_cast<quint32>(static_cast<quint8>(bytes[at])) |
             static_cast<quint32>(static_cast<quint8>(bytes[at + 1])) << 8 |
             static_cast<quint32>(static_cast<quint8>(bytes[at + 2])) << 16 |
             static_cast<quint32>(static_cast<quint8>(bytes[at + 3])) << 24;
    };
    EXPECT_EQ(bytes.left(2), QByteArray("BM"));
    EXPECT_EQ(u32(18), static_cast<quint32>(size.width()));
    // A bitmap stored top row first has a negative height, which would read as a huge number here,
    // so this also requires the bottom-up order.
    EXPECT_EQ(u32(22), static_cast<quint32>(size.height()));
    // The depth is a 16-bit field; the upper half of this read already belongs to the compression
    // field at 30.
    EXPECT_EQ(u32(28) & 0xFFFF, 24u);  // bits per pixel
    EXPECT_EQ(u32(30), 0u);            // uncompressed
    EXPECT_EQ(LoadBitmapResource(id).size(), size);
  }
  const QIcon icon = LoadIconResource(IDR_MAINFRAME_ICON);
  const QList<QSize> sizes = icon.availableSizes();
  EXPECT_TRUE(sizes.contains(QSize(16, 16)));
  EXPECT_TRUE(sizes.contains(QSize(32, 32)));
  QImage large(QStringLiteral(":/res/icons/128-32.png"));
  EXPECT_LE(large.colorCount(), 256);
  // The count is 0 for an image without a palette and for one that failed to load, so this rules
  // out both.
  EXPECT_GT(large.colorCount(), 0);
}

TEST(ReaderWindow, WhereImagesShowsTheHelpMessageExactly) {
  Reader reader;
  qobject_cast<QAbstractButton*>(reader.dlg.GetDlgItem(IDC_WHERE_IMAGES))->click();
  ASSERT_EQ(reader.prompts.messages.size(), 1u);
  const platform::MessageRequest& m = reader.prompts.messages[0];
  // The comparison covers every blank, tab and line break, including the space at the start and
  // those before the line ends.
  const std::string expected =
      " Where can I find my Daubrix-PRO images?\n" + std::string(86, '-') +
      "\n\nYour image file is located in your 'Backup' directory that is in Palm user "
      "directory, \ntypically found in:\t\n\t\t'C:\\Program Files\\Palm\\UserName\\Backup' or "
      "similar. \nfile name is: \n\t\t'DaubrixProImagesHR.PDB' - for HiRes version. \n \nMake "
      "sure you installed latest Daubrix-PRO version (1.8.6 or upper) on your palm \nand you "
      "HotSynced your device recently. \n";
  EXPECT_EQ(m.text, expected);
  // Unlike the first line of the text, the caption has no leading space.
  EXPECT_EQ(m.caption, "Where can I find my Daubrix-PRO images?");
  EXPECT_EQ(m.icon, platform::Icon::Information);
  EXPECT_EQ(m.buttons, platform::Buttons::Ok);
  EXPECT_EQ(m.owner, static_cast<platform::WindowRef>(&reader.dlg));
  EXPECT_TRUE(reader.prompts.dialogs.empty());
}

struct Ending {
  const char* how;
  // Takes the dialog as an argument because each case builds a new one.
  std::function<void(CReaderDlg&)> act;
};

// Each way of ending the window ends the modal run.
TEST(ReaderWindow, ExitEscapeCloseAndAltXEndTheRun) {
  const Ending endings[] = {
      {"Exit button",
       [](CReaderDlg& d) { qobject_cast<QAbstractButton*>(d.GetDlgItem(IDOK))->click(); }},
      {"Escape", [](CReaderDlg& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
      {"close box", [](CReaderDlg& d) { d.close(); }},
      {"Alt+X", [](CReaderDlg& d) { QTest::keyClick(&d, Qt::Key_X, Qt::AltModifier); }},
      {"Enter with the strip focused",
       [](CReaderDlg& d) {
         // The key goes to the strip, the way a real Enter would with the focus there; it must
         // still end the run. On a focused button Enter presses that button instead.
         d.GetDlgItem(IDC_STRIP)->setFocus();
         QTest::keyClick(d.GetDlgItem(IDC_STRIP), Qt::Key_Return);
       }},
      {"window menu Close",
       [](CReaderDlg& d) { d.GetSystemMenu()->Menu()->actions().front()->trigger(); }},
  };
  for (const Ending& ending : endings) {
    SCOPED_TRACE(ending.how);
    Reader reader;
    bool acted = false;
    // A zero timer fires once the event loop turns, so the action happens inside exec() and not
    // before it.
    QTimer::singleShot(0, &reader.dlg, [&] {
      reader.dlg.activateWindow();
      QApplication::setActiveWindow(&reader.dlg);
      acted = true;
      ending.act(reader.dlg);
    });
    // A stuck run would hang here; the safety timer fails the case instead.
    QTimer safety;
    // The timer lives for one pass of the loop, so it cannot fire into a later case.
    safety.setSingleShot(true);
    bool timedOut = false;
    QObject::connect(&safety, &QTimer::timeout, [&] {
      timedOut = true;
      // The result -1 marks a run ended by the timer; the check after exec() requires a different
      // one.
      reader.dlg.done(-1);
    });
    // Has to start before exec(), which does not return until the run ends.
    safety.start(60000);
    const int result = reader.dlg.exec();
    EXPECT_TRUE(acted);
    EXPECT_FALSE(timedOut);
    EXPECT_NE(result, -1);
    EXPECT_FALSE(reader.dlg.isVisible());
  }
}

TEST(ReaderWindow, EnterPressesTheFocusedButtonAndAltAPressesAbout) {
  Reader reader;
  reader.dlg.show();
  // Qt matches mnemonics such as Alt+A against the active window, so the dialog must be that
  // before the keys are sent.
  QApplication::setActiveWindow(&reader.dlg);
  QWidget* where = reader.dlg.GetDlgItem(IDC_WHERE_IMAGES);
  where->setFocus();
  QTest::keyClick(where, Qt::Key_Return);
  EXPECT_EQ(reader.prompts.messages.size(), 1u);
  // Enter on this button shows its message and must not end the window as well.
  EXPECT_TRUE(reader.dlg.isVisible());

  // The spy proves that Alt+A went through the button, and the count of boxes that the click
  // opened one dialog; neither shows the other.
  QSignalSpy about(qobject_cast<QAbstractButton*>(reader.dlg.GetDlgItem(IDC_ABOUT)),
                   &QAbstractButton::clicked);
  const int boxes = readertest::WithModalDialog<CAboutDlg>(
      [&] { QTest::keyClick(&reader.dlg, Qt::Key_A, Qt::AltModifier); }, [](CAboutDlg&) {});
  EXPECT_EQ(about.count(), 1);
  EXPECT_EQ(boxes, 1);
  EXPECT_TRUE(reader.dlg.isVisible());
}

TEST(ReaderWindow, F1ShowsNothing) {
  Reader reader;
  reader.dlg.show();
  QApplication::setActiveWindow(&reader.dlg);
  QTest::keyClick(&reader.dlg, Qt::Key_F1);
  EXPECT_TRUE(reader.prompts.messages.empty());
  EXPECT_TRUE(reader.prompts.dialogs.empty());
  EXPECT_TRUE(reader.dlg.isVisible());
}

TEST(WindowMenu, HoldsCloseAndAppendedItemsReachTheHandler) {
  QWidget window;
  std::vector<std::pair<unsigned, long>> chosen;
  platform::WindowMenu menu(&window,
                            [&](unsigned id, long param) { chosen.emplace_back(id, param); });
  menu.AppendSeparator();
  menu.AppendItem(0x0010, QStringLiteral("&About DXR_Reader..."));
  const QList<QAction*> actions = menu.Menu()->actions();
  ASSERT_EQ(actions.size(), 3);
  EXPECT_TRUE(actions[0]->text().startsWith(QStringLiteral("&Close")));
  EXPECT_TRUE(actions[1]->isSeparator());
  EXPECT_EQ(actions[2]->text(), QStringLiteral("&About DXR_Reader..."));
  // Triggered in the reverse of menu order, so the ids received show that each entry reports its
  // own. Close goes to the handler like an appended item.
  actions[2]->trigger();
  actions[0]->trigger();
  ASSERT_EQ(chosen.size(), 2u);
  EXPECT_EQ(chosen[0].first, 0x0010u);
  EXPECT_EQ(chosen[1].first, platform::SC_CLOSE);

  window.show();
  // The default handling leaves an unknown id alone and closes the window for SC_CLOSE. The window
  // is shown first so that the difference can be seen.
  menu.DefaultCommand(0x0010, 0);
  EXPECT_TRUE(window.isVisible());
  menu.DefaultCommand(platform::SC_CLOSE, 0);
  EXPECT_FALSE(window.isVisible());
}

TEST(WindowMenu, OpensOnTheBackgroundAndFromTheKeyboardButNotOnAButton) {
  Reader reader;
  reader.dlg.show();
  QApplication::setActiveWindow(&reader.dlg);
  QMenu* menu = reader.dlg.GetSystemMenu()->Menu();

  // Sends the event straight to the target and returns once it is handled, so the menu can be
  // checked on the next line.
  auto rightClick = [&](QWidget* target, QPoint at) {
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
    QApplication::sendEvent(target, &event);
  };
  // Qt hands an ignored context menu event on to the parent, so a right click on a button could
  // still reach the dialog; it must not open the window menu.
  rightClick(reader.dlg.GetDlgItem(IDC_OPEN_DB), QPoint(5, 5));
  EXPECT_FALSE(menu->isVisible());

  // This point is bare background: right of the next arrow, which ends before x 414, left of Exit
  // at 653 and above the strip at 276.
  rightClick(reader.dlg.ClientArea(), QPoint(550, 250));
  EXPECT_TRUE(menu->isVisible());
  // Closed again so that the keyboard check starts without an open menu.
  menu->hide();

  QTest::keyClick(&reader.dlg, Qt::Key_F10, Qt::ShiftModifier);
  EXPECT_TRUE(menu->isVisible());
  menu->hide();
}

}  // namespace
