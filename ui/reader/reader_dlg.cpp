#include "ui/reader/reader_dlg.h"

#include <QFile>
#include <QFileInfo>
#include <QKeySequence>
#include <QShortcut>
#include <memory>

#include "platform/qt_dc.h"
#include "platform/qt_expose.h"
#include "platform/qt_palette.h"
#include "platform/qt_window_menu.h"
#include "ui/about/about_dlg.h"
#include "ui/controls/button.h"
#include "ui/controls/link_label.h"
#include "ui/controls/strip_control.h"
#include "ui/reader/large_view_actions.h"
#include "ui/reader/reader_layout.h"
#include "ui/reader/reader_overview.h"
#include "ui/resources/links.h"
#include "ui/resources/texts.h"

namespace layout = ui::reader::layout;

namespace {

// The user's commands: the push button that gives each, the bitmap on that button and
// the key that gives it too.
struct Command {
  void (CReaderDlg::*handler)();
  int id;      // 0: no button
  int bitmap;  // 0: the button shows its text
  QKeyCombination key;
};
const Command kCommands[] = {
    {&CReaderDlg::OnOK, IDOK, IDB_EXIT, {}},
    {&CReaderDlg::OnOpenDatabase, IDC_OPEN_DB, IDB_OPEN_DB, Qt::CTRL | Qt::Key_O},
    {&CReaderDlg::OnNextImage, IDC_NEXT_IMAGE, IDB_NEXT_IMAGE, Qt::Key_Right},
    {&CReaderDlg::OnPrevImage, IDC_PREV_IMAGE, IDB_PREV_IMAGE, Qt::Key_Left},
    {&CReaderDlg::OnFirstImage, 0, 0, Qt::Key_Home},
    {&CReaderDlg::OnLastImage, 0, 0, Qt::Key_End},
    {&CReaderDlg::OnStripLeft, IDC_STRIP_LEFT, IDB_STRIP_LEFT, Qt::Key_PageUp},
    {&CReaderDlg::OnStripRight, IDC_STRIP_RIGHT, IDB_STRIP_RIGHT, Qt::Key_PageDown},
    {&CReaderDlg::OnSaveImage, IDC_SAVE_IMAGE, IDB_SAVE_IMAGE, Qt::CTRL | Qt::Key_S},
    {&CReaderDlg::OnSaveAllImages, IDC_SAVE_ALL, IDB_SAVE_ALL, Qt::CTRL | Qt::SHIFT | Qt::Key_S},
    {&CReaderDlg::OnAbout, IDC_ABOUT, IDB_ABOUT, {}},
    {&CReaderDlg::OnWhereImages, IDC_WHERE_IMAGES, 0, {}},
};

// The reader window as the large view's actions see it.
class Host : public ui::reader::ViewHost {
 public:
  explicit Host(CReaderDlg* dlg) : m_dlg(dlg) {}
  QWidget* Window() const override { return m_dlg; }
  QWidget* ClientArea() const override { return m_dlg->ClientArea(); }
  std::int32_t CurrentPicture() const override { return m_dlg->Current(); }
  std::int32_t PictureCount() const override { return m_dlg->ImageCount(); }
  QString DatabaseName() const override {
    if (m_dlg->ImageCount() <= 0) return QString();
    return QFileInfo(QFile::decodeName(m_dlg->Database().GetPath().c_str())).fileName();
  }
  bool Readable(std::int32_t index) const override {
    return index >= 0 && m_dlg->Database().Readable(static_cast<std::uint32_t>(index));
  }
  void Show(std::int32_t index) override { m_dlg->GoToImage(index); }
  void Step(ui::picture_window::PictureWindow::Step step) override {
    switch (step) {
      case ui::picture_window::PictureWindow::Step::Next:
        m_dlg->RunCommand(&CReaderDlg::OnNextImage);
        break;
      case ui::picture_window::PictureWindow::Step::Previous:
        m_dlg->RunCommand(&CReaderDlg::OnPrevImage);
        break;
      case ui::picture_window::PictureWindow::Step::First:
        m_dlg->RunCommand(&CReaderDlg::OnFirstImage);
        break;
      case ui::picture_window::PictureWindow::Step::Last:
        m_dlg->RunCommand(&CReaderDlg::OnLastImage);
        break;
    }
  }

 private:
  CReaderDlg* m_dlg;
};

}  // namespace

CReaderDlg::CReaderDlg(QWidget* parent)
    : TemplateDialog(parent), m_icon(LoadIconResource(IDR_MAINFRAME_ICON)) {
  // Drawn for the light look, whatever the desktop's colours; the controls take it over.
  platform::UseLightPalette(this);
  CreateFromTemplate(LoadDialogTemplate(IDD), [this](unsigned id, long param) {
    Dispatch([=] { OnSysCommand(id, param); });
  });
  platform::WhenPromptsClose(this, [this] { OnPromptsClosed(); });
  if (OnInitDialog()) FocusFirstControl();
  // The picture window, copy, drag out, the tooltip.
  m_viewActions = new ui::reader::LargeViewActions(std::make_unique<Host>(this), m_largeView);
  new ui::reader::ReaderOverview(this, m_largeView,
                                 m_viewActions);  // G, the overview, the context menu
}

CReaderDlg::~CReaderDlg() { platform::StopWhenPromptsClose(this); }

void CReaderDlg::DoDataExchange() {
  m_strip = qobject_cast<ui::controls::StripControl*>(GetDlgItem(IDC_STRIP));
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
  for (const Command& c : kCommands) {
    if (c.bitmap == 0) continue;
    qobject_cast<ui::controls::Button*>(GetDlgItem(c.id))->SetBitmap(LoadBitmapResource(c.bitmap));
  }
  return true;
}

void CReaderDlg::ConnectCommands() {
  for (const Command& c : kCommands) {
    const auto handler = c.handler;
    if (c.id != 0) {
      connect(qobject_cast<QAbstractButton*>(GetDlgItem(c.id)), &QAbstractButton::clicked, this,
              [this, handler] { RunCommand(handler); });
    }
    if (c.key.key() == Qt::Key_unknown) continue;
    // Window shortcuts come before the focused control, so the arrows step pictures
    // instead of moving the focus between buttons.
    auto* shortcut = new QShortcut(QKeySequence(c.key), this);
    shortcut->setContext(Qt::WindowShortcut);
    shortcut->setAutoRepeat(true);
    connect(shortcut, &QShortcut::activated, this, [this, handler] { RunCommand(handler); });
  }
  connect(m_strip, &ui::controls::StripControl::clicked, this,
          [this] { RunCommand(&CReaderDlg::OnStripClicked); });
  setAcceptDrops(true);
  // On a screen of another resolution both views are drawn anew.
  connect(ClientArea(), &platform::SurfaceWidget::resolutionChanged, this,
          &CReaderDlg::RequestRepaint);
  connect(m_strip, &platform::SurfaceWidget::resolutionChanged, this, &CReaderDlg::RequestRepaint);
  platform::WhenExposed(this, [this] { RequestRepaint(); });
  // The strip and whatever lies over the large view pass their wheel turns on.
  WatchWheel(m_strip);
  WatchWheel(ClientArea());
  const QPoint middle(layout::kViewLeft + layout::kViewWidth / 2,
                      layout::kViewTop + layout::kViewHeight / 2);
  if (QWidget* over = childAt(middle)) WatchWheel(over);
}

void CReaderDlg::RunCommand(void (CReaderDlg::*handler)()) {
  Dispatch([this, handler] { (this->*handler)(); });
}

void CReaderDlg::Dispatch(const std::function<void()>& command) {
  m_repaint.RunCommand(command);
  // A command may have moved the current picture without drawing it.
  if (m_viewActions) m_viewActions->Follow();
}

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
