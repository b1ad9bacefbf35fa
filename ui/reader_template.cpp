// The reader window's control template and the code that builds the window from it.
#include <QCoreApplication>
#include <QKeySequence>
#include <QResizeEvent>
#include <QShortcut>

#include "platform/qt_dc.h"
#include "platform/qt_window_menu.h"
#include "ui/dialog_template.h"
#include "ui/reader_dlg.h"
#include "ui/texts.h"

namespace {

using dialog::ControlTemplate;
using dialog::Kind;

constexpr int kDialogWidthUnits = 497;
constexpr int kDialogHeightUnits = 220;

// Template 102, in template order.
const std::vector<ControlTemplate> kReaderTemplate = {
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
    {IDC_DOWNLOAD_LINK, Kind::Link, g_downloadText, 244, 34, 140, 14, 0, true},
    {IDC_BUY_LINK, Kind::Link, "Buy Daubrix-PRO, Only $14.95 USD", 244, 47, 175, 14, 0, true},
    {IDC_STATIC, Kind::Picture, "", 419, 13, 67, 39, IDB_LOGO, true},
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
  setWindowTitle(QString::fromUtf8(g_productCaption));
  // A top-level window of its own (own task-bar entry) with title bar, window menu and
  // close box; fixed size, no minimise or maximise box.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  QFont font(QStringLiteral("Liberation Sans"));
  font.setPixelSize(11);  // 8 points at 96 dots per inch
  setFont(font);
  setFixedSize(dialog::UnitsToX(kDialogWidthUnits), dialog::UnitsToY(kDialogHeightUnits));

  m_clientArea = new platform::SurfaceWidget(this);
  m_clientArea->setGeometry(rect());
  m_templateControls = dialog::CreateControls(this, kReaderTemplate);
  m_clientArea->lower();

  // The drawing surfaces exist from now on, shown or not.
  for (QWidget* surface : {static_cast<QWidget*>(m_clientArea), GetDlgItem(IDC_STRIP)}) {
    QResizeEvent sized(surface->size(), QSize());
    QCoreApplication::sendEvent(surface, &sized);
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
