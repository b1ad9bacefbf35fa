/*
 * Builds a fixed-size about box from positions given in dialog units and runs it modally. DoModal
 * settles the owner first, then Create builds the box once: it places the controls, binds the
 * links through OnInitDialog and gives the focus to the first control that Tab can reach. The
 * order of the calls in CreateFromTemplate matters, as it decides both the stacking and the order
 * of m_controls, which the lookup by id and the focus search walk.
 */
#include "ui/about/about_dlg.h"

#include <QApplication>
#include <QFont>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

#include "platform/prompts.h"
#include "platform/qt_palette.h"
#include "ui/controls/static_control.h"
#include "ui/resources/links.h"
#include "ui/resources/texts.h"

namespace {

constexpr char kVersionLine[] = "For use with Daubrix-PRO 1.8.6 or newer.";
constexpr char kBuyText[] = "Buy Daubrix-PRO, Only $14.95";

// Arial 10 pt: 13 pixels at 96 dots per inch; Liberation Sans has its metrics.
QFont AboutFont() {
  static const bool substituted = [] {
    QFont::insertSubstitution("Arial", "Liberation Sans");
    return true;
  }();
  (void)substituted;
  QFont font("Arial");
  // A size in pixels keeps the text in step with the fixed pixel layout, whatever the screen's
  // dots per inch.
  font.setPixelSize(13);
  font.setWeight(QFont::Normal);
  font.setItalic(false);
  return font;
}

// A static control of the template other than the link labels: rectangle, frame,
// picture or text. Without the notify style it lets the mouse through.
class StaticControl : public QLabel {
 public:
  StaticControl(QWidget* parent, unsigned style) : QLabel(parent), m_style(style) {
    // Set whatever the style: the frames are made last and lie over the links and the OK button,
    // so without this they would take the clicks meant for those.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | ((style & SS_CENTERIMAGE) ? Qt::AlignVCenter : Qt::AlignTop));
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    // The mask drops the modifier bits, so the white panel still compares equal to SS_WHITERECT
    // although it is made with SS_RIGHTJUST and SS_REALSIZEIMAGE as well.
    const unsigned kind = m_style & SS_TYPEMASK;
    if (kind != SS_WHITERECT && kind != SS_WHITEFRAME && kind != SS_ETCHEDFRAME) {
      QLabel::paintEvent(event);
      return;
    }
    QPainter painter(this);
    const QRect area = rect();
    if (kind == SS_WHITERECT) {
      painter.fillRect(area, Qt::white);
    } else if (kind == SS_WHITEFRAME) {
      painter.setPen(Qt::white);
      // drawRect with a one-pixel pen covers one pixel more than the rectangle's width and height,
      // so shrinking it keeps the right and bottom edges inside the control.
      painter.drawRect(area.adjusted(0, 0, -1, -1));
    } else {
      ui::controls::PaintEtchedFrame(painter, *this, area, palette());
    }
  }

 private:
  unsigned m_style;
};

}  // namespace

CAboutDlg::CAboutDlg(QWidget* owner) : QDialog(owner) {
  // Drawn for the light look, whatever the desktop's colours.
  platform::UseLightPalette(this);
}

CAboutDlg::~CAboutDlg() = default;

QRect CAboutDlg::DialogRect(int x, int y, int width, int height) {
  // Adding 2 before dividing by 4 rounds to the nearest pixel: 174 units are 304.5 pixels and give
  // 1220 / 4 = 305, while 363 units are 635.25 and give 635.
  auto horizontal = [](int units) { return (units * 7 + 2) / 4; };
  auto vertical = [](int units) { return units * 2; };
  return QRect(horizontal(x), vertical(y), horizontal(width), vertical(height));
}

void CAboutDlg::AddControl(QWidget* control, int id, unsigned style) {
  control->setProperty("controlId", id);
  control->setProperty("staticStyle", style);
  m_controls.push_back(control);
}

void CAboutDlg::PlaceLink(CLinkLabel& link, int id, const char* text, const QRect& rect,
                          unsigned style) {
  // The links are members, not heap objects: they are destroyed before the QDialog base deletes
  // its children, and leave its child list then, so none is deleted twice.
  link.setParent(this);
  link.setText(QString::fromUtf8(text));
  link.setGeometry(rect);
  link.SetStyle(style);
  link.show();
  AddControl(&link, id, style);
}

void CAboutDlg::CreateFromTemplate() {
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setWindowTitle(QString::fromUtf8(g_productCaption));
  setFont(AboutFont());
  setFixedSize(DialogRect(0, 0, 363, 108).size());

  auto addStatic = [this](unsigned style, const QRect& rect, const char* text) {
    auto* control = new StaticControl(this, style);
    control->setGeometry(rect);
    if (text) control->setText(QString::fromUtf8(text));
    AddControl(control, -1, style);
    return control;
  };

  // Made first so that it stays at the bottom: its white fill would hide the download and buy
  // links if it were stacked over them.
  addStatic(SS_WHITERECT | SS_RIGHTJUST | SS_REALSIZEIMAGE, DialogRect(187, 2, 174, 37), nullptr);

  m_okButton = new QPushButton(QStringLiteral("OK"), this);
  m_okButton->setGeometry(DialogRect(248, 83, 33, 14));
  m_okButton->setDefault(true);
  m_okButton->setFocusPolicy(Qt::StrongFocus);
  connect(m_okButton, &QPushButton::clicked, this, &QDialog::accept);
  AddControl(m_okButton, IDOK, 0);

  addStatic(SS_LEFT | SS_NOPREFIX | SS_CENTERIMAGE, DialogRect(200, 43, 155, 8), kVersionLine);
  // The maker's web address and the legal notice carry the transparent extended style;
  // every static here paints without a background anyway.
  PlaceLink(m_siteLink, IDC_SITE_LINK, g_makerAddress, DialogRect(234, 71, 67, 8), SS_LEFT);
  addStatic(SS_LEFT, DialogRect(237, 60, 63, 8), g_legalNotice);

  StaticControl* logo = addStatic(SS_BITMAP, DialogRect(3, 2, 183, 103), nullptr);
  const QPixmap picture = LoadBitmapResource(IDB_ABOUT_PICTURE);
  if (!picture.isNull()) {
    logo->setPixmap(picture);
    logo->resize(picture.deviceIndependentSize().toSize());  // the picture's own size
  }

  PlaceLink(m_downloadLink, IDC_DOWNLOAD_LINK, g_downloadText, DialogRect(192, 11, 146, 12),
            SS_LEFT | SS_NOTIFY);
  PlaceLink(m_buyLink, IDC_BUY_LINK, kBuyText, DialogRect(193, 25, 143, 12), SS_LEFT | SS_NOTIFY);
  addStatic(SS_WHITEFRAME, DialogRect(186, 2, 174, 103), nullptr);
  addStatic(SS_ETCHEDFRAME, DialogRect(213, 57, 105, 44), nullptr);
}

// Returns the first match, so -1, which the statics share, finds only the white rectangle; an
// unknown id gives nullptr.
QWidget* CAboutDlg::GetDlgItem(int id) const {
  for (QWidget* control : m_controls) {
    if (control->property("controlId").toInt() == id) return control;
  }
  return nullptr;
}

void CAboutDlg::DoDataExchange() {
  m_downloadLink.SubclassWindow();
  m_buyLink.SubclassWindow();
  m_siteLink.SubclassWindow();
}

bool CAboutDlg::OnInitDialog() {
  DoDataExchange();
  m_downloadLink.SetLink(g_downloadAddress);
  m_buyLink.SetLink(g_purchaseAddress);
  // The site link keeps its text as its address.
  return true;
}

void CAboutDlg::Create() {
  if (m_created) return;
  m_created = true;
  CreateFromTemplate();
  if (OnInitDialog()) {
    // The focus goes to the first control that takes it from the Tab key.
    for (QWidget* control : m_controls) {
      if (control->focusPolicy() & Qt::TabFocus) {
        control->setFocus();
        break;
      }
    }
  }
}

int CAboutDlg::DoModal() {
  if (!parentWidget()) {
    QWidget* owner = QApplication::activeWindow();
    if (!owner) owner = static_cast<QWidget*>(platform::MainWindow());
    // Passing the flags on keeps the box a window of its own; setParent with the owner alone would
    // clear them and embed it in the owner.
    if (owner && owner != this) setParent(owner, windowFlags());
  }
  Create();
  // QDialog centres itself over its owner when it is shown.
  return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}
