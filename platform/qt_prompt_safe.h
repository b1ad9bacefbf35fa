// Work and windows that must not come up over an open prompt: a modal progress box, and
// work posted from an event that could otherwise run inside a prompt's loop.
//
// QProgressDialog shows itself from a timer once its minimum duration has passed. In a
// program whose long work runs on the user-interface thread, that timer can only fire in
// a loop that runs meanwhile: the loop of a message box or file dialog. A modal window
// shown then takes that box's input away, and the two block each other for good. So a
// show asked for while a prompt is open is held back, and made by ShowHeldBack() once
// none is open.
#pragma once

#include <QProgressDialog>
#include <functional>

namespace platform {

// Runs `work` from the event loop once no prompt is open: at the next turn of the loop,
// or, when a prompt is open then, after the last one has closed. Nothing runs once
// `context` is gone.
void PostWhenNoPromptOpen(QObject* context, std::function<void()> work);

class PromptSafeProgress : public QProgressDialog {
 public:
  using QProgressDialog::QProgressDialog;

  void setVisible(bool visible) override;

  // Shows the box now if a show was held back and no prompt is open.
  void ShowHeldBack();

 private:
  bool m_heldBack = false;
};

}  // namespace platform
