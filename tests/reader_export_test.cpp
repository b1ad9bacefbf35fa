// "Save Image" and "Save All Images": dialogs, confirmation, messages, and the files
// written into the chosen folder.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QProgressDialog>
#include <QPushButton>
#include <climits>
#include <filesystem>
#include <stdexcept>

#include "database/image_database.h"
#include "picture/picture.h"
#include "platform/file_error.h"
#include "tests/support/reader_helpers.h"
#include "tests/support/tmpfs.h"

namespace {

using fixture::Listing;
using readertest::BitmapImage;
using readertest::Press;
using readertest::Reader;
using readertest::SaveAllConfirmation;

// Bitmap first (selected when the dialog opens), then PNG, then everything.
const char kFilter[] = "Bitmap (*.bmp)|*.bmp|PNG image (*.png)|*.png|All Files (*.*)|*.*||";

// Passes each picture's index to PatternPicture, so that picture i of the database can be checked
// against output file i + 1. A count of 0 gives an empty vector.
std::vector<fixture::Bytes> Patterns(int count) {
  std::vector<fixture::Bytes> pictures;
  for (int i = 0; i < count; ++i)
    pictures.push_back(fixture::PatternPicture(static_cast<std::uint32_t>(i)));
  return pictures;
}

// getcwd returns null when it fails, for example when the path does not fit into the buffer, and
// the result is then an empty string. Two failed calls would therefore compare equal.
std::string CurrentDirectory() {
  char buffer[PATH_MAX];
  return ::getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string();
}

// Both commands must return before they ask for a file name; a prompt shown too early would leave
// an entry in one of the two lists.
TEST(ReaderExport, WithoutADatabaseBothCommandsDoNothing) {
  Reader reader;
  Press(reader, IDC_SAVE_IMAGE);
  Press(reader, IDC_SAVE_ALL);
  EXPECT_TRUE(reader.prompts.dialogs.empty());
  EXPECT_TRUE(reader.prompts.messages.empty());
}

TEST(ReaderExport, SaveImageProposesTheCurrentPicturesNumber) {
  fixture::TempDir dir;
  Reader reader;
  reader.Open(dir.Write("db.PDB", readertest::SolidDatabase(12)));
  // Current() counts from 0, so three steps from the first picture give 3, while the proposed name
  // counts from 1 and ends in 4.
  for (int k = 0; k < 3; ++k) Press(reader, IDC_NEXT_IMAGE);
  ASSERT_EQ(reader.dlg.Current(), 3);
  // Opening goes through a file dialog of its own, which the fake has recorded. Clearing it makes
  // dialogs[0] the save request.
  reader.prompts.Clear();
  Press(reader, IDC_SAVE_IMAGE);  // cancelled by the fake
  ASSERT_EQ(reader.prompts.dialogs.size(), 1u);
  const platform::FileDialogRequest& d = reader.prompts.dialogs[0];
  EXPECT_TRUE(d.save);
  EXPECT_EQ(d.owner, static_cast<platform::WindowRef>(&reader.dlg));
  EXPECT_EQ(d.initialName, "DaubrixImage4");
  EXPECT_EQ(d.defaultExtension, "bmp");
  EXPECT_EQ(d.filter, kFilter);
  EXPECT_TRUE(d.hideReadOnly);
  // The name chosen here is the very file that gets written, so the dialog asks before replacing
  // one.
  EXPECT_TRUE(d.overwritePrompt);
  EXPECT_FALSE(d.fileMustExist);
  EXPECT_TRUE(reader.prompts.messages.empty());
  EXPECT_EQ(Listing(dir.Path()), std::set<std::string>{"db.PDB"});
}

// Runs Save All up to its confirmation and cancels there, once for each base name. The last
// component of the chosen path must reach the text unchanged, whether it has an extension, a space
// or a percent sign.
TEST(ReaderExport, SaveAllAsksForABaseNameThenConfirmsWithTheExactText) {
  struct Case {
    const char* chosen;
    std::string base;
    platform::Answer answer;
  };
  // "100% sure" would come out changed if the base name became part of a printf-style format
  // instead of an argument to one. "holiday.bmp" shows that an extension is not stripped.
  const Case cases[] = {
      {"DaubrixImage", "DaubrixImage", platform::Answer::Cancel},
      {"holiday.bmp", "holiday.bmp", platform::Answer::Cancel},
      {"100% sure", "100% sure", platform::Answer::Cancel},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen);
    fixture::TempDir dir;
    Reader reader;
    reader.Open(dir.Write("db.PDB", readertest::SolidDatabase(12)));
    // Both answers have to be waiting before the press, because the command asks for the name and
    // then for the confirmation while Press is still running. Without the first, the fake would
    // cancel the dialog and no confirmation would appear.
    reader.prompts.AnswerDialog(dir.File(c.chosen));
    reader.prompts.AnswerMessage(c.answer);
    Press(reader, IDC_SAVE_ALL);
    // Entry 0 is the dialog used by Open and entry 1 the one shown by Save All, since the list is
    // not cleared in between.
    ASSERT_EQ(reader.prompts.dialogs.size(), 2u);
    const platform::FileDialogRequest& d = reader.prompts.dialogs[1];
    EXPECT_TRUE(d.save);
    EXPECT_EQ(d.initialName, "DaubrixImage");
    // A default extension would be added to the base name before the number, so "DaubrixImage"
    // would lead to files such as DaubrixImage.bmp1.bmp.
    EXPECT_EQ(d.defaultExtension, "");
    EXPECT_EQ(d.filter, kFilter);
    EXPECT_TRUE(d.hideReadOnly);
    // The chosen name is only a base. The files written are called base1.bmp, base2.bmp and so on,
    // so a question about replacing the base name itself would concern a file that is not touched.
    EXPECT_FALSE(d.overwritePrompt);
    ASSERT_EQ(reader.prompts.messages.size(), 1u);
    const platform::MessageRequest& m = reader.prompts.messages[0];
    EXPECT_EQ(m.text, SaveAllConfirmation(c.base, 12));
    EXPECT_EQ(m.caption, "Save all images?");
    EXPECT_EQ(m.icon, platform::Icon::Question);
    EXPECT_EQ(m.buttons, platform::Buttons::OkCancel);
    EXPECT_EQ(m.owner, static_cast<platform::WindowRef>(&reader.dlg));
    // Cancelled: nothing written.
    EXPECT_EQ(Listing(dir.Path()), std::set<std::string>{"db.PDB"});
  }
}

TEST(ReaderExport, TheConfirmationsFirstLineNamesTheFirstAndLastFile) {
  fixture::TempDir dir;
  Reader reader;
  reader.Open(dir.Write("db.PDB", readertest::SolidDatabase(12)));
  reader.prompts.AnswerDialog(dir.File("DaubrixImage"));
  reader.prompts.AnswerMessage(platform::Answer::Cancel);
  Press(reader, IDC_SAVE_ALL);
  ASSERT_EQ(reader.prompts.messages.size(), 1u);
  const std::string& text = reader.prompts.messages[0].text;
  // Written out as a literal instead of calling SaveAllConfirmation, so that a mistake shared by
  // the helper and the reader still shows. substr ends before the first newline, so the space
  // after the last full stop belongs to the expected text.
  EXPECT_EQ(text.substr(0, text.find('\n')),
            "This will save all images as: DaubrixImage1.bmp, DaubrixImage2.bmp, ..., "
            "DaubrixImage12.bmp. ");
}

// The pictures are read from the file again when they are saved, so removing it after opening
// makes each step fail. Such a failure is reported by messages and the run goes on with the next
// picture, unlike a file exception, which ends it.
TEST(ReaderExport, ADatabaseRemovedAfterOpeningReportsEveryPictureAndWritesNothing) {
  fixture::TempDir dir;
  fixture::TempDir out;
  Reader reader;
  const std::string db = dir.Write("db.PDB", readertest::SolidDatabase(3));
  reader.Open(db);
  std::filesystem::remove(db);
  reader.prompts.Clear();
  reader.prompts.AnswerDialog(out.File("DaubrixImage"));
  reader.prompts.AnswerMessage(platform::Answer::Ok);
  Press(reader, IDC_SAVE_ALL);
  // One confirmation and two messages for each of the three pictures make seven texts, in this
  // order.
  std::vector<std::string> expected = {SaveAllConfirmation("DaubrixImage", 3)};
  for (int k = 0; k < 3; ++k) {
    expected.push_back("file not found.");
    expected.push_back("Can't Read Palm database.");
  }
  EXPECT_EQ(reader.prompts.Texts(), expected);
  // Indexes 2, 4 and 6 are the second message of each pair: 0 is the confirmation, and 1, 3 and 5
  // say that the file was not found.
  for (std::size_t k = 2; k < reader.prompts.messages.size(); k += 2) {
    const platform::MessageRequest& m = reader.prompts.messages[k];
    EXPECT_EQ(m.caption, "Error");
    EXPECT_EQ(m.icon, platform::Icon::Error);
    EXPECT_EQ(m.buttons, platform::Buttons::Ok);
    EXPECT_EQ(m.owner, static_cast<platform::WindowRef>(&reader.dlg));
  }
  // The database was in the other folder, so nothing at all may exist here, not even an empty file
  // left by a failed step.
  EXPECT_TRUE(Listing(out.Path()).empty());

  // "Save Image" likewise.
  reader.prompts.Clear();
  reader.prompts.AnswerDialog(out.File("one.bmp"));
  Press(reader, IDC_SAVE_IMAGE);
  // A single save asks for no confirmation, so the pair of messages is the whole list.
  EXPECT_EQ(reader.prompts.Texts(),
            (std::vector<std::string>{"file not found.", "Can't Read Palm database."}));
  EXPECT_TRUE(Listing(out.Path()).empty());
}

TEST(ReaderExport, SaveAllShowsADelayedModalProgressWithCancel) {
  fixture::TempDir dir;
  Reader reader;
  const std::string db = dir.Write("db.PDB", readertest::SolidDatabase(4));
  reader.Open(db);
  std::filesystem::remove(db);  // every step shows its messages; look at the progress then
  reader.prompts.AnswerDialog(dir.File("x"));
  reader.prompts.AnswerMessage(platform::Answer::Ok);
  std::vector<QProgressDialog*> seen;
  // The hook runs while a message is being shown, in the middle of a step, when the progress
  // dialog has to exist. It reacts only to the second message of each pair, so it looks once per
  // picture.
  reader.prompts.onMessage = [&](const platform::MessageRequest& m) {
    if (m.text != "Can't Read Palm database.") return;
    auto* progress = reader.dlg.findChild<QProgressDialog*>();
    seen.push_back(progress);
    // The null has already been stored, so the loop after the run reports it; returning here only
    // avoids dereferencing it.
    if (!progress) return;
    EXPECT_EQ(progress->windowModality(), Qt::WindowModal);
    const QList<QPushButton*> buttons = progress->findChildren<QPushButton*>();
    // ASSERT_EQ returns from the lambda and not from the test, so the export itself carries on
    // after a failure.
    ASSERT_EQ(buttons.size(), 1);
    EXPECT_EQ(buttons[0]->text().toStdString(), "Cancel");
    EXPECT_FALSE(progress->isVisible());  // a short run shows nothing
    EXPECT_EQ(progress->maximum(), 4);
  };
  Press(reader, IDC_SAVE_ALL);
  ASSERT_EQ(seen.size(), 4u);
  // The run is over and its dialog no longer belongs to the window, so these pointers may be
  // compared with null but not dereferenced.
  for (QProgressDialog* progress : seen) EXPECT_NE(progress, nullptr);
  EXPECT_EQ(reader.dlg.findChild<QProgressDialog*>(), nullptr);
}

// The exception leaves the command in the middle of its run and is turned into a message by the
// code that dispatched it. No further picture is tried, although the database holds five.
TEST(ReaderExport, AFileExceptionStopsSaveAllAndIsReportedByTheDispatch) {
  fixture::TempDir dir;
  Reader reader;
  const std::string db = dir.Write("db.PDB", readertest::SolidDatabase(5));
  reader.Open(db);
  std::filesystem::remove(db);
  reader.prompts.Clear();
  reader.prompts.AnswerDialog(dir.File("x"));
  reader.prompts.AnswerMessage(platform::Answer::Ok);
  // Counts only the second message of each picture, because && evaluates the increment only after
  // the text has matched. The value 2 thus means the second picture.
  int failures = 0;
  reader.prompts.onMessage = [&](const platform::MessageRequest& m) {
    // The second picture's step raises a file exception, as a failed write does.
    if (m.text == "Can't Read Palm database." && ++failures == 2) {
      throw platform::CFileException(platform::FileErrorCause::DiskFull, dir.File("x2.bmp"));
    }
  };
  Press(reader, IDC_SAVE_ALL);
  const std::vector<std::string> texts = reader.prompts.Texts();
  // The confirmation, two messages for picture 1 and two for picture 2 make five; the report of
  // the exception is the sixth, at index 5. Had the run gone on, more pairs would follow.
  ASSERT_EQ(texts.size(), 6u);
  EXPECT_EQ(texts[5], "Disk full while accessing " + dir.File("x2.bmp") + ".");
  EXPECT_EQ(reader.prompts.messages[5].caption, "DXR_Reader");
  EXPECT_EQ(reader.prompts.messages[5].icon, platform::Icon::Error);
  // The exception skips whatever follows the loop over the pictures, so the progress dialog has to
  // be destroyed on this path too.
  EXPECT_EQ(reader.dlg.findChild<QProgressDialog*>(), nullptr);
  // The program goes on.
  reader.prompts.onMessage = nullptr;
  Press(reader, IDC_WHERE_IMAGES);
  EXPECT_EQ(reader.prompts.messages.size(), 7u);
}

// ---- files on disk: these need the picture object's saving --------------------------

TEST(ReaderExport, SaveAllWritesEveryPictureIntoTheChosenFolderByteForByte) {
  fixture::TempDir dir;
  fixture::TempDir out;
  // Taken before the run, because exporting into another folder must leave the process's working
  // directory as it was; relative paths elsewhere depend on it.
  const std::string cwd = CurrentDirectory();
  Reader reader;
  const std::string db = dir.Write("db.PDB", fixture::DatabaseBuilder::Standard(Patterns(12)));
  reader.Open(db);
  reader.prompts.AnswerDialog(out.File("DaubrixImage"));
  reader.prompts.AnswerMessage(platform::Answer::Ok);
  Press(reader, IDC_SAVE_ALL);
  std::set<std::string> names;
  for (int i = 1; i <= 12; ++i) names.insert("DaubrixImage" + std::to_string(i) + ".bmp");
  // Comparing the whole set finds missing files and also leftovers under other names.
  EXPECT_EQ(Listing(out.Path()), names);
  for (int i = 0; i < 12; ++i) {
    SCOPED_TRACE(i);
    // File numbers start at 1 and picture indexes at 0: DaubrixImage1.bmp holds picture 0 and
    // DaubrixImage12.bmp picture 11.
    EXPECT_EQ(fixture::ReadFile(out.File("DaubrixImage" + std::to_string(i + 1) + ".bmp")),
              BitmapImage(db, i));
  }
  EXPECT_EQ(CurrentDirectory(), cwd);
  EXPECT_EQ(reader.prompts.messages.size(), 1u);  // the confirmation only
}

TEST(ReaderExport, NamesComeFromTheDialogAndTheFolderFromTheChosenFile) {
  fixture::TempDir dir;
  fixture::TempDir out;
  Reader reader;
  const std::string db = dir.Write("db.PDB", fixture::DatabaseBuilder::Standard(Patterns(3)));
  reader.Open(db);
  // A base name with an extension keeps it.
  reader.prompts.AnswerDialog(out.File("holiday.bmp"));
  reader.prompts.AnswerMessage(platform::Answer::Ok);
  Press(reader, IDC_SAVE_ALL);
  EXPECT_EQ(Listing(out.Path()),
            (std::set<std::string>{"holiday.bmp1.bmp", "holiday.bmp2.bmp", "holiday.bmp3.bmp"}));
  // "Save Image" writes the current picture under the chosen name.
  Press(reader, IDC_NEXT_IMAGE);
  reader.prompts.AnswerDialog(out.File("sunset.bmp"));
  Press(reader, IDC_SAVE_IMAGE);
  // Save All did not move the current picture, so one step from picture 0 makes this index 1.
  EXPECT_EQ(fixture::ReadFile(out.File("sunset.bmp")), BitmapImage(db, 1));
  // An empty name becomes Image<n>, without extension, in the same folder.
  EXPECT_TRUE(reader.dlg.SaveImage(2, ""));
  // The number is the index passed to SaveImage, not the index plus one: picture 2 goes to Image2,
  // while Save All would give it the number 3. The folder is the one left by the saves above, so
  // this check has to come after them.
  EXPECT_EQ(fixture::ReadFile(out.File("Image2")), BitmapImage(db, 2));
}

TEST(ReaderExport, SavingOverAnExistingFileReplacesIt) {
  fixture::TempDir dir;
  fixture::TempDir out;
  Reader reader;
  const std::string db = dir.Write("db.PDB", fixture::DatabaseBuilder::Standard(Patterns(2)));
  reader.Open(db);
  // Longer than an exported picture, so a file opened without truncation would keep a tail of 0xAB
  // bytes and fail the comparison.
  out.Write("DaubrixImage1.bmp", fixture::Bytes(200000, 0xAB));
  reader.prompts.AnswerDialog(out.File("DaubrixImage1.bmp"));
  Press(reader, IDC_SAVE_IMAGE);
  EXPECT_EQ(fixture::ReadFile(out.File("DaubrixImage1.bmp")), BitmapImage(db, 0));
  // The opposite case, a file shorter than the picture, and this time replaced by Save All, whose
  // dialog does not ask about overwriting.
  out.Write("DaubrixImage2.bmp", fixture::Bytes(10, 0xCD));
  reader.prompts.AnswerDialog(out.File("DaubrixImage"));
  reader.prompts.AnswerMessage(platform::Answer::Ok);
  Press(reader, IDC_SAVE_ALL);
  EXPECT_EQ(fixture::ReadFile(out.File("DaubrixImage2.bmp")), BitmapImage(db, 1));
}

TEST(ReaderExport, SaveAllReplacesLinksAtItsNamesAndSaveImageWritesThroughOne) {
  fixture::TempDir dir;
  fixture::TempDir out;
  Reader reader;
  const std::string db = dir.Write("db.PDB", fixture::DatabaseBuilder::Standard(Patterns(3)));
  reader.Open(db);
  // Links planted where Save All writes: to a file elsewhere, and to a name not there yet.
  const fixture::Bytes victim(40, 0x5A);
  const std::string target = dir.Write("victim", victim);
  ASSERT_EQ(::symlink(target.c_str(), out.File("DaubrixImage1.bmp").c_str()), 0);
  ASSERT_EQ(::symlink(dir.File("created").c_str(), out.File("DaubrixImage2.bmp").c_str()), 0);
  reader.prompts.AnswerDialog(out.File("DaubrixImage"));
  reader.prompts.AnswerMessage(platform::Answer::Ok);
  Press(reader, IDC_SAVE_ALL);
  // Writing through the first link would have changed this file, and writing through the second
  // would have created the other one, both outside the chosen folder.
  EXPECT_EQ(fixture::ReadFile(target), victim);
  EXPECT_FALSE(fixture::FileExists(dir.File("created")));
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const std::string name = out.File("DaubrixImage" + std::to_string(i + 1) + ".bmp");
    struct stat info {};
    // lstat describes the link itself. stat would follow it and could report a regular file even
    // if the link were still there.
    ASSERT_EQ(::lstat(name.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(fixture::ReadFile(name), BitmapImage(db, i));
  }
  // The single Save Image, whose name the user chose and confirmed, writes the file the
  // link names.
  ASSERT_EQ(::symlink(target.c_str(), out.File("chosen.bmp").c_str()), 0);
  reader.prompts.AnswerDialog(out.File("chosen.bmp"));
  Press(reader, IDC_SAVE_IMAGE);
  EXPECT_EQ(fixture::ReadFile(target), BitmapImage(db, 0));
  struct stat info {};
  ASSERT_EQ(::lstat(out.File("chosen.bmp").c_str(), &info), 0);
  // Only the contents of the target change; the link must not be replaced by a regular file, the
  // opposite of what Save All does.
  EXPECT_TRUE(S_ISLNK(info.st_mode));
}

TEST(ReaderExport, AWriteFailureStopsSaveAllAtThatPictureAndKeepsTheEarlierFiles) {
  fixture::TempDir dir;
  fixture::TempDir out;
  // A disk that holds two exported pictures and fills up during the third.
  fixture::Tmpfs disk(out.Path(), "size=200k");
  // GTEST_SKIP leaves the test here. `disk` is declared after `out`, so it is destroyed first,
  // before the directory it is mounted on.
  if (!disk.Mounted()) GTEST_SKIP() << "mounting a small tmpfs needs root";
  Reader reader;
  const std::string db = dir.Write("db.PDB", fixture::DatabaseBuilder::Standard(Patterns(5)));
  reader.Open(db);
  reader.prompts.AnswerDialog(out.File("x"));
  reader.prompts.AnswerMessage(platform::Answer::Ok);
  Press(reader, IDC_SAVE_ALL);
  // The confirmation and a single report: pictures 4 and 5 are not tried, or they would add
  // messages of their own.
  ASSERT_EQ(reader.prompts.messages.size(), 2u);
  // 200k is 204800 bytes: the first two pictures fit, and the space runs out while x3.bmp is being
  // written.
  EXPECT_EQ(reader.prompts.messages[1].text,
            "Disk full while accessing " + out.File("x3.bmp") + ".");
  EXPECT_EQ(reader.prompts.messages[1].caption, "DXR_Reader");
  EXPECT_EQ(reader.prompts.messages[1].icon, platform::Icon::Error);
  // The earlier files are whole, and nothing of the third or later remains.
  EXPECT_EQ(fixture::ReadFile(out.File("x1.bmp")), BitmapImage(db, 0));
  EXPECT_EQ(fixture::ReadFile(out.File("x2.bmp")), BitmapImage(db, 1));
  // x3.bmp was begun before the space ran out, so the failing save has to remove its partial file.
  EXPECT_EQ(Listing(out.Path()), (std::set<std::string>{"x1.bmp", "x2.bmp"}));
}

}  // namespace
