// The window menu: the window's context menu (right-click on its background, the Menu
// key, Shift+F10) holding the standard Close item and whatever the window appends.
// A chosen item reaches the window's command handler with its identifier.
#pragma once

#include <QObject>
#include <QPoint>
#include <QString>
#include <functional>

class QMenu;
class QWidget;

namespace platform {

// Identifier of the standard Close item.
constexpr unsigned SC_CLOSE = 0xF060;

class WindowMenu : public QObject {
  Q_OBJECT
 public:
  // Chosen items go to `onSysCommand(id, param)`; param carries the pointer's screen
  // position (x in the low, y in the high 16 bits) when the menu was opened with the mouse,
  // 0 otherwise.
  using Handler = std::function<void(unsigned id, long param)>;

  WindowMenu(QWidget* window, Handler onSysCommand);
  ~WindowMenu() override;

  void AppendSeparator();
  // `text` may carry a mnemonic ("&About ...").
  void AppendItem(unsigned id, const QString& text);

  // Opens the menu at `globalPos` without waiting for a choice.
  void Popup(const QPoint& globalPos, long param = 0);
  // The standard commands: Close closes the window; others are ignored.
  void DefaultCommand(unsigned id, long param);

  QMenu* Menu() const { return m_menu; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void AddAction(unsigned id, const QString& text);

  QWidget* m_window;
  Handler m_onSysCommand;
  QMenu* m_menu;
  long m_param = 0;
};

}  // namespace platform
