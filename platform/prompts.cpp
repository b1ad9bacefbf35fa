/*
 * Holds the installed prompts, the main window, the application name and the count of open
 * prompts, and sends application message boxes through them. PromptOpen objects raise and lower
 * the count, and its return to zero runs the registered close handlers. This state is plain
 * globals without a lock.
 */
#include "platform/prompts.h"

#include <utility>
#include <vector>

namespace platform {
namespace {

class SilentPrompts final : public IPrompts {
 public:
  Answer ShowMessage(const MessageRequest&) override { return Answer::Ok; }
  std::optional<std::string> ShowFileDialog(const FileDialogRequest&) override {
    return std::nullopt;
  }
};

SilentPrompts g_silent;
IPrompts* g_prompts = nullptr;
WindowRef g_mainWindow = nullptr;
int g_openPrompts = 0;
std::vector<std::pair<const void*, std::function<void()>>> g_closeHandlers;

std::string& AppNameStorage() {
  static std::string name = "DXR_Reader";
  return name;
}

}  // namespace

IPrompts& Prompts() { return g_prompts ? *g_prompts : g_silent; }

// The result is null, not the silent object, when nothing was installed; handing it back later
// restores the silent default.
IPrompts* SetPrompts(IPrompts* prompts) {
  IPrompts* previous = g_prompts;
  g_prompts = prompts;
  return previous;
}

int OpenPrompts() { return g_openPrompts; }

PromptOpen::PromptOpen() { ++g_openPrompts; }

PromptOpen::~PromptOpen() {
  // For a file dialog over a message box the count goes 2, 1, 0: only the last close gets past
  // here, and handlers already see OpenPrompts() at 0.
  if (--g_openPrompts != 0) return;
  // A handler may add or remove handlers: run a copy.
  const auto handlers = g_closeHandlers;
  for (const auto& entry : handlers) entry.second();
}

void WhenPromptsClose(const void* owner, std::function<void()> handler) {
  // Keeps one handler per owner: registering again replaces the old one and moves it to the end.
  StopWhenPromptsClose(owner);
  g_closeHandlers.emplace_back(owner, std::move(handler));
}

void StopWhenPromptsClose(const void* owner) {
  for (auto it = g_closeHandlers.begin(); it != g_closeHandlers.end();) {
    it = it->first == owner ? g_closeHandlers.erase(it) : it + 1;
  }
}

const std::string& AppName() { return AppNameStorage(); }
void SetAppName(std::string name) { AppNameStorage() = std::move(name); }

WindowRef MainWindow() { return g_mainWindow; }
void SetMainWindow(WindowRef window) { g_mainWindow = window; }

Answer AfxMessageBox(const std::string& text, Icon icon, Buttons buttons) {
  MessageRequest request;
  request.owner = MainWindow();
  request.text = text;
  request.caption = AppName();
  request.icon = icon == Icon::None ? Icon::Warning : icon;
  request.buttons = buttons;
  return Prompts().ShowMessage(request);
}

}  // namespace platform
