/*
 * Puts off work and progress boxes while prompts are open: posted work waits under a key object
 * until they close, a held-back show waits for a call of ShowHeldBack().
 */
#include "platform/qt_prompt_safe.h"

#include <QTimer>

#include "platform/prompts.h"

namespace platform {

void PostWhenNoPromptOpen(QObject* context, std::function<void()> work) {
  QTimer::singleShot(0, context, [context, work = std::move(work)] {
    if (OpenPrompts() == 0) {
      work();
      return;
    }
    // The key lives with `context`, so the wait ends with it too.
    auto* key = new QObject(context);
    QObject::connect(key, &QObject::destroyed, [key] { StopWhenPromptsClose(key); });
    WhenPromptsClose(key, [key, context, work] {
      StopWhenPromptsClose(key);
      key->deleteLater();
      // Posted afresh rather than run here, so the check is made again: another prompt may be open
      // by then.
      PostWhenNoPromptOpen(context, work);
    });
  });
}

void PromptSafeProgress::setVisible(bool visible) {
  if (visible && !isVisible() && OpenPrompts() > 0) {
    m_heldBack = true;
    return;
  }
  m_heldBack = false;
  QProgressDialog::setVisible(visible);
}

void PromptSafeProgress::ShowHeldBack() {
  if (m_heldBack && OpenPrompts() == 0) setVisible(true);
}

}  // namespace platform
