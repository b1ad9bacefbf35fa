// The reader window's link labels, its window-menu About item and the about box opened
// from the button and from the window menu.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QTest>

#include "platform/qt_window_menu.h"
#include "tests/support/fake_shell.h"
#include "tests/support/reader_helpers.h"
#include "ui/about/about_dlg.h"
#include "ui/controls/link_label.h"
#include "ui/resources/links.h"
#include "ui/resources/resource.h"

namespace {

using readertest::Reader;
using readertest::WithModalDialog;

// The cast gives null when the control under `id` is not a CLinkLabel, so a wrong control shows up
// as null instead of being used as a link.
CLinkLabel* Link(Reader& reader, int id) {
  return qobject_cast<CLinkLabel*>(reader.dlg.GetDlgItem(id));
}

// Both links are checked on a window that has been neither shown nor clicked, so the colour
// expected is that of an unvisited link. Sizes are measured from the label's own font rather than
// written as numbers, because text widths differ between platforms.
TEST(ReaderLinks, LabelsCarryTheAddressesAndFitTheirTexts) {
  Reader reader;
  struct Case {
    int id;
    const char* text;
    const char* address;
    int x, y;
  };
  const Case cases[] = {
      {IDC_DOWNLOAD_LINK, "Download Daubrix-PRO for your Palm!", g_downloadAddress, 366, 55},
      {IDC_BUY_LINK, "Buy Daubrix-PRO, Only $14.95 USD", g_purchaseAddress, 366, 76},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CLinkLabel* link = Link(reader, c.id);
    // ASSERT ends the test here, since the lines below dereference the pointer.
    ASSERT_NE(link, nullptr);
    EXPECT_TRUE(link->IsAttached());
    EXPECT_EQ(link->text().toStdString(), c.text);
    EXPECT_EQ(link->Address(), c.address);
    EXPECT_EQ(link->ToolTipText().toStdString(), c.address);
    EXPECT_TRUE(link->font().underline());
    // Left-aligned: left and top edges stay, the size becomes the text's.
    const QFontMetrics metrics(link->font());
    EXPECT_EQ(link->geometry().topLeft(), QPoint(c.x, c.y));
    EXPECT_EQ(link->width(), metrics.horizontalAdvance(link->text()));
    EXPECT_EQ(link->height(), metrics.height());
    EXPECT_EQ(link->CtlColor(), link->LinkColor());
  }
}

// The fake shell is built before the reader and so outlives it, and it records the address that a
// click opens. Comparing the whole list proves that one click opens one address, once.
TEST(ReaderLinks, ClickingADownloadLinkOpensItsAddress) {
  fixture::FakeShell shell;
  Reader reader;
  reader.dlg.show();
  CLinkLabel* link = Link(reader, IDC_DOWNLOAD_LINK);
  QTest::mouseClick(link, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
  EXPECT_EQ(shell.opened, (std::vector<std::string>{g_downloadAddress}));
  EXPECT_TRUE(link->IsVisited());
  EXPECT_TRUE(reader.prompts.messages.empty());
}

TEST(ReaderLinks, WindowMenuEndsWithTheAboutItem) {
  Reader reader;
  reader.dlg.show();
  const QList<QAction*> actions = reader.dlg.GetSystemMenu()->Menu()->actions();
  // With at least three actions there is an item ahead of the two checked below; with fewer than
  // two, the index size - 2 would fall outside the list.
  ASSERT_GE(actions.size(), 3);
  EXPECT_TRUE(actions[actions.size() - 2]->isSeparator());
  EXPECT_EQ(actions.back()->text(), QStringLiteral("&About DXR_Reader..."));
  EXPECT_EQ(actions.back()->data().toUInt(), IDM_ABOUT);

  int opened = WithModalDialog<CAboutDlg>([&] { actions.back()->trigger(); }, [](CAboutDlg&) {});
  EXPECT_EQ(opened, 1);
  EXPECT_TRUE(reader.dlg.isVisible());
}

// Sixteen neighbouring identifiers count as About: with the low four bits dropped, 0x0010 and
// 0x001F both give 0x0010, while 0x000F gives 0x0000 and 0x0020 stays as it is. The loop runs past
// both ends of the block to prove its edges.
TEST(ReaderLinks, SystemCommandsOfTheAboutBlockOpenTheBox) {
  Reader reader;
  reader.dlg.show();
  for (unsigned id = 0x0000; id <= 0x0030; ++id) {
    SCOPED_TRACE(id);
    const bool about = id >= 0x0010 && id <= 0x001F;
    const int opened =
        WithModalDialog<CAboutDlg>([&] { reader.dlg.OnSysCommand(id, 0); }, [](CAboutDlg&) {});
    EXPECT_EQ(opened, about ? 1 : 0);
    EXPECT_TRUE(reader.dlg.isVisible());
  }
  // The high bits above the low 16 are not part of the identifier.
  EXPECT_EQ(
      WithModalDialog<CAboutDlg>([&] { reader.dlg.OnSysCommand(0x10010, 0); }, [](CAboutDlg&) {}),
      1);
}

TEST(ReaderLinks, AboutButtonOpensAFreshBoxEachTime) {
  fixture::FakeShell shell;
  Reader reader;
  reader.dlg.show();
  auto* about = qobject_cast<QAbstractButton*>(reader.dlg.GetDlgItem(IDC_ABOUT));
  std::vector<CAboutDlg*> boxes;
  std::vector<bool> visitedAtOpen;
  auto open = [&] {
    return WithModalDialog<CAboutDlg>(
        [&] { about->click(); },
        [&](CAboutDlg& box) {
          boxes.push_back(&box);
          // Read before the click further down, which turns it true; the recorded values tell how
          // each box was when it opened.
          visitedAtOpen.push_back(box.DownloadLink().IsVisited());
          EXPECT_EQ(box.windowTitle(), QStringLiteral("Daubrix Zerevor Erivaz 1.0beta"));
          EXPECT_EQ(box.DownloadLink().Address(), g_downloadAddress);
          EXPECT_EQ(box.BuyLink().Address(), g_purchaseAddress);
          EXPECT_EQ(box.SiteLink().Address(), g_makerAddress);
          // Visit the download link; the next box must not remember it.
          QTest::mouseClick(&box.DownloadLink(), Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
          EXPECT_TRUE(box.DownloadLink().IsVisited());
        });
  };
  EXPECT_EQ(open(), 1);
  EXPECT_EQ(open(), 1);
  ASSERT_EQ(visitedAtOpen.size(), 2u);
  EXPECT_FALSE(visitedAtOpen[0]);
  EXPECT_FALSE(visitedAtOpen[1]);
  // One address for the single click made in each of the two boxes.
  EXPECT_EQ(shell.opened.size(), 2u);
}

}  // namespace
