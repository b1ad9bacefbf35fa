// A shell for tests: opens nothing and runs nothing, answers from what the test set
// and keeps every request. Installs itself for its lifetime.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/qt_shell.h"

namespace fixture {

class FakeShell : public platform::IShell {
 public:
  FakeShell() : m_scope(this) {}

  int OpenAddress(const std::string& address) override {
    opened.push_back(address);
    return openResult;
  }
  std::optional<platform::WebPageCommand> FindWebPageCommand() override {
    ++lookups;
    return command;
  }
  int Run(const std::vector<std::string>& argv) override {
    runs.push_back(argv);
    if (runResults.empty()) return runResult;
    const int result = runResults.front();
    runResults.pop_front();
    return result;
  }

  // Sets a desktop entry's Exec value as the registered command.
  void RegisterExec(std::string exec) {
    command = platform::WebPageCommand{
        platform::WebPageCommand::Source::DesktopEntry, std::move(exec), {}};
  }

  int openResult = platform::SHELL_OK;
  std::optional<platform::WebPageCommand> command;
  int runResult = platform::SHELL_OK;
  std::deque<int> runResults;  // answers for the next runs, then runResult

  std::vector<std::string> opened;
  std::vector<std::vector<std::string>> runs;
  int lookups = 0;

 private:
  platform::ScopedShell m_scope;
};

}  // namespace fixture
