/*
 * Shows text as a hyperlink, opens its address through the platform shell and reports a failure in
 * a message box. SubclassWindow runs the one-time setup of font, size, cursor and tip. From then
 * on mouse moves drive a hover state that grabs the mouse, and a press followed by a release
 * inside the label leads to OnClick. The hover and visited flags choose the text colour, while the
 * style bits govern alignment, fitting and whether the mouse reaches the label.
 */
#include "ui/controls/link_label.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QToolTip>
#include <cstdio>

#include "platform/prompts.h"
#include "platform/qt_shell.h"

namespace {

// Red sits in the lowest byte, so (85, 26, 139) becomes 0x8B1A55; ToColor unpacks in the same
// order.
constexpr COLORREF MakeColorRef(unsigned red, unsigned green, unsigned blue) {
  return static_cast<COLORREF>(red | (green << 8) | (blue << 16));
}

// Returns nullptr for a code without its own sentence, which makes OpenFailureText show the number
// instead.
const char* FailureReason(int code) {
  switch (code) {
    case 0: return "The operating system is out\nof memory or resources.";
    case 2: return "The specified file was not found.";
    case 3: return "The specified path was not found.";
    case 5: return "The operating system denied\naccess to the specified file.";
    case 8: return "There was not enough memory to complete the operation.";
    case 11: return "The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image).";
    case 26: return "A sharing violation occurred. ";
    case 27: return "The filename association is\nincomplete or invalid.";
    case 28: return "The DDE transaction could not\nbe completed because the request timed out.";
    case 29: return "The DDE transaction failed.";
    case 30:
      return "The DDE transaction could not\nbe completed because other DDE transactions\n"
             "were being processed.";
    case 31: return "There is no application associated\nwith the given filename extension.";
    case 32: return "The specified dynamic-link library was not found.";
    default: return nullptr;
  }
}

}  // namespace

CLinkLabel::CLinkLabel(QWidget* parent)
    : QLabel(parent),
      m_linkColor(MakeColorRef(0, 0, 238)),
      m_visitedColor(MakeColorRef(85, 26, 139)),
      m_hoverColor(ToColorRef(palette().color(QPalette::Active, QPalette::Highlight))) {
  setTextFormat(Qt::PlainText);
  setMouseTracking(true);
  SetStyle(SS_LEFT);
}

CLinkLabel::~CLinkLabel() = default;

QColor CLinkLabel::ToColor(COLORREF color) {
  return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                static_cast<int>((color >> 16) & 0xFF));
}

COLORREF CLinkLabel::ToColorRef(const QColor& color) {
  const QColor rgb = color.toRgb();
  return MakeColorRef(static_cast<unsigned>(rgb.red()), static_cast<unsigned>(rgb.green()),
                      static_cast<unsigned>(rgb.blue()));
}

// Centring is tested before right alignment and wins if both bits are set. FitToText tests them in
// the same order, so the fitted box and the drawn text agree.
void CLinkLabel::SetStyle(unsigned style) {
  m_style = style;
  Qt::Alignment alignment = Qt::AlignLeft;
  if (style & SS_CENTER)
    alignment = Qt::AlignHCenter;
  else if (style & SS_RIGHT)
    alignment = Qt::AlignRight;
  alignment |= (style & SS_CENTERIMAGE) ? Qt::AlignVCenter : Qt::AlignTop;
  setAlignment(alignment);
  // A static control without the notify style lets the mouse through to what lies below.
  setAttribute(Qt::WA_TransparentForMouseEvents, !(style & SS_NOTIFY));
}

// The label should have its text, font and place before the first call, since setup measures them;
// further calls do nothing.
void CLinkLabel::SubclassWindow() {
  if (m_attached) return;
  m_attached = true;
  PreSubclassWindow();
}

void CLinkLabel::PreSubclassWindow() {
  ModifyStyle(0, SS_NOTIFY);
  // Address and text stand in for each other: a missing address is taken from the text, and a
  // missing text from the address.
  if (m_address.empty()) m_address = text().toStdString();
  if (text().isEmpty()) setText(QString::fromStdString(m_address));

  QFont linkFont = font();  // the dialog's font, given to every control
  linkFont.setUnderline(m_underline);
  m_linkFont = linkFont;
  setFont(linkFont);
  update();

  FitToText();
  LoadHandCursor();

  m_tip.created = true;
  // Taken after FitToText, so the tip covers the fitted label and not its earlier, larger or
  // smaller area.
  m_tip.rect = rect();
  m_tip.text = QString::fromStdString(m_address);
}

void CLinkLabel::SetLink(const std::string& address) {
  m_address = address;
  // Before setup only the address is kept; PreSubclassWindow does the fitting and fills the tip
  // later.
  if (!m_attached) return;
  FitToText();
  m_tip.text = QString::fromStdString(m_address);
}

QSize CLinkLabel::TextExtent(const QString& text) const {
  const QFontMetrics metrics(m_linkFont.value_or(font()));
  return QSize(metrics.horizontalAdvance(text), metrics.height());
}

// Shrinks or grows the label to its text while keeping the edge or centre that the alignment
// fixes. Width 100 with centred text of 60 gives d = 20, so 20 comes off each side. Text larger
// than the label makes d negative, and the label grows both ways.
void CLinkLabel::FitToText() {
  if (!m_attached || !m_fitToText) return;
  const QRect window = geometry();
  int left = window.x();
  int top = window.y();
  int right = left + window.width();
  int bottom = top + window.height();
  const int width = right - left;
  const int height = bottom - top;
  const QSize extent = TextExtent(text());

  if (m_style & SS_CENTERIMAGE) {
    // The division drops an odd pixel: height 20 with text 13 high gives d = 3 and leaves 14.
    const int d = (height - extent.height()) / 2;
    top += d;
    bottom -= d;
  } else {
    bottom = top + extent.height();
  }
  if (m_style & SS_CENTER) {
    const int d = (width - extent.width()) / 2;
    left += d;
    right -= d;
  } else if (m_style & SS_RIGHT) {
    left = right - extent.width();
  } else {
    right = left + extent.width();
  }
  setGeometry(left, top, right - left, bottom - top);
}

void CLinkLabel::LoadHandCursor() {
  if (m_cursor) return;
  m_cursor = QCursor(Qt::PointingHandCursor);
  setCursor(*m_cursor);
}

COLORREF CLinkLabel::CtlColor() const {
  // Hovering takes precedence, so a visited link also shows the hover colour under the mouse.
  if (m_hovering) return m_hoverColor;
  return m_visited ? m_visitedColor : m_linkColor;
}

void CLinkLabel::paintEvent(QPaintEvent*) {
  // No background: the parent shows through.
  QPainter painter(this);
  painter.setFont(font());
  painter.setPen(ToColor(CtlColor()));
  painter.drawText(rect(), static_cast<int>(alignment()) | Qt::TextSingleLine, text());
}

void CLinkLabel::RedrawNow() { repaint(); }

// The first move turns hovering on and grabs the mouse; later moves inside change nothing, and the
// first one outside ends both. Without the grab, a quick exit would leave the hover colour on.
void CLinkLabel::OnMouseMove(const QPoint& point) {
  if (m_hovering) {
    if (rect().contains(point)) return;
    m_hovering = false;
    releaseMouse();
    RedrawNow();
  } else {
    m_hovering = true;
    RedrawNow();
    grabMouse();  // so that the move leaving the control still reaches it
  }
}

void CLinkLabel::mouseMoveEvent(QMouseEvent* event) {
  QLabel::mouseMoveEvent(event);
  event->accept();
  OnMouseMove(event->position().toPoint());
}

void CLinkLabel::mousePressEvent(QMouseEvent* event) {
  // Remembers that the press began here, so that a release counts as a click only after it;
  // releasing outside the label cancels.
  if (event->button() == Qt::LeftButton && (m_style & SS_NOTIFY)) m_pressed = true;
  event->accept();
}

void CLinkLabel::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() != Qt::LeftButton || !m_pressed) return;
  m_pressed = false;
  if (rect().contains(event->position().toPoint())) OnClick();
}

void CLinkLabel::mouseDoubleClickEvent(QMouseEvent* event) {
  // The second press of a double click is no click of its own.
  event->accept();
}

bool CLinkLabel::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    const auto* help = static_cast<QHelpEvent*>(event);
    // Outside the recorded area, or before setup, any tip showing is hidden and the event is
    // ignored.
    if (m_tip.created && m_tip.rect.contains(help->pos())) {
      QToolTip::showText(help->globalPos(), m_tip.text, this, m_tip.rect);
    } else {
      QToolTip::hideText();
      event->ignore();
    }
    return true;
  }
  return QLabel::event(event);
}

// Tries the shell first, then the web page command if one is found. With no such command the first
// failure code is returned; otherwise the command's own result is, whether it succeeded or not.
int CLinkLabel::OpenLink(const std::string& address) {
  platform::IShell& shell = platform::Shell();
  const int opened = shell.OpenAddress(address);
  if (platform::ShellSucceeded(opened)) return opened;
  const std::optional<platform::WebPageCommand> command = shell.FindWebPageCommand();
  if (!command) return opened;
  return platform::RunWebPageCommand(shell, *command, address);
}

void CLinkLabel::OnClick() {
  const int result = OpenLink(m_address);
  // Reflects the latest attempt only: a failure returns a visited link to the unvisited colour.
  m_visited = platform::ShellSucceeded(result);
  if (!m_visited) {
    QApplication::beep();
    // The message box needs the mouse; hover tracking takes it back afterwards.
    const bool grabbing = QWidget::mouseGrabber() == this;
    if (grabbing) releaseMouse();
    ShowOpenFailure(result);
    // Qt lets only visible widgets grab the mouse, and the grab is wanted only while hovering
    // lasts.
    if (grabbing && m_hovering && isVisible()) grabMouse();
    return;
  }
  if (m_attached) update();
}

std::string CLinkLabel::OpenFailureText(int code) {
  std::string text = "Unable to open hyperlink:\n\n";
  if (const char* reason = FailureReason(code)) {
    text += reason;
  } else {
    char buffer[64];
    // Code 1, for example, gives "Unknown Error (1) occurred."; even the longest 32-bit number
    // fits the buffer.
    std::snprintf(buffer, sizeof buffer, "Unknown Error (%d) occurred.", code);
    text += buffer;
  }
  return text;
}

void CLinkLabel::ShowOpenFailure(int code) {
  platform::AfxMessageBox(OpenFailureText(code), platform::Icon::Warning, platform::Buttons::Ok);
}
