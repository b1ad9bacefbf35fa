// The reader window built from its dialog template (102).
#include <QCoreApplication>
#include <QKeySequence>
#include <QResizeEvent>
#include <QShortcut>

#include "platform/qt_dc.h"
#include "platform/qt_window_menu.h"
#include "ui/dialog_template.h"
#include "ui/reader_dlg.h"

namespace {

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
  const dialog::DialogTemplate& dialogTemplate = LoadDialogTemplate(IDD);
  setWindowTitle(QString::fromUtf8(dialogTemplate.caption));
  // A top-level window of its own (own task-bar entry) with title bar, window menu and
  // close box; fixed size, no minimise or maximise box.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  QFont font(QStringLiteral("Liberation Sans"));
  font.setPixelSize(11);  // 8 points at 96 dots per inch
  setFont(font);
  setFixedSize(dialog::UnitsToX(dialogTemplate.cx), dialog::UnitsToY(dialogTemplate.cy));

  m_clientArea = new platform::SurfaceWidget(this);
  m_clientArea->setGeometry(rect());
  m_templateControls = dialog::CreateControls(this, dialogTemplate.controls);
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
