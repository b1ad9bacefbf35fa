#include "platform/prompts.h"

#include <utility>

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

std::string& AppNameStorage() {
  static std::string name = "DXR_Reader";
  return name;
}

}  // namespace

IPrompts& Prompts() { return g_prompts ? *g_prompts : g_silent; }

IPrompts* SetPrompts(IPrompts* prompts) {
  IPrompts* previous = g_prompts;
  g_prompts = prompts;
  return previous;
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
