#include "cli/quote.h"

#include <cstdint>

namespace cli {
namespace {

bool Safe(unsigned char c, std::size_t at, std::size_t size) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  switch (c) {
    case '%': case '+': case ',': case '-': case '.': case '/': case ':': case '@':
    case ']': case '_':
      return true;
    case '#': case '~': return at != 0;  // special only at the start
    case '{': case '}': return size != 1;  // special alone
    default: return false;
  }
}

// The length of the printable UTF-8 character at `at`, or 0 when the byte there is a
// control character, a C1 control or not valid UTF-8.
std::size_t PrintableAt(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead >= 0x20 && lead < 0x7F) return 1;
  std::size_t length = 0;
  std::uint32_t code = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07u;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(text[at + k]);
    if ((next & 0xC0) != 0x80) return 0;
    code = code << 6 | (next & 0x3Fu);
  }
  const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
  const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
  // C1 controls, and the marks that reorder or hide what follows on a terminal.
  const bool control = code < 0xA0 || code == 0x2028 || code == 0x2029 ||
                       (code >= 0x200B && code <= 0x200F) || (code >= 0x202A && code <= 0x202E) ||
                       (code >= 0x2066 && code <= 0x2069) || code == 0xFEFF;
  if (overlong || surrogate || control || code > 0x10FFFF) return 0;
  return length;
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
