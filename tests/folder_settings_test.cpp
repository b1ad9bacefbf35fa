// The remembered folders: kept across runs under the application's id, used by each
// kind of dialog the first time in a run only, home for a folder that is gone.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <filesystem>

#include "tests/support/pdb_fixture.h"
#include "ui/common/folder_settings.h"

namespace folders = ui::common::folders;

namespace {

// Settings of their own, in a fresh folder.
struct Isolated {
  fixture::TempDir config;
  Isolated() {
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QString::fromStdString(config.Path()));
    folders::StartNewRun();
  }
  ~Isolated() { folders::StartNewRun(); }
};

TEST(FolderSettings, NothingRememberedGivesNoStartFolder) {
  Isolated isolated;
  EXPECT_EQ(folders::OpenStart(), "");
  EXPECT_EQ(folders::SaveStart(), "");
  EXPECT_EQ(folders::SettingsFile().toStdString(),
            isolated.config.Path() + "/example.daubrix.DXRReader/settings.conf");
}

TEST(FolderSettings, EachDialogStartsInItsFolderTheFirstTimeInARun) {
  Isolated isolated;
  fixture::TempDir databases, exports;
  folders::DatabaseOpened(databases.File("DaubrixProImagesHR.PDB"), true);
  folders::ExportChosen(exports.Path() + "/");
  EXPECT_EQ(folders::OpenStart(), "") << "Open Images was used in this run";
  EXPECT_EQ(folders::SaveStart(), "") << "a save dialog was used in this run";
  EXPECT_TRUE(fixture::FileExists(folders::SettingsFile().toStdString()));

  folders::StartNewRun();  // as after a restart
  EXPECT_EQ(folders::OpenStart(), databases.Path());
  EXPECT_EQ(folders::SaveStart(), exports.Path());

  // A database opened without the dialog (dropped, named on the command line) is
  // remembered, and Open Images has still to be used in this run.
  fixture::TempDir other;
  folders::DatabaseOpened(other.File("x.PDB"), false);
  EXPECT_EQ(folders::OpenStart(), other.Path());
  EXPECT_EQ(folders::SaveStart(), exports.Path());
}

TEST(FolderSettings, AFolderThatIsGoneFallsBackToHome) {
  Isolated isolated;
  std::string gone;
  {
    fixture::TempDir dir;
    gone = dir.Path();
    folders::DatabaseOpened(dir.File("a.PDB"), true);
    folders::ExportChosen(dir.Path() + "/");
  }
  ASSERT_FALSE(std::filesystem::exists(gone));
  folders::StartNewRun();
  const std::string home = QFile::encodeName(QDir::homePath()).toStdString();
  EXPECT_EQ(folders::OpenStart(), home);
  EXPECT_EQ(folders::SaveStart(), home);
}

}  // namespace
