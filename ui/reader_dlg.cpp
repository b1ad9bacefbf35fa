#include "ui/reader_dlg.h"

#include <QKeyEvent>
#include <QPushButton>

#include "platform/qt_dc.h"
#include "platform/qt_expose.h"
#include "platform/qt_window_menu.h"
#include "ui/about_dlg.h"
#include "ui/button.h"
#include "ui/link_label.h"
#include "ui/links.h"
#include "ui/reader_layout.h"
#include "ui/strip_control.h"
#include "ui/texts.h"

namespace {

// The push buttons of the template: the command each gives and the bitmap it shows.
struct ButtonCommand {
  int id;
  int bitmap;  // 0: the button shows its text
  void (CReaderDlg::*handler)();
};
const ButtonCommand kButtons[] = {
    {IDOK, IDB_EXIT, &CReaderDlg::OnOK},
    {IDC_OPEN_DB, IDB_OPEN_DB, &CReaderDlg::OnOpenDatabase},
    {IDC_NEXT_IMAGE, IDB_NEXT_IMAGE, &CReaderDlg::OnNextImage},
    {IDC_PREV_IMAGE, IDB_PREV_IMAGE, &CReaderDlg::OnPrevImage},
    {IDC_STRIP_LEFT, IDB_STRIP_LEFT, &CReaderDlg::OnStripLeft},
    {IDC_STRIP_RIGHT, IDB_STRIP_RIGHT, &CReaderDlg::OnStripRight},
    {IDC_SAVE_IMAGE, IDB_SAVE_IMAGE, &CReaderDlg::OnSaveImage},
    {IDC_SAVE_ALL, IDB_SAVE_ALL, &CReaderDlg::OnSaveAllImages},
    {IDC_ABOUT, IDB_ABOUT, &CReaderDlg::OnAbout},
    {IDC_WHERE_IMAGES, 0, &CReaderDlg::OnWhereImages},
};

}  // namespace

CReaderDlg::CReaderDlg(QWidget* parent)
    : QDialog(parent), m_icon(LoadIconResource(IDR_MAINFRAME_ICON)) {
  CreateFromTemplate();
  platform::WhenPromptsClose(this, [this] { OnPromptsClosed(); });
  if (OnInitDialog()) {
    for (QWidget* control : m_templateControls) {
      if (control->isVisibleTo(this) && (control->focusPolicy() & Qt::TabFocus)) {
        control->setFocus(Qt::OtherFocusReason);
        break;
      }
    }
  }
}

CReaderDlg::~CReaderDlg() { platform::StopWhenPromptsClose(this); }

QWidget* CReaderDlg::GetDlgItem(int id) const {
  if (id == IDC_STATIC) return nullptr;
  for (QWidget* control : m_templateControls) {
    if (control->property("dialogId").toInt() == id) return control;
  }
  return nullptr;
}

void CReaderDlg::DoDataExchange() {
  m_strip = qobject_cast<CStripControl*>(GetDlgItem(IDC_STRIP));
  m_stripView.Attach(m_strip);
  m_largeView.Attach(m_clientArea);
  m_downloadLink = qobject_cast<CLinkLabel*>(GetDlgItem(IDC_DOWNLOAD_LINK));
  m_downloadLink->SubclassWindow();
  m_buyLink = qobject_cast<CLinkLabel*>(GetDlgItem(IDC_BUY_LINK));
  m_buyLink->SubclassWindow();
}

bool CReaderDlg::OnInitDialog() {
  DoDataExchange();
  ConnectCommands();
  m_downloadLink->SetLink(g_downloadAddress);
  m_buyLink->SetLink(g_purchaseAddress);
  if (m_windowMenu) {
    const QString about = LoadStringResource(IDS_ABOUT_ITEM);
    if (!about.isEmpty()) {
      m_windowMenu->AppendSeparator();
      m_windowMenu->AppendItem(IDM_ABOUT, about);
    }
  }
  setWindowIcon(m_icon);  // one call sets both the large and the small icon
  for (const ButtonCommand& b : kButtons) {
    if (b.bitmap != 0) qobject_cast<CButton*>(GetDlgItem(b.id))->SetBitmap(LoadBitmapResource(b.bitmap));
  }
  return true;
}

void CReaderDlg::ConnectCommands() {
  for (const ButtonCommand& b : kButtons) {
    const auto handler = b.handler;
    connect(qobject_cast<QAbstractButton*>(GetDlgItem(b.id)), &QAbstractButton::clicked, this,
            [this, handler] { RunCommand(handler); });
  }
  connect(m_strip, &CStripControl::clicked, this,
          [this] { RunCommand(&CReaderDlg::OnStripClicked); });
  ConnectKeys();
  setAcceptDrops(true);
  // On a screen of another resolution both views are drawn anew.
  connect(m_clientArea, &platform::SurfaceWidget::resolutionChanged, this, &CReaderDlg::RequestRepaint);
  connect(m_strip, &platform::SurfaceWidget::resolutionChanged, this, &CReaderDlg::RequestRepaint);
  platform::WhenExposed(this, [this] { RequestRepaint(); });
  // The strip and whatever lies over the large view pass their wheel turns on.
  WatchWheel(m_strip);
  WatchWheel(m_clientArea);
  const QPoint middle(layout::kViewLeft + layout::kViewWidth / 2, layout::kViewTop + layout::kViewHeight / 2);
  if (QWidget* over = childAt(middle)) WatchWheel(over);
}

void CReaderDlg::RunCommand(void (CReaderDlg::*handler)()) { Dispatch([this, handler] { (this->*handler)(); }); }

void CReaderDlg::Dispatch(const std::function<void()>& command) { m_repaint.RunCommand(command); }

QIcon CReaderDlg::OnQueryDragIcon() const {
  // No platform here drags a minimised window; the icon is there for whoever asks.
  return m_icon;
}

void CReaderDlg::OnOK() { accept(); }

void CReaderDlg::OnWhereImages() {
  platform::MessageRequest request;
  request.owner = this;
  request.text = g_whereImagesText;
  request.caption = g_whereImagesCaption;
  request.icon = platform::Icon::Information;
  request.buttons = platform::Buttons::Ok;
  platform::Prompts().ShowMessage(request);
}

void CReaderDlg::OnAbout() {
  CAboutDlg about;
  const platform::PromptOpen open;  // a modal box of the window, like a message box
  about.DoModal();
}

void CReaderDlg::OnSysCommand(unsigned id, long param) {
  if (((id & 0xFFFFu) & 0xFFF0u) == IDM_ABOUT) {
    OnAbout();
    return;
  }
  m_windowMenu->DefaultCommand(id, param);
}

void CReaderDlg::keyPressEvent(QKeyEvent* event) {
  const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && mods == Qt::NoModifier) {
    // No default button: Enter presses the focused push button, otherwise it is Exit.
    auto* button = qobject_cast<QPushButton*>(focusWidget());
    if (button && button->isVisible() && button->isEnabled()) {
      button->click();
    } else {
      RunCommand(&CReaderDlg::OnOK);
    }
    return;
  }
  QDialog::keyPressEvent(event);
}

QColor CReaderDlg::ButtonFaceColor() const { return palette().color(QPalette::Window); }

