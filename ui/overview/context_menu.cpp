#include "ui/overview/context_menu.h"

#include <QMenu>
#include <QMetaObject>
#include <QPoint>
#include <QPointer>

namespace ui::overview {

void ShowContextMenu(QWidget* owner, const QPoint& global, const std::vector<MenuItem>& items) {
  auto* menu = new QMenu(owner);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->setObjectName(QStringLiteral("ContextMenu"));
  for (const MenuItem& item : items) {
    if (item.text.isEmpty()) {
      menu->addSeparator();
      continue;
    }
    // The text after the tab is shown as the item's key; the key itself is the window's.
    QAction* action =
        menu->addAction(item.key.isEmpty() ? item.text : item.text + QLatin1Char('\t') + item.key);
    action->setEnabled(item.enabled);
    const std::function<void()> run = item.run;
    QPointer<QWidget> guard(owner);
    QObject::connect(action, &QAction::triggered, owner, [run, guard] {
      // After the menu has gone: a command may open a box of its own.
      QMetaObject::invokeMethod(
          guard.data(), [run] { run(); }, Qt::QueuedConnection);
    });
  }
  menu->popup(global);
}

}  // namespace ui::overview
