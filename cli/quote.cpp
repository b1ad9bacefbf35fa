#include "cli/quote.h"

namespace cli {
namespace {

bool Safe(unsigned char c, std::size_t at, std::size_t size) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  switch (c) {
    case '%':
    case '+':
    case ',':
    case '-':
    case '.':
    case '/':
    case ':':
    case '@':
    case ']':
    case '_': return true;
    case '#':
    case '~': return at != 0;  // special only at the start
    case '{':
    case '}': return size != 1;  // special alone
    default: return false;
  }
}

// 1 when the byte at `at` prints as itself, 0 when it is shown escaped: control
// characters, and every byte past ASCII, as coreutils shows them in the C locale.
std::size_t PrintableAt(std::string_view text, std::size_t at) {
  const auto c = static_cast<unsigned char>(text[at]);
  return c >= 0x20 && c < 0x7F ? 1 : 0;
}

std::string Escaped(unsigned char c) {
  switch (c) {
    case '\a': return "\\a";
    case '\b': return "\\b";
    case '\f': return "\\f";
    case '\n': return "\\n";
    case '\r': return "\\r";
    case '\t': return "\\t";
    case '\v': return "\\v";
    default: break;
  }
  std::string octal = "\\";
  octal += static_cast<char>('0' + (c >> 6));
  octal += static_cast<char>('0' + ((c >> 3) & 7));
  octal += static_cast<char>('0' + (c & 7));
  return octal;
}

std::string Quote(std::string_view text, bool always) {
  bool plain = !text.empty();
  bool printable = true;
  bool singleQuote = false;
  bool doubleQuoteSafe = true;  // nothing that double quotes would treat specially
  for (std::size_t at = 0; at < text.size();) {
    const auto c = static_cast<unsigned char>(text[at]);
    const std::size_t length = PrintableAt(text, at);
    if (length == 0) {
      printable = false;
      plain = false;
      ++at;
      continue;
    }
    if (length > 1 || !Safe(c, at, text.size())) plain = false;
    if (c == '\'') singleQuote = true;
    if (c == '"' || c == '$' || c == '`' || c == '\\' || c == '!') doubleQuoteSafe = false;
    at += length;
  }
  if (plain && !always) return std::string(text);
  if (printable && singleQuote && doubleQuoteSafe) return "\"" + std::string(text) + "\"";

  std::string quoted = "'";
  bool open = true;  // inside '...'
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = PrintableAt(text, at);
    if (length == 0) {
      // $'...' for the bytes that do not print, between closed quotes.
      if (open) quoted += '\'';
      quoted += "$'";
      while (at < text.size() && PrintableAt(text, at) == 0) {
        quoted += Escaped(static_cast<unsigned char>(text[at]));
        ++at;
      }
      quoted += '\'';
      open = false;
      continue;
    }
    if (!open) {
      quoted += '\'';
      open = true;
    }
    if (text[at] == '\'') {
      quoted += "'\\''";
    } else {
      quoted.append(text.substr(at, length));
    }
    at += length;
  }
  if (open) quoted += '\'';
  return quoted;
}

}  // namespace

std::string QuoteName(std::string_view text) { return Quote(text, false); }
std::string QuoteValue(std::string_view text) { return Quote(text, true); }

}  // namespace cli
