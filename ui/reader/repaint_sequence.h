// The reader window's repaint sequence and what it has said: plain C++, no Qt.
//
// A user command reports what it meets, each message once. The repaint sequence (strip,
// erase, large view, strip) collects its messages instead of showing them and shows only
// those that neither the command it runs in nor, for a repaint request of the system, the
// sequence before it has said. Repaint requests merge while one is posted, and wait while
// a box is open.
#pragma once

#include <functional>
#include <vector>

#include "platform/prompts.h"

namespace ui::reader {

// `list` holds the same message as `message`.
bool ContainsMessage(const std::vector<platform::MessageRequest>& list,
                     const platform::MessageRequest& message);

// Prompts that keep every distinct message in `kept`; with `show` they pass it on to the
// prompts underneath, otherwise they answer Ok without showing it. File dialogs pass on.
class KeepingPrompts final : public platform::IPrompts {
 public:
  KeepingPrompts(platform::IPrompts& inner, std::vector<platform::MessageRequest>& kept, bool show)
      : m_inner(inner), m_kept(kept), m_show(show) {}

  platform::Answer ShowMessage(const platform::MessageRequest& request) override;
  std::optional<std::string> ShowFileDialog(const platform::FileDialogRequest& request) override;

 private:
  platform::IPrompts& m_inner;
  std::vector<platform::MessageRequest>& m_kept;
  bool m_show;
};

class RepaintSequence {
 public:
  // Runs `command` as a user command: what it shows is kept, each message once, and a
  // file exception that escapes it is reported. Commands run inside commands count as
  // the outer one.
  void RunCommand(const std::function<void()>& command);
  // Runs `draw` as the repaint sequence: its messages are collected, then those not said
  // yet are shown. A sequence asked for while one draws is not drawn; the running one
  // returns true once it has ended, and the caller requests a repaint.
  bool Run(bool byRepaintRequest, const std::function<void()>& draw);

  // A repaint request: true when it must be posted (none is posted yet).
  bool Request();
  // The posted request arrives: true when the sequence runs now, false when a box is open
  // and it waits for the box to close.
  bool Arrives(bool boxOpen);
  // The last open box has closed: true when a waiting request must be made again.
  bool PromptsClosed();
  // A request to erase the background before the large view is drawn; taken once.
  void RequestErase() { m_eraseRequested = true; }
  bool TakeErase();

 private:
  std::vector<platform::MessageRequest> ToShow(const std::vector<platform::MessageRequest>& raised,
                                               bool byRepaintRequest);

  bool m_posted = false;
  bool m_eraseRequested = false;
  bool m_drawing = false;
  bool m_again = false;
  bool m_waiting = false;
  int m_commandDepth = 0;
  // Messages shown during the user command that runs now (and the ones it runs in).
  std::vector<platform::MessageRequest> m_saidByCommand;
  // Messages the last sequence raised, while no user command came after it.
  std::vector<platform::MessageRequest> m_lastSequence;
};

}  // namespace ui::reader
