// Outside strings (file names, option values) made safe to print, as coreutils quotes
// names: a message stays one line and shows exactly what was given.
#pragma once

#include <string>
#include <string_view>

namespace cli {

// `text` as it is when nothing in it needs quoting ("a/b.pdb"), else in shell quotes:
// 'a b.pdb', "it's", and bytes that do not print, control characters and any byte past
// ASCII, as $'\n' or $'\033' outside the quotes: 'a'$'\n''b'. For a message's subject.
std::string QuoteName(std::string_view text);

// The same, always in quotes ('gif'): for a value inside a sentence.
std::string QuoteValue(std::string_view text);

}  // namespace cli
