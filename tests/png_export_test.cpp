// Save Image and Save All Images with the type "PNG image (*.png)" or a name typed with
// .png: byte for byte the files dxr-export writes; and the folders the dialogs start in
// after a restart.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "tests/support/picture_window_helpers.h"
#include "ui/common/export_formats.h"
#include "ui/common/folder_settings.h"

namespace folders = ui::common::folders;

namespace {

using readertest::Press;
using readertest::Reader;

// Builds a database of three pictures and runs the command-line exporter on it, whose files are
// the reference for the window's. The members are initialised in the order written: path and out
// need dir, and the constructor's body needs all three.
struct Exported {
  fixture::TempDir dir;
  std::string path = picturetest::PatternDatabase(dir, 3);
  std::string out = dir.Path() + "/exported";
  Exported() {
    // The quotes keep the shell from splitting the paths. A failed run is reported but does not
    // end the test, since a constructor can not use the ASSERT macros.
    const std::string command =
        std::string("'") + DXR_EXPORT_PATH + "' -q -j 1 -o '" + out + "' '" + path + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
  }
  // n counts from 0 and the file names from 1, so Png(1) reads DaubrixImage2.png.
  fixture::Bytes Png(int n) const {
    return fixture::ReadFile(out + "/DaubrixImage" + std::to_string(n + 1) + ".png");
  }
  fixture::Bytes Bmp(int n) const { return readertest::BitmapImage(path, n); }
};

TEST(PngExport, SaveImageWritesPngForThePngTypeOrANameEndingInPng) {
  Exported e;
  // An ending of .png or .bmp in the name beats the type, as b.png and g.bmp show. The type
  // decides for a name without an ending.
  struct Case {
    const char* typed;
    int type;
    bool png;
  } cases[] = {
      {"a.png", ui::common::kPngType, true},      {"b.png", ui::common::kBitmapType, true},
      {"c.PNG", ui::common::kAllFilesType, true}, {"d", ui::common::kPngType, true},
      {"e.bmp", ui::common::kBitmapType, false},  {"f", ui::common::kBitmapType, false},
      {"g.bmp", ui::common::kPngType, false},     {"h.txt", ui::common::kAllFilesType, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    fixture::TempDir target;
    Reader reader;
    reader.Open(e.path);
    // Moves on to the second picture, hence the 1 in the comparison below; saving the first by
    // mistake would fail.
    Press(reader, IDC_NEXT_IMAGE);
    reader.prompts.AnswerDialog(target.File(c.typed), c.type);
    Press(reader, IDC_SAVE_IMAGE);
    EXPECT_TRUE(reader.prompts.messages.empty());
    // The file is looked up under the name exactly as typed, so "d" must not become "d.png" here.
    // Comparing inside EXPECT_TRUE keeps a failure from printing whole pictures.
    EXPECT_TRUE(fixture::ReadFile(target.File(c.typed)) == (c.png ? e.Png(1) : e.Bmp(1)));
  }
}

TEST(PngExport, SaveAllWithThePngTypeWritesNumberedPngFilesAndSaysSo) {
  Exported e;
  fixture::TempDir target;
  Reader reader;
  reader.Open(e.path);
  reader.prompts.Clear();
  reader.prompts.AnswerDialog(target.File("DaubrixImage"), ui::common::kPngType);
  Press(reader, IDC_SAVE_ALL);
  ASSERT_EQ(reader.prompts.messages.size(), 1u);
  EXPECT_EQ(reader.prompts.messages[0].text,
            readertest::SaveAllConfirmation("DaubrixImage", 3, ".png"));
  EXPECT_EQ(reader.prompts.messages[0].caption, "Save all images?");
  // Compares the complete listing, so a leftover temporary file would fail too.
  EXPECT_EQ(fixture::Listing(target.Path()),
            (std::set<std::string>{"DaubrixImage1.png", "DaubrixImage2.png", "DaubrixImage3.png"}));
  for (int n = 0; n < 3; ++n) {
    EXPECT_TRUE(fixture::ReadFile(target.File("DaubrixImage" + std::to_string(n + 1) + ".png")) ==
                e.Png(n))
        << n;
  }
  // The bitmap type, after it, writes bitmaps again.
  fixture::TempDir bitmaps;
  // The same reader goes on, to show that the PNG type of the save before does not stick.
  reader.prompts.AnswerDialog(bitmaps.File("x"), ui::common::kBitmapType);
  Press(reader, IDC_SAVE_ALL);
  EXPECT_EQ(fixture::Listing(bitmaps.Path()),
            (std::set<std::string>{"x1.bmp", "x2.bmp", "x3.bmp"}));
  EXPECT_TRUE(fixture::ReadFile(bitmaps.File("x2.bmp")) == e.Bmp(1));
}

TEST(PngExport, SaveAllAsPngReplacesALinkAtANameAndLeavesWhatItPointsAt) {
  Exported e;
  fixture::TempDir target, elsewhere;
  const std::string outside = elsewhere.Write("precious", fixture::Bytes{1, 2, 3});
  // The link takes the second of the three names to be written, so the export meets it midway.
  ASSERT_EQ(::symlink(outside.c_str(), target.File("all2.png").c_str()), 0);
  Reader reader;
  reader.Open(e.path);
  reader.prompts.AnswerDialog(target.File("all"), ui::common::kPngType);
  Press(reader, IDC_SAVE_ALL);
  EXPECT_TRUE(fixture::ReadFile(outside) == (fixture::Bytes{1, 2, 3}));
  // lstat describes the link itself. stat would follow it and report a regular file even if the
  // link were still there.
  struct stat info {};
  ASSERT_EQ(::lstat(target.File("all2.png").c_str(), &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
  EXPECT_TRUE(fixture::ReadFile(target.File("all2.png")) == e.Png(1));
}

TEST(PngExport, AfterARestartTheDialogsStartInTheRememberedFolders) {
  Exported e;
  fixture::TempDir target;
  // Stands in for a restart of the program. The remembered folders outlive a Reader, so the test
  // begins and ends with a new run to stay apart from other tests.
  folders::StartNewRun();
  {
    Reader reader;
    reader.Open(e.path);
    reader.prompts.AnswerDialog(target.File("one.png"));
    Press(reader, IDC_SAVE_IMAGE);
    // Within the run Open starts in the database's folder and the save dialogs in the
    // folder written to, not where the last dialog of any kind left off.
    reader.prompts.Clear();
    // No answers are queued for these three dialogs; what counts is the folder each one was asked
    // to start in, recorded in the order of the presses.
    Press(reader, IDC_OPEN_DB);
    Press(reader, IDC_SAVE_IMAGE);
    Press(reader, IDC_SAVE_ALL);
    ASSERT_EQ(reader.prompts.dialogs.size(), 3u);
    EXPECT_EQ(reader.prompts.dialogs[0].initialFolder, e.dir.Path()) << "Open Images";
    EXPECT_EQ(reader.prompts.dialogs[1].initialFolder, target.Path()) << "Save Image";
    EXPECT_EQ(reader.prompts.dialogs[2].initialFolder, target.Path()) << "Save All Images";
  }
  folders::StartNewRun();
  Reader again;
  // Pressed before any database is open, so the folder can only come from the run before.
  Press(again, IDC_OPEN_DB);
  ASSERT_EQ(again.prompts.dialogs.size(), 1u);
  EXPECT_EQ(again.prompts.dialogs[0].initialFolder, e.dir.Path());
  again.Open(e.path);
  // Drops what was recorded so far, so that the two save dialogs are numbers 0 and 1.
  again.prompts.Clear();
  Press(again, IDC_SAVE_IMAGE);
  Press(again, IDC_SAVE_ALL);
  ASSERT_EQ(again.prompts.dialogs.size(), 2u);
  EXPECT_EQ(again.prompts.dialogs[0].initialFolder, target.Path()) << "Save Image";
  EXPECT_EQ(again.prompts.dialogs[1].initialFolder, target.Path()) << "Save All Images";
  folders::StartNewRun();
}

}  // namespace
