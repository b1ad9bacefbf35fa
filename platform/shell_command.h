// Building the command that opens a web address with the program registered for web
// pages. Plain C++ and free of any shell: a registered command is split into program
// and arguments the way a desktop entry defines it, and the address is handed over as
// one argument of its own, so no character of either changes what runs.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Success-or-code results of opening an address: greater than 32 is success,
// 0 to 32 name the failure (the texts are the link label's).
enum ShellCode : int {
  SHELL_ERR_RESOURCES = 0,  // out of memory or resources
  SE_ERR_FNF = 2,           // file not found
  SE_ERR_PNF = 3,           // path not found
  SE_ERR_ACCESSDENIED = 5,
  SE_ERR_OOM = 8,
  ERROR_BAD_FORMAT = 11,  // not an executable format
  SE_ERR_SHARE = 26,      // sharing violation
  SE_ERR_ASSOCINCOMPLETE = 27,
  SE_ERR_NOASSOC = 31,  // nothing registered
  SHELL_OK = 33,        // the smallest success value
};

inline bool ShellSucceeded(int code) { return code > 32; }

// Failure code for an errno from starting a program:
//   ENOENT                         -> 2  file not found
//   ENOTDIR, ENAMETOOLONG, ELOOP   -> 3  path not found
//   EACCES, EPERM, EISDIR          -> 5  access denied
//   ENOMEM, E2BIG                  -> 8  not enough memory
//   ENOEXEC                        -> 11 bad executable format
//   ETXTBSY                        -> 26 sharing violation
//   anything else (EAGAIN, ...)    -> 0  out of memory or resources
int ShellCodeForErrno(int error);

// What a desktop entry gives to the field codes %c, %i and %k (string values still
// escaped as in the file).
struct DesktopEntryInfo {
  std::string name;      // Name
  std::string icon;      // Icon
  std::string location;  // path of the desktop file
};

enum class CommandError {
  None,
  Empty,      // no program left to run (empty command, or it starts with the placeholder)
  Malformed,  // an unclosed quote or an unknown field code
};

struct OpenCommand {
  std::vector<std::string> argv;  // program first; empty unless error is None
  CommandError error = CommandError::None;
};

// Undoes the escapes of a desktop file's string value: \s \n \t \r \\. Any other
// backslash stays as it is, for the quoting rules of the value's own syntax.
std::string UnescapeDesktopString(std::string_view value);

// Splits a command line into words without any expansion. Blanks (space, tab, line
// break) separate words; double quotes group, with \" \` \$ \\ standing for the second
// character (another backslash stays); single quotes group everything up to the next
// single quote; outside quotes a backslash takes the next character literally.
// Returns false (and leaves `words` unspecified) for an unclosed quote or a trailing
// backslash.
bool SplitCommandLine(std::string_view line, std::vector<std::string>& words);

// The argument vector that opens `address` with a desktop entry's Exec value, given
// as written in the file. The list is cut at the first argument holding a placeholder
// (%u, %U, %f, %F or %1, quoted or bare): that argument and everything after it are
// dropped. The address is then appended as one argument, unchanged. %% stands for %,
// %c, %i and %k expand from `entry`, deprecated codes (%d %D %n %N %v %m) expand to
// nothing, any other code makes the command malformed.
OpenCommand BuildExecCommand(std::string_view exec, std::string_view address,
                             const DesktopEntryInfo& entry = {});

// The commands $BROWSER names for `address`, in order: a colon-separated list, each
// split as SplitCommandLine does. %s in an argument is replaced by the address, %% by
// %; a command without %s gets the address appended as one argument. Entries that are
// empty, do not split, or hold %s in the program itself are left out.
std::vector<std::vector<std::string>> BuildBrowserCommands(std::string_view browser,
                                                           std::string_view address);

// Keys and values (as written, escapes kept) of the first group named `group` in a
// desktop-entry style file (desktop entries, mimeapps.list). Blanks around "=" are
// ignored; comments and lines of other groups are skipped; the first of repeated keys
// holds.
std::map<std::string, std::string> ReadDesktopGroup(std::string_view text, std::string_view group);

// The items of a ";"-separated list value ("\;" stands for ";"), blanks trimmed and
// empty items left out.
std::vector<std::string> SplitDesktopList(std::string_view value);

}  // namespace platform
