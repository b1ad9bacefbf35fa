/*
 * Decides when a repaint may run and which of its messages are shown, without drawing anything
 * itself. Request, Arrives and PromptsClosed carry one posted repaint past an open box. Command
 * and Drawing are scope guards that mark a running command or drawing, and ToShow filters messages
 * against what both have left behind. The Take methods read a flag and reset it, so each request
 * is answered once.
 */
#include "ui/repaint_sequence.h"

#include <algorithm>

namespace ui {

bool ContainsMessage(const std::vector<platform::MessageRequest>& list,
                     const platform::MessageRequest& message) {
  return std::any_of(list.begin(), list.end(), [&](const platform::MessageRequest& m) {
    return platform::SameMessage(m, message);
  });
}

platform::Answer KeepingPrompts::ShowMessage(const platform::MessageRequest& request) {
  if (!ContainsMessage(m_kept, request)) m_kept.push_back(request);
  return m_show ? m_inner.ShowMessage(request) : platform::Answer::Ok;
}

std::optional<std::string> KeepingPrompts::ShowFileDialog(
    const platform::FileDialogRequest& request) {
  return m_inner.ShowFileDialog(request);
}

RepaintSequence::Command::Command(RepaintSequence& sequence) : m_sequence(sequence) {
  // The repaints that follow a command say nothing of what it said.
  m_sequence.m_lastSequence.clear();
  // Only the outermost command starts with an empty list; a nested one adds to the list of the
  // outer one.
  if (m_sequence.m_commandDepth++ == 0) m_sequence.m_saidByCommand.clear();
}

RepaintSequence::Command::~Command() {
  if (--m_sequence.m_commandDepth != 0) return;
  // Handed on before the list is cleared, so a repaint request right after the command does not
  // repeat its messages.
  m_sequence.m_lastSequence = m_sequence.m_saidByCommand;
  m_sequence.m_saidByCommand.clear();
}

RepaintSequence::Drawing::Drawing(RepaintSequence& sequence)
    : m_sequence(sequence), m_running(!sequence.m_drawing) {
  if (m_running) {
    m_sequence.m_drawing = true;
  } else {
    m_sequence.m_again = true;
  }
}

RepaintSequence::Drawing::~Drawing() {
  // A nested Drawing did not set the flag and must not clear it while the outer one still draws.
  if (m_running) m_sequence.m_drawing = false;
}

std::vector<platform::MessageRequest> RepaintSequence::ToShow(
    const std::vector<platform::MessageRequest>& raised, bool byRepaintRequest) {
  std::vector<platform::MessageRequest> toShow;
  for (const platform::MessageRequest& message : raised) {
    // Said already by the command this sequence runs in, or by the sequence before.
    if (ContainsMessage(m_saidByCommand, message)) continue;
    if (byRepaintRequest && ContainsMessage(m_lastSequence, message)) continue;
    toShow.push_back(message);
  }
  // Remembered before anything is shown: a repaint while a message is up repeats nothing.
  m_lastSequence = raised;
  return toShow;
}

bool RepaintSequence::Request() {
  m_eraseRequested = true;
  if (m_posted) return false;
  m_posted = true;
  return true;
}

bool RepaintSequence::Arrives(bool boxOpen) {
  // Cleared even when a box is open, or Request would refuse to post the repaint after the box
  // closes.
  m_posted = false;
  if (boxOpen) m_waiting = true;
  return !boxOpen;
}

bool RepaintSequence::PromptsClosed() {
  if (!m_waiting) return false;
  m_waiting = false;
  return true;
}

bool RepaintSequence::TakeErase() {
  const bool requested = m_eraseRequested;
  m_eraseRequested = false;
  return requested;
}

bool RepaintSequence::TakeAgain() {
  const bool again = m_again;
  m_again = false;
  return again;
}

}  // namespace ui
