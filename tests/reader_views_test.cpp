// Opening a database and what the large view and the strip show, read from the
// surfaces; repaint requests and their messages.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include <QCoreApplication>
#include <filesystem>

#include "tests/support/reader_helpers.h"

namespace {

using readertest::AllPixels;
using readertest::PaletteColor;
using readertest::Reader;
using readertest::SolidDatabase;
using readertest::SolidIndex;
using readertest::StripShows;
using readertest::ViewShows;

// With no database chosen a repaint must not report a missing file, yet the empty strip has its
// frame in slot 0.
TEST(ReaderViews, BeforeAnyDatabaseARepaintDrawsNothingAndSaysNothing) {
  Reader reader;
  reader.dlg.OnPaint();
  EXPECT_TRUE(reader.prompts.messages.empty());
  EXPECT_TRUE(ViewShows(reader, reader.Background()));
  // The frame is drawn around the current slot all the same.
  EXPECT_TRUE(StripShows(reader, 0, 0, 0));
  EXPECT_EQ(g_markedIndex, 0);
}

TEST(ReaderViews, TheOpenDialogAsksForAnExistingPalmDatabase) {
  Reader reader;
  // No answer is prepared, so the fake cancels; the request is recorded all the same and its
  // fields can be read.
  reader.dlg.RunCommand(&CReaderDlg::OnOpenDatabase);
  ASSERT_EQ(reader.prompts.dialogs.size(), 1u);
  const platform::FileDialogRequest& d = reader.prompts.dialogs[0];
  EXPECT_FALSE(d.save);
  EXPECT_EQ(d.owner, static_cast<platform::WindowRef>(&reader.dlg));
  EXPECT_EQ(d.defaultExtension, ".PDB");
  EXPECT_EQ(d.initialName, "DaubrixProImagesHR.PDB");
  // Description and pattern are separated by bars and closed by two of them, the form that MFC
  // file dialogs take.
  EXPECT_EQ(d.filter, "Palm Database File (*.PDB)|*.PDB||");
  EXPECT_TRUE(d.fileMustExist);
  EXPECT_FALSE(d.hideReadOnly);
  EXPECT_FALSE(d.overwritePrompt);
}

struct Opening {
  int pictures;
  // The slot expected to carry the frame. It is 0 even without pictures, as the frame follows the
  // current position and not the thumbnails.
  int markedSlot;
};

TEST(ReaderViews, OpeningShowsPictureZeroNineThumbnailsAndTheFrame) {
  // No pictures, fewer than the nine slots, exactly nine, and more than nine.
  const Opening cases[] = {{0, 0}, {5, 0}, {9, 0}, {20, 0}};
  for (const Opening& c : cases) {
    SCOPED_TRACE(c.pictures);
    fixture::TempDir dir;
    Reader reader;
    reader.Open(dir.Write("db.PDB", SolidDatabase(c.pictures)));
    EXPECT_EQ(reader.dlg.ImageCount(), c.pictures);
    EXPECT_EQ(reader.dlg.Current(), 0);
    EXPECT_EQ(reader.dlg.FirstVisible(), 0);
    EXPECT_TRUE(reader.prompts.messages.empty());
    EXPECT_TRUE(
        ViewShows(reader, c.pictures > 0 ? PaletteColor(SolidIndex(0)) : reader.Background()));
    EXPECT_TRUE(StripShows(reader, c.pictures, 0, c.markedSlot));
    EXPECT_EQ(g_markedIndex, 0);
  }
}

TEST(ReaderViews, TheLargeViewIsThePictureAtNaturalSizePixelForPixel) {
  fixture::TempDir dir;
  const fixture::Bytes picture = fixture::PatternPicture(7);
  Reader reader;
  reader.Open(dir.Write("db.PDB", fixture::DatabaseBuilder::Standard({picture})));
  const QImage& view = reader.View();
  // The picture's top left corner is at 11, 12 and its bytes run row by row, 320 to a row, so x 5,
  // y 2 is byte 645. pixelColor counts device pixels, so these places hold at a ratio of 1. ASSERT
  // stops at the first wrong pixel instead of reporting up to 81920 of them.
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 320; ++x) {
      const QColor expected =
          PaletteColor(picture[static_cast<std::size_t>(y) * 320 + static_cast<std::size_t>(x)]);
      ASSERT_EQ(view.pixelColor(11 + x, 12 + y).rgb(), expected.rgb()) << x << "," << y;
    }
  }
  // Around it, inside the frame's border, the background stays.
  EXPECT_TRUE(AllPixels(view, QRect(0, 0, 746, 12), reader.Background()));
  // With the band above the picture, these three cover what surrounds it in an area of 746 by 358:
  // across, 11 + 320 = 331 and 331 + 415 = 746; down, 12 + 256 = 268 and 268 + 90 = 358.
  EXPECT_TRUE(AllPixels(view, QRect(0, 12, 11, 256), reader.Background()));
  EXPECT_TRUE(AllPixels(view, QRect(331, 12, 415, 256), reader.Background()));
  EXPECT_TRUE(AllPixels(view, QRect(0, 268, 746, 90), reader.Background()));
}

TEST(ReaderViews, ARepaintReadsThePicturesFromTheFileAgain) {
  fixture::TempDir dir;
  Reader reader;
  const std::string path = dir.Write("db.PDB", SolidDatabase(12));
  reader.Open(path);
  ASSERT_TRUE(ViewShows(reader, PaletteColor(SolidIndex(0))));
  dir.Write("db.PDB", SolidDatabase(12, 3));  // every picture changed on disk
  reader.dlg.OnPaint();
  // The shift of 3 gives picture 0 the colour of number 3, which can appear only if the repaint
  // loads from the file and not from memory.
  EXPECT_TRUE(ViewShows(reader, PaletteColor(SolidIndex(3))));
  EXPECT_TRUE(StripShows(reader, 12, 0, 0, 3));
}

TEST(ReaderViews, AtOneDevicePixelPerPixelTheSurfacesAreTheWidgetsOwnSize) {
  Reader reader;
  reader.dlg.show();
  readertest::HandleEvents();
  // The sizes compared below are equal only at this ratio; at another one the test stops here.
  ASSERT_EQ(reader.dlg.devicePixelRatioF(), 1.0);
  EXPECT_EQ(reader.View().size(), reader.dlg.ClientArea()->size());
  EXPECT_EQ(reader.Strip().size(), reader.dlg.Strip()->size());
  EXPECT_EQ(reader.View().devicePixelRatio(), 1.0);
}

TEST(ReaderViews, ShowingTheWindowRunsTheRepaintSequence) {
  fixture::TempDir dir;
  Reader reader;
  reader.Open(dir.Write("db.PDB", SolidDatabase(9)));
  // Opening has already drawn both surfaces. Blackening them makes sure that what is seen
  // afterwards comes from showing the window.
  reader.dlg.ClientArea()->EraseSurface(Qt::black);
  reader.dlg.Strip()->EraseSurface(Qt::black);
  reader.dlg.show();
  readertest::HandleEvents();
  EXPECT_TRUE(ViewShows(reader, PaletteColor(SolidIndex(0))));
  EXPECT_TRUE(StripShows(reader, 9, 0, 0));
  // The background was erased as part of the repaint, outside the pictures too.
  EXPECT_TRUE(AllPixels(reader.View(), QRect(0, 0, 746, 12), reader.Background()));
}

TEST(ReaderViews, RepaintRequestsMergeIntoOneRun) {
  fixture::TempDir dir;
  Reader reader;
  const std::string path = dir.Write("db.PDB", SolidDatabase(9));
  reader.Open(path);
  // With the file gone, a run of the sequence has something to say and so becomes visible in the
  // prompts. The five requests are all made before any event is processed.
  std::filesystem::remove(path);
  for (int k = 0; k < 5; ++k) reader.dlg.RequestRepaint();
  QCoreApplication::processEvents();
  // One sequence, one message for its nineteen failing loads.
  EXPECT_EQ(reader.prompts.Texts(), std::vector<std::string>{"file not found."});
}

TEST(ReaderViews, AVanishedFileReportsOnceNotOncePerLoadNorEndlessly) {
  fixture::TempDir dir;
  Reader reader;
  const std::string path = dir.Write("db.PDB", SolidDatabase(20));
  reader.Open(path);
  ASSERT_TRUE(reader.prompts.messages.empty());
  std::filesystem::remove(path);

  // Each message box runs its own loop, and closing it uncovers the window again.
  int nested = 0;
  // If the repaint ran inside the box and reported again, boxes would nest without end. After 50
  // the callback stops asking, so the test fails on its message count instead of hanging.
  reader.prompts.onMessage = [&](const platform::MessageRequest&) {
    if (++nested > 50) return;  // a loop would run away here
    reader.dlg.RequestRepaint();
    QCoreApplication::processEvents();
  };
  reader.dlg.RequestRepaint();
  QCoreApplication::processEvents();
  for (int k = 0; k < 3; ++k) {
    reader.dlg.RequestRepaint();
    QCoreApplication::processEvents();
  }
  // ASSERT, because the lines below read element 0.
  ASSERT_EQ(reader.prompts.messages.size(), 1u);
  EXPECT_EQ(reader.prompts.messages[0].text, "file not found.");
  EXPECT_EQ(reader.prompts.messages[0].caption, "DXR_Reader");
  EXPECT_EQ(reader.prompts.messages[0].icon, platform::Icon::Warning);
  // The views were erased by the repaint and nothing could be drawn.
  EXPECT_TRUE(ViewShows(reader, reader.Background()));
  EXPECT_TRUE(StripShows(reader, 0, 0, 0));

  // A command of the user in between: the next repaint reports again, once.
  reader.prompts.onMessage = nullptr;
  // A command lets the repaints report again. What the command itself says is cleared before the
  // request, so the one text left is the repaint's.
  reader.dlg.RunCommand(&CReaderDlg::OnWhereImages);
  reader.prompts.Clear();
  reader.dlg.RequestRepaint();
  QCoreApplication::processEvents();
  EXPECT_EQ(reader.prompts.Texts(), std::vector<std::string>{"file not found."});
}

TEST(ReaderViews, AFileShorterThanItsHeaderReportsOncePerOpen) {
  fixture::TempDir dir;
  Reader reader;
  const std::string path = dir.Write("db.PDB", SolidDatabase(3));
  reader.Open(path);
  // The same path now holds 40 zero bytes, fewer than the 78 that a Palm database has before its
  // first record entry.
  dir.Write("db.PDB", fixture::Bytes(40, 0));
  reader.prompts.Clear();
  reader.Open(path);
  // The count's own report; the sequence's nineteen loads say nothing more.
  EXPECT_EQ(reader.prompts.Texts(), std::vector<std::string>{"file too short."});
  reader.prompts.Clear();
  // No command has come in between, so the reason already given is not given again.
  reader.dlg.OnPaint();
  EXPECT_TRUE(reader.prompts.messages.empty());
  EXPECT_EQ(reader.dlg.ImageCount(), 0);
}

TEST(ReaderViews, CancellingTheOpenDialogChangesNothing) {
  fixture::TempDir dir;
  Reader reader;
  const std::string path = dir.Write("db.PDB", SolidDatabase(12));
  reader.Open(path);
  const QImage view = reader.View();
  const QImage strip = reader.Strip();
  reader.dlg.RunCommand(&CReaderDlg::OnOpenDatabase);  // the fake cancels
  // The first request came from reader.Open, the second from the cancelled command.
  EXPECT_EQ(reader.prompts.dialogs.size(), 2u);
  EXPECT_EQ(reader.dlg.Database().GetPath(), path);
  EXPECT_EQ(reader.dlg.ImageCount(), 12);
  EXPECT_EQ(reader.dlg.Current(), 0);
  EXPECT_EQ(reader.View(), view);
  EXPECT_EQ(reader.Strip(), strip);
  EXPECT_TRUE(reader.prompts.messages.empty());
}

TEST(ReaderViews, AnUnreadableChoiceReplacesThePathAndClearsTheViews) {
  fixture::TempDir dir;
  Reader reader;
  reader.Open(dir.Write("db.PDB", SolidDatabase(12)));
  // The path is taken over even though nothing can be read from it, and the count drops to 0; the
  // twelve pictures opened before must leave nothing in either view.
  reader.Open(dir.File("missing.PDB"));
  EXPECT_EQ(reader.dlg.Database().GetPath(), dir.File("missing.PDB"));
  EXPECT_EQ(reader.dlg.ImageCount(), 0);
  EXPECT_EQ(reader.prompts.Texts(), std::vector<std::string>{"file not found."});
  EXPECT_TRUE(ViewShows(reader, reader.Background()));
  EXPECT_TRUE(StripShows(reader, 0, 0, 0));
}

// Every box runs a loop of its own, in which the window is uncovered and asks for a
// repaint. Each reason is shown once per command, one box at a time, and the repaints
// after the command stay quiet.
TEST(ReaderViews, EachReasonIsShownOncePerCommandOneBoxAtATime) {
  struct Case {
    const char* name;
    std::function<void(Reader&, fixture::TempDir&, const std::string&)> command;
    // Each text with the number of times it is expected; the order of the boxes is not checked.
    std::map<std::string, int> said;
  };
  const std::string confirmation = readertest::SaveAllConfirmation("DaubrixImage", 3);
  const Case cases[] = {
      {"a file cut inside its header opened",
       [](Reader& reader, fixture::TempDir& dir, const std::string&) {
         reader.Open(dir.Write("cut.PDB", fixture::Bytes(77, 0)));
       },
       {{"file too short.", 1}}},
      {"the file removed, then next",
       [](Reader& reader, fixture::TempDir&, const std::string& path) {
         std::filesystem::remove(path);
         reader.dlg.RunCommand(&CReaderDlg::OnNextImage);
       },
       {{"file not found.", 1}}},
      {"the file removed, then Save All",
       [](Reader& reader, fixture::TempDir& dir, const std::string& path) {
         std::filesystem::remove(path);
         // Both answers must be ready before the command starts, since it goes through its dialog
         // and its boxes before it returns. The Ok is for the confirmation.
         reader.prompts.AnswerDialog(dir.File("DaubrixImage"));
         reader.prompts.AnswerMessage(platform::Answer::Ok);
         reader.dlg.RunCommand(&CReaderDlg::OnSaveAllImages);
       },
       // Save All's own report of each picture stays.
       {{confirmation, 1}, {"file not found.", 3}, {"Can't Read Palm database.", 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fixture::TempDir dir;
    Reader reader;
    reader.dlg.show();
    readertest::HandleEvents();
    const std::string path = dir.Write("db.PDB", SolidDatabase(3));
    reader.Open(path);
    readertest::HandleEvents();
    // Drops what came before, so that only the command and the repaints after it are counted.
    reader.prompts.Clear();
    int nested = 0;
    reader.prompts.onMessage = [&](const platform::MessageRequest&) {
      if (++nested > 50) return;  // a loop would run away here
      reader.dlg.RequestRepaint();
      readertest::HandleEvents();
    };

    c.command(reader, dir, path);
    readertest::HandleEvents();
    for (int k = 0; k < 3; ++k) {  // uncovered again later: nothing more is said
      reader.dlg.RequestRepaint();
      readertest::HandleEvents();
    }
    std::map<std::string, int> said;
    for (const std::string& text : reader.prompts.Texts()) ++said[text];
    EXPECT_EQ(said, c.said);
    // Holds although each box asks for a repaint and processes events while it is open.
    EXPECT_EQ(reader.prompts.mostOpenAtOnce, 1);
  }
}

// A repaint asked for while a box is open waits for it, then draws.
TEST(ReaderViews, ARepaintRequestedUnderABoxRunsOnceItCloses) {
  fixture::TempDir dir;
  Reader reader;
  reader.Open(dir.Write("db.PDB", SolidDatabase(9)));
  reader.dlg.ClientArea()->EraseSurface(Qt::black);
  // Starts as true, so that the test also fails if no box opens and the callback never runs.
  bool drawnUnderTheBox = true;
  reader.prompts.onMessage = [&](const platform::MessageRequest&) {
    reader.dlg.RequestRepaint();
    readertest::HandleEvents();
    // This corner lies outside the picture, which begins at 11, 12, so it stays black until a
    // repaint erases the background.
    drawnUnderTheBox = !AllPixels(reader.View(), QRect(0, 0, 10, 10), Qt::black);
  };
  reader.dlg.RunCommand(&CReaderDlg::OnWhereImages);
  EXPECT_FALSE(drawnUnderTheBox);
  // The command has returned and its box is closed, so the request still waiting runs here.
  readertest::HandleEvents();
  EXPECT_TRUE(ViewShows(reader, PaletteColor(SolidIndex(0))));
  EXPECT_TRUE(AllPixels(reader.View(), QRect(0, 0, 10, 10), reader.Background()));
}

}  // namespace

namespace {

// Opens `file` after a database of twelve pictures: what the window then says and shows.
struct Opened {
  std::vector<std::string> said;
  std::int32_t count = 0;
  // True when both views show nothing but background and the frame in slot 0.
  bool viewsEmpty = false;
};
Opened OpenAfterTwelve(const std::string& file) {
  fixture::TempDir dir;
  Reader reader;
  // Twelve pictures come first, so that a second opening which left the count or the views
  // untouched would be noticed.
  reader.Open(dir.Write("db.PDB", SolidDatabase(12)));
  reader.prompts.Clear();
  reader.Open(file);
  Opened opened;
  opened.said = reader.prompts.Texts();
  for (const auto& message : reader.prompts.messages) {
    EXPECT_EQ(message.caption, "DXR_Reader");
    EXPECT_EQ(message.icon, platform::Icon::Warning);
  }
  opened.count = reader.dlg.ImageCount();
  // A repaint after the box says nothing more.
  reader.prompts.Clear();
  reader.dlg.OnPaint();
  EXPECT_TRUE(reader.prompts.messages.empty());
  opened.viewsEmpty = ViewShows(reader, reader.Background()) && StripShows(reader, 0, 0, 0);
  return opened;
}

}  // namespace

TEST(ReaderViews, AFileThatIsNoPictureDatabaseSaysSoOnceAndShowsNothing) {
  fixture::TempDir dir;
  // 250 pictures have 249 gaps between neighbours, so the message expected below finds every gap
  // too small. The 81920 in it is 320 * 256, one byte for each pixel of a picture.
  const std::string address = dir.Write(
      "AddressDB.PDB",
      fixture::PalmDatabase("AddressDB", "DATAaddr", fixture::RecordSizes(500, 22, 110), 600));
  // Each pass adds 44 bytes, so the loop ends after 6819 lines, at 300036 bytes. A Palm database
  // keeps its record count big-endian at offset 76, where this text has the letters "ne", 0x6E65
  // or 28261. That many entries of 8 bytes from offset 78 end at 226166, so the text is long
  // enough to hold the whole list it seems to announce.
  std::string words;
  while (words.size() < 300000) words += "Nothing but words, line after line of them.\n";
  const std::string text = dir.Write("notes.txt", fixture::Bytes(words.begin(), words.end()));
  fixture::Bytes cutList = SolidDatabase(3);
  // After the first 78 bytes, 22 are left: two whole entries of 8 bytes and part of a third. The
  // count expected is still 3.
  cutList.resize(100);  // inside the record list of 6 entries
  fixture::Bytes cutShort = SolidDatabase(5);
  // Less than one picture's 81920 bytes is cut off, and the count expected is still 5.
  cutShort.resize(cutShort.size() - 30000);
  struct Case {
    const char* what;
    std::string file;
    std::vector<std::string> said;
    std::int32_t count;
  };
  const Case cases[] = {
      {"an address book",
       address,
       {"AddressDB.PDB is not a picture database (249 of its 250 pictures would start less "
        "than 81920 bytes after the one before)."},
       0},
      {"text",
       text,
       {"notes.txt is not a picture database (the entries of its pictures past the end of the "
        "file are in no order)."},
       0},
      // The reader's own messages stay as they are for the files they are for.
      {"a missing file", dir.File("gone.PDB"), {"file not found."}, 0},
      {"a file cut inside its header",
       dir.Write("77.PDB", fixture::Bytes(77, 0)),
       {"file too short."},
       0},
      {"a folder", dir.Path(), {"file not found."}, 0},
      {"no records",
       dir.Write("empty.PDB", fixture::DatabaseBuilder().RecordCount(1).Build()),
       {},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The files stay in this test's own folder until it ends, while the helper opens each one in a
    // new window with a folder of its own.
    const Opened opened = OpenAfterTwelve(c.file);
    EXPECT_EQ(opened.said, c.said);
    EXPECT_EQ(opened.count, c.count);
    EXPECT_TRUE(opened.viewsEmpty) << "nothing of the file or the one before is shown";
  }
  // Damaged databases open as before, without a word.
  for (const fixture::Bytes& damaged : {cutList, cutShort}) {
    Reader reader;
    reader.Open(dir.Write("damaged.PDB", damaged));
    EXPECT_TRUE(reader.prompts.messages.empty());
    // The size tells the two files apart: 100 bytes is the one cut inside its record list, with 3
    // pictures, and the other has 5.
    EXPECT_EQ(reader.dlg.ImageCount(), damaged.size() == 100 ? 3 : 5);
  }
}
