/*
 * Turns registered command texts into argument vectors and parses the desktop-file text they come
 * from; nothing is started here. An Exec value is unescaped, split into words, then expanded word
 * by word until a placeholder cuts the list and the address takes its place. A browser list is cut
 * at its colons first, and each entry goes through the same word splitter. The functions keep no
 * state between calls and report bad input through their results.
 */
#include "platform/shell_command.h"

#include <cerrno>

namespace platform {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The result is a view into the caller's text, so it lasts only as long as that text.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Placeholder tells the caller to stop taking words; Malformed rejects the whole command.
enum class Expansion { Words, Placeholder, Malformed };

// Expands the field codes of one unquoted Exec word into `out`.
Expansion ExpandFieldCodes(const std::string& word, const DesktopEntryInfo& entry,
                           std::vector<std::string>& out) {
  std::string result;
  // Tells a word whose codes all vanished, which is dropped, from a quoted empty word, which stays
  // an empty argument.
  bool hadCode = false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (word[i] != '%') {
      result += word[i];
      continue;
    }
    if (i + 1 == word.size()) return Expansion::Malformed;
    // Stepping over the code character keeps it from being read again: "%%u" gives the text "%u",
    // not a placeholder.
    const char code = word[++i];
    switch (code) {
      case '%': result += '%'; break;
      case 'u':
      case 'U':
      case 'f':
      case 'F':
      // Returns before the word is stored, so "--url=%u" is dropped whole, prefix included.
      case '1': return Expansion::Placeholder;
      case 'i':
        hadCode = true;
        // Only as a word of its own: "--icon" and the icon, or nothing without one.
        if (word == "%i") {
          if (!entry.icon.empty()) {
            out.push_back("--icon");
            out.push_back(UnescapeDesktopString(entry.icon));
          }
          return Expansion::Words;
        }
        // Inside a longer word the code adds nothing: "a%ib" becomes "ab".
        break;
      case 'c':
        hadCode = true;
        // The inserted name is not scanned again, so a % in it stays plain text.
        result += UnescapeDesktopString(entry.name);
        break;
      case 'k':
        hadCode = true;
        result += entry.location;
        break;
      case 'd':
      case 'D':
      case 'n':
      case 'N':
      case 'v':
      case 'm': hadCode = true; break;
      default: return Expansion::Malformed;
    }
  }
  // A word made only of codes that expanded to nothing is no argument at all.
  if (!(hadCode && result.empty())) out.push_back(std::move(result));
  return Expansion::Words;
}

}  // namespace

// Each result is 32 or less, so ShellSucceeded is false for whatever comes back, even for an errno
// of 0.
int ShellCodeForErrno(int error) {
  switch (error) {
    case ENOENT: return SE_ERR_FNF;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return SE_ERR_PNF;
    case EACCES:
    case EPERM:
    case EISDIR: return SE_ERR_ACCESSDENIED;
    case ENOMEM:
    case E2BIG: return SE_ERR_OOM;
    case ENOEXEC: return ERROR_BAD_FORMAT;
    case ETXTBSY: return SE_ERR_SHARE;
    default: return SHELL_ERR_RESOURCES;
  }
}

std::string UnescapeDesktopString(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    // A backslash at the very end has nothing to escape and is kept.
    if (value[i] != '\\' || i + 1 == value.size()) {
      out += value[i];
      continue;
    }
    switch (value[i + 1]) {
      case 's':
        out += ' ';
        ++i;
        break;
      case 'n':
        out += '\n';
        ++i;
        break;
      case 't':
        out += '\t';
        ++i;
        break;
      case 'r':
        out += '\r';
        ++i;
        break;
      // The pair is consumed together, so two backslashes and an n give one backslash and an n,
      // not a line break.
      case '\\':
        out += '\\';
        ++i;
        break;
      default: out += '\\'; break;  // for the next level of quoting
    }
  }
  return out;
}

bool SplitCommandLine(std::string_view line, std::vector<std::string>& words) {
  words.clear();
  std::string word;
  // Kept apart from word.empty() so that "" still counts as a word, an empty one.
  bool inWord = false;
  std::size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    if (IsBlank(c)) {
      if (inWord) words.push_back(std::move(word));
      // A moved-from string has unspecified contents; clearing makes it usable for the next word.
      word.clear();
      inWord = false;
      ++i;
    } else if (c == '"') {
      inWord = true;
      ++i;
      for (;;) {
        if (i == line.size()) return false;
        const char q = line[i];
        if (q == '"') {
          ++i;
          break;
        }
        if (q == '\\' && i + 1 < line.size()) {
          const char next = line[i + 1];
          if (next == '"' || next == '`' || next == '$' || next == '\\') {
            word += next;
            i += 2;
            continue;
          }
        }
        // Reached by a backslash before any other character too, so both are kept.
        word += q;
        ++i;
      }
    } else if (c == '\'') {
      inWord = true;
      const std::size_t end = line.find('\'', i + 1);
      if (end == std::string_view::npos) return false;
      // Appending joins touching pieces into one word: a'b c'd gives "ab cd".
      word.append(line.substr(i + 1, end - i - 1));
      i = end + 1;
    } else if (c == '\\') {
      if (i + 1 == line.size()) return false;
      inWord = true;
      word += line[i + 1];
      i += 2;
    } else {
      inWord = true;
      word += c;
      ++i;
    }
  }
  // The last word has no blank after it to store it.
  if (inWord) words.push_back(std::move(word));
  return true;
}

OpenCommand BuildExecCommand(std::string_view exec, std::string_view address,
                             const DesktopEntryInfo& entry) {
  OpenCommand command;
  std::vector<std::string> words;
  // The file's escapes come off before the quoting is read: "\\$" in the file becomes "\$" here,
  // and the splitter then yields $.
  if (!SplitCommandLine(UnescapeDesktopString(exec), words)) {
    command.error = CommandError::Malformed;
    return command;
  }
  // Filled separately, so that an error return leaves command.argv empty.
  std::vector<std::string> argv;
  for (const std::string& word : words) {
    const Expansion expansion = ExpandFieldCodes(word, entry, argv);
    if (expansion == Expansion::Malformed) {
      command.error = CommandError::Malformed;
      return command;
    }
    // For "viewer --tab %u --quiet" this leaves viewer and --tab, and the address becomes the
    // third argument. Words after the placeholder are not examined, so an unknown code there does
    // no harm.
    if (expansion == Expansion::Placeholder) break;
  }
  // Checked before the address is added, or the address itself would become the program.
  if (argv.empty() || argv.front().empty()) {
    command.error = CommandError::Empty;
    return command;
  }
  argv.emplace_back(address);
  command.argv = std::move(argv);
  return command;
}

std::vector<std::vector<std::string>> BuildBrowserCommands(std::string_view browser,
                                                           std::string_view address) {
  std::vector<std::vector<std::string>> commands;
  while (true) {
    const std::size_t colon = browser.find(':');
    // Colons are found before quotes are read, so a quoted colon ends an entry as well. Without a
    // colon, substr takes the whole rest.
    const std::string_view entry = browser.substr(0, colon);
    std::vector<std::string> words;
    // The address never names the program: an entry whose program holds %s is left out.
    if (SplitCommandLine(entry, words) && !words.empty() && !words.front().empty() &&
        words.front().find("%s") == std::string::npos) {
      std::vector<std::string> argv;
      bool substituted = false;
      for (const std::string& word : words) {
        std::string arg;
        for (std::size_t i = 0; i < word.size(); ++i) {
          if (word[i] == '%' && i + 1 < word.size() && word[i + 1] == 's') {
            // The scan runs over the word, not the result, so a % within the address is left
            // alone.
            arg.append(address);
            substituted = true;
            ++i;
          } else if (word[i] == '%' && i + 1 < word.size() && word[i + 1] == '%') {
            // Both characters are consumed: "%%s" yields "%s" and does not count as a
            // substitution.
            arg += '%';
            ++i;
          } else {
            arg += word[i];
          }
        }
        argv.push_back(std::move(arg));
      }
      if (!substituted) argv.emplace_back(address);
      commands.push_back(std::move(argv));
    }
    if (colon == std::string_view::npos) break;
    browser.remove_prefix(colon + 1);
  }
  return commands;
}

std::map<std::string, std::string> ReadDesktopGroup(std::string_view text, std::string_view group) {
  std::map<std::string, std::string> values;
  bool inGroup = false;
  bool seen = false;
  while (!text.empty()) {
    const std::size_t newline = text.find('\n');
    std::string_view line = text.substr(0, newline);
    // A last line without a line break uses up the rest, which ends the loop.
    text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::string_view trimmed = Trim(line);
    if (trimmed.empty() || trimmed.front() == '#') continue;
    if (trimmed.front() == '[') {
      if (seen && inGroup) break;  // only the first group of that name
      const std::size_t close = trimmed.find(']');
      inGroup = close != std::string_view::npos && trimmed.substr(1, close - 1) == group;
      seen = seen || inGroup;
      continue;
    }
    if (!inGroup) continue;
    const std::size_t equals = trimmed.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string key(Trim(trimmed.substr(0, equals)));
    // Only the first "=" divides: "Exec=a --x=1" has the value "a --x=1".
    std::string_view value = trimmed.substr(equals + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
      value.remove_prefix(1);
    // emplace leaves an existing key untouched, which is how the first of repeated keys wins.
    if (!key.empty()) values.emplace(key, std::string(value));
  }
  return values;
}

std::vector<std::string> SplitDesktopList(std::string_view value) {
  std::vector<std::string> items;
  std::string item;
  auto flush = [&] {
    const std::string_view trimmed = Trim(item);
    // Copies the text, as the trimmed view points into item, which is cleared next.
    if (!trimmed.empty()) items.emplace_back(trimmed);
    item.clear();
  };
  for (std::size_t i = 0; i < value.size(); ++i) {
    // "a\;b; c;;" gives "a;b" and "c"; a backslash before anything else is copied as it is.
    if (value[i] == '\\' && i + 1 < value.size() && value[i + 1] == ';') {
      item += ';';
      ++i;
    } else if (value[i] == ';') {
      flush();
    } else {
      item += value[i];
    }
  }
  // Stores the last item, which need not end in ";".
  flush();
  return items;
}

}  // namespace platform
