// A modal progress box that never comes up over an open prompt.
//
// QProgressDialog shows itself from a timer once its minimum duration has passed. In a
// program whose long work runs on the user-interface thread, that timer can only fire in
// a loop that runs meanwhile: the loop of a message box or file dialog. A modal window
// shown then takes that box's input away, and the two block each other for good. So a
// show asked for while a prompt is open is held back, and made by ShowHeldBack() once
// none is open.
#pragma once

#include <QProgressDialog>

namespace platform {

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
