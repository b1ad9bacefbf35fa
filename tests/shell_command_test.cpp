/*
 * Checks how command lines become argument vectors for opening an address, mostly by running
 * tables of input and expected output. One builder takes a single Exec line and yields one command
 * or an error; the other takes a colon-separated browser list and yields a command for each usable
 * entry. Both must hand over the address as one unchanged argument, or as part of one, whatever
 * characters it holds. The remaining tests cover the desktop-file parsing helpers and the mapping
 * from errno to shell codes.
 */
#include "platform/shell_command.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

using platform::BuildBrowserCommands;
using platform::BuildExecCommand;
using platform::CommandError;
using Argv = std::vector<std::string>;

namespace {

// The & and ? mean something to a shell, so an address that was split or expanded on the way would
// fail the comparisons.
const std::string kAddress = "https://www.daubrix.example/Files/x.zip?a=1&b=2";

// Rows that expect success leave out error and get None. Rows that expect an error leave expected
// empty, and it is not compared.
struct ExecCase {
  const char* exec;
  Argv expected;  // without the address, which must follow as the last argument
  CommandError error = CommandError::None;
};

// The cut drops the whole argument holding the placeholder: "prog --url=%u tail" loses "--url=" as
// well as "tail". File escapes are undone before quoting, so four backslashes inside quotes become
// two, then one. For the same reason a bare \s splits "prog\sname" into two arguments, while
// "a\sb" in quotes stays one.
TEST(BuildExecCommand, CutsAtTheFirstPlaceholderAndAppendsTheAddress) {
  const ExecCase cases[] = {
      // Placeholders, bare and quoted, and what follows them.
      {"firefox %u", {"firefox"}},
      {"chromium --incognito %U --after", {"chromium", "--incognito"}},
      {"viewer %f", {"viewer"}},
      {"viewer %F trailing", {"viewer"}},
      {"legacy.exe -nohome %1", {"legacy.exe", "-nohome"}},
      {R"(legacy.exe -nohome "%1" -after)", {"legacy.exe", "-nohome"}},
      {R"("/opt/Web Browser/run" --new "%u")", {"/opt/Web Browser/run", "--new"}},
      {"prog --url=%u tail", {"prog"}},
      {"prog -a %u %f", {"prog", "-a"}},
      // No placeholder: everything stays.
      {"browser", {"browser"}},
      {"browser --private -x", {"browser", "--private", "-x"}},
      {"  browser\t--flag  ", {"browser", "--flag"}},
      // Field codes that are no placeholder.
      {"prog %%u 100%% %u", {"prog", "%u", "100%"}},
      {"prog %d %D %n %N %v %m -x %u", {"prog", "-x"}},
      // Quoting and the string escapes of the file, in that order.
      {R"(prog "a\\\\b" %u)", {"prog", R"(a\b)"}},
      {R"(prog "\\$HOME" "\`x\`" %u)", {"prog", "$HOME", "`x`"}},
      {R"(prog "say \"hi\"" %u)", {"prog", R"(say "hi")"}},
      {R"(prog "keep \q" %u)", {"prog", R"(keep \q)"}},
      {R"(prog\sname %u)", {"prog", "name"}},
      {R"(prog "a\sb" %u)", {"prog", "a b"}},
      {R"(prog "" %u)", {"prog", ""}},
      {"sh 'a b' %u", {"sh", "a b"}},
      {R"(prog a\ b %u)", {"prog", "a b"}},
      // Nothing left to run.
      {"", {}, CommandError::Empty},
      {"   ", {}, CommandError::Empty},
      {"%u", {}, CommandError::Empty},
      {R"("%U" prog)", {}, CommandError::Empty},
      {R"("" %u)", {}, CommandError::Empty},
      {"%d %u", {}, CommandError::Empty},
      // Broken lines.
      {R"(prog "unclosed %u)", {}, CommandError::Malformed},
      {"prog 'unclosed", {}, CommandError::Malformed},
      {"prog %x %u", {}, CommandError::Malformed},
      {"prog 100%", {}, CommandError::Malformed},
      {R"(prog \)", {}, CommandError::Malformed},
  };
  for (const ExecCase& c : cases) {
    SCOPED_TRACE(c.exec);
    const platform::OpenCommand command = BuildExecCommand(c.exec, kAddress);
    EXPECT_EQ(command.error, c.error);
    // A failed build must leave argv empty, so that no partly parsed command comes with an error.
    if (c.error != CommandError::None) {
      EXPECT_TRUE(command.argv.empty());
      continue;
    }
    Argv expected = c.expected;
    expected.push_back(kAddress);
    EXPECT_EQ(command.argv, expected);
  }
}

// The name is passed in still escaped, and its \s must come out as a space without splitting the
// --title argument. %i yields two arguments, --icon and the icon's name.
TEST(BuildExecCommand, ExpandsTheEntrysNameIconAndLocation) {
  const platform::DesktopEntryInfo entry{R"(Web\sBrowser)", "web-icon", "/apps/web.desktop"};
  EXPECT_EQ(
      BuildExecCommand("prog --title=%c %i %k %u", kAddress, entry).argv,
      (Argv{"prog", "--title=Web Browser", "--icon", "web-icon", "/apps/web.desktop", kAddress}));
  // Without an icon %i expands to no argument at all.
  EXPECT_EQ(BuildExecCommand("prog %i %u", kAddress, {"Web", "", ""}).argv,
            (Argv{"prog", kAddress}));
}

// Addresses that would mean something to a shell or to the Exec syntax.
const std::string kHostileAddresses[] = {
    "https://x.example/; rm -rf ~",
    "$(touch /tmp/pwned)",
    "`id`",
    "a b\tc",
    R"(quote" and 'single')",
    "line one\nline two",
    R"(back\slash\\)",
    "%u %s %% %1",
    "| cat > /etc/passwd &",
    "",
};

// The three lines reduce to the same command, so one expectation serves them all. An address
// containing %u or quotes must not be parsed again, and an empty one still takes up an argument.
TEST(BuildExecCommand, TheAddressStaysOneArgumentUnchanged) {
  for (const std::string& address : kHostileAddresses) {
    SCOPED_TRACE(address);
    for (const char* exec : {"browser %u", R"(browser "%u" --x)", "browser"}) {
      const platform::OpenCommand command = BuildExecCommand(exec, address);
      ASSERT_EQ(command.error, CommandError::None);
      EXPECT_EQ(command.argv, (Argv{"browser", address}));
    }
  }
}

// Unlike an Exec line, %s is replaced in place and the arguments after it stay; without %s the
// address goes last. A colon inside closed quotes does not split, but after an unclosed quote it
// does: "unclosed is dropped and lynx survives. An entry with %s in its program word is dropped,
// even for "x%s".
TEST(BuildBrowserCommands, SplitsTheListAndPlacesTheAddress) {
  struct Case {
    const char* browser;
    std::vector<Argv> expected;
  };
  const std::string a = kAddress;
  const Case cases[] = {
      {"firefox", {{"firefox", a}}},
      {"firefox:chromium %s", {{"firefox", a}, {"chromium", a}}},
      {"w3m '%s' -dump", {{"w3m", a, "-dump"}}},
      {"prog --url=%s", {{"prog", "--url=" + a}}},
      {"prog 100%% %s", {{"prog", "100%", a}}},
      {"prog %d", {{"prog", "%d", a}}},
      {"::firefox:", {{"firefox", a}}},
      {R"("/opt/My Browser/run":lynx)", {{"/opt/My Browser/run", a}, {"lynx", a}}},
      {R"("unclosed:lynx)", {{"lynx", a}}},
      {"", {}},
      {" : ", {}},
      // The address never becomes the program.
      {"%s", {}},
      {"%s --flag:lynx", {{"lynx", a}}},
      {"x%s", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.browser);
    EXPECT_EQ(BuildBrowserCommands(c.browser, a), c.expected);
  }
}

// With and without %s the result must be the same single command, even for addresses that contain
// colons, quotes or %s themselves.
TEST(BuildBrowserCommands, TheAddressStaysWhole) {
  for (const std::string& address : kHostileAddresses) {
    SCOPED_TRACE(address);
    EXPECT_EQ(BuildBrowserCommands("lynx %s", address), (std::vector<Argv>{{"lynx", address}}));
    EXPECT_EQ(BuildBrowserCommands("lynx", address), (std::vector<Argv>{{"lynx", address}}));
  }
}

// Unescaping is a single pass: \\s gives a backslash and an s, not a space. Unknown escapes such
// as \" and \$ keep their backslash, because the quoting step of an Exec line still needs it.
TEST(DesktopFiles, StringEscapes) {
  const std::pair<const char*, const char*> cases[] = {
      {R"(a\sb\nc\td\re\\f)", "a b\nc\td\re\\f"},
      {R"(\"kept\" \$ \;)", R"(\"kept\" \$ \;)"},
      {R"(trailing\)", R"(trailing\)"},
      {R"(\\s)", R"(\s)"},
  };
  for (const auto& [raw, expected] : cases)
    EXPECT_EQ(platform::UnescapeDesktopString(raw), expected) << raw;
}

// The first group and the first value of a key win, so the later Exec and Icon are absent. Blanks
// around key and value and the CR go, but the double space inside "browser  %u" stays. Name[de] is
// a key of its own, and a line without = is skipped.
TEST(DesktopFiles, ReadsTheFirstGroupOfThatName) {
  const std::string text =
      "# comment\r\n"
      "[Other]\n"
      "Exec=wrong\n"
      "[Desktop Entry]\r\n"
      "  Type = Application\n"
      "Exec=browser  %u\r\n"
      "Exec=second\n"
      "Name[de]=Netz\n"
      "Name=Web\n"
      "# Exec=commented\n"
      "broken line\n"
      "[Desktop Entry]\n"
      "Icon=later\n"
      "[Desktop Action new]\n"
      "Exec=action\n";
  const auto values = platform::ReadDesktopGroup(text, "Desktop Entry");
  const std::map<std::string, std::string> expected{
      {"Type", "Application"}, {"Exec", "browser  %u"}, {"Name[de]", "Netz"}, {"Name", "Web"}};
  EXPECT_EQ(values, expected);
  EXPECT_TRUE(platform::ReadDesktopGroup(text, "Missing").empty());
}

// An escaped semicolon belongs to its item and loses the backslash. Items are trimmed, and blank
// ones vanish, including the one after a closing semicolon.
TEST(DesktopFiles, SplitsLists) {
  EXPECT_EQ(platform::SplitDesktopList("a.desktop;b.desktop;"), (Argv{"a.desktop", "b.desktop"}));
  EXPECT_EQ(platform::SplitDesktopList(R"(a\;b;c)"), (Argv{"a;b", "c"}));
  EXPECT_EQ(platform::SplitDesktopList(" ; x.desktop ;;"), (Argv{"x.desktop"}));
  EXPECT_TRUE(platform::SplitDesktopList("").empty());
}

// Several errors may share a code, but ENOENT (2) and ENOTDIR (3) must stay apart. EAGAIN and EIO
// give 0.
TEST(ShellCodes, FromStartErrors) {
  const std::pair<int, int> cases[] = {
      {ENOENT, 2}, {ENOTDIR, 3}, {ELOOP, 3},    {EACCES, 5},   {EPERM, 5},  {EISDIR, 5},
      {ENOMEM, 8}, {E2BIG, 8},   {ENOEXEC, 11}, {ETXTBSY, 26}, {EAGAIN, 0}, {EIO, 0},
  };
  for (const auto& [error, code] : cases)
    EXPECT_EQ(platform::ShellCodeForErrno(error), code) << error;
}

}  // namespace
