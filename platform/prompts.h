// The one seam through which the program asks the user anything: message boxes and
// file dialogs. Plain C++ so that code without Qt can report to the user.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace platform {

// Opaque owner window; on the Qt side it is a QWidget*.
using WindowRef = void*;

enum class Icon { None, Error, Question, Warning, Information };
enum class Buttons { Ok, OkCancel };
enum class Answer { Ok, Cancel };

struct MessageRequest {
  WindowRef owner = nullptr;
  std::string text;
  std::string caption;
  Icon icon = Icon::None;
  Buttons buttons = Buttons::Ok;
};

// The same message: text, caption, icon and buttons alike (whoever owns it).
inline bool SameMessage(const MessageRequest& a, const MessageRequest& b) {
  return a.text == b.text && a.caption == b.caption && a.icon == b.icon && a.buttons == b.buttons;
}

struct FileDialogRequest {
  WindowRef owner = nullptr;
  bool save = false;             // save dialog; open dialog otherwise
  std::string defaultExtension;  // without or with a leading dot; added to a bare name
  std::string initialName;       // text of the name field
  std::string filter;            // "Name|pattern|Name|pattern||"
  bool fileMustExist = false;
  bool overwritePrompt = false;
  bool hideReadOnly = false;
  std::string initialFolder;  // where it starts; empty: where it would anyway
  int* chosenType = nullptr;  // when given, receives the place of the type chosen
};

class IPrompts {
 public:
  virtual ~IPrompts() = default;
  virtual Answer ShowMessage(const MessageRequest& request) = 0;
  // The chosen file's full path, or nothing when the user cancels.
  virtual std::optional<std::string> ShowFileDialog(const FileDialogRequest& request) = 0;
};

// The prompts in use. Until one is installed, a silent one answers Ok and cancels dialogs.
IPrompts& Prompts();
// Installs `prompts` (not owned); nullptr goes back to the silent one. Returns the previous.
IPrompts* SetPrompts(IPrompts* prompts);

// Installs prompts for the lifetime of the object and restores the previous ones after.
class ScopedPrompts {
 public:
  explicit ScopedPrompts(IPrompts* prompts) : m_previous(SetPrompts(prompts)) {}
  ~ScopedPrompts() { SetPrompts(m_previous); }
  ScopedPrompts(const ScopedPrompts&) = delete;
  ScopedPrompts& operator=(const ScopedPrompts&) = delete;

 private:
  IPrompts* m_previous;
};

// Prompts open at this moment: message boxes, file dialogs and modal boxes, each running
// a loop of its own. Work that must not run under one of them waits until they close.
int OpenPrompts();

// Counts as an open prompt for its lifetime; the prompts implementations hold one while
// they show something.
class PromptOpen {
 public:
  PromptOpen();
  ~PromptOpen();
  PromptOpen(const PromptOpen&) = delete;
  PromptOpen& operator=(const PromptOpen&) = delete;
};

// Runs `handler` each time the last open prompt has closed, until StopWhenPromptsClose
// with the same owner.
void WhenPromptsClose(const void* owner, std::function<void()> handler);
void StopWhenPromptsClose(const void* owner);

// The application's name (captions of application message boxes); "DXR_Reader" by default.
const std::string& AppName();
void SetAppName(std::string name);

// The application's main window, owner of application message boxes.
WindowRef MainWindow();
void SetMainWindow(WindowRef window);

// The application message box: caption the application's name, owner the main window,
// an exclamation (warning) icon when the caller names none.
Answer AfxMessageBox(const std::string& text, Icon icon = Icon::None,
                     Buttons buttons = Buttons::Ok);

}  // namespace platform
