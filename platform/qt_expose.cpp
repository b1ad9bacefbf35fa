#include "platform/qt_expose.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace platform {
namespace {

class ExposeWatcher final : public QObject {
 public:
  ExposeWatcher(QWidget* window, std::function<void()> onExposed)
      : QObject(window), m_window(window), m_onExposed(std::move(onExposed)) {
    window->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == m_window && event->type() == QEvent::Show && !m_watching &&
        m_window->windowHandle()) {
      m_window->windowHandle()->installEventFilter(this);
      m_watching = true;
    } else if (watched == m_window->windowHandle() && event->type() == QEvent::Expose &&
               m_window->windowHandle()->isExposed()) {
      m_onExposed();
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QWidget* m_window;
  std::function<void()> m_onExposed;
  bool m_watching = false;
};

// Marks every widget of `top`'s window for painting, so that an expose is answered with
// the whole window drawn anew, not only what was pending.
void UpdateWholeWindow(QWidget* top) {
  top->update();
  for (QWidget* widget : top->findChildren<QWidget*>()) {
    if (widget->window() == top) widget->update();
  }
}

// Watches every window of the application; sees each expose before Qt answers it.
class WholeWindowRedraw final : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Expose && watched->isWindowType()) {
      auto* window = static_cast<QWindow*>(watched);
      if (window->isExposed()) {
        for (QWidget* top : QApplication::topLevelWidgets()) {
          if (top->windowHandle() == window && top->isVisible()) UpdateWholeWindow(top);
        }
      }
    }
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace

void RedrawWindowsWhenExposed() {
  static QPointer<WholeWindowRedraw> watcher;
  if (watcher || !qApp) return;
  watcher = new WholeWindowRedraw(qApp);
  qApp->installEventFilter(watcher);
}

void WhenExposed(QWidget* window, std::function<void()> onExposed) {
  new ExposeWatcher(window, std::move(onExposed));
}

}  // namespace platform
