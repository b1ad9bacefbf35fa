// The reader window's repaint sequence and what it has said: plain C++, no Qt.
//
// A user command reports what it meets, each message once. The repaint sequence (strip,
// erase, large view, strip) collects its messages instead of showing them and shows only
// those that neither the command it runs in nor, for a repaint request of the system, the
// sequence before it has said. Repaint requests merge while one is posted, and wait while
// a box is open.
#pragma once

#include <vector>

#include "platform/prompts.h"

namespace ui {

// `list` holds the same message as `message`.
bool ContainsMessage(const std::vector<platform::MessageRequest>& list,
                     const platform::MessageRequest& message);

// Prompts that keep every distinct message in `kept`; with `show` they pass it on to the
// prompts underneath, otherwise they answer Ok without showing it. File dialogs pass on.
class KeepingPrompts final : public platform::IPrompts {
 public:
  KeepingPrompts(platform::IPrompts& inner, std::vector<platform::MessageRequest>& kept,
                 bool show)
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
  // The time a user command runs (commands run inside commands count as the outer one).
  class Command {
   public:
    explicit Command(RepaintSequence& sequence);
    ~Command();
    Command(const Command&) = delete;
    Command& operator=(const Command&) = delete;

   private:
    RepaintSequence& m_sequence;
  };

  // The time the sequence draws. Running() is false when a sequence runs already: this
  // one is not drawn, and the running one asks for a repaint once it has ended.
  class Drawing {
   public:
    explicit Drawing(RepaintSequence& sequence);
    ~Drawing();
    Drawing(const Drawing&) = delete;
    Drawing& operator=(const Drawing&) = delete;
    bool Running() const { return m_running; }

   private:
    RepaintSequence& m_sequence;
    bool m_running;
  };

  // Where the running command keeps what it shows.
  std::vector<platform::MessageRequest>& SaidByCommand() { return m_saidByCommand; }

  // Of the messages a sequence `raised`, those to show, in order; remembers them all as
  // what the last sequence said.
  std::vector<platform::MessageRequest> ToShow(const std::vector<platform::MessageRequest>& raised,
                                               bool byRepaintRequest);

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
  // A sequence was asked for while one was drawing: true once, after it has ended.
  bool TakeAgain();

 private:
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

}  // namespace ui
