// The context menu of the windows: what can be done where the right click was, each item
// with its key.
#pragma once

#include <QString>
#include <functional>
#include <vector>

class QPoint;
class QWidget;

namespace ui::overview {

struct MenuItem {
  QString text;  // empty: a separator
  QString key;   // as the item shows it; empty for none
  std::function<void()> run;
  bool enabled = true;
};

// Opens the menu at `global` over `owner` and runs the chosen item once the menu is
// closed.
void ShowContextMenu(QWidget* owner, const QPoint& global, const std::vector<MenuItem>& items);

}  // namespace ui::overview
