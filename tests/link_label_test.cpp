#include "ui/controls/link_label.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPalette>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <chrono>
#include <optional>
#include <string>

#include "tests/support/fake_prompts.h"
#include "tests/support/fake_shell.h"
#include "tests/support/reader_helpers.h"
#include "tests/support/scoped_env.h"

namespace {

const std::string kAddress = "https://www.daubrix.example/Files/Daubrx-PRO_HiRes.zip";

using readertest::UnderlinedExtent;

// Sized in pixels rather than points, so text measures do not depend on the screen's resolution.
// The host window gets this font and its child labels inherit it.
QFont DialogFont() {
  QFont font("Liberation Sans");
  font.setPixelSize(13);
  return font;
}

// A label whose text measures as the test says.
class SizedLabel : public CLinkLabel {
 public:
  using CLinkLabel::CLinkLabel;
  // Must be set before SubclassWindow, which measures the text to fit the control. Until then it
  // is the invalid size (-1, -1) of a default QSize.
  QSize extent;

 protected:
  // Ignores the text, so the fitting arithmetic can be checked with exact numbers that no
  // installed font can shift.
  QSize TextExtent(const QString&) const override { return extent; }
};

// Whether the label, as drawn now, has pixels of exactly `color`.
bool Shows(QWidget* label, COLORREF color) {
  // RGB32 pixels read back with an alpha of 255, as does QColor::rgb(), so whole values can be
  // compared. One match is enough: smoothed glyph edges blend into other shades, so counting
  // pixels would tell nothing.
  const QImage image = label->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QRgb wanted = CLinkLabel::ToColor(color).rgb();
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) == wanted) return true;
  return false;
}

class LinkLabelTest : public ::testing::Test {
 protected:
  // The host must really be on screen before mouse events and grabs mean anything. The 60000 ms is
  // an upper limit; the wait ends as soon as the window is exposed. If it fails, the fatal
  // assertion keeps the test body from running.
  void SetUp() override {
    m_host.setFont(DialogFont());
    m_host.resize(500, 200);
    m_host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_host, 60000));
  }
  // Tooltips belong to the application and not to the host, so one left open would still be
  // visible in the next test.
  void TearDown() override { QToolTip::hideText(); }

  // A static control as a dialog template creates it.
  template <typename Label = CLinkLabel>
  Label* Make(const QString& text, const QRect& rect, unsigned style = SS_LEFT | SS_NOTIFY) {
    // The host owns the label and deletes it along with itself, unless a test deletes it earlier.
    // The label also needs its own show(), because a child added to a window that is already
    // visible stays hidden.
    auto* label = new Label(&m_host);
    label->setText(text);
    label->setGeometry(rect);
    label->SetStyle(style);
    label->show();
    return label;
  }

  // Attaches before an address is set, so the link first takes its own text as address and SetLink
  // then replaces it. The label ends up fitted to the text with its top left corner still at (20,
  // 30), which keeps the (5, 5) used by the tests inside it and (450, 150) of the host outside.
  CLinkLabel* Attached(const QString& text = "Download it") {
    CLinkLabel* label = Make(text, QRect(20, 30, 300, 40));
    label->SubclassWindow();
    label->SetLink(kAddress);
    return label;
  }

  // Members are destroyed in reverse order, so the host and its labels go first, while the prompts
  // and the shell they may call still exist.
  fixture::FakePrompts m_prompts;
  fixture::FakeShell m_shell;
  QWidget m_host;
};

TEST_F(LinkLabelTest, Colours) {
  CLinkLabel label;
  EXPECT_EQ(label.LinkColor(), 0x00EE0000u);
  // A COLORREF holds red in its lowest byte, then green, then blue. 9116245 is 0x8B1A55, so red is
  // 0x55 = 85, green 0x1A = 26 and blue 0x8B = 139, as the next check expects.
  EXPECT_EQ(label.VisitedColor(), 9116245u);
  EXPECT_EQ(CLinkLabel::ToColor(label.VisitedColor()), QColor(85, 26, 139));
  EXPECT_EQ(CLinkLabel::ToColor(label.LinkColor()), QColor(0, 0, 238));
  EXPECT_EQ(CLinkLabel::ToColor(label.HoverColor()),
            QApplication::palette().color(QPalette::Highlight));

  // The highlight colour is read once, when the control is made.
  const QPalette original = QApplication::palette();
  QPalette changed = original;
  changed.setColor(QPalette::Highlight, QColor(1, 2, 3));
  QApplication::setPalette(changed);
  CLinkLabel later;
  // Restored before the checks because the palette is shared by the whole application. `later` has
  // taken its colour by now, and `label`, made before the change, must still have the old one.
  QApplication::setPalette(original);
  EXPECT_EQ(CLinkLabel::ToColor(later.HoverColor()), QColor(1, 2, 3));
  EXPECT_EQ(CLinkLabel::ToColor(label.HoverColor()), original.color(QPalette::Highlight));
}

TEST_F(LinkLabelTest, AttachingTakesAddressTextFontSizePointerAndTooltip) {
  struct Case {
    const char* name;
    QString text;
    // No value means that SetLink is not called at all before attaching.
    std::optional<std::string> linkBefore;
    std::string address;  // address and tooltip after attaching
    QString shown;        // window text after attaching
  };
  const Case cases[] = {
      {"empty address takes the text", "Download it", std::nullopt, "Download it", "Download it"},
      {"empty text shows the address", "", kAddress, kAddress, QString::fromStdString(kAddress)},
      {"both empty stay empty", "", std::nullopt, "", ""},
      {"SetLink before attaching", "Buy it", kAddress, kAddress, "Buy it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Made without SS_NOTIFY, unlike the default style, so that finding the bit later shows that
    // attaching added it.
    CLinkLabel* label = Make(c.text, QRect(20, 30, 300, 40), SS_LEFT);
    if (c.linkBefore) label->SetLink(*c.linkBefore);
    // Not yet attached: nothing but the address changed.
    EXPECT_EQ(label->geometry(), QRect(20, 30, 300, 40));
    EXPECT_FALSE(label->font().underline());
    EXPECT_FALSE(label->HasToolTip());
    EXPECT_NE(label->cursor().shape(), Qt::PointingHandCursor);

    label->SubclassWindow();
    // Address and text fill in for each other: whichever is empty takes the other's value, and
    // when both are set neither changes.
    EXPECT_EQ(label->Address(), c.address);
    EXPECT_EQ(label->text(), c.shown);
    EXPECT_TRUE(label->GetStyle() & SS_NOTIFY);
    EXPECT_TRUE(label->font().underline());
    EXPECT_EQ(label->font().family(), DialogFont().family());
    // Fitted to the text it shows, measured in the underlined font.
    EXPECT_EQ(label->geometry(), QRect(QPoint(20, 30), UnderlinedExtent(c.shown)));
    EXPECT_EQ(label->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_TRUE(label->HasToolTip());
    EXPECT_EQ(label->ToolTipText(), QString::fromStdString(c.address));
    EXPECT_EQ(label->ToolTipRect(), label->rect());  // the rectangle after the fit
    // The rows share one host and one position, so the label goes before the next one is made in
    // its place.
    delete label;
  }
}

TEST_F(LinkLabelTest, SetLinkAfterAttachingRefitsAndRetitlesTheTooltipOnly) {
  CLinkLabel* label = Make("Download it", QRect(20, 30, 300, 40));
  label->SubclassWindow();
  // Undoes the fit made by attaching. Without this the geometry check below would pass even if
  // SetLink did not fit the control again.
  label->setGeometry(20, 30, 300, 40);
  label->SetLink(kAddress);
  EXPECT_EQ(label->text(), "Download it");
  EXPECT_EQ(label->Address(), kAddress);
  EXPECT_EQ(label->ToolTipText(), QString::fromStdString(kAddress));
  EXPECT_EQ(label->geometry(), QRect(QPoint(20, 30), UnderlinedExtent("Download it")));
}

TEST_F(LinkLabelTest, FitToTextArithmetic) {
  struct Case {
    const char* name;
    unsigned style;
    QRect before;
    QSize text;
    QRect after;
  };
  // Centring takes half the difference, truncated, off both sides, so an odd difference leaves the
  // control one pixel off the text. From width 100 and text 61 the difference is 39 and half of it
  // 19: x is 10 + 19 = 29 and the width 100 - 38 = 62. With width 50 the difference is -11 and
  // half of it -5, giving x = 5 and width 60. SS_CENTERIMAGE does the same vertically: height 30
  // with text 13 gives half of 17 = 8, so y = 28 and height 14.
  const Case cases[] = {
      {"left keeps left and top", SS_LEFT, {10, 20, 100, 30}, {61, 13}, {10, 20, 61, 13}},
      {"centred, odd difference", SS_CENTER, {10, 20, 100, 30}, {61, 13}, {29, 20, 62, 13}},
      {"centred, even difference", SS_CENTER, {10, 20, 100, 30}, {60, 13}, {30, 20, 60, 13}},
      {"centred, text wider, truncates toward zero",
       SS_CENTER,
       {10, 20, 50, 30},
       {61, 13},
       {5, 20, 60, 13}},
      {"right keeps the right edge", SS_RIGHT, {10, 20, 100, 30}, {61, 13}, {49, 20, 61, 13}},
      {"centre bit wins over right",
       SS_CENTER | SS_RIGHT,
       {10, 20, 100, 30},
       {61, 13},
       {29, 20, 62, 13}},
      {"centre image grows 10 to 12",
       SS_CENTERIMAGE,
       {10, 20, 100, 10},
       {61, 13},
       {10, 19, 61, 12}},
      {"centre image shrinks 30 to 14",
       SS_CENTERIMAGE,
       {10, 20, 100, 30},
       {61, 13},
       {10, 28, 61, 14}},
      {"both centred", SS_CENTER | SS_CENTERIMAGE, {10, 20, 100, 30}, {61, 13}, {29, 28, 62, 14}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* label = Make<SizedLabel>("text", c.before, c.style);
    label->extent = c.text;
    label->SubclassWindow();
    EXPECT_EQ(label->geometry(), c.after);
    delete label;
  }
}

TEST_F(LinkLabelTest, HoverColoursOnEnterAndLeave) {
  CLinkLabel* label = Attached();
  // The system's highlight colour could equal the link colour, and then the pixel checks below
  // could not tell the two states apart.
  ASSERT_NE(label->HoverColor(), label->LinkColor());
  EXPECT_TRUE(Shows(label, label->LinkColor()));

  // Entering makes the label grab the mouse. The grab is how it learns that the pointer has left,
  // since moves outside it are then still delivered to it.
  QTest::mouseMove(label, QPoint(5, 5));
  EXPECT_TRUE(label->IsHovering());
  EXPECT_EQ(QWidget::mouseGrabber(), label);
  EXPECT_EQ(label->CtlColor(), label->HoverColor());
  EXPECT_TRUE(Shows(label, label->HoverColor()));
  EXPECT_FALSE(Shows(label, label->LinkColor()));

  QTest::mouseMove(label, QPoint(8, 6));  // still inside
  EXPECT_TRUE(label->IsHovering());
  EXPECT_EQ(QWidget::mouseGrabber(), label);

  QTest::mouseMove(&m_host, QPoint(450, 150));  // reaches the label through the capture
  EXPECT_FALSE(label->IsHovering());
  // The grab has to end with the hover, or the rest of the application would get no mouse input.
  EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
  EXPECT_EQ(label->CtlColor(), label->LinkColor());
  EXPECT_TRUE(Shows(label, label->LinkColor()));
  EXPECT_FALSE(Shows(label, label->HoverColor()));
}

TEST_F(LinkLabelTest, VisitedAfterSuccessClearedAfterFailure) {
  CLinkLabel* label = Attached();
  m_shell.openResult = 42;
  QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(m_shell.opened, std::vector<std::string>{kAddress});
  EXPECT_TRUE(label->IsVisited());
  EXPECT_TRUE(m_prompts.messages.empty());
  // Takes the pointer off the label, because a hovering link is drawn in the hover colour whether
  // it is visited or not.
  QTest::mouseMove(&m_host, QPoint(450, 150));
  EXPECT_FALSE(label->IsHovering());
  EXPECT_EQ(label->CtlColor(), label->VisitedColor());
  EXPECT_TRUE(Shows(label, label->VisitedColor()));

  // The same label goes on while still visited, so the next click shows that a failure takes the
  // mark away. With no command registered in the fake shell, this code is also the one that gets
  // reported.
  m_shell.openResult = platform::SE_ERR_NOASSOC;
  QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_FALSE(label->IsVisited());
  EXPECT_EQ(m_prompts.messages.size(), 1u);
  QTest::mouseMove(&m_host, QPoint(450, 150));
  EXPECT_EQ(label->CtlColor(), label->LinkColor());
  EXPECT_TRUE(Shows(label, label->LinkColor()));
}

TEST_F(LinkLabelTest, FailureReports) {
  // The texts are compared exactly, including line breaks and the blank that ends the one for 26.
  // Codes outside the table, such as 1 and -7, fall to the general text with the number printed in
  // it.
  const std::pair<int, const char*> cases[] = {
      {0, "The operating system is out\nof memory or resources."},
      {2, "The specified file was not found."},
      {3, "The specified path was not found."},
      {5, "The operating system denied\naccess to the specified file."},
      {8, "There was not enough memory to complete the operation."},
      {11, "The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image)."},
      {26, "A sharing violation occurred. "},
      {27, "The filename association is\nincomplete or invalid."},
      {28, "The DDE transaction could not\nbe completed because the request timed out."},
      {29, "The DDE transaction failed."},
      {30,
       "The DDE transaction could not\nbe completed because other DDE transactions\n"
       "were being processed."},
      {31, "There is no application associated\nwith the given filename extension."},
      {32, "The specified dynamic-link library was not found."},
      {1, "Unknown Error (1) occurred."},
      {-7, "Unknown Error (-7) occurred."},
  };
  CLinkLabel* label = Attached();
  for (const auto& [code, reason] : cases) {
    SCOPED_TRACE(code);
    // Messages pile up in the fake, so it is emptied to make the count of one below stand for this
    // row's click alone.
    m_prompts.Clear();
    m_shell.openResult = code;
    QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(5, 5));
    // Fatal, because front() on an empty container is undefined.
    ASSERT_EQ(m_prompts.messages.size(), 1u);
    const platform::MessageRequest& message = m_prompts.messages.front();
    EXPECT_EQ(message.text, std::string("Unable to open hyperlink:\n\n") + reason);
    EXPECT_EQ(message.caption, "DXR_Reader");
    EXPECT_EQ(message.icon, platform::Icon::Warning);
    EXPECT_EQ(message.buttons, platform::Buttons::Ok);
  }
}

TEST_F(LinkLabelTest, FallsBackToTheRegisteredCommand) {
  CLinkLabel* label = Attached();
  m_shell.openResult = platform::SE_ERR_NOASSOC;
  // The command line as it should be split: the quoted path stays one argument despite its blank,
  // %u becomes the address whether quoted or not, and what follows it, like --after in the first
  // row, is not passed on.
  const std::vector<std::string> expectedRun{"/opt/Web Browser/run", "--new", kAddress};

  struct Case {
    const char* name;
    std::optional<std::string> exec;  // registered command; none registered without
    int runResult;
    std::vector<std::vector<std::string>> runs;
    std::optional<int> reported;  // code of the failure report, none on success
  };
  // Two failures look alike but report different codes: a registered but empty command gives 2,
  // while having no command leaves the desktop's own 31. In both rows nothing runs, so their
  // runResult of 40 has no effect.
  const Case cases[] = {
      {"the fallback opens it",
       R"("/opt/Web Browser/run" --new "%u" --after)",
       40,
       {expectedRun},
       std::nullopt},
      {"the fallback's failure is reported",
       R"("/opt/Web Browser/run" --new %u)",
       platform::SE_ERR_ACCESSDENIED,
       {expectedRun},
       5},
      {"an empty command runs nothing", "", 40, {}, 2},
      {"nothing registered reports the desktop's code", std::nullopt, 40, {}, 31},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_prompts.Clear();
    m_shell.runs.clear();
    // Label and fakes serve all rows. Without the reset, the last row, which registers nothing,
    // would still see the empty command of the row before it.
    m_shell.command.reset();
    if (c.exec) m_shell.RegisterExec(*c.exec);
    m_shell.runResult = c.runResult;
    QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(m_shell.runs, c.runs);
    EXPECT_EQ(label->IsVisited(), !c.reported);
    if (c.reported) {
      ASSERT_EQ(m_prompts.messages.size(), 1u);
      // The expected text comes from the control's own function; its wording is pinned down in
      // FailureReports.
      EXPECT_EQ(m_prompts.messages.front().text, CLinkLabel::OpenFailureText(*c.reported));
    } else {
      EXPECT_TRUE(m_prompts.messages.empty());
    }
  }
}

TEST_F(LinkLabelTest, TheFailureReportGetsTheMouse) {
  CLinkLabel* label = Attached();
  QTest::mouseMove(label, QPoint(5, 5));
  ASSERT_EQ(QWidget::mouseGrabber(), label);
  // Starts as the label and not as null, so the null check below also fails if the callback does
  // not run.
  QWidget* grabberDuringReport = label;
  m_prompts.onMessage = [&](const platform::MessageRequest&) {
    grabberDuringReport = QWidget::mouseGrabber();
  };
  m_shell.openResult = platform::SE_ERR_NOASSOC;
  QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(5, 5));
  ASSERT_EQ(m_prompts.messages.size(), 1u);
  EXPECT_EQ(grabberDuringReport, nullptr);
  // Still hovering: the move that leaves reaches it again.
  EXPECT_TRUE(label->IsHovering());
  QTest::mouseMove(&m_host, QPoint(450, 150));
  EXPECT_FALSE(label->IsHovering());
  EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

TEST_F(LinkLabelTest, AClickIsALeftPressAndReleaseOnTheLabel) {
  CLinkLabel* label = Attached();
  QTest::mouseClick(label, Qt::RightButton, {}, QPoint(5, 5));
  EXPECT_TRUE(m_shell.opened.empty());

  // Pressed inside but released at (400, 150) in label coordinates, well outside it, which must
  // not count as a click.
  QTest::mousePress(label, Qt::LeftButton, {}, QPoint(5, 5));
  QTest::mouseRelease(label, Qt::LeftButton, {}, QPoint(400, 150));
  EXPECT_TRUE(m_shell.opened.empty());

  // A double click as widgets receive it: press, release, double click, release.
  for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                  QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
    const QPointF at(5, 5);
    QMouseEvent event(type, at, label->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(label, &event);
  }
  // Two releases arrive but one address is opened: the second press comes as a double click event,
  // and the release after it does not open the link again.
  EXPECT_EQ(m_shell.opened.size(), 1u);

  // A static control not yet attached lets clicks through.
  CLinkLabel* plain = Make("plain", QRect(20, 100, 100, 20), SS_LEFT);
  // Given an address so that the click would have something to open; the count staying at 1 is
  // then due to the label not being attached.
  plain->SetLink(kAddress);
  QTest::mouseClick(plain, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(m_shell.opened.size(), 1u);
}

// The desktop's own shell with an xdg-open of the test's making and nothing registered
// for web pages.
TEST_F(LinkLabelTest, AnOpenerThatSaysItCouldNotOpenTheAddressIsAFailure) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  fixture::ScopedEnv env;
  // The search path holds nothing but the test's directory, so the script written there is the
  // xdg-open that is found. For the same reason a script body must name outside programs by full
  // path, as with /bin/sleep, or keep to shell builtins.
  env.Set("PATH", dir.path().toStdString());
  for (const char* name : {"XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_HOME", "XDG_DATA_DIRS"})
    env.Set(name, dir.filePath(QString::fromLatin1(name)).toStdString());
  env.Set("BROWSER", std::nullopt);
  env.Set("SNAP", std::nullopt);
  // Rewrites the script for the row at hand. It is closed before use, since the system may refuse
  // to run a file still open for writing, and it needs the execute permission. The assertions
  // leave the lambda on failure, not the whole test.
  auto opener = [&](const char* body) {
    QFile file(dir.filePath("xdg-open"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QByteArray("#!/bin/sh\n") + body + "\n");
    file.close();
    ASSERT_TRUE(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
  };
  CLinkLabel* label = Attached();

  // An opener that ends at once is given a minute, however slow the machine, and ends far
  // sooner; the one still running after the grace time waits for the test to let it end.
  const std::string release = dir.filePath("release").toStdString();
  // Dropping its output streams first keeps a script that outlives the click from holding them
  // open. Then it polls until the release file exists.
  const std::string held =
      "exec >/dev/null 2>&1; while [ ! -e '" + release + "' ]; do /bin/sleep 0.05; done";
  struct Case {
    const char* name;
    std::string body;
    // How long the shell waits for the opener to end. One still running after that counts as
    // having opened the address, which is why the held row expects a visited link after 300 ms.
    std::chrono::milliseconds grace;
    bool visited;
  };
  const std::chrono::milliseconds ends(60000);
  const Case cases[] = {
      {"opened", "exit 0", ends, true},
      {"no method available", "echo \"xdg-open: no method available for opening '$1'\" >&2; exit 3",
       ends, false},
      {"still running after the grace time", held, std::chrono::milliseconds(300), true},
      {"another failure", "exit 4", ends, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Stands in for the fake shell during this row. The scope is declared after the shell it
    // points to, so it is undone before that shell is destroyed.
    platform::DesktopShell desktop(c.grace);
    platform::ScopedShell scope(&desktop);
    m_prompts.Clear();
    opener(c.body.c_str());
    QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(label->IsVisited(), c.visited);
    if (c.visited) {
      EXPECT_TRUE(m_prompts.messages.empty());
    } else {
      ASSERT_EQ(m_prompts.messages.size(), 1u);
      // Exit codes 3 and 4 both end in the same report, so the script's own code does not reach
      // the user.
      EXPECT_EQ(m_prompts.messages.front().text,
                CLinkLabel::OpenFailureText(platform::SE_ERR_NOASSOC));
    }
    QTest::mouseMove(&m_host, QPoint(450, 150));
    EXPECT_TRUE(Shows(label, c.visited ? label->VisitedColor() : label->LinkColor()));
  }
  QFile(QString::fromStdString(release)).open(QIODevice::WriteOnly);  // the held opener ends
}

TEST_F(LinkLabelTest, TooltipShowsTheAddressOverTheToolRectangle) {
  CLinkLabel* label = Attached("Download it");
  // Read before the label grows, because the tool's rectangle stays as it was at the last fit and
  // does not follow a resize.
  const QRect tool = label->ToolTipRect();
  label->resize(tool.width() + 100, tool.height());  // grown past the tool's rectangle

  // Whether the label took the request (one it ignores goes on to its parent).
  auto help = [&](const QPoint& at) {
    QHelpEvent event(QEvent::ToolTip, at, label->mapToGlobal(at));
    QApplication::sendEvent(label, &event);
    return event.isAccepted();
  };
  EXPECT_TRUE(help(QPoint(2, 2)));
  EXPECT_TRUE(QToolTip::isVisible());
  EXPECT_EQ(QToolTip::text(), QString::fromStdString(kAddress));

  // This point lies inside the widened label, so the refusal can only come from the tool's
  // rectangle.
  EXPECT_FALSE(help(QPoint(tool.width() + 50, 2)));
}

}  // namespace
