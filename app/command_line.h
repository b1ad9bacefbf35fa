// The reader's command line: `DXR_Reader [FILE]`, FILE a path or a file:// address.
// Parsed into one plain value before the application object exists, so that --help and
// --version need no display.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct ReaderOptions {
  enum class Action {
    Run,          // open the window (with `file` opened in it, when given)
    ShowHelp,     // print HelpText() on stdout, exit 0
    ShowVersion,  // print VersionText() on stdout, exit 0
    Fail,         // print `error` and UsageText() on stderr, exit kUsageExitCode
  };
  Action action = Action::Run;
  // The database to open, as bytes of a local path (a file:// address already converted).
  std::optional<std::string> file;
  // Why the command line was refused, one line without the program's name.
  std::string error;
};

constexpr int kUsageExitCode = 2;

// `arguments` are the program's arguments after its name, as bytes.
ReaderOptions ParseReaderCommandLine(const std::vector<std::string>& arguments);

// Texts for `program`, the name the reader uses for itself; each ends with a newline.
std::string UsageText(const std::string& program);
std::string HelpText(const std::string& program);
std::string VersionText(const std::string& program);
