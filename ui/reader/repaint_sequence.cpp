#include "ui/reader/repaint_sequence.h"

#include <algorithm>

#include "platform/file_error.h"

namespace ui::reader {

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

namespace {

// Sets `flag` for as long as it lives.
class Raised {
 public:
  explicit Raised(bool& flag) : m_flag(flag) { m_flag = true; }
  ~Raised() { m_flag = false; }
  Raised(const Raised&) = delete;
  Raised& operator=(const Raised&) = delete;

 private:
  bool& m_flag;
};

}  // namespace

void RepaintSequence::RunCommand(const std::function<void()>& command) {
  // The repaints that follow a command say nothing of what it said.
  m_lastSequence.clear();
  if (m_commandDepth++ == 0) m_saidByCommand.clear();
  struct Ending {
    RepaintSequence& sequence;
    ~Ending() {
      if (--sequence.m_commandDepth != 0) return;
      sequence.m_lastSequence = sequence.m_saidByCommand;
      sequence.m_saidByCommand.clear();
    }
  } ending{*this};
  KeepingPrompts recorder(platform::Prompts(), m_saidByCommand, true);
  platform::ScopedPrompts scope(&recorder);
  try {
    command();
  } catch (const platform::CFileException& error) {
    platform::ReportFileException(error);
  }
}

bool RepaintSequence::Run(bool byRepaintRequest, const std::function<void()>& draw) {
  if (m_drawing) {
    m_again = true;
    return false;
  }
  std::vector<platform::MessageRequest> raised;
  {
    const Raised drawing(m_drawing);
    KeepingPrompts collector(platform::Prompts(), raised, false);
    platform::ScopedPrompts scope(&collector);
    draw();
  }
  for (const platform::MessageRequest& message : ToShow(raised, byRepaintRequest)) {
    platform::Prompts().ShowMessage(message);
  }
  const bool again = m_again;
  m_again = false;
  return again;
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

}  // namespace ui::reader
