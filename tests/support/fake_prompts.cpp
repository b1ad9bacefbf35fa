/*
 * Records each request, then answers from a queue, falling back to Ok or no path once it is empty.
 * Message boxes and dialogs share one open count, whose peak stays in mostOpenAtOnce until Clear.
 */
#include "tests/support/fake_prompts.h"

#include <algorithm>

namespace fixture {
namespace {

// Counts a box open for its lifetime, here and for the program.
class Opened {
 public:
  // Counts itself before comparing: a box opened from onMessage raises the count from 1 to 2, so
  // the peak becomes 2.
  Opened(int& open, int& most) : m_open(open) { most = std::max(most, ++m_open); }
  ~Opened() { --m_open; }

 private:
  int& m_open;
  platform::PromptOpen m_prompt;
};

}  // namespace

platform::Answer FakePrompts::ShowMessage(const platform::MessageRequest& request) {
  messages.push_back(request);
  const Opened opened(m_open, mostOpenAtOnce);
  // Runs before the queue is looked at, so the callback can still queue this box's answer.
  if (onMessage) onMessage(request);
  if (m_messageAnswers.empty()) return platform::Answer::Ok;
  const platform::Answer answer = m_messageAnswers.front();
  m_messageAnswers.pop_front();
  return answer;
}

std::optional<std::string> FakePrompts::ShowFileDialog(const platform::FileDialogRequest& request) {
  dialogs.push_back(request);
  const Opened opened(m_open, mostOpenAtOnce);
  if (m_dialogAnswers.empty()) return std::nullopt;
  auto [answer, type] = m_dialogAnswers.front();
  m_dialogAnswers.pop_front();
  if (answer && request.chosenType) *request.chosenType = type;
  return answer;
}

std::vector<std::string> FakePrompts::Texts() const {
  std::vector<std::string> texts;
  for (const auto& message : messages) texts.push_back(message.text);
  return texts;
}

}  // namespace fixture
