// Stress: the largest database the format allows walked end to end through the window's
// commands, and a database file that is cut, replaced or removed under the open window
// between any two commands.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QCursor>
#include <QTest>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "database/bitmap_file.h"
#include "database/image_database.h"
#include "tests/reader_test_helpers.h"

namespace {

using fixture::Listing;
using readertest::BitmapImage;

using readertest::PaletteColor;

constexpr int kLargestCount = 32767;  // 65535 records
constexpr int kLastWindow = kLargestCount - 9;
constexpr int kDistinct = 17;  // pictures share 17 data blocks; 17 is prime to 8 and 9

// Colour index of picture n of the largest database; never the frame's blue (95).
std::uint8_t LargestIndex(int n) { return static_cast<std::uint8_t>(6 + 13 * (n % kDistinct)); }

// 65535 records; picture n points at data block n % 17, so the file stays under 2 MB.
fixture::Bytes LargestDatabase() {
  const std::uint32_t data = 78 + 8 * 65535 + 2;
  fixture::DatabaseBuilder builder;
  builder.RecordCount(65535);
  for (std::uint32_t n = 0; n < kLargestCount; ++n) {
    const std::uint32_t block =
        data + (n % kDistinct) * static_cast<std::uint32_t>(fixture::kPictureBytes);
    builder.Entry(2 * n, block);
    builder.Entry(2 * n + 1, block + static_cast<std::uint32_t>(fixture::kPictureBytes));
  }
  builder.Entry(65534, data);  // the odd last record belongs to no picture
  for (int k = 0; k < kDistinct; ++k) {
    builder.Put(data + static_cast<std::uint32_t>(k * fixture::kPictureBytes),
                fixture::SolidPicture(LargestIndex(k)));
  }
  return builder.Build();
}

// As many records, every entry past 2^31: each load fails at once, without a message.
fixture::Bytes BlankDatabase() {
  fixture::DatabaseBuilder builder;
  builder.RecordCount(65535);
  for (std::uint32_t k = 0; k < 65535; ++k) builder.Entry(k, 0x80000000u);
  return builder.Build();
}

// Puts the file `source` in place of `path` at once, as a program that rewrites it would.
void PutInPlace(const std::string& source, const std::string& path) {
  const std::string next = path + ".next";
  std::filesystem::remove(next);
  std::filesystem::create_hard_link(source, next);
  std::filesystem::rename(next, path);
}

// Every pixel of `area` is `color`; quick enough to run after every step.
::testing::AssertionResult Filled(const QImage& image, const QRect& area, const QColor& color) {
  const QRgb want = color.rgb();
  for (int y = area.top(); y <= area.bottom(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = area.left(); x <= area.right(); ++x) {
      if ((line[x] | 0xFF000000u) != want) {
        return ::testing::AssertionFailure()
               << "pixel (" << x << "," << y << ") is " << QColor(line[x]).name().toStdString()
               << ", expected " << color.name().toStdString();
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// The selection band is blue around `markedSlot` and nowhere else.
::testing::AssertionResult BandOnlyAt(const QImage& strip, int markedSlot,
                                      const QColor& background) {
  for (int s = 0; s < 9; ++s) {
    const QColor band = s == markedSlot ? QColor(0, 0, 255) : background;
    for (const QRect& part : readertest::BandRects(s)) {
      if (auto r = Filled(strip, part, band); !r) return r << " (band of slot " << s << ")";
    }
  }
  return ::testing::AssertionSuccess();
}

// Slot s shows picture first + s of the largest database, or the background past its end.
::testing::AssertionResult LargestStripShows(const readertest::Reader& reader, int first,
                                             int markedSlot) {
  for (int s = 0; s < 9; ++s) {
    const int picture = first + s;
    const QColor expected = picture >= 0 && picture < kLargestCount
                                ? PaletteColor(LargestIndex(picture))
                                : reader.Background();
    if (auto r = Filled(reader.Strip(), readertest::ThumbnailRect(s), expected); !r) {
      return r << " (slot " << s << ")";
    }
  }
  return BandOnlyAt(reader.Strip(), markedSlot, reader.Background());
}

void Press(CReaderDlg& dlg, int id) { qobject_cast<QAbstractButton*>(dlg.GetDlgItem(id))->click(); }

// The pointer rests at column x of the strip when the press is handled.
void ClickStrip(CReaderDlg& dlg, int x) {
  ui::controls::StripControl* strip = dlg.Strip();
  QCursor::setPos(strip->mapToGlobal(QPoint(x, 30)));
  QTest::mouseClick(strip, Qt::LeftButton, Qt::NoModifier, QPoint(x, 30));
}

// ---- the largest database ------------------------------------------------------------

TEST(StressLargestDatabase, WalkedToTheEndAndBackThroughTheWindowsCommands) {
  fixture::TempDir dir;
  fixture::TempDir out;
  const std::string realCopy = dir.Write("real", LargestDatabase());
  const std::string blankCopy = dir.Write("blank", BlankDatabase());
  const std::string db = dir.File("DaubrixProImagesHR.PDB");
  std::filesystem::create_hard_link(realCopy, db);
  readertest::Reader reader;
  CReaderDlg& dlg = reader.dlg;
  dlg.show();
  readertest::HandleEvents();

  auto expectAt = [&](int current, int first, int marked, int shown) {
    EXPECT_EQ(dlg.Current(), current);
    EXPECT_EQ(dlg.FirstVisible(), first);
    EXPECT_EQ(g_markedIndex, marked);
    EXPECT_TRUE(
        Filled(reader.View(), readertest::LargeViewRect(), PaletteColor(LargestIndex(shown))));
    EXPECT_TRUE(LargestStripShows(reader, first, marked == -1 ? -1 : marked - first));
  };

  // Open.
  reader.Open(db);
  ASSERT_EQ(dlg.ImageCount(), kLargestCount);
  expectAt(0, 0, 0, 0);

  // The strip forward to the last nine, eight at a time, and once more at the end. Drawing
  // 36000 thumbnails would prove nothing more than drawing a few hundred, so most presses
  // run over the blank copy of the file, on which every load fails at once; the real file
  // is put back for every 512th press and the last ones, and the strip is checked then.
  const int forward = (kLastWindow + 7) / 8 + 1;
  auto drawnPress = [](int k, int presses) { return k == 1 || k % 512 == 0 || k >= presses - 2; };
  bool realInPlace = true;
  auto useReal = [&](bool real) {
    if (real != realInPlace) PutInPlace(real ? realCopy : blankCopy, db);
    realInPlace = real;
  };
  {
    SCOPED_TRACE("strip forward");
    for (int k = 1; k <= forward; ++k) {
      const bool drawn = drawnPress(k, forward);
      useReal(drawn);
      Press(dlg, IDC_STRIP_RIGHT);
      const int first = std::min(8 * k, kLastWindow);
      ASSERT_EQ(dlg.FirstVisible(), first) << "press " << k;
      ASSERT_EQ(dlg.Current(), 0);
      ASSERT_EQ(g_markedIndex, -1);
      if (drawn) {
        ASSERT_TRUE(LargestStripShows(reader, first, -1)) << "press " << k;
      } else {
        ASSERT_TRUE(BandOnlyAt(reader.Strip(), -1, reader.Background())) << "press " << k;
      }
    }
    expectAt(0, kLastWindow, -1, 0);
  }

  // Every slot of the last window, at both edges of each click band; slot 9 lies past
  // the last picture, so nothing is drawn and the frame stays where it was.
  {
    SCOPED_TRACE("clicks");
    struct Click {
      int x;
      int slot;
    };
    const Click clicks[] = {
        {0, 0},   {4, 0},   {5, 0},   {78, 0},  {79, 1},  {152, 1}, {153, 2}, {226, 2},
        {227, 3}, {300, 3}, {301, 4}, {374, 4}, {375, 5}, {448, 5}, {449, 6}, {522, 6},
        {523, 7}, {596, 7}, {597, 8}, {670, 8}, {671, 9}, {672, 9}, {673, 9}, {674, 9},
    };
    int shown = 0, marked = -1;
    for (const Click& c : clicks) {
      SCOPED_TRACE(testing::Message() << "x " << c.x);
      ClickStrip(dlg, c.x);
      const int current = kLastWindow + c.slot;
      if (c.slot < 9) shown = marked = current;
      expectAt(current, kLastWindow, marked, shown);
    }
  }

  // Next and previous at the end: the index past the end steps back without drawing,
  // then the last picture is drawn again.
  {
    SCOPED_TRACE("next and previous at the end");
    Press(dlg, IDC_NEXT_IMAGE);
    expectAt(kLargestCount - 1, kLastWindow, kLargestCount - 1, kLargestCount - 1);
    dlg.ClientArea()->EraseSurface(Qt::black);
    Press(dlg, IDC_NEXT_IMAGE);
    expectAt(kLargestCount - 1, kLastWindow, kLargestCount - 1, kLargestCount - 1);
    Press(dlg, IDC_PREV_IMAGE);
    expectAt(kLargestCount - 2, kLastWindow, kLargestCount - 2, kLargestCount - 2);
    Press(dlg, IDC_NEXT_IMAGE);
    expectAt(kLargestCount - 1, kLastWindow, kLargestCount - 1, kLargestCount - 1);
  }

  // Export the last hundred pictures through "Save Image", accepting the proposed name,
  // stepping back with previous; the strip follows five pictures at a time.
  {
    SCOPED_TRACE("export the last hundred");
    for (int k = 0; k < 100; ++k) {
      const int current = kLargestCount - 1 - k;
      const std::string name = "DaubrixImage" + std::to_string(current + 1);
      reader.prompts.AnswerDialog(out.File(name + ".bmp"));
      Press(dlg, IDC_SAVE_IMAGE);
      ASSERT_FALSE(reader.prompts.dialogs.empty());
      ASSERT_EQ(reader.prompts.dialogs.back().initialName, name);
      if (k == 99) break;
      Press(dlg, IDC_PREV_IMAGE);
      const int previous = current - 1;
      const int first = previous >= kLastWindow
                            ? kLastWindow
                            : kLastWindow - 5 - 5 * ((kLastWindow - 1 - previous) / 5);
      ASSERT_EQ(dlg.Current(), previous);
      ASSERT_EQ(dlg.FirstVisible(), first) << "at " << previous;
      ASSERT_EQ(g_markedIndex, previous);
    }
    const int last = kLargestCount - 100;
    expectAt(last, dlg.FirstVisible(), last, last);
    std::set<std::string> expected;
    for (int n = last; n < kLargestCount; ++n)
      expected.insert("DaubrixImage" + std::to_string(n + 1) + ".bmp");
    ASSERT_EQ(Listing(out.Path()), expected);
    for (int n = last; n < kLargestCount; ++n) {
      SCOPED_TRACE(n);
      const fixture::Bytes written =
          fixture::ReadFile(out.File("DaubrixImage" + std::to_string(n + 1) + ".bmp"));
      ASSERT_EQ(written.size(), kBitmapFileBytes);
      EXPECT_TRUE(written == BitmapImage(db, n));
    }
  }

  // The strip back to the start, eight at a time, and once more at the start; drawn as
  // on the way forward.
  {
    SCOPED_TRACE("strip back");
    const int current = dlg.Current();
    const int start = dlg.FirstVisible();
    const int presses = (start + 7) / 8 + 1;
    for (int k = 1; k <= presses; ++k) {
      const bool drawn = drawnPress(k, presses);
      useReal(drawn);
      Press(dlg, IDC_STRIP_LEFT);
      const int first = std::max(start - 8 * k, 0);
      const int marked = current >= first && current < first + 9 ? current : -1;
      ASSERT_EQ(dlg.FirstVisible(), first) << "press " << k;
      ASSERT_EQ(dlg.Current(), current);
      ASSERT_EQ(g_markedIndex, marked);
      if (drawn) {
        ASSERT_TRUE(LargestStripShows(reader, first, marked == -1 ? -1 : marked - first))
            << "press " << k;
      } else {
        ASSERT_TRUE(
            BandOnlyAt(reader.Strip(), marked == -1 ? -1 : marked - first, reader.Background()));
      }
    }
    expectAt(current, 0, -1, current);

    // Next from far outside the window brings the strip back around the current picture.
    Press(dlg, IDC_NEXT_IMAGE);
    expectAt(current + 1, current + 1 - 4, current + 1, current + 1);
  }

  EXPECT_TRUE(reader.prompts.messages.empty());
}

// ---- a file that changes under the open window ---------------------------------------

constexpr int kPictures = 12;  // enough for both strip buttons to move
const std::string kBase = "DaubrixImage";

// The user: picks the database in the open dialog, accepts the proposed names in the
// save dialogs (the chosen folder is `out`), agrees to every confirmation. Each message
// box runs a loop of its own, in which the window is asked to repaint.
class User : public fixture::FakePrompts {
 public:
  User(CReaderDlg*& window, std::string database, std::string out)
      : m_window(window), m_database(std::move(database)), m_out(std::move(out)) {
    onMessage = [this](const platform::MessageRequest&) {
      if (messages.size() > kMostMessages) return;  // a loop that runs away shows as many
      if (m_window) m_window->RequestRepaint();
      QCoreApplication::processEvents();
    };
  }
  std::optional<std::string> ShowFileDialog(const platform::FileDialogRequest& request) override {
    dialogs.push_back(request);
    if (!request.save) return m_database;
    return m_out + "/" + request.initialName +
           (request.defaultExtension.empty() ? "" : "." + request.defaultExtension);
  }
  static constexpr std::size_t kMostMessages = 200;

 private:
  CReaderDlg*& m_window;
  std::string m_database;
  std::string m_out;
};

enum class Command {
  Open,
  Next,
  Prev,
  StripLeft,
  StripRight,
  StripClick,
  Repaint,
  SaveImage,
  SaveAll
};

struct CommandCase {
  const char* name;
  Command command;
};
const CommandCase kCommands[] = {
    {"open", Command::Open},
    {"next", Command::Next},
    {"previous", Command::Prev},
    {"strip left", Command::StripLeft},
    {"strip right", Command::StripRight},
    {"click on slot 3", Command::StripClick},
    {"repaint request", Command::Repaint},
    {"Save Image", Command::SaveImage},
    {"Save All Images", Command::SaveAll},
};

void RunCommand(CReaderDlg& dlg, Command command) {
  switch (command) {
    case Command::Open: Press(dlg, IDC_OPEN_DB); break;
    case Command::Next: Press(dlg, IDC_NEXT_IMAGE); break;
    case Command::Prev: Press(dlg, IDC_PREV_IMAGE); break;
    case Command::StripLeft: Press(dlg, IDC_STRIP_LEFT); break;
    case Command::StripRight: Press(dlg, IDC_STRIP_RIGHT); break;
    case Command::StripClick: ClickStrip(dlg, 9 + 74 * 3 + 30); break;
    case Command::Repaint: dlg.RequestRepaint(); break;
    case Command::SaveImage: Press(dlg, IDC_SAVE_IMAGE); break;
    case Command::SaveAll: Press(dlg, IDC_SAVE_ALL); break;
  }
  readertest::HandleEvents();
}

// Where picture p of the database the window opens lies.
std::uint32_t PictureOffset(int p) {
  return 78 + 8 * 2 * kPictures + 2 +
         static_cast<std::uint32_t>(p) * static_cast<std::uint32_t>(fixture::kPictureBytes);
}

enum class Reports { Nothing, NotFound, TooShort };

struct Mutation {
  const char* name;
  Reports reports;  // what the reader has to say about the file afterwards
  std::function<void(const std::string& path, const fixture::TempDir& dir)> apply;
};

void CutTo(const std::string& path, std::uintmax_t size) {
  std::filesystem::resize_file(path, size);
}

const std::vector<Mutation>& Mutations() {
  static const std::vector<Mutation> mutations = {
      {"left alone", Reports::Nothing, [](const std::string&, const fixture::TempDir&) {}},
      {"cut to 77 bytes", Reports::TooShort,
       [](const std::string& path, const fixture::TempDir&) { CutTo(path, 77); }},
      {"cut inside the record list", Reports::Nothing,
       [](const std::string& path, const fixture::TempDir&) { CutTo(path, 78 + 8 * 6 + 3); }},
      {"cut inside picture 5", Reports::Nothing,
       [](const std::string& path, const fixture::TempDir&) {
         CutTo(path, PictureOffset(5) + 40000);
       }},
      {"replaced by 3 pictures", Reports::Nothing,
       [](const std::string& path, const fixture::TempDir& dir) {
         PutInPlace(dir.Write("fewer", readertest::SolidDatabase(3, 20)), path);
       }},
      {"replaced by 30 pictures", Reports::Nothing,
       [](const std::string& path, const fixture::TempDir& dir) {
         PutInPlace(dir.Write("more", readertest::SolidDatabase(30, 40)), path);
       }},
      {"removed", Reports::NotFound,
       [](const std::string& path, const fixture::TempDir&) { std::filesystem::remove(path); }},
  };
  return mutations;
}

// The bitmap file images of every picture of the file at `path` (empty where one cannot
// be read), up to `count`.
std::vector<fixture::Bytes> Images(const std::string& path, int count) {
  std::vector<fixture::Bytes> images;
  for (int n = 0; n < count; ++n) images.push_back(BitmapImage(path, n));
  return images;
}

int Count(const std::vector<platform::MessageRequest>& messages, const std::string& text,
          std::size_t from = 0) {
  int count = 0;
  for (std::size_t k = from; k < messages.size(); ++k) count += messages[k].text == text;
  return count;
}

std::string Confirmation(int count) {
  return "This will save all images as: " + kBase + "1.bmp, " + kBase + "2.bmp, ..., " + kBase +
         std::to_string(count) +
         ".bmp. \nIf there are other files with the same name they will "
         "be overwrite!!! \n\n" +
         std::string(24, ' ') + "Proceed with Save All operation?";
}

// A message the reader can show, with its own caption, icon and buttons.
::testing::AssertionResult OneTheReaderShows(const platform::MessageRequest& m) {
  const bool reader = m.text == "file not found." || m.text == "file too short.";
  const bool ok = (reader && m.caption == platform::AppName() &&
                   m.icon == platform::Icon::Warning && m.buttons == platform::Buttons::Ok) ||
                  (m.text == "Can't Read Palm database." && m.caption == "Error" &&
                   m.icon == platform::Icon::Error && m.buttons == platform::Buttons::Ok) ||
                  (m.caption == "Save all images?" && m.icon == platform::Icon::Question &&
                   m.buttons == platform::Buttons::OkCancel &&
                   (m.text == Confirmation(kPictures) || m.text == Confirmation(3) ||
                    m.text == Confirmation(30)));
  if (ok) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "unexpected message \"" << m.text << "\", caption \"" << m.caption << "\"";
}

class StressChangingFile : public ::testing::TestWithParam<int> {};

// Every pair of commands with the file changed in between: nothing crashes or hangs, the
// messages are the reader's own and say what became of the file, and the output folder
// holds only whole pictures, each as it was in the file when it was saved.
TEST_P(StressChangingFile, BetweenAnyTwoCommands) {
  const Mutation& mutation = Mutations()[static_cast<std::size_t>(GetParam())];
  SCOPED_TRACE(mutation.name);
  // The pictures as the file holds them before and after the change.
  std::vector<fixture::Bytes> before, after;
  {
    fixture::TempDir dir;
    const std::string db =
        dir.Write("DaubrixProImagesHR.PDB", readertest::SolidDatabase(kPictures));
    before = Images(db, kPictures);
    mutation.apply(db, dir);
    after = Images(db, 30);
  }
  for (const CommandCase& a : kCommands) {
    for (const CommandCase& b : kCommands) {
      SCOPED_TRACE(testing::Message() << a.name << ", file " << mutation.name << ", " << b.name);
      fixture::TempDir dir;
      fixture::TempDir out;
      const std::string db =
          dir.Write("DaubrixProImagesHR.PDB", readertest::SolidDatabase(kPictures));

      CReaderDlg* window = nullptr;
      User user(window, db, out.Path());
      g_markedIndex = -1;
      CReaderDlg dlg;
      window = &dlg;
      dlg.show();
      readertest::HandleEvents();
      RunCommand(dlg, Command::Open);
      ClickStrip(dlg, 9 + 74 * 5 + 30);  // picture 5 in the large view
      ASSERT_EQ(dlg.Current(), 5);
      ASSERT_TRUE(user.messages.empty());

      RunCommand(dlg, a.command);
      // On the file as it was, only the confirmation.
      for (const platform::MessageRequest& m : user.messages)
        ASSERT_EQ(m.caption, "Save all images?") << m.text;
      const std::size_t afterA = user.messages.size();

      mutation.apply(db, dir);
      const int current = dlg.Current();
      RunCommand(dlg, b.command);
      window = nullptr;

      // Messages: the reader's own, at most what its commands can raise, and true to
      // what became of the file.
      ASSERT_LE(user.messages.size(), User::kMostMessages) << "messages without end";
      for (const platform::MessageRequest& m : user.messages) EXPECT_TRUE(OneTheReaderShows(m));
      const int notFound = Count(user.messages, "file not found.");
      const int tooShort = Count(user.messages, "file too short.");
      EXPECT_EQ(notFound > 0, mutation.reports == Reports::NotFound);
      EXPECT_EQ(tooShort > 0, mutation.reports == Reports::TooShort);
      const int cannotRead = Count(user.messages, "Can't Read Palm database.", afterA);
      int unreadable = 0;
      if (b.command == Command::SaveImage)
        unreadable = after[static_cast<std::size_t>(current)].empty();
      if (b.command == Command::SaveAll) {
        for (int n = 0; n < kPictures; ++n)
          unreadable += after[static_cast<std::size_t>(n)].empty();
      }
      EXPECT_EQ(cannotRead, unreadable);

      // The output folder: whole pictures only, each as the file held it then.
      for (const std::string& name : Listing(out.Path())) {
        SCOPED_TRACE(name);
        int number = 0;
        ASSERT_EQ(std::sscanf(name.c_str(), "DaubrixImage%d.bmp", &number), 1);
        ASSERT_EQ(name, kBase + std::to_string(number) + ".bmp");
        ASSERT_TRUE(number >= 1 && number <= 30);
        const fixture::Bytes written = fixture::ReadFile(out.File(name));
        ASSERT_EQ(written.size(), kBitmapFileBytes);
        const std::size_t n = static_cast<std::size_t>(number - 1);
        EXPECT_TRUE((n < before.size() && written == before[n]) || written == after[n]);
      }
      if (b.command == Command::SaveAll) {
        for (int n = 0; n < kPictures; ++n) {
          if (after[static_cast<std::size_t>(n)].empty()) continue;
          EXPECT_EQ(fixture::ReadFile(out.File(kBase + std::to_string(n + 1) + ".bmp")),
                    after[static_cast<std::size_t>(n)])
              << "picture " << n;
        }
      }

      // The selection frame is on screen at the marked picture's slot only.
      const int marked = g_markedIndex;
      const int first = dlg.FirstVisible();
      ASSERT_TRUE(marked == -1 || (marked >= first && marked < first + 9))
          << marked << " " << first;
      EXPECT_TRUE(BandOnlyAt(dlg.Strip()->Surface(), marked == -1 ? -1 : marked - first,
                             dlg.ButtonFaceColor()));
      if (HasFatalFailure()) return;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Mutations, StressChangingFile,
                         ::testing::Range(0, static_cast<int>(Mutations().size())),
                         [](const ::testing::TestParamInfo<int>& param) {
                           std::string name =
                               Mutations()[static_cast<std::size_t>(param.param)].name;
                           for (char& c : name) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

}  // namespace
