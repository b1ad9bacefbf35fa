// The remembered folders: within a run each dialog starts where the run last opened or
// wrote, across runs where the last run did, home for a folder that is gone; a settings
// file that would block on open is never opened.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <thread>

#include "tests/support/pdb_fixture.h"
#include "tests/support/scoped_env.h"
#include "ui/common/folder_settings.h"

namespace folders = ui::common::folders;

namespace {

// Settings of their own, in a fresh folder, as at the start of a run.
struct Isolated {
  fixture::TempDir config;
  fixture::ScopedEnv env;
  Isolated() {
    env.Set("XDG_CONFIG_HOME", config.Path());
    folders::StartNewRun();
  }
  ~Isolated() { folders::StartNewRun(); }
  std::string File() const { return folders::SettingsFile().toStdString(); }
};

TEST(FolderSettings, NothingRememberedGivesNoStartFolder) {
  Isolated isolated;
  EXPECT_EQ(folders::OpenStart(), "");
  EXPECT_EQ(folders::SaveStart(), "");
  EXPECT_EQ(isolated.File(), isolated.config.Path() + "/example.daubrix.DXRReader/settings.conf");
}

TEST(FolderSettings, EachDialogStartsWhereTheRunLastOpenedOrWrote) {
  Isolated isolated;
  fixture::TempDir databases, exports, other, typed;
  folders::DatabaseOpened(databases.File("DaubrixProImagesHR.PDB"));
  EXPECT_EQ(folders::OpenStart(), databases.Path());
  EXPECT_EQ(folders::SaveStart(), "") << "nothing written yet";
  folders::ExportChosen(exports.Path() + "/");
  EXPECT_EQ(folders::OpenStart(), databases.Path());
  EXPECT_EQ(folders::SaveStart(), exports.Path());
  EXPECT_TRUE(fixture::FileExists(isolated.File()));

  // Opening from another folder (a drop, the command line, the dialog) moves Open only;
  // a typed save path moves the save dialogs only.
  folders::DatabaseOpened(other.File("x.PDB"));
  EXPECT_EQ(folders::OpenStart(), other.Path());
  EXPECT_EQ(folders::SaveStart(), exports.Path());
  folders::ExportChosen(typed.Path() + "/");
  EXPECT_EQ(folders::OpenStart(), other.Path());
  EXPECT_EQ(folders::SaveStart(), typed.Path());

  folders::StartNewRun();  // as after a restart
  EXPECT_EQ(folders::OpenStart(), other.Path());
  EXPECT_EQ(folders::SaveStart(), typed.Path());
}

TEST(FolderSettings, AFolderThatIsGoneFallsBackToHome) {
  Isolated isolated;
  std::string gone;
  {
    fixture::TempDir dir;
    gone = dir.Path();
    folders::DatabaseOpened(dir.File("a.PDB"));
    folders::ExportChosen(dir.Path() + "/");
  }
  ASSERT_FALSE(std::filesystem::exists(gone));
  const std::string home = QFile::encodeName(QDir::homePath()).toStdString();
  EXPECT_EQ(folders::OpenStart(), home) << "within the run";
  folders::StartNewRun();
  EXPECT_EQ(folders::OpenStart(), home);
  EXPECT_EQ(folders::SaveStart(), home);
}

// Runs `work` on a thread of its own; false when it has not ended within `limit` (it is
// then let go by opening `fifo` for writing, which a blocked reader waits for).
bool EndsWithoutBlocking(const std::function<void()>& work, const std::string& fifo) {
  std::packaged_task<void()> task(work);
  std::future<void> done = task.get_future();
  std::thread runner(std::move(task));
  const bool ended = done.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
  while (done.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
    const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) ::close(fd);
  }
  runner.join();
  return ended;
}

TEST(FolderSettings, ASettingsFileThatWouldBlockIsNeitherReadNorWritten) {
  struct Case {
    const char* what;
    std::function<std::string(const Isolated&)> make;  // the FIFO made, to let a reader go
  };
  const Case cases[] = {
      {"settings.conf a FIFO",
       [](const Isolated& isolated) {
         ::mkfifo(isolated.File().c_str(), 0600);
         return isolated.File();
       }},
      {"its lock file a FIFO",
       [](const Isolated& isolated) {
         ::mkfifo((isolated.File() + ".lock").c_str(), 0600);
         return isolated.File() + ".lock";
       }},
      {"settings.conf a link to a FIFO",
       [](const Isolated& isolated) {
         const std::string fifo = isolated.config.File("fifo");
         ::mkfifo(fifo.c_str(), 0600);
         ::symlink(fifo.c_str(), isolated.File().c_str());
         return fifo;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Isolated isolated;
    std::filesystem::create_directories(isolated.config.Path() + "/example.daubrix.DXRReader");
    const std::string fifo = c.make(isolated);
    struct stat made {};
    ASSERT_EQ(::stat(fifo.c_str(), &made), 0);
    ASSERT_TRUE(S_ISFIFO(made.st_mode));
    fixture::TempDir databases, exports;
    std::string open, save, openAfterRestart;
    EXPECT_TRUE(EndsWithoutBlocking(
        [&] {
          EXPECT_EQ(folders::OpenStart(), "");
          folders::DatabaseOpened(databases.File("DaubrixProImagesHR.PDB"));
          folders::ExportChosen(exports.Path());
          open = folders::OpenStart();
          save = folders::SaveStart();
          folders::StartNewRun();
          openAfterRestart = folders::OpenStart();
        },
        fifo));
    // Within the run the folders are known all the same; nothing is kept for the next.
    EXPECT_EQ(open, databases.Path());
    EXPECT_EQ(save, exports.Path());
    EXPECT_EQ(openAfterRestart, "");
    struct stat after {};
    ASSERT_EQ(::stat(fifo.c_str(), &after), 0);
    EXPECT_TRUE(S_ISFIFO(after.st_mode)) << "left as it was";
  }
}

}  // namespace
