// A window built from a dialog template, as the framework's dialogs are: the controls of
// the template by identifier, a client area under them that is a drawing surface, and a
// window menu. Without a default button, Enter presses the focused push button.
#pragma once

#include <QDialog>
#include <vector>

#include "platform/qt_window_menu.h"
#include "ui/controls/dialog_template.h"

namespace platform {
class SurfaceWidget;
}

namespace ui::controls {

class TemplateDialog : public QDialog {
  Q_OBJECT

 public:
  QWidget* GetDlgItem(int id) const;
  // Every control in template order (tab and stacking order, first on top).
  const std::vector<QWidget*>& TemplateControls() const { return m_templateControls; }
  platform::WindowMenu* GetSystemMenu() const { return m_windowMenu; }
  // The client area, a drawing surface beneath every control.
  platform::SurfaceWidget* ClientArea() const { return m_clientArea; }
  // The dialog background: the colour drawing surfaces are erased with.
  QColor ButtonFaceColor() const;

 protected:
  explicit TemplateDialog(QWidget* parent) : QDialog(parent) {}

  // Builds the window from template `id`: caption, size, 8-point font, client area,
  // controls and their accessible names; a top-level window of its own with title bar, window menu
  // and close box, of fixed size. Items chosen in the window menu go to `onSysCommand`.
  void CreateFromTemplate(const dialog::DialogTemplate& dialogTemplate,
                          platform::WindowMenu::Handler onSysCommand);
  // The focus to the first shown control that takes it from the Tab key.
  void FocusFirstControl();
  // Enter or Return without a push button in focus.
  virtual void OnEnter() = 0;

  void keyPressEvent(QKeyEvent* event) override;

 private:
  platform::SurfaceWidget* m_clientArea = nullptr;
  std::vector<QWidget*> m_templateControls;
  platform::WindowMenu* m_windowMenu = nullptr;
};

}  // namespace ui::controls
