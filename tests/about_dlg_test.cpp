/*
 * Checks the about box from its layout to the ways it closes. The tests of layout, painting and
 * links call Create() and read the widgets without running the dialog's loop. Those that close the
 * box or click in it go through RunModal, which queues a callback and then enters DoModal, so the
 * callback acts on the box from within its loop. The address constants that the links are compared
 * with are also checked on their own.
 */
#include "ui/about/about_dlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QImage>
#include <QPushButton>
#include <QTest>
#include <QToolTip>
#include <QUrl>
#include <QUrlQuery>
#include <functional>

#include "tests/support/fake_prompts.h"
#include "tests/support/fake_shell.h"
#include "tests/support/reader_helpers.h"
#include "ui/resources/links.h"

namespace {

using readertest::UnderlinedExtent;

// Any other widget gives a null string, which QString treats as equal to an empty one, so a frame
// matches the empty text in its row whatever its class.
QString TextOf(QWidget* control) {
  if (auto* label = qobject_cast<QLabel*>(control)) return label->text();
  if (auto* button = qobject_cast<QPushButton*>(control)) return button->text();
  return {};
}

TEST(AboutBox, TemplateCaptionFontAndSize) {
  CAboutDlg dlg;
  dlg.Create();
  EXPECT_EQ(dlg.windowTitle(), "Daubrix Zerevor Erivaz 1.0beta");
  EXPECT_EQ(dlg.size(), QSize(635, 216));
  // Equal limits mean that the user cannot resize the box.
  EXPECT_EQ(dlg.minimumSize(), dlg.maximumSize());
  // QFontInfo reports the font really in use, not the one asked for, so this fails on a machine
  // that lacks the family.
  const QFontInfo font(dlg.font());
  EXPECT_EQ(font.family(), "Liberation Sans");
  EXPECT_EQ(font.pixelSize(), 13);
  EXPECT_FALSE(font.bold());
  EXPECT_FALSE(font.italic());
  const Qt::WindowFlags flags = dlg.windowFlags();
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
  EXPECT_TRUE(flags & Qt::WindowTitleHint);
  EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
}

TEST(AboutBox, ControlsInTemplateOrder) {
  struct Row {
    int id;
    unsigned style;
    QString text;
    QRect rect;  // links: their fitted rectangle
  };
  // A link has a fixed corner, but its size follows the text, so it is measured here instead of
  // being written down for one font rendering.
  const auto fitted = [](int x, int y, const char* text) {
    return QRect(QPoint(x, y), UnderlinedExtent(QString::fromUtf8(text)));
  };
  // Rows are matched by index, so their order is itself under test, and the logo check below
  // relies on the sixth row being the picture.
  const Row rows[] = {
      {-1, 0x6 | 0x400 | 0x800, "", {327, 4, 305, 74}},
      {1, 0, "OK", {434, 166, 58, 28}},
      {-1, 0x0 | 0x80 | 0x200, "For use with Daubrix-PRO 1.8.6 or newer.", {350, 86, 271, 16}},
      {1022, 0x100, g_makerAddress, fitted(410, 142, g_makerAddress)},
      {-1, 0x0, g_legalNotice, {415, 120, 110, 16}},
      {-1, 0xE, "", {5, 4, 320, 206}},
      {1020, 0x100, "Download Daubrix-PRO for your Palm!",
       fitted(336, 22, "Download Daubrix-PRO for your Palm!")},
      {1021, 0x100, "Buy Daubrix-PRO, Only $14.95",
       fitted(338, 50, "Buy Daubrix-PRO, Only $14.95")},
      {-1, 0x9, "", {326, 4, 305, 206}},
      {-1, 0x12, "", {373, 114, 184, 88}},
  };
  CAboutDlg dlg;
  dlg.Create();
  const std::vector<QWidget*>& controls = dlg.Controls();
  ASSERT_EQ(controls.size(), std::size(rows));

  // Stacking follows the template (Qt stacks children in the order they were made).
  std::vector<QWidget*> children;
  for (QObject* child : dlg.children())
    if (auto* widget = qobject_cast<QWidget*>(child)) children.push_back(widget);
  EXPECT_EQ(children, controls);

  for (std::size_t i = 0; i < controls.size(); ++i) {
    SCOPED_TRACE(i + 1);
    QWidget* control = controls[i];
    const Row& row = rows[i];
    EXPECT_EQ(control->property("controlId").toInt(), row.id);
    EXPECT_EQ(control->geometry(), row.rect);
    EXPECT_EQ(TextOf(control), row.text);
    if (auto* link = qobject_cast<CLinkLabel*>(control)) {
      EXPECT_EQ(link->GetStyle(), row.style);  // notify added on attaching
    } else {
      // A property that is not set reads as 0, which is also what the OK row expects.
      EXPECT_EQ(control->property("staticStyle").toUInt(), row.style);
    }
    // Only the OK button takes the focus; statics without notify let the mouse through.
    EXPECT_EQ(control->focusPolicy() != Qt::NoFocus, row.id == 1);
    // The legal notice, with style 0, has to be transparent; the links carry 0x100 and have to
    // receive clicks, as does the OK button.
    EXPECT_EQ(control->testAttribute(Qt::WA_TransparentForMouseEvents),
              row.id != 1 && !(row.style & 0x100));
  }
  EXPECT_TRUE(dlg.OkButton()->isDefault());
  EXPECT_EQ(dlg.GetDlgItem(1020), &dlg.DownloadLink());
  EXPECT_EQ(dlg.GetDlgItem(1021), &dlg.BuyLink());
  EXPECT_EQ(dlg.GetDlgItem(1022), &dlg.SiteLink());
  EXPECT_EQ(dlg.GetDlgItem(1), dlg.OkButton());

  // The logo is bitmap 136 at its own size.
  auto* logo = qobject_cast<QLabel*>(controls[5]);
  ASSERT_TRUE(logo);
  ASSERT_FALSE(logo->pixmap().isNull());
  EXPECT_EQ(logo->pixmap().size(), QSize(320, 206));
  EXPECT_EQ(logo->size(), QSize(320, 206));
}

TEST(AboutBox, WhatIsDrawn) {
  CAboutDlg dlg;
  dlg.Create();
  // grab() paints the box without showing it. The coordinates below are logical ones, so they fit
  // the image only at a device pixel ratio of 1.
  const QImage image = dlg.grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QRgb white = qRgb(255, 255, 255);
  EXPECT_EQ(image.pixel(620, 70), white);   // white rectangle, right of the links
  EXPECT_EQ(image.pixel(326, 150), white);  // white frame, left edge
  EXPECT_EQ(image.pixel(630, 200), white);  // white frame, right edge
  EXPECT_NE(image.pixel(330, 150), white);  // inside the frame below the rectangle
  // The last control starts at x = 373 and is 184 wide, so its right edge is 556. Each side is a
  // dark line followed by a light one, at 373 and 374 and again at 555 and 556.
  EXPECT_EQ(image.pixel(373, 160), dlg.palette().color(QPalette::Dark).rgb());
  EXPECT_EQ(image.pixel(374, 160), dlg.palette().color(QPalette::Light).rgb());
  EXPECT_EQ(image.pixel(555, 160), dlg.palette().color(QPalette::Dark).rgb());
  EXPECT_EQ(image.pixel(556, 160), dlg.palette().color(QPalette::Light).rgb());

  // Link texts in the link colour on the white rectangle.
  const QRgb link = CLinkLabel::ToColor(dlg.DownloadLink().LinkColor()).rgb();
  for (CLinkLabel* label : {&dlg.DownloadLink(), &dlg.BuyLink()}) {
    const QRect area = label->geometry();
    int linkPixels = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x) linkPixels += image.pixel(x, y) == link;
    EXPECT_GT(linkPixels, 0) << label->text().toStdString();
  }
}

TEST(AboutBox, LinkAddressesAndTooltips) {
  CAboutDlg dlg;
  dlg.Create();
  const std::pair<CLinkLabel*, const char*> links[] = {
      {&dlg.DownloadLink(), g_downloadAddress},
      {&dlg.BuyLink(), g_purchaseAddress},
      {&dlg.SiteLink(), g_makerAddress},
  };
  for (const auto& [label, address] : links) {
    SCOPED_TRACE(address);
    EXPECT_TRUE(label->IsAttached());
    EXPECT_EQ(label->Address(), address);
    EXPECT_TRUE(label->font().underline());
    // Sending the event directly avoids waiting for the hover delay, so the text can be read
    // straight afterwards.
    QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), label->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(label, &help);
    EXPECT_EQ(QToolTip::text(), QString::fromUtf8(address));
  }
  EXPECT_EQ(dlg.SiteLink().text(), g_makerAddress);
  // The tooltip is shared by the whole application and could otherwise stay up into later tests.
  QToolTip::hideText();
}

TEST(AboutBox, AddressesAreOurOwnSettings) {
  const QUrl download(QString::fromUtf8(g_downloadAddress));
  EXPECT_TRUE(download.isValid());
  EXPECT_TRUE(download.host().endsWith(".example"));
  EXPECT_EQ(download.path(), "/Files/Daubrx-PRO_HiRes.zip");
  EXPECT_FALSE(download.hasQuery());

  const QUrl purchase(QString::fromUtf8(g_purchaseAddress));
  EXPECT_TRUE(purchase.isValid());
  EXPECT_TRUE(purchase.host().endsWith(".example"));
  EXPECT_NE(purchase.host(), download.host());
  EXPECT_EQ(purchase.path(), "/index.cfm");
  const auto items = QUrlQuery(purchase).queryItems();
  // Has to stop the test on a mismatch, since the loop reads four items by index.
  ASSERT_EQ(items.size(), 4);
  const char* keys[] = {"fuseaction", "PartnerREF", "siteid", "prodID"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(items[i].first, keys[i]);
    EXPECT_FALSE(items[i].second.isEmpty());
  }

  const QString maker = QString::fromUtf8(g_makerAddress);
  EXPECT_FALSE(maker.contains("://"));
  EXPECT_TRUE(maker.endsWith(".example"));
  EXPECT_FALSE(QString::fromUtf8(g_legalNotice).contains('\n'));
}

// Runs the box modally; `inside` runs in its loop and should end it.
int RunModal(CAboutDlg& dlg, const std::function<void()>& inside) {
  // DoModal blocks until the box closes, so the work is queued first and runs once the box's loop
  // delivers it; a direct call would run before the box is up. The captured references stay valid
  // because this function waits in DoModal meanwhile.
  QMetaObject::invokeMethod(
      &dlg,
      [&] {
        inside();
        // Without this, a way of closing that fails would leave the loop running. 99 is no result
        // the cases below expect, so the comparison fails instead of the test hanging.
        if (dlg.isVisible()) dlg.done(99);  // the way under test did not close it
      },
      Qt::QueuedConnection);
  return dlg.DoModal();
}

TEST(AboutBox, ClosesByOkEnterEscapeAndTheCloseBox) {
  struct Case {
    const char* name;
    std::function<void(CAboutDlg&)> close;
    int result;
  };
  const Case cases[] = {
      {"OK button", [](CAboutDlg& d) { QTest::mouseClick(d.OkButton(), Qt::LeftButton); }, IDOK},
      {"Enter", [](CAboutDlg& d) { QTest::keyClick(&d, Qt::Key_Return); }, IDOK},
      {"Escape", [](CAboutDlg& d) { QTest::keyClick(&d, Qt::Key_Escape); }, IDCANCEL},
      {"close box", [](CAboutDlg& d) { d.close(); }, IDCANCEL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CAboutDlg dlg;
    EXPECT_EQ(RunModal(dlg, [&] { c.close(dlg); }), c.result);
  }
}

TEST(AboutBox, CentredOverItsOwnerWithTheFocusOnOk) {
  QWidget owner;
  owner.setGeometry(40, 60, 720, 400);
  owner.show();
  // The owner has to be on screen before it is made the active window, from which the box takes
  // its parent.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner, 60000));
  QApplication::setActiveWindow(&owner);

  CAboutDlg dlg;  // no owner given: the active window
  QPoint centre;
  bool modal = false;
  QWidget* focus = nullptr;
  RunModal(dlg, [&] {
    centre = dlg.frameGeometry().center();
    modal = dlg.isModal() && dlg.parentWidget() == &owner;
    focus = dlg.focusWidget();
    dlg.accept();
  });
  EXPECT_TRUE(modal);
  EXPECT_EQ(focus, dlg.OkButton());
  const QPoint expected = owner.frameGeometry().center();
  // The limit is the sum of both offsets, so one pixel across and one down still passes.
  EXPECT_LE((centre - expected).manhattanLength(), 2) << centre.x() << "," << centre.y();
}

TEST(AboutBox, AFreshBoxEachTime) {
  fixture::FakePrompts prompts;
  fixture::FakeShell shell;
  {
    // The block destroys the first box before the second is made, so a visited mark could only
    // survive outside the dialog.
    CAboutDlg first;
    RunModal(first, [&] {
      QTest::mouseClick(&first.DownloadLink(), Qt::LeftButton, {}, QPoint(3, 3));
      EXPECT_TRUE(first.DownloadLink().IsVisited());
      first.accept();
    });
  }
  // Comparing with a list of one element also shows that the click opened the address only once.
  EXPECT_EQ(shell.opened, std::vector<std::string>{g_downloadAddress});
  CAboutDlg second;
  second.Create();
  EXPECT_FALSE(second.DownloadLink().IsVisited());
  EXPECT_EQ(second.DownloadLink().CtlColor(), second.DownloadLink().LinkColor());
}

}  // namespace
