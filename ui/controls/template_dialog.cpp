#include "ui/controls/template_dialog.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QResizeEvent>

#include "platform/qt_dc.h"
#include "ui/controls/dialog_template.h"

namespace ui::controls {

void TemplateDialog::CreateFromTemplate(const dialog::DialogTemplate& dialogTemplate,
                                        platform::WindowMenu::Handler onSysCommand) {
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
  std::vector<QWidget*> surfaces{m_clientArea};
  for (QWidget* control : m_templateControls) {
    if (qobject_cast<platform::SurfaceWidget*>(control)) surfaces.push_back(control);
  }
  for (QWidget* surface : surfaces) {
    QResizeEvent sized(surface->size(), QSize());
    QCoreApplication::sendEvent(surface, &sized);
  }

  for (const dialog::AccessibleName& a : dialogTemplate.accessibleNames) {
    GetDlgItem(a.id)->setAccessibleName(QString::fromUtf8(a.name));
  }

  m_windowMenu = new platform::WindowMenu(this, std::move(onSysCommand));
}

QWidget* TemplateDialog::GetDlgItem(int id) const {
  if (id == dialog::kNoId) return nullptr;
  for (QWidget* control : m_templateControls) {
    if (control->property("dialogId").toInt() == id) return control;
  }
  return nullptr;
}

void TemplateDialog::FocusFirstControl() {
  for (QWidget* control : m_templateControls) {
    if (control->isVisibleTo(this) && (control->focusPolicy() & Qt::TabFocus)) {
      control->setFocus(Qt::OtherFocusReason);
      return;
    }
  }
}

QColor TemplateDialog::ButtonFaceColor() const { return palette().color(QPalette::Window); }

void TemplateDialog::keyPressEvent(QKeyEvent* event) {
  // Escape held down closes nothing: its repeats may follow a press that another window
  // (the picture window) took and closed on.
  if (event->key() == Qt::Key_Escape && event->isAutoRepeat()) return;
  const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && mods == Qt::NoModifier) {
    auto* button = qobject_cast<QPushButton*>(focusWidget());
    if (button && button->isVisible() && button->isEnabled()) {
      button->click();
    } else {
      OnEnter();
    }
    return;
  }
  QDialog::keyPressEvent(event);
}

}  // namespace ui::controls
