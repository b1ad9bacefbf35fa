/*
 * Remembers a show refused while prompts are open; any later setVisible() that goes through, a
 * hide included, forgets it.
 */
#include "platform/qt_progress.h"

#include "platform/prompts.h"

namespace platform {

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
