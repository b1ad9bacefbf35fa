// Quoting of file names and option values as coreutils shows names.
#include <gtest/gtest.h>

#include <string>

#include "cli/quote.h"

namespace {

TEST(Quote, NamesAreQuotedOnlyWhenNeededAndValuesAlways) {
  struct Case {
    std::string text;
    std::string name;
    std::string value;
  };
  const Case cases[] = {
      {"db.pdb", "db.pdb", "'db.pdb'"},
      {"/a/b-c_d,e+f%g@h:i", "/a/b-c_d,e+f%g@h:i", "'/a/b-c_d,e+f%g@h:i'"},
      {"", "''", "''"},
      {"a b", "'a b'", "'a b'"},
      {"it's", "\"it's\"", "\"it's\""},
      {"it's $HOME", "'it'\\''s $HOME'", "'it'\\''s $HOME'"},
      {"a\nb", "'a'$'\\n''b'", "'a'$'\\n''b'"},
      {"\x1b]0;TITLE\a", "''$'\\033'']0;TITLE'$'\\a'", "''$'\\033'']0;TITLE'$'\\a'"},
      {"tab\t", "'tab'$'\\t'", "'tab'$'\\t'"},
      {"x*?[y]", "'x*?[y]'", "'x*?[y]'"},
      {"~home", "'~home'", "'~home'"},
      {"a~b#c", "a~b#c", "'a~b#c'"},
      {"caf\xc3\xa9", "'caf'$'\\303\\251'",
       "'caf'$'\\303\\251'"},  // past ASCII, as in the C locale
      {"bad\xff", "'bad'$'\\377'", "'bad'$'\\377'"},
      {"c1\xc2\x9b", "'c1'$'\\302\\233'", "'c1'$'\\302\\233'"},  // a C1 control (CSI)
      {"rtl\xe2\x80\xae", "'rtl'$'\\342\\200\\256'",
       "'rtl'$'\\342\\200\\256'"},  // reorders the line
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(cli::QuoteName(c.text), c.name);
    EXPECT_EQ(cli::QuoteValue(c.text), c.value);
  }
}

}  // namespace
