#include "ui/reader_dlg.h"

#include <QKeySequence>
#include <QShortcut>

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

CReaderDlg::CReaderDlg(QWidget* parent)
    : TemplateDialog(parent), m_icon(LoadIconResource(IDR_MAINFRAME_ICON)) {
  CreateFromTemplate(IDD, [this](unsigned id, long param) {
    Dispatch([=] { OnSysCommand(id, param); });
  });
  for (const AccessibleName& a : kAccessibleNames) {
    GetDlgItem(a.id)->setAccessibleName(QString::fromUtf8(a.name));
  }
  auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
  help->setContext(Qt::WindowShortcut);
  connect(help, &QShortcut::activated, this, [this] { emit helpRequested(); });
  platform::WhenPromptsClose(this, [this] { OnPromptsClosed(); });
  if (OnInitDialog()) FocusFirstControl();
}

CReaderDlg::~CReaderDlg() { platform::StopWhenPromptsClose(this); }

void CReaderDlg::DoDataExchange() {
  m_strip = qobject_cast<CStripControl*>(GetDlgItem(IDC_STRIP));
  m_stripView.Attach(m_strip);
  m_largeView.Attach(ClientArea());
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
  if (GetSystemMenu()) {
    const QString about = LoadStringResource(IDS_ABOUT_ITEM);
    if (!about.isEmpty()) {
      GetSystemMenu()->AppendSeparator();
      GetSystemMenu()->AppendItem(IDM_ABOUT, about);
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
  connect(ClientArea(), &platform::SurfaceWidget::resolutionChanged, this, &CReaderDlg::RequestRepaint);
  connect(m_strip, &platform::SurfaceWidget::resolutionChanged, this, &CReaderDlg::RequestRepaint);
  platform::WhenExposed(this, [this] { RequestRepaint(); });
  // The strip and whatever lies over the large view pass their wheel turns on.
  WatchWheel(m_strip);
  WatchWheel(ClientArea());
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
  GetSystemMenu()->DefaultCommand(id, param);
}

// No default button: Enter without a push button in focus is Exit.
void CReaderDlg::OnEnter() { RunCommand(&CReaderDlg::OnOK); }
