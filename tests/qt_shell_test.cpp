/*
 * Tests the way a web page gets opened on the desktop: finding the registered handler, turning its
 * command into an argument list, starting programs and reporting the outcome as a result code. The
 * lookup tests steer the code through files and variables: they write lists and desktop entries
 * into a temporary tree, point the environment at it and then ask for the command. The tests that
 * start programs use real processes and small scripts, whose exit and timing decide the expected
 * code. Building the command is checked apart from that, with a fake shell that records the
 * argument lists and answers with prepared results.
 */
#include "platform/qt_shell.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/types.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <deque>
#include <map>
#include <optional>
#include <string>

#include "tests/support/fake_shell.h"
#include "tests/support/scoped_env.h"

namespace {

using Source = platform::WebPageCommand::Source;
using Argv = std::vector<std::string>;

using fixture::ScopedEnv;

// A home of its own with the XDG folders inside it, and nothing else registered.
class WebPageLookup : public ::testing::Test {
 protected:
  // Two folders in each of the DIRS variables let a test tell the first from the second. The
  // desktop name and BROWSER are unset so that values from the machine running the tests cannot
  // add a list or a fallback command.
  void SetUp() override {
    ASSERT_TRUE(m_root.isValid());
    m_env.Set("HOME", Path("home"));
    m_env.Set("XDG_CONFIG_HOME", Path("config"));
    m_env.Set("XDG_CONFIG_DIRS", Path("etc1") + ":" + Path("etc2"));
    m_env.Set("XDG_DATA_HOME", Path("data"));
    m_env.Set("XDG_DATA_DIRS", Path("share1") + ":" + Path("share2"));
    m_env.Set("XDG_CURRENT_DESKTOP", std::nullopt);
    m_env.Set("BROWSER", std::nullopt);
  }

  std::string Path(const std::string& relative) const {
    return (m_root.path() + '/' + QString::fromStdString(relative)).toStdString();
  }

  // Makes the parent folders as needed. WriteOnly truncates, so writing the same path again
  // replaces the whole file, which the shadowing test relies on. A failed ASSERT leaves just this
  // helper; the calling test goes on.
  void Write(const std::string& relative, const std::string& text) {
    const QString path = QString::fromStdString(Path(relative));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.data(), static_cast<qint64>(text.size()));
  }

  // `ids` may hold several IDs separated by semicolons. The list is written anew, so a second call
  // for the same list drops the earlier default.
  void Default(const std::string& list, const std::string& ids) {
    Write(list, "[Default Applications]\ntext/html=" + ids + "\n");
  }

  // `extra` takes the place of the Type line, so a caller that passes it must give the Type itself
  // and end with a newline.
  void Entry(const std::string& relative, const std::string& exec,
             const std::string& extra = "Type=Application\n") {
    Write(relative, "[Desktop Entry]\n" + extra + "Name=" + relative + "\nExec=" + exec + "\n");
  }

  // The Exec value found, or "" when nothing is registered.
  std::string Found() {
    const auto command = platform::LookUpWebPageCommand();
    if (!command) return "";
    // A command taken from BROWSER would be recorded as a failure here, so tests that expect one
    // call the lookup directly.
    EXPECT_EQ(command->source, Source::DesktopEntry);
    return command->command;
  }

  QTemporaryDir m_root;
  ScopedEnv m_env;
};

TEST_F(WebPageLookup, TheDefaultHandlersEntryAndItsExecLine) {
  Default("config/mimeapps.list", "web.desktop");
  Write("data/applications/web.desktop",
        "[Desktop Entry]\nType=Application\nName=Web\\sBrowser\nIcon=web\n"
        "Exec=\"/opt/web browser/run\" --new %u\n");
  const auto command = platform::LookUpWebPageCommand();
  ASSERT_TRUE(command);
  EXPECT_EQ(command->source, Source::DesktopEntry);
  // The Exec value comes back as written, with quotes and %u in place; splitting it and filling in
  // the address belong to RunWebPageCommand. The name likewise keeps its \s escape undecoded.
  EXPECT_EQ(command->command, "\"/opt/web browser/run\" --new %u");
  EXPECT_EQ(command->entry.name, "Web\\sBrowser");
  EXPECT_EQ(command->entry.icon, "web");
  EXPECT_EQ(command->entry.location, Path("data/applications/web.desktop"));
}

TEST_F(WebPageLookup, ListsAreReadInTheirOrderOfImportance) {
  // Each entry names its list; the more important lists are added one by one.
  const char* lists[] = {
      "share2/applications/mimeapps.list",
      "share1/applications/mimeapps.list",
      "data/applications/mimeapps.list",
      "etc2/mimeapps.list",
      "etc1/mimeapps.list",
      "config/mimeapps.list",
      "config/kde-mimeapps.list",
  };
  // The variable is a colon-separated list of desktop names; its first name, in lower case, gives
  // the prefix of kde-mimeapps.list.
  m_env.Set("XDG_CURRENT_DESKTOP", std::string("KDE:Plasma"));
  int n = 0;
  for (const char* list : lists) {
    SCOPED_TRACE(list);
    // The IDs run from app0.desktop to app6.desktop. Lists from earlier rounds stay in place, so
    // in round n the new list has to win over n older ones.
    const std::string id = "app" + std::to_string(n++) + ".desktop";
    // The entries all lie in the least important data folder, so the place of an entry cannot be
    // what decides the winner.
    Entry("share2/applications/" + id, id);
    Default(list, id);
    EXPECT_EQ(Found(), id);
  }
}

TEST_F(WebPageLookup, TheFirstInstalledApplicationOfTheList) {
  // The four IDs before good.desktop fail for different reasons: no file at all, Hidden=true, a
  // Type other than Application, and no Exec line. The good entry also lies in a later folder than
  // the rejected ones, so the order of IDs in the list counts before the order of folders.
  Entry("share1/applications/hidden.desktop", "hidden", "Type=Application\nHidden=true\n");
  Entry("share1/applications/link.desktop", "link", "Type=Link\n");
  Write("share1/applications/noexec.desktop", "[Desktop Entry]\nType=Application\n");
  Entry("share2/applications/good.desktop", "good %u");
  Default("config/mimeapps.list",
          "missing.desktop;hidden.desktop;link.desktop;noexec.desktop;good.desktop");
  EXPECT_EQ(Found(), "good %u");
}

TEST_F(WebPageLookup, ALaterListWhenNoneOfAnEarlierOnesIsInstalled) {
  Default("config/mimeapps.list", "missing.desktop");
  Default("etc2/mimeapps.list", "there.desktop");
  Entry("share1/applications/there.desktop", "there");
  EXPECT_EQ(Found(), "there");
}

TEST_F(WebPageLookup, DesktopIdsWithFoldersAndShadowing) {
  // A dash in an ID can stand for a folder: vendor-web.desktop is found as vendor/web.desktop.
  Entry("share2/applications/vendor/web.desktop", "in a folder");
  Default("config/mimeapps.list", "vendor-web.desktop");
  EXPECT_EQ(Found(), "in a folder");

  // The first applications folder holding an ID decides.
  Entry("share1/applications/vendor-web.desktop", "data dir");
  EXPECT_EQ(Found(), "data dir");
  Entry("data/applications/vendor-web.desktop", "data home");
  EXPECT_EQ(Found(), "data home");
  // This overwrites the entry in the data home. The usable entries in share1 and share2 are still
  // there, but the hidden one settles the ID and the search does not go on to them.
  Entry("data/applications/vendor-web.desktop", "hidden", "Type=Application\nHidden=true\n");
  EXPECT_EQ(Found(), "");
}

TEST_F(WebPageLookup, IdsCannotLeaveTheApplicationsFolders) {
  Entry("data/outside.desktop", "outside");
  Entry("data/applications/inside.desktop", "inside");
  // The first ID climbs out of the folder, the second reaches inside.desktop by way of "..", and
  // the third lacks the .desktop ending. Files exist for the names they hint at, so the empty
  // result comes from turning the IDs down.
  Default("config/mimeapps.list", "../outside.desktop;sub/../inside.desktop;inside");
  EXPECT_EQ(Found(), "");
}

TEST_F(WebPageLookup, AddedAssociationsWhenNoDefaultIsInstalled) {
  Entry("share1/applications/removed.desktop", "removed");
  Entry("share1/applications/added.desktop", "added");
  Write("config/mimeapps.list",
        "[Removed Associations]\ntext/html=removed.desktop\n"
        "[Default Applications]\ntext/html=missing.desktop\n");
  // The removal stands in the more important config list and still applies to this one, so
  // removed.desktop is passed over although it is installed. The image/png line must not count for
  // text/html.
  Write("etc1/mimeapps.list",
        "[Added Associations]\ntext/html=removed.desktop;added.desktop\n"
        "image/png=other.desktop\n");
  EXPECT_EQ(Found(), "added");
}

TEST_F(WebPageLookup, BrowserVariableWhenNothingIsRegistered) {
  EXPECT_FALSE(platform::LookUpWebPageCommand());

  m_env.Set("BROWSER", std::string("lynx:w3m %s"));
  auto command = platform::LookUpWebPageCommand();
  ASSERT_TRUE(command);
  EXPECT_EQ(command->source, Source::BrowserVariable);
  // The variable is handed back whole; the colon and %s are dealt with when the command is run.
  EXPECT_EQ(command->command, "lynx:w3m %s");

  // A registered default comes first.
  Default("config/mimeapps.list", "web.desktop");
  Entry("data/applications/web.desktop", "web %u");
  EXPECT_EQ(Found(), "web %u");
}

// Runs only /bin/true and programs that cannot start.
class RunDetached : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
  // Uses EXPECT because ASSERT cannot be used in a function that returns a value. The file is
  // closed before anyone runs it, since Linux refuses to execute a file that is open for writing.
  std::string Make(const char* name, const char* content, QFile::Permissions permissions) {
    const QString path = m_dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    EXPECT_TRUE(file.setPermissions(permissions));
    return path.toStdString();
  }
  QTemporaryDir m_dir;
  ScopedEnv m_env;
};

TEST_F(RunDetached, ResultCodes) {
  const auto rw = QFile::ReadOwner | QFile::WriteOwner;
  const std::string plain = Make("plain", "#!/bin/true\n", rw);
  // It has the execute permission but neither a program header nor a "#!" line, so the system
  // refuses its format, not the access to it.
  const std::string garbage = Make("garbage", "\x01\x02 not a program", rw | QFile::ExeOwner);
  const std::string dir = m_dir.path().toStdString();
  ASSERT_TRUE(QFile::link("/bin/true", m_dir.filePath("truebrowser")));
  const std::string missing = dir + "/missing";

  // A bare name is searched for here. The nonexistent folder at the end must not turn a program
  // that is not found into a missing path: "no-such-program-here" still gives SE_ERR_FNF.
  m_env.Set("PATH", dir + ":relative:/nonexistent-folder");
  Make("notexec", "#!/bin/true\n", rw);

  // With a path given, the code depends on what is missing: the file in an existing folder gives
  // SE_ERR_FNF, the folder itself SE_ERR_PNF. A file without execute permission and a folder both
  // give SE_ERR_ACCESSDENIED.
  const std::pair<Argv, int> cases[] = {
      {{"/bin/true", "https://x.example/a b", "; rm -rf ~"}, platform::SHELL_OK},
      {{"truebrowser", "https://x.example/"}, platform::SHELL_OK},
      {{}, platform::SE_ERR_FNF},
      {{""}, platform::SE_ERR_FNF},
      {{missing}, platform::SE_ERR_FNF},
      {{"no-such-program-here"}, platform::SE_ERR_FNF},
      {{missing + "/prog"}, platform::SE_ERR_PNF},
      {{"/nonexistent-folder/prog"}, platform::SE_ERR_PNF},
      {{plain}, platform::SE_ERR_ACCESSDENIED},
      {{dir}, platform::SE_ERR_ACCESSDENIED},
      {{"notexec"}, platform::SE_ERR_ACCESSDENIED},
      {{garbage}, platform::ERROR_BAD_FORMAT},
  };
  for (const auto& [argv, code] : cases) {
    SCOPED_TRACE(argv.empty() ? std::string("(none)") : argv.front());
    EXPECT_EQ(platform::RunDetached(argv), code);
  }
}

// Openers made of small shell scripts in a folder of their own.
class Opener : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
  void TearDown() override {
    // Nothing the test started outlives it.
    for (const std::string& file : m_pidFiles) {
      const QByteArray pid = ReadAll(file).trimmed();
      // The file is empty or absent when the script never ran. Without this check the id would be
      // 0, and kill() with 0 signals the test's own process group.
      if (!pid.isEmpty()) ::kill(static_cast<pid_t>(pid.toLong()), SIGKILL);
    }
  }

  // An executable script named `name` running `body`; it writes its process id first.
  std::string Script(const std::string& name, const std::string& body) {
    // The pid file's name follows from the script's name, which is how Running() finds it. Both
    // paths may contain spaces, hence the quotes in the script.
    const std::string path = Path(name);
    const std::string pidFile = path + ".pid";
    m_pidFiles.push_back(pidFile);
    QFile file(QString::fromStdString(path));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(("#!/bin/sh\necho $$ > '" + pidFile + "'\n" + body + "\n").c_str());
    file.close();
    EXPECT_TRUE(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    return path;
  }
  std::string Path(const std::string& name) const {
    return m_dir.filePath(QString::fromStdString(name)).toStdString();
  }
  // A file that cannot be opened reads as empty, so callers need no separate check for a missing
  // one.
  static QByteArray ReadAll(const std::string& path) {
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  // Whether the script `name` started is still running (its pid file names it).
  bool Running(const std::string& name) const {
    const QByteArray pid = ReadAll(Path(name) + ".pid").trimmed();
    // Signal 0 sends nothing and just asks whether the process exists. One that has ended but is
    // not yet waited for still exists, so its state in /proc is read too: "Z" after the name in
    // parentheses means it is over.
    return !pid.isEmpty() && ::kill(static_cast<pid_t>(pid.toLong()), 0) == 0 &&
           !ReadAll("/proc/" + pid.toStdString() + "/stat").contains(") Z ");
  }

  QTemporaryDir m_dir;
  ScopedEnv m_env;
  std::vector<std::string> m_pidFiles;
};

TEST_F(Opener, ANonZeroExitWithinTheGraceTimeIsAFailureStillRunningIsOpened) {
  using std::chrono::milliseconds;
  // Openers that end at once are given a minute, however slow the machine, and end far
  // sooner; those still running after the grace time wait for the test to let them end,
  // so that they are running then, however slow the machine.
  const milliseconds ends(60000);
  const std::string release = Path("release");
  // The script waits in a loop until the release file exists. Its output goes to /dev/null first,
  // so a script left running does not hold on to the output it inherited.
  const std::string held =
      "exec >/dev/null 2>&1; while [ ! -e '" + release + "' ]; do /bin/sleep 0.05; done; ";
  struct Case {
    const char* name;
    std::string body;
    milliseconds grace;
    int expected;
  };
  // The name is also the script's file name, so it must be unique and is used again by Running()
  // below. In the last case the exit code 3 comes after the 200 ms have passed, when the answer
  // has already been given.
  const Case cases[] = {
      {"opened", "exit 0", ends, platform::SHELL_OK},
      {"no method available", "echo 'xdg-open: no method available for opening' >&2; exit 3", ends,
       platform::SE_ERR_NOASSOC},
      {"action failed", "exit 4", ends, platform::SE_ERR_NOASSOC},
      {"killed", "kill -9 $$", ends, platform::SE_ERR_NOASSOC},
      {"still running after the grace time", held + "exit 0", milliseconds(200),
       platform::SHELL_OK},
      {"fails only after the grace time", held + "exit 3", milliseconds(200), platform::SHELL_OK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string opener = Script(c.name, c.body);
    EXPECT_EQ(platform::RunOpener({opener, "https://x.example/"}, c.grace), c.expected);
  }
  // Taken as opened, the program is left running: it is not killed.
  EXPECT_TRUE(Running("still running after the grace time"));
  EXPECT_TRUE(Running("fails only after the grace time"));
  // Opening for writing creates the file, which ends the waiting loops.
  QFile(QString::fromStdString(release)).open(QIODevice::WriteOnly);
}

TEST_F(Opener, CannotStart) {
  EXPECT_EQ(platform::RunOpener({}, std::chrono::milliseconds(200)), platform::SE_ERR_FNF);
  EXPECT_EQ(platform::RunOpener({Path("missing")}, std::chrono::milliseconds(200)),
            platform::SE_ERR_FNF);
  EXPECT_EQ(platform::RunOpener({m_dir.path().toStdString()}, std::chrono::milliseconds(200)),
            platform::SE_ERR_ACCESSDENIED);
}

TEST_F(Opener, TheDesktopShellOpensWithTheXdgOpenOnThePath) {
  // With this folder alone on the path, no installed xdg-open can be found.
  m_env.Set("PATH", m_dir.path().toStdString());
  m_env.Set("SNAP", std::nullopt);
  const std::string given = Path("given");
  // printf repeats its format for each argument, so every argument ends in "|". An address split
  // at its space would leave two bars in the file.
  Script("xdg-open", "printf '%s|' \"$@\" > '" + given + "'; exit 3");
  platform::DesktopShell shell;
  const std::string address = "https://www.daubrix.example/Files/a b.zip";
  EXPECT_EQ(shell.OpenAddress(address), platform::SE_ERR_NOASSOC);
  // One argument, the address in its encoded form.
  EXPECT_EQ(ReadAll(given), QByteArray("https://www.daubrix.example/Files/a%20b.zip|"));

  Script("xdg-open", "exit 0");
  EXPECT_EQ(shell.OpenAddress(address), platform::SHELL_OK);
  // The script now exits with 0, so this failure cannot come from the opener: an empty address is
  // refused.
  EXPECT_EQ(shell.OpenAddress(""), platform::SE_ERR_NOASSOC);
}

TEST(RunWebPageCommand, BuildsTheCommandAndRunsItThroughTheShell) {
  // A shell would act on "&" and "$(x)"; the address has to arrive unchanged as one argument.
  const std::string address = "https://store.example/index.cfm?a=1&b=$(x)";
  struct Case {
    platform::WebPageCommand command;
    std::deque<int> results;  // what the runs answer
    std::vector<Argv> runs;   // what must run, in order
    int expected;
  };
  const auto exec = [](const char* value) {
    return platform::WebPageCommand{Source::DesktopEntry, value, {}};
  };
  const auto browser = [](const char* value) {
    return platform::WebPageCommand{Source::BrowserVariable, value, {}};
  };
  // In an Exec line the address takes the place of %u, and the -x after it is not passed on;
  // without %u the address is added at the end. A line that names no program, or has an unclosed
  // quote, runs nothing. A BROWSER value is tried part by part: SE_ERR_FNF from "first" leads to
  // "second", whose success means "third" is not run. If no part succeeds, the last result is
  // returned.
  const Case cases[] = {
      {exec(R"("/opt/web/run" -n "%u" -x)"),
       {platform::SHELL_OK},
       {{"/opt/web/run", "-n", address}},
       platform::SHELL_OK},
      {exec("web"),
       {platform::SE_ERR_ACCESSDENIED},
       {{"web", address}},
       platform::SE_ERR_ACCESSDENIED},
      {exec(""), {}, {}, platform::SE_ERR_FNF},
      {exec("%u"), {}, {}, platform::SE_ERR_FNF},
      {exec(R"(web "open)"), {}, {}, platform::SE_ERR_ASSOCINCOMPLETE},
      {browser("first:second %s:third"),
       {platform::SE_ERR_FNF, platform::SHELL_OK},
       {{"first", address}, {"second", address}},
       platform::SHELL_OK},
      {browser("first:second"),
       {platform::SE_ERR_FNF, platform::SE_ERR_ACCESSDENIED},
       {{"first", address}, {"second", address}},
       platform::SE_ERR_ACCESSDENIED},
      {browser(":"), {}, {}, platform::SE_ERR_FNF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command.command);
    fixture::FakeShell shell;
    shell.runResults = c.results;
    shell.runResult = -1;  // no more runs expected
    EXPECT_EQ(platform::RunWebPageCommand(shell, c.command, address), c.expected);
    // Comparing the whole record checks the number and order of runs as well as their arguments.
    EXPECT_EQ(shell.runs, c.runs);
  }
}

TEST(ShellSeam, ClosedUntilOneIsInstalled) {
  EXPECT_EQ(platform::Shell().OpenAddress("https://www.daubrix.example/"),
            platform::SE_ERR_NOASSOC);
  EXPECT_FALSE(platform::Shell().FindWebPageCommand());
  // With no shell installed, calls still return: running reports SE_ERR_FNF, opening
  // SE_ERR_NOASSOC.
  EXPECT_EQ(platform::Shell().Run({"/bin/true"}), platform::SE_ERR_FNF);
  {
    fixture::FakeShell shell;
    shell.openResult = 40;
    // The fake is in force for as long as it lives, and its result comes through unchanged; after
    // the block the closed answers are back.
    EXPECT_EQ(platform::Shell().OpenAddress("x"), 40);
    EXPECT_EQ(shell.opened, Argv{"x"});
  }
  EXPECT_EQ(platform::Shell().OpenAddress("x"), platform::SE_ERR_NOASSOC);
}

}  // namespace
