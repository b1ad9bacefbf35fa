/*
 * Runs a callback on each expose of a widget's native window, filtering the widget's events until
 * a Show finds that window, then the window's events too.
 */
#include "platform/qt_expose.h"

#include <QEvent>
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
      // Expose events also come when a window stops being visible; the isExposed() test keeps
      // those from causing a redraw.
      m_onExposed();
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QWidget* m_window;
  std::function<void()> m_onExposed;
  bool m_watching = false;
};

}  // namespace

void WhenExposed(QWidget* window, std::function<void()> onExposed) {
  // Owned by `window` as its child and deleted with it, so whatever the callback captures must
  // last as long.
  new ExposeWatcher(window, std::move(onExposed));
}

}  // namespace platform
