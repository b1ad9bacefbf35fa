/*
 * Gives a window a context menu and turns each chosen entry into a call of the window's handler.
 * The constructor adds the Close item, filters the window's events and sets up the keyboard
 * shortcuts. Both ways in end at Popup, which stores the parameter and shows the menu; the choice
 * arrives later, when an action's signal passes its id and that parameter on.
 */
#include "platform/qt_window_menu.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QKeySequence>
#include <QMenu>
#include <QShortcut>
#include <QWidget>
#include <utility>

namespace platform {

WindowMenu::WindowMenu(QWidget* window, Handler onSysCommand)
    : QObject(window),
      m_window(window),
      m_onSysCommand(std::move(onSysCommand)),
      m_menu(new QMenu(window)) {
  AddAction(SC_CLOSE, QStringLiteral("&Close\tAlt+F4"));
  window->installEventFilter(this);
  for (const QKeySequence& keys :
       {QKeySequence(Qt::Key_Menu), QKeySequence(Qt::SHIFT | Qt::Key_F10)}) {
    auto* shortcut = new QShortcut(keys, window);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this,
            [this] { Popup(m_window->mapToGlobal(QPoint(0, 0))); });
  }
}

WindowMenu::~WindowMenu() = default;

void WindowMenu::AppendSeparator() { m_menu->addSeparator(); }

void WindowMenu::AppendItem(unsigned id, const QString& text) { AddAction(id, text); }

void WindowMenu::AddAction(unsigned id, const QString& text) {
  QAction* action = m_menu->addAction(text);
  action->setData(id);
  connect(action, &QAction::triggered, this, [this, id] {
    if (m_onSysCommand) m_onSysCommand(id, m_param);
  });
}

void WindowMenu::Popup(const QPoint& globalPos, long param) {
  // popup() returns at once, so the parameter is kept here until an action is triggered.
  m_param = param;
  m_menu->popup(globalPos);
}

void WindowMenu::DefaultCommand(unsigned id, long) {
  // The low four bits are ignored: 0xF063 masks to 0xF060 and closes too.
  if ((id & 0xFFF0u) == SC_CLOSE) m_window->close();
}

bool WindowMenu::eventFilter(QObject* watched, QEvent* event) {
  if (watched != m_window || event->type() != QEvent::ContextMenu) return false;
  auto* request = static_cast<QContextMenuEvent*>(event);
  long param = 0;
  if (request->reason() == QContextMenuEvent::Mouse) {
    // Only the background opens it: not a control the user works with.
    const QWidget* hit = m_window->childAt(m_window->mapFromGlobal(request->globalPos()));
    if (hit && hit->focusPolicy() != Qt::NoFocus) return false;
    const QPoint at = request->globalPos();
    // The masks keep a negative coordinate inside its own half: x = -1 becomes 0xFFFF. x = 200, y
    // = 300 gives 0x012C00C8.
    param = static_cast<long>((static_cast<unsigned long>(at.y() & 0xFFFF) << 16) |
                              static_cast<unsigned long>(at.x() & 0xFFFF));
  }
  Popup(request->globalPos(), param);
  return true;
}

}  // namespace platform
