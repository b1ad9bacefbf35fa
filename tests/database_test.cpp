/*
 * Runs CImageDatabase, and the palette, bitmap header and DatabaseFile it rests on, against small
 * database files written to a temporary folder. A file has a 78-byte header, then 8 bytes per
 * record, then the pictures of 320 x 256 one-byte pixels; two records make one picture. A test
 * builds such bytes, writes them out, points a database at the path and loads a picture, which
 * arrives as a whole bitmap file in the one shared buffer g_bitmapFile. Load copies that buffer
 * before the next load overwrites it, and PixelAt reads the copy. Messages for the user land in
 * the fixture's prompts, where tests check both their text and their absence.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cstring>
#include <filesystem>

#include "database/bitmap_file.h"
#include "database/image_database.h"
#include "tests/support/fake_prompts.h"
#include "tests/support/pdb_fixture.h"

using fixture::Bytes;
using fixture::DatabaseBuilder;

namespace {

std::uint32_t Le32(const std::uint8_t* at) {
  // The top byte is widened first because it would otherwise be promoted to a signed int, and 0x80
  // or more shifted by 24 would run into its sign bit.
  return at[0] | (at[1] << 8) | (at[2] << 16) | (static_cast<std::uint32_t>(at[3]) << 24);
}
std::uint16_t Le16(const std::uint8_t* at) {
  return static_cast<std::uint16_t>(at[0] | (at[1] << 8));
}

// Owns its bytes, so several results can be held side by side. The image stays empty when the load
// failed; check ok before reading pixels.
struct Loaded {
  bool ok = false;
  Bytes image;
};

// Also checks on each success that the result is the shared buffer itself and has the full size:
// 1078 header bytes + 320 * 256 pixels = 82998.
Loaded Load(CImageDatabase& db, std::uint32_t n) {
  const std::uint8_t* data = nullptr;
  std::int32_t size = 0;
  Loaded result;
  result.ok = db.LoadImage(n, data, size);
  if (result.ok) {
    EXPECT_EQ(size, 82998);
    EXPECT_EQ(data, g_bitmapFile);
    // A copy is needed because data points into the shared buffer, which the next load from any
    // database fills anew.
    result.image.assign(data, data + size);
  }
  return result;
}

// Pixel (x, y) of the picture, counted from the top, out of a bitmap file image.
std::uint8_t PixelAt(const Bytes& image, int x, int y) {
  // Bitmap rows are stored bottom first, so the top left pixel (0, 0) is at 1078 + 255 * 320 =
  // 82678 and the bottom left one (0, 255) at 1078.
  return image[kBitmapHeaderBytes + static_cast<std::size_t>(255 - y) * 320 + x];
}

class DatabaseTest : public ::testing::Test {
 protected:
  // The file has to stay on disk after this returns, since the database reads it again on later
  // calls. A second call with the same name replaces the file under a database opened earlier.
  CImageDatabase OpenFile(const Bytes& bytes, const std::string& name = "db.pdb") {
    CImageDatabase db;
    db.SetPath(dir.Write(name, bytes));
    return db;
  }
  fixture::TempDir dir;
  // The tests never hand this to a database: its existence is enough for it to receive the
  // messages.
  fixture::FakePrompts prompts;
};

}  // namespace

TEST(PalmPalette, NamedEntriesAndBlacks) {
  struct Case {
    int index;
    std::uint8_t r, g, b;
  };
  const Case cases[] = {
      {0, 0xFF, 0xFF, 0xFF},   {1, 0xFF, 0xCC, 0xFF},   {6, 0xFF, 0xFF, 0xCC},
      {18, 0xCC, 0xFF, 0xFF},  {95, 0x00, 0x00, 0xFF},  {107, 0x00, 0x00, 0x99},
      {108, 0xFF, 0xFF, 0x66}, {125, 0xFF, 0x00, 0x00}, {210, 0x00, 0xFF, 0x00},
      {214, 0x00, 0x33, 0x00}, {215, 0x11, 0x11, 0x11}, {216, 0x22, 0x22, 0x22},
      {217, 0x44, 0x44, 0x44}, {218, 0x55, 0x55, 0x55}, {219, 0x77, 0x77, 0x77},
      {220, 0x88, 0x88, 0x88}, {221, 0xAA, 0xAA, 0xAA}, {222, 0xBB, 0xBB, 0xBB},
      {223, 0xDD, 0xDD, 0xDD}, {224, 0xEE, 0xEE, 0xEE}, {225, 0xC0, 0xC0, 0xC0},
      {226, 0x80, 0x00, 0x00}, {227, 0x80, 0x00, 0x80}, {228, 0x00, 0x80, 0x00},
      {229, 0x00, 0x80, 0x80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    // The index is the pixel value stored in a picture, so a changed entry would recolour existing
    // pictures.
    const PaletteEntry& e = g_palmPalette[c.index];
    EXPECT_EQ(e.red, c.r);
    EXPECT_EQ(e.green, c.g);
    EXPECT_EQ(e.blue, c.b);
    EXPECT_EQ(e.reserved, 0);
  }
  int blacks = 0;
  for (int i = 0; i < 256; ++i) {
    const PaletteEntry& e = g_palmPalette[i];
    if (e.red == 0 && e.green == 0 && e.blue == 0) {
      ++blacks;
      EXPECT_GE(i, 230) << "black outside 230-255 at " << i;
    }
  }
  // Together with the lower bound in the loop this pins the blacks down exactly: 26 of them, none
  // below 230, must fill 230 to 255. Index 255, used to fill missing pixels, is therefore black.
  EXPECT_EQ(blacks, 26);
  // The 215 cube colours are all distinct levels of FF..00.
  for (int i = 0; i < 215; ++i) {
    for (std::uint8_t v : {g_palmPalette[i].red, g_palmPalette[i].green, g_palmPalette[i].blue}) {
      // Multiples of 0x33 leave six levels per channel: 00, 33, 66, 99, CC and FF. Six levels in
      // three channels give 216 colours; without black, which sits at 230 and above, 215 remain.
      EXPECT_EQ(v % 0x33, 0) << i;
    }
  }
}

TEST(BitmapFile, HeaderFields) {
  Bytes image(kBitmapHeaderBytes, 0xAB);  // nothing of the old contents survives
  WriteBitmapHeader(image.data());
  const std::uint8_t* b = image.data();
  EXPECT_EQ(b[0], 'B');
  EXPECT_EQ(b[1], 'M');
  EXPECT_EQ(Le32(b + 2), 82998u);
  EXPECT_EQ(Le16(b + 6), 0);
  EXPECT_EQ(Le16(b + 8), 0);
  // The pixels start after 14 bytes of file header, 40 of info header and 256 colours of 4 bytes:
  // 14 + 40 + 1024 = 1078.
  EXPECT_EQ(Le32(b + 10), 1078u);
  EXPECT_EQ(Le32(b + 14), 40u);
  EXPECT_EQ(Le32(b + 18), 320u);
  // A positive height means the rows are stored from the bottom up, which is why LoadImage has to
  // turn the picture over.
  EXPECT_EQ(Le32(b + 22), 256u);
  EXPECT_EQ(Le16(b + 26), 1);
  EXPECT_EQ(Le16(b + 28), 8);
  // Zero at 30 means no compression, and zero at 46 means the colour table has all 256 entries
  // that 8 bits can address.
  for (int at : {30, 34, 38, 42, 46, 50}) EXPECT_EQ(Le32(b + at), 0u) << at;
  // The palette appears in the file just as it lies in memory, so the members of PaletteEntry must
  // keep the order of a bitmap colour table: blue, green, red, reserved.
  EXPECT_EQ(std::memcmp(b + 54, g_palmPalette.data(), 1024), 0);
}

TEST_F(DatabaseTest, LoadedImageIsHeaderThenPixelsInTheSharedBuffer) {
  Bytes first(fixture::kPictureBytes);
  // Multiplying by 7 makes neighbouring rows differ: row 1 starts with 320 * 7 = 2240, which is
  // 192 in a byte, while row 0 starts with 0. The starts repeat every four rows, and rows y and
  // 255 - y never share one, so a picture left unturned is noticed.
  for (std::size_t i = 0; i < first.size(); ++i) first[i] = static_cast<std::uint8_t>(i * 7);
  CImageDatabase db = OpenFile(DatabaseBuilder::Standard({first, fixture::SolidPicture(9)}));
  std::memset(g_bitmapFile, 0xAB, sizeof g_bitmapFile);  // nothing of the old contents survives
  const Loaded loaded = Load(db, 0);
  ASSERT_TRUE(loaded.ok);
  Bytes header(kBitmapHeaderBytes);
  WriteBitmapHeader(header.data());
  EXPECT_TRUE(std::equal(header.begin(), header.end(), loaded.image.begin()));
  for (int y = 0; y < 256; ++y) {
    ASSERT_TRUE(
        std::equal(first.begin() + y * 320, first.begin() + (y + 1) * 320,
                   loaded.image.begin() + static_cast<long>(kBitmapHeaderBytes) + (255 - y) * 320))
        << "row " << y;
  }

  // A second load reuses the buffer (Load checks the address); the first pixels are gone.
  ASSERT_TRUE(Load(db, 1).ok);
  // The first and last byte of the pixel area, 1078 and 82997, show that the new picture covers
  // all of it.
  EXPECT_EQ(g_bitmapFile[1078], 9);
  EXPECT_EQ(g_bitmapFile[1078 + kPixelBytes - 1], 9);
}

// The count is half the record count, rounded down, so 7 records give 3 pictures. It comes from
// the header alone: a file of just 78 bytes that claims 65535 records still counts 32767.
TEST_F(DatabaseTest, ImageCountFromRecordCount) {
  struct Case {
    std::size_t fileSize;
    std::uint16_t records;
    int count;
    // Null when the case must stay silent.
    const char* message;
  };
  const Case cases[] = {
      {0, 0, 0, "file too short."}, {77, 2, 0, "file too short."}, {78, 0, 0, nullptr},
      {78, 1, 0, nullptr},          {78, 2, 1, nullptr},           {78, 7, 3, nullptr},
      {78, 65535, 32767, nullptr},  {200, 40, 20, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "size " << c.fileSize << " R " << c.records);
    prompts.Clear();
    Bytes bytes(c.fileSize, 0);
    // The record count is the last field of the header, big-endian at 76 and 77. Shorter files
    // have no room for it, and writing it would run past the end of the vector.
    if (c.fileSize >= 78) {
      bytes[76] = static_cast<std::uint8_t>(c.records >> 8);
      bytes[77] = static_cast<std::uint8_t>(c.records);
    }
    CImageDatabase db = OpenFile(bytes);
    EXPECT_EQ(db.GetImageCount(), c.count);
    if (c.message) {
      // Must stop here on a failure, because the next line reads the first message.
      ASSERT_EQ(prompts.messages.size(), 1u);
      EXPECT_EQ(prompts.messages[0].text, c.message);
    } else {
      EXPECT_TRUE(prompts.messages.empty());
    }
  }
}

TEST_F(DatabaseTest, MessagesUseTheApplicationBox) {
  CImageDatabase db;
  db.SetPath(dir.File("missing.pdb"));
  EXPECT_EQ(db.GetImageCount(), 0);
  ASSERT_EQ(prompts.messages.size(), 1u);
  const platform::MessageRequest& m = prompts.messages[0];
  EXPECT_EQ(m.text, "file not found.");
  EXPECT_EQ(m.caption, platform::AppName());
  EXPECT_EQ(m.icon, platform::Icon::Warning);
  EXPECT_EQ(m.buttons, platform::Buttons::Ok);
}

// An unset path and a missing file both give no pictures, but only the missing file is worth
// telling the user about.
TEST_F(DatabaseTest, NoPathMeansNothingAndNoMessage) {
  CImageDatabase db;
  EXPECT_EQ(db.GetImageCount(), 0);
  EXPECT_FALSE(Load(db, 0).ok);
  EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(DatabaseTest, UnopenableFilesReportNotFound) {
  const std::string folder = dir.File("folder.pdb");
  std::filesystem::create_directory(folder);
  const std::string fifo = dir.File("pipe.pdb");
  // Opening a pipe for reading normally waits for a writer, and none ever comes here. Code that
  // opened it like a plain file would hang the test instead of failing it.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& path :
       {dir.File("missing.pdb"), folder, fifo, dir.File("no-such-folder/x.pdb")}) {
    SCOPED_TRACE(path);
    prompts.Clear();
    CImageDatabase db;
    db.SetPath(path);
    EXPECT_EQ(db.GetImageCount(), 0);
    EXPECT_FALSE(Load(db, 0).ok);
    // One message from each of the two calls: a failure is not remembered, so the second call
    // tries the file and reports again.
    EXPECT_EQ(prompts.Texts(), (std::vector<std::string>{"file not found.", "file not found."}));
  }
}

TEST_F(DatabaseTest, PathsWithAnyCharacters) {
  const Bytes file = DatabaseBuilder::Standard({fixture::SolidPicture(125)});
  // Spaces, quotes, shell characters, a leading dash and non-Latin letters must all reach the file
  // system unchanged.
  for (const std::string name :
       {"Bilder von Jürgen.PDB", "a b\tc'\"$(x);`.pdb", "日本語.pdb", "-leading-dash.pdb"}) {
    SCOPED_TRACE(name);
    CImageDatabase db = OpenFile(file, name);
    EXPECT_EQ(db.GetImageCount(), 1);
    EXPECT_TRUE(Load(db, 0).ok);
  }
  EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(DatabaseTest, LoadIndexBounds) {
  const Bytes file = DatabaseBuilder::Standard(
      {fixture::PatternPicture(0), fixture::PatternPicture(1), fixture::PatternPicture(2)});
  CImageDatabase db = OpenFile(file);
  ASSERT_EQ(db.GetImageCount(), 3);
  struct Case {
    std::uint32_t n;
    bool ok;
  };
  // The large numbers catch signed or wrapping arithmetic. 0xFFFFFFFF is -1 when taken as signed,
  // and 0x80000000 doubled to a record number wraps to 0 in 32 bits, which would quietly load
  // picture 0.
  const Case cases[] = {
      {0, true}, {2, true}, {3, false}, {0xFFFFFFFFu, false}, {0x80000000u, false}, {32767, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    EXPECT_EQ(Load(db, c.n).ok, c.ok);
  }
  EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(DatabaseTest, PicturesComeOutUprightInBitmapRowOrder) {
  Bytes picture(fixture::kPictureBytes);
  // Each pixel holds the number of its own row, so a row that ends up in the wrong place names
  // where it came from.
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 320; ++x)
      picture[static_cast<std::size_t>(y) * 320 + x] = static_cast<std::uint8_t>(y);
  CImageDatabase db = OpenFile(DatabaseBuilder::Standard({fixture::SolidPicture(1), picture}));
  const Loaded loaded = Load(db, 1);
  ASSERT_TRUE(loaded.ok);
  // Bitmap row r is the picture's row 255 - r.
  for (int r = 0; r < 256; ++r) {
    EXPECT_EQ(loaded.image[kBitmapHeaderBytes + static_cast<std::size_t>(r) * 320], 255 - r);
  }
  // Checks PixelAt as well, on which later tests rely: it must undo the turning and count rows
  // from the top.
  EXPECT_EQ(PixelAt(loaded.image, 17, 0), 0);
  EXPECT_EQ(PixelAt(loaded.image, 17, 255), 255);
}

TEST_F(DatabaseTest, IndependentDecoderSeesTheSamePicture) {
  Bytes picture(fixture::kPictureBytes, 0);                   // white
  for (int x = 0; x < 320; ++x) picture[x] = 125;             // top row red
  for (int x = 0; x < 320; ++x) picture[255 * 320 + x] = 95;  // bottom row blue
  // Written last, so green wins in both left corners. The pixels sampled below lie at 100 along
  // each edge, clear of the corners.
  for (int y = 0; y < 256; ++y)
    picture[static_cast<std::size_t>(y) * 320] = 210;  // left column green
  CImageDatabase db = OpenFile(DatabaseBuilder::Standard({picture}));
  const Loaded loaded = Load(db, 0);
  ASSERT_TRUE(loaded.ok);
  const std::string path = dir.Write("out.bmp", loaded.image);
  QImage image;
  // Qt's own bitmap reader decodes the file, so a mistake shared by the header writer and the
  // helpers here would still show.
  ASSERT_TRUE(image.load(QString::fromStdString(path), "BMP"));
  EXPECT_EQ(image.width(), 320);
  EXPECT_EQ(image.height(), 256);
  EXPECT_EQ(image.format(), QImage::Format_Indexed8);
  EXPECT_EQ(image.colorCount(), 256);
  EXPECT_EQ(image.pixel(100, 0), qRgb(255, 0, 0));
  EXPECT_EQ(image.pixel(100, 255), qRgb(0, 0, 255));
  EXPECT_EQ(image.pixel(0, 100), qRgb(0, 255, 0));
  EXPECT_EQ(image.pixel(100, 100), qRgb(255, 255, 255));
  for (int i = 0; i < 256; ++i) {
    const PaletteEntry& e = g_palmPalette[i];
    EXPECT_EQ(image.color(i), qRgb(e.red, e.green, e.blue)) << i;
  }
}

TEST_F(DatabaseTest, PictureCutShortIsFilledWithBlack) {
  const Bytes picture = fixture::PatternPicture(5);
  const Bytes full = DatabaseBuilder::Standard({picture});
  // The only picture is the last thing in the file, so its start is found by counting back from
  // the end.
  const std::size_t start = full.size() - fixture::kPictureBytes;
  // Cut at the first byte, the middle and the last byte of the picture.
  for (std::size_t kept :
       {std::size_t{0}, fixture::kPictureBytes / 2 + 7, fixture::kPictureBytes - 1}) {
    SCOPED_TRACE(kept);
    CImageDatabase db =
        OpenFile(Bytes(full.begin(), full.begin() + static_cast<long>(start + kept)));
    const Loaded loaded = Load(db, 0);
    ASSERT_TRUE(loaded.ok);
    for (std::size_t i = 0; i < fixture::kPictureBytes; ++i) {
      const int x = static_cast<int>(i % 320), y = static_cast<int>(i / 320);
      const std::uint8_t expected = i < kept ? picture[i] : 255;
      if (PixelAt(loaded.image, x, y) != expected) {
        ADD_FAILURE() << "pixel " << i;
        // One report per cut is enough; without this a shifted picture would report up to 81920
        // pixels.
        break;
      }
    }
  }
  EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(DatabaseTest, EntryOffsets) {
  struct Case {
    const char* what;
    std::uint32_t offset;
    bool ok;
    // Looked at only when ok is true.
    int fill;
  };
  // An offset is judged as a signed 32-bit position. Up to 2^31 - 1 it is valid even far behind
  // the end of the file, where nothing can be read and the picture comes out black; from 2^31 on
  // it is negative and the load fails.
  const Case cases[] = {
      {"past the end, below 2^31", 10'000'000u, true, 255},
      {"2^31 - 1", 0x7FFFFFFFu, true, 255},
      {"2^31", 0x80000000u, false, 0},
      {"beyond 2^31", 0xFEFEFEFFu, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CImageDatabase db = OpenFile(DatabaseBuilder().RecordCount(2).Entry(0, c.offset).Build());
    const Loaded loaded = Load(db, 0);
    EXPECT_EQ(loaded.ok, c.ok);
    if (loaded.ok) {
      EXPECT_EQ(PixelAt(loaded.image, 0, 0), c.fill);
      EXPECT_EQ(PixelAt(loaded.image, 319, 255), c.fill);
    }
  }
  EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(DatabaseTest, EntryPastTheEndOfTheFileFails) {
  // R claims far more records than the file holds: the entry of picture 100 reads as
  // 0xFEFEFEFF, a negative position.
  const Bytes file = DatabaseBuilder()
                         .RecordCount(1000)
                         .AddPicture(fixture::SolidPicture(3))
                         .RecordCount(1000)
                         .Build();
  // Only four record entries remain, in 110 bytes. Picture 100 belongs to record 200, whose entry
  // would start at 78 + 8 * 200 = 1678.
  CImageDatabase db = OpenFile(Bytes(file.begin(), file.begin() + 78 + 16 * 2));
  // The count still follows the header, so an index below it is no promise that the picture's
  // entry exists.
  EXPECT_EQ(db.GetImageCount(), 500);
  EXPECT_FALSE(Load(db, 100).ok);
  EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(DatabaseTest, BadEarlierEntryDoesNotSpoilLaterPictures) {
  // Picture 0's offset + 81920 wraps negative; pictures 1 and 2 are intact.
  DatabaseBuilder builder;
  builder.AddPicture(fixture::SolidPicture(1))
      .AddPicture(fixture::SolidPicture(125))
      .AddPicture(fixture::SolidPicture(210));
  builder.Entry(0, 0x7FFFFFF0u);
  CImageDatabase db = OpenFile(builder.Build());
  const Loaded first = Load(db, 0);
  ASSERT_TRUE(first.ok);
  // The start is 16 bytes below 2^31 and so still valid; only the end passes it. The load succeeds
  // with nothing read, hence black.
  EXPECT_EQ(PixelAt(first.image, 5, 5), 255);
  const Loaded second = Load(db, 1);
  ASSERT_TRUE(second.ok);
  EXPECT_EQ(PixelAt(second.image, 5, 5), 125);
  const Loaded third = Load(db, 2);
  ASSERT_TRUE(third.ok);
  EXPECT_EQ(PixelAt(third.image, 5, 5), 210);
}

TEST_F(DatabaseTest, OddRecordCountIgnoresTheLastRecord) {
  DatabaseBuilder builder;
  builder.AddPicture(fixture::SolidPicture(1)).AddPicture(fixture::SolidPicture(2)).RecordCount(3);
  CImageDatabase db = OpenFile(builder.Build());
  EXPECT_EQ(db.GetImageCount(), 1);
  EXPECT_TRUE(Load(db, 0).ok);
  // The bytes of picture 1 are in the file, but its second record is the fourth and only three are
  // counted.
  EXPECT_FALSE(Load(db, 1).ok);
}

TEST_F(DatabaseTest, LargestRecordCount) {
  // 65535 records, every picture entry pointing at one picture.
  DatabaseBuilder builder;
  builder.RecordCount(65535);
  // The record list takes 8 * 65535 = 524280 bytes; with the header and the two-byte gap behind
  // the list the picture starts at 524360.
  const std::uint32_t data = 78 + 8 * 65535 + 2;
  // The counter needs more than 16 bits: after 65534 it becomes 65536 and ends the loop, where a
  // 16-bit one would wrap to 0. Record 65534 gets a good offset too, so picture 32767 below can
  // only fail because of the count.
  for (std::uint32_t k = 0; k < 65535; k += 2) builder.Entry(k, data);
  builder.Put(data, fixture::PatternPicture(9));
  CImageDatabase db = OpenFile(builder.Build());
  EXPECT_EQ(db.GetImageCount(), 32767);
  const Loaded last = Load(db, 32766);
  ASSERT_TRUE(last.ok);
  EXPECT_EQ(PixelAt(last.image, 33, 44), fixture::PatternPicture(9)[44 * 320 + 33]);
  EXPECT_FALSE(Load(db, 32767).ok);
}

TEST_F(DatabaseTest, FileChangedOnDiskBetweenCalls) {
  const std::string path = dir.Write(
      "db.pdb", DatabaseBuilder::Standard({fixture::SolidPicture(1), fixture::SolidPicture(2)}));
  CImageDatabase db;
  db.SetPath(path);
  ASSERT_EQ(db.GetImageCount(), 2);

  dir.Write("db.pdb", DatabaseBuilder::Standard({fixture::SolidPicture(7)}));  // replaced
  // SetPath is not called again: the load itself must notice the new contents, and index 1, valid
  // a moment ago, is now out of range.
  Loaded loaded = Load(db, 0);
  ASSERT_TRUE(loaded.ok);
  EXPECT_EQ(PixelAt(loaded.image, 0, 0), 7);
  EXPECT_FALSE(Load(db, 1).ok);

  dir.Write("db.pdb", Bytes(50, 0));  // truncated below the header
  EXPECT_FALSE(Load(db, 0).ok);
  EXPECT_EQ(db.GetImageCount(), 0);
  // The list has not been cleared since the test began, so this also proves that the replaced file
  // and the index out of range caused no message.
  EXPECT_EQ(prompts.Texts(), (std::vector<std::string>{"file too short.", "file too short."}));

  prompts.Clear();
  std::filesystem::remove(path);  // deleted
  EXPECT_FALSE(Load(db, 0).ok);
  EXPECT_EQ(prompts.Texts(), (std::vector<std::string>{"file not found."}));
}

TEST_F(DatabaseTest, FailedLoadKeepsTheSharedImageAndOutputs) {
  CImageDatabase db = OpenFile(DatabaseBuilder::Standard({fixture::SolidPicture(42)}));
  ASSERT_TRUE(Load(db, 0).ok);
  const Bytes before(g_bitmapFile, g_bitmapFile + kBitmapFileBytes);
  const std::uint8_t* data = nullptr;
  std::int32_t size = -5;
  // Calls LoadImage directly, since Load keeps these outputs to itself. The odd starting values,
  // null and -5, show whether a failed call touched them.
  EXPECT_FALSE(db.LoadImage(1, data, size));
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(size, -5);
  EXPECT_EQ(Bytes(g_bitmapFile, g_bitmapFile + kBitmapFileBytes), before);
}

TEST_F(DatabaseTest, DatabaseFileIsNeverWritten) {
  const Bytes file = DatabaseBuilder::Standard({fixture::PatternPicture(3)});
  const std::string path = dir.Write("db.pdb", file);
  // Opening the file for writing is refused now, unless the test runs as root; the comparison of
  // contents at the end holds in either case.
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  CImageDatabase db;
  db.SetPath(path);
  EXPECT_EQ(db.GetImageCount(), 1);
  EXPECT_TRUE(Load(db, 0).ok);
  EXPECT_EQ(fixture::ReadFile(path), file);
}

TEST_F(DatabaseTest, EntryCutShortCountsEachMissingByteAsMinusOne) {
  // The file ends inside picture 0's data offset (at 78). Read big-endian with each byte
  // past the end as -1, a position below 2^31 reads (nothing there: all 255) and one of
  // 2^31 or more fails; taken as 0, the missing bytes would make every row read.
  struct Case {
    Bytes kept;
    bool ok;
  };
  // The present bytes are put in place and 1 is subtracted at each missing one. For 00 01 that is
  // 0x00010000 - 0x100 - 1 = 0xFEFF, far behind the end of an 80-byte file. For 80 00 01 it is
  // 0x80000100 - 1 = 0x800000FF, which is negative as a signed position.
  const Case cases[] = {
      {{0x00, 0x00, 0x10}, true},   // 0x00000FFF
      {{0x7F, 0xFF, 0xFF}, true},   // 0x7FFFFEFF
      {{0x80, 0x00, 0x00}, true},   // 0x7FFFFFFF: the -1 brings it below 2^31
      {{0x80, 0x00, 0x01}, false},  // 0x800000FF
      {{0x00, 0x01}, true},         // 0x0000FEFF
      {{0x00, 0x00}, false},        // 0xFFFFFEFF
      {{0xFF, 0x00}, false},        // 0xFEFFFEFF
      {{}, false},                  // 0xFEFEFEFF
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.kept));
    Bytes file = DatabaseBuilder().RecordCount(2).Build();
    // Leaves the bare header, so that the bytes appended next are all there is of the record list.
    file.resize(78);
    file.insert(file.end(), c.kept.begin(), c.kept.end());
    CImageDatabase db = OpenFile(file);
    const Loaded loaded = Load(db, 0);
    EXPECT_EQ(loaded.ok, c.ok);
    if (loaded.ok) {
      EXPECT_EQ(PixelAt(loaded.image, 0, 0), 255);
      EXPECT_EQ(PixelAt(loaded.image, 319, 255), 255);
    }
  }
  EXPECT_TRUE(prompts.messages.empty());
}

namespace {

// Whether a file opens as a picture database, judged by its structure alone.
std::string WhyNot(const fixture::TempDir& dir, const Bytes& bytes) {
  // An empty answer means the file passes as a picture database. A database without a path answers
  // the same, so the checks below first make sure the file was opened and has pictures.
  DatabaseFile file;
  const std::string path = dir.Write("judged.pdb", bytes);
  EXPECT_EQ(file.Open(path), ReadFailure::None);
  EXPECT_GT(file.ImageCount(), 0);
  return file.WhyNotAPictureDatabase();
}

}  // namespace

TEST_F(DatabaseTest, DatabasesOfOtherApplicationsAreNoPictureDatabases) {
  const std::vector<std::size_t> address = fixture::RecordSizes(500, 22, 110);
  const std::vector<std::size_t> memos = fixture::RecordSizes(300, 8, 4096);
  const std::vector<std::size_t> todos = fixture::RecordSizes(120, 14, 180);
  const std::vector<std::size_t> dates = fixture::RecordSizes(400, 16, 130);
  ASSERT_GT(fixture::Total(address), 25000u);  // an address book of about 30 KB
  ASSERT_LT(fixture::Total(address), 35000u);
  ASSERT_GT(fixture::Total(memos), 2 * fixture::kPictureBytes);  // longer than two pictures
  std::vector<std::size_t> reversed = memos;
  std::reverse(reversed.begin(), reversed.end());
  Bytes backwards = fixture::PalmDatabase("MemoDB", "DATAmemo", memos, 0);
  // The same memos stored back to front: the list points at them in reverse order.
  for (std::size_t r = 0; r < memos.size() / 2; ++r) {
    // Swaps only the 4 offset bytes of entries r and 299 - r and leaves the rest of each entry.
    // Half the records are enough, as each swap settles two: entry 0 at 78 trades with entry 299
    // at 2470.
    std::swap_ranges(backwards.begin() + static_cast<std::ptrdiff_t>(78 + 8 * r),
                     backwards.begin() + static_cast<std::ptrdiff_t>(78 + 8 * r + 4),
                     backwards.begin() + static_cast<std::ptrdiff_t>(78 + 8 * (299 - r)));
  }
  // The first picture has none before it, so 250 pictures can give at most 249 such starts. A
  // start that lies before its predecessor counts too, as the reversed memos show.
  auto crowded = [](std::size_t pictures) {
    return std::to_string(pictures - 1) + " of its " + std::to_string(pictures) +
           " pictures would start less than 81920 bytes after the one before";
  };
  // What lies behind the list is the file less the 78-byte header and 8 bytes per record.
  auto small = [](std::size_t records, const Bytes& file) {
    return "its " + std::to_string(records) + " records lie in the " +
           std::to_string(file.size() - 78 - 8 * records) +
           " bytes behind its record list, less than one picture of 81920 bytes";
  };
  const Bytes fewAddresses =
      fixture::PalmDatabase("AddressDB", "DATAaddr", fixture::RecordSizes(3, 30, 90), 600);
  const Bytes fourTodos =
      fixture::PalmDatabase("ToDoDB", "DATAtodo", fixture::RecordSizes(4, 20, 60), 300);
  const Bytes fiveMemos =
      fixture::PalmDatabase("MemoDB", "DATAmemo", fixture::RecordSizes(5, 100, 4000), 280);
  struct Case {
    const char* what;
    Bytes file;
    std::string reason;
  };
  // The 500 addresses would also fit in less than one picture, yet crowding is the reason given,
  // so it goes first. Files of 3 to 5 records make only one or two pictures, where at most one
  // start can be too close; that is not held against a file, so their size decides.
  const Case cases[] = {
      {"an address book of 500 entries",
       fixture::PalmDatabase("AddressDB", "DATAaddr", address, 600), crowded(250)},
      {"a memo pad of 300 memos", fixture::PalmDatabase("MemoDB", "DATAmemo", memos, 280),
       crowded(150)},
      {"a to-do list of 120 items", fixture::PalmDatabase("ToDoDB", "DATAtodo", todos, 300),
       crowded(60)},
      {"a date book of 400 events", fixture::PalmDatabase("DatebookDB", "DATAdate", dates, 320),
       crowded(200)},
      {"the memos stored back to front", backwards, crowded(150)},
      // Named and typed as the painting program's own: the name decides nothing.
      {"an address book named as the picture database",
       fixture::PalmDatabase("DaubrixProImagesHR", "DATADzEr", address, 0), crowded(250)},
      {"an address book of 3 entries", fewAddresses, small(3, fewAddresses)},
      {"a to-do list of 4 items", fourTodos, small(4, fourTodos)},
      {"a memo pad of 5 memos", fiveMemos, small(5, fiveMemos)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(WhyNot(dir, c.file), c.reason);
  }
  // Two records are one picture's: one cut short looks the same, and the file opens.
  EXPECT_EQ(WhyNot(dir, fixture::PalmDatabase("ToDoDB", "DATAtodo", {40, 70}, 300)), "");
}

TEST_F(DatabaseTest, DamagedPictureDatabasesAreStillPictureDatabases) {
  std::vector<Bytes> five;
  for (std::uint32_t n = 0; n < 5; ++n) five.push_back(fixture::PatternPicture(n));
  const Bytes whole = DatabaseBuilder::Standard(five);
  std::vector<Bytes> many(12, fixture::SolidPicture(7));
  const Bytes twelve = DatabaseBuilder::Standard(many);
  // Takes the file by value, so the whole one stays usable for further cuts.
  auto cut = [](Bytes file, std::size_t size) {
    file.resize(size);
    return file;
  };
  // As a Palm device keeps a picture: two records of at most 64000 bytes, an application
  // info block, and an odd last record of settings.
  std::vector<std::size_t> split;
  for (int n = 0; n < 4; ++n) {
    split.push_back(64000);
    // 64000 + 17920 = 81920. The picture still starts at its even record, and the ninth record,
    // the settings, drops out when 9 is halved to 4 pictures.
    split.push_back(fixture::kPictureBytes - 64000);
  }
  split.push_back(40);
  const Bytes device = fixture::PalmDatabase("DaubrixProImagesHR", "DATADzEr", split, 512);
  // A big database whose record list alone is longer than what is left of the file.
  DatabaseBuilder big;
  big.RecordCount(600);
  // Cut at 3000, the list keeps 365 whole entries of 600, enough for the offsets of 183 pictures
  // and none of their pixels.
  for (std::uint32_t n = 0; n < 300; ++n) big.Entry(2 * n, 78 + 8 * 600 + 2 + n * 81920u);
  // The largest database, cut inside its record list after the entries that point past
  // 2 GiB have begun.
  DatabaseBuilder largest;
  largest.RecordCount(65534);
  // Offsets reach 2^31 at n = 26208, and the cut below keeps the entries of 30000 pictures, so
  // 3792 of them are past it. The largest offset, 2684715072, still fits in 32 unsigned bits.
  for (std::uint32_t n = 0; n < 32767; ++n) largest.Entry(2 * n, 78 + 8 * 65534 + 2 + n * 81920u);
  DatabaseBuilder badEntries;
  for (std::uint32_t n = 0; n < 12; ++n) badEntries.AddPicture(fixture::SolidPicture(9));
  // Pictures start at 272 here. Entry takes record numbers from 0 while the remarks count pictures
  // from 1, so record 8 is picture 5.
  const std::uint32_t first = 78 + 8 * 24 + 2;
  badEntries
      .Entry(2, 0x80000000u)               // picture 2 past 2 GiB
      .Entry(8, first + 3 * 81920u + 100)  // picture 5 inside picture 4
      .Entry(14, first + 40 * 81920u);     // picture 8 past the end
  DatabaseBuilder twoOfSix;                // a third of the entries past 2 GiB, the others in order
  for (std::uint32_t n = 0; n < 6; ++n) twoOfSix.AddPicture(fixture::PatternPicture(n));
  twoOfSix.Entry(0, 0x80000000u).Entry(6, 0x80000000u);
  DatabaseBuilder oneInsideTheOther;
  oneInsideTheOther.AddPicture(fixture::SolidPicture(1)).AddPicture(fixture::SolidPicture(2));
  // The first picture runs from 112 to 82031, so a start at 5096 is well inside it.
  oneInsideTheOther.Entry(2, 78 + 16 + 2 + 5000);
  struct Case {
    const char* what;
    Bytes file;
  };
  const Case cases[] = {
      {"whole", whole},
      {"the last picture cut short by 30000 bytes", cut(whole, whole.size() - 30000)},
      {"cut inside the first picture", cut(whole, 5000)},
      {"cut inside its record list", cut(whole, 100)},
      {"cut before the first offset ends", cut(whole, 80)},
      {"a big one cut inside its record list", cut(big.Build(), 3000)},
      {"the largest cut inside its record list, past its 2 GiB entries",
       cut(largest.Build(), 78 + 16 * 30000)},
      {"twelve pictures cut inside the fifth", cut(twelve, 78 + 8 * 24 + 2 + 4 * 81920 + 10)},
      {"three bad entries of twelve", badEntries.Build()},
      {"two of six entries past 2 GiB", twoOfSix.Build()},
      {"the second picture inside the first", oneInsideTheOther.Build()},
      {"pictures in two records each, with info block and settings", device},
      {"the same cut inside its first picture", cut(device, 78 + 8 * 9 + 2 + 512 + 70000)},
      {"the same cut inside its record list", cut(device, 120)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Damage in a minority of the entries, or a file that simply ends early, must not turn the
    // user's pictures away.
    EXPECT_EQ(WhyNot(dir, c.file), "");
  }
}

TEST_F(DatabaseTest, ThePictureDatabaseTellsWhatIsMissingAndWhatItIsNot) {
  std::vector<Bytes> five;
  for (std::uint32_t n = 0; n < 5; ++n) five.push_back(fixture::PatternPicture(n));
  Bytes file = DatabaseBuilder::Standard(five);
  file.resize(file.size() - 30000);
  CImageDatabase db = OpenFile(file);
  EXPECT_EQ(db.BytesMissing(4), 30000u);
  EXPECT_EQ(db.BytesMissing(3), 0u);
  // 0 means either complete or no such picture, so the index has to be checked separately.
  EXPECT_EQ(db.BytesMissing(5), 0u) << "no such picture";
  EXPECT_EQ(db.WhyNotAPictureDatabase(), "");
  // This writes over the db.pdb that db points at; questions to db have to come before it.
  CImageDatabase memo =
      OpenFile(fixture::PalmDatabase("MemoDB", "DATAmemo", fixture::RecordSizes(300, 8, 4096), 0));
  EXPECT_EQ(memo.WhyNotAPictureDatabase(),
            "149 of its 150 pictures would start less than 81920 bytes after the one before");
  // With no path set there is nothing to judge, and both questions answer quietly.
  EXPECT_EQ(CImageDatabase().WhyNotAPictureDatabase(), "");
  EXPECT_EQ(CImageDatabase().BytesMissing(0), 0u);
  EXPECT_TRUE(prompts.messages.empty());
}
