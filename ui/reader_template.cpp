// The reader window's control template and the code that builds the window from it.
#include <QComboBox>
#include <QCoreApplication>
#include <QKeySequence>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QShortcut>

#include "platform/qt_dc.h"
#include "platform/qt_palette.h"
#include "platform/qt_window_menu.h"
#include "ui/button.h"
#include "ui/link_label.h"
#include "ui/reader_dlg.h"
#include "ui/strip_control.h"

namespace {

// Dialog units at the reference scale (base units 6 x 13): 1.5 and 1.625 pixels per
// unit, each value rounded to the nearest pixel, halves upward.
int DialogX(int units) { return (units * 3 + 1) / 2; }
int DialogY(int units) { return (units * 13 + 4) / 8; }

constexpr int kDialogWidthUnits = 497;
constexpr int kDialogHeightUnits = 220;

enum class Kind {
  Strip,
  PushButton,
  FlatButton,
  WhiteRect,
  Picture,
  EtchedFrame,
  DropList,
  Text,
  Link,
};

struct ControlTemplate {
  int id;
  Kind kind;
  const char* text;
  int x, y, cx, cy;  // dialog units
  int bitmap;        // pictures only
  bool visible;
};

// Template 102, in template order.
const ControlTemplate kReaderTemplate[] = {
    {IDC_STRIP, Kind::Strip, "", 24, 170, 450, 42, 0, true},
    {IDC_STRIP_LEFT, Kind::PushButton, "<", 6, 170, 18, 42, 0, true},
    {IDC_STRIP_RIGHT, Kind::PushButton, ">", 474, 170, 18, 42, 0, true},
    {IDC_STATIC, Kind::WhiteRect, "", 228, 6, 264, 57, 0, true},
    {IDC_STATIC, Kind::Picture, "", 228, 8, 106, 23, IDB_TITLE, true},
    {IDC_OPEN_DB, Kind::PushButton, "Open Images DB", 228, 66, 98, 21, 0, true},
    {IDC_PREV_IMAGE, Kind::PushButton, "<", 234, 146, 21, 20, 0, true},
    {IDC_NEXT_IMAGE, Kind::PushButton, ">", 256, 146, 20, 20, 0, true},
    {IDOK, Kind::PushButton, "E&xit", 435, 146, 57, 21, 0, true},
    {IDC_STATIC, Kind::EtchedFrame, "", 6, 6, 216, 160, 0, true},
    {IDC_SAVE_ALL, Kind::PushButton, "Save All Images", 228, 110, 98, 21, 0, true},
    {IDC_SAVE_IMAGE, Kind::PushButton, "Save Image", 228, 88, 98, 21, 0, true},
    {IDC_USER, Kind::DropList, "", 401, 81, 78, 55, 0, false},
    {IDC_STATIC, Kind::Text, "User:", 421, 94, 19, 15, 0, false},
    {IDC_ABOUT, Kind::PushButton, "&About", 435, 124, 57, 21, 0, true},
    {IDC_WHERE_IMAGES, Kind::FlatButton, "<- Where can I find my Daubrix-PRO images?", 328, 70,
     164, 12, 0, true},
    {IDC_DOWNLOAD_LINK, Kind::Link, "Download Daubrix-PRO for your Palm!", 244, 34, 140, 14, 0,
     true},
    {IDC_BUY_LINK, Kind::Link, "Buy Daubrix-PRO, Only $14.95 USD", 244, 47, 175, 14, 0, true},
    {IDC_STATIC, Kind::Picture, "", 419, 13, 67, 39, IDB_LOGO, true},
};

// The static control with an etched frame around the large view: two pixels of edge,
// an interior that shows what lies beneath. Its clicks go nowhere.
class EtchedFrame : public QWidget {
 public:
  explicit EtchedFrame(QWidget* parent) : QWidget(parent) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const int r = width() - 1, b = height() - 1;
    const QColor shadow = palette().color(QPalette::Dark);
    const QColor light = palette().color(QPalette::Light);
    // Each edge one logical pixel wide, on the device pixels the large view leaves it.
    auto line = [&](int x0, int y0, int x1, int y1, const QColor& color) {
      platform::FillLogicalPixels(painter, this, QRect(QPoint(x0, y0), QPoint(x1, y1)), color);
    };
    line(0, 0, r - 1, 0, shadow);
    line(0, 0, 0, b - 1, shadow);
    line(r - 1, 1, r - 1, b - 1, shadow);
    line(1, b - 1, r - 1, b - 1, shadow);
    line(1, 1, r - 2, 1, light);
    line(1, 1, 1, b - 2, light);
    line(r, 0, r, b, light);
    line(0, b, r, b, light);
  }
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) event->accept();
    else QWidget::mousePressEvent(event);
  }
};

// Names a screen reader says for the controls whose texts are only arrows.
struct AccessibleName {
  int id;
  const char* name;
};
const AccessibleName kAccessibleNames[] = {
    {IDC_PREV_IMAGE, "Previous picture"},
    {IDC_NEXT_IMAGE, "Next picture"},
    {IDC_STRIP_LEFT, "Scroll thumbnails left"},
    {IDC_STRIP_RIGHT, "Scroll thumbnails right"},
};

}  // namespace

void CReaderDlg::CreateFromTemplate() {
  setWindowTitle(QStringLiteral("Daubrix Zerevor Erivaz 1.0beta"));
  // A top-level window of its own (own task-bar entry) with title bar, window menu and
  // close box; fixed size, no minimise or maximise box.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  // Drawn for the light look, whatever the desktop's colours; the controls take it over.
  platform::UseLightPalette(this);
  QFont font(QStringLiteral("Liberation Sans"));
  font.setPixelSize(11);  // 8 points at 96 dots per inch
  setFont(font);
  setFixedSize(DialogX(kDialogWidthUnits), DialogY(kDialogHeightUnits));

  m_clientArea = new platform::SurfaceWidget(this);
  m_clientArea->setGeometry(rect());

  QWidget* whiteRect = nullptr;
  for (const ControlTemplate& t : kReaderTemplate) {
    const QRect area(DialogX(t.x), DialogY(t.y), DialogX(t.cx), DialogY(t.cy));
    const QString text = QString::fromUtf8(t.text);
    QWidget* control = nullptr;
    switch (t.kind) {
      case Kind::Strip: {
        auto* strip = new CStripControl(this);
        strip->setFocusPolicy(Qt::TabFocus);
        control = strip;
        break;
      }
      case Kind::PushButton:
      case Kind::FlatButton: {
        auto* button = new CButton(text, this);
        button->setFocusPolicy(Qt::StrongFocus);
        if (t.kind == Kind::FlatButton) {
          button->setFlat(true);
          button->SetTextAtBottom(true);
        }
        control = button;
        break;
      }
      case Kind::WhiteRect: {
        control = new QWidget(this);
        QPalette white = control->palette();
        white.setColor(QPalette::Window, QColor(255, 255, 255));
        control->setPalette(white);
        control->setAutoFillBackground(true);
        whiteRect = control;
        break;
      }
      case Kind::Picture: {
        auto* label = new QLabel(this);
        const QPixmap bitmap = LoadBitmapResource(t.bitmap);
        label->setPixmap(bitmap);
        control = label;
        break;
      }
      case Kind::EtchedFrame: control = new EtchedFrame(this); break;
      case Kind::DropList: {
        auto* list = new QComboBox(this);
        list->setFocusPolicy(Qt::StrongFocus);
        control = list;
        break;
      }
      case Kind::Link: {
        auto* link = new CLinkLabel(this);
        link->setText(text);
        link->SetStyle(CLinkLabel::SS_NOTIFY);
        control = link;
        break;
      }
      case Kind::Text: {
        auto* label = new QLabel(text, this);
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setWordWrap(true);
        control = label;
        break;
      }
    }
    if (t.kind == Kind::Picture) {
      // A picture control takes its bitmap's own size.
      auto* label = static_cast<QLabel*>(control);
      const QSize own = label->pixmap().isNull() ? area.size()
                                                 : label->pixmap().deviceIndependentSize().toSize();
      control->setGeometry(QRect(area.topLeft(), own));
    } else if (t.kind == Kind::DropList) {
      // The template's height is that of the list when dropped; the field keeps its own.
      control->setGeometry(area.x(), area.y(), area.width(), control->sizeHint().height());
    } else {
      control->setGeometry(area);
    }
    if (t.kind != Kind::Strip && t.kind != Kind::PushButton && t.kind != Kind::FlatButton &&
        t.kind != Kind::DropList) {
      control->setFocusPolicy(Qt::NoFocus);
    }
    control->setProperty("dialogId", t.id);
    control->setVisible(t.visible);
    m_templateControls.push_back(control);
    if (t.id != IDC_STATIC) m_controlsById.emplace_back(t.id, control);
  }

  // Stacking: the first control on top.
  for (auto it = m_templateControls.rbegin(); it != m_templateControls.rend(); ++it) (*it)->raise();
  // The white backdrop of the title area lies under the banner, the logo and the links it
  // backs: overlapping controls do not clip each other, so they paint over it.
  if (whiteRect) whiteRect->lower();
  m_clientArea->lower();

  // The drawing surfaces exist from now on, shown or not.
  for (QWidget* surface : {static_cast<QWidget*>(m_clientArea), GetDlgItem(IDC_STRIP)}) {
    QResizeEvent sized(surface->size(), QSize());
    QCoreApplication::sendEvent(surface, &sized);
  }

  // Tab order: template order.
  QWidget* previous = nullptr;
  for (QWidget* control : m_templateControls) {
    if (!(control->focusPolicy() & Qt::TabFocus)) continue;
    if (previous) setTabOrder(previous, control);
    previous = control;
  }

  for (const AccessibleName& a : kAccessibleNames) {
    GetDlgItem(a.id)->setAccessibleName(QString::fromUtf8(a.name));
  }

  m_windowMenu = new platform::WindowMenu(
      this, [this](unsigned id, long param) { Dispatch([=] { OnSysCommand(id, param); }); });

  auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
  help->setContext(Qt::WindowShortcut);
  connect(help, &QShortcut::activated, this, [this] { emit helpRequested(); });
}

