// Prompts for tests: answers every message box and file dialog from a script and keeps
// everything it was shown.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/prompts.h"

namespace fixture {

class FakePrompts : public platform::IPrompts {
 public:
  FakePrompts() : m_scope(this) {}

  platform::Answer ShowMessage(const platform::MessageRequest& request) override;
  std::optional<std::string> ShowFileDialog(const platform::FileDialogRequest& request) override;

  // Answers to give, in order; when they run out, Ok and "cancelled".
  void AnswerMessage(platform::Answer answer) { m_messageAnswers.push_back(answer); }
  // `type`: the position of the file type chosen with it.
  void AnswerDialog(std::optional<std::string> path, int type = 0) {
    m_dialogAnswers.push_back({std::move(path), type});
  }

  // Called for every message box before it is answered, while it counts as open (as a
  // real box's own loop would run).
  std::function<void(const platform::MessageRequest&)> onMessage;

  std::vector<std::string> Texts() const;
  void Clear() {
    messages.clear();
    dialogs.clear();
    mostOpenAtOnce = 0;
  }

  // The most message boxes and dialogs that were open at the same time.
  int mostOpenAtOnce = 0;

  std::vector<platform::MessageRequest> messages;
  std::vector<platform::FileDialogRequest> dialogs;

 private:
  int m_open = 0;
  std::deque<platform::Answer> m_messageAnswers;
  std::deque<std::pair<std::optional<std::string>, int>> m_dialogAnswers;
  platform::ScopedPrompts m_scope;
};

}  // namespace fixture
