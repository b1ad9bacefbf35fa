// CPicture::SaveToBitmapFile, SaveToFile and the whole-file writer under them: the bytes
// written, what happens to an old file, and every failure with the exact words the user
// sees.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <QBuffer>
#include <QImage>
#include <QWidget>
#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "database/bitmap_file.h"
#include "database/image_database.h"
#include "picture/picture.h"
#include "platform/file_error.h"
#include "platform/file_writer.h"
#include "platform/prompts.h"
#include "tests/support/fake_prompts.h"
#include "tests/support/pdb_fixture.h"

namespace {

using fixture::Listing;

// Uses lstat, so a symbolic link is reported as the link itself and not as the file it names; the
// S_ISLNK checks below depend on that. If lstat fails, the expectation fails and the zeroed struct
// gives mode 0, which matches no file type.
mode_t ModeOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info.st_mode;
}

// Sets the umask for a scope.
class ScopedUmask {
 public:
  // umask installs the new mask and returns the old one in a single call. The mask belongs to the
  // whole process, so it has to be put back for the tests that follow.
  explicit ScopedUmask(mode_t mask) : m_previous(::umask(mask)) {}
  ~ScopedUmask() { ::umask(m_previous); }

 private:
  mode_t m_previous;
};

// Runs in the current folder `folder` for a scope.
class ScopedCurrentFolder {
 public:
  // The initializer reads the old folder before the body changes it; the other way round, the
  // destructor would "restore" the new one.
  explicit ScopedCurrentFolder(const std::string& folder)
      : m_previous(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  ~ScopedCurrentFolder() { std::filesystem::current_path(m_previous); }

 private:
  std::filesystem::path m_previous;
};

// Each test gets its own temporary folder and database. The database file lies beside `out`, not
// in it, so Listing(folder) shows only what the test and the code under test have put there.
class PictureSaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Loaded counts from 0: Loaded(0) is PatternPicture(1) and Loaded(1) is PatternPicture(2).
    database.SetPath(
        dir.Write("images.pdb", fixture::DatabaseBuilder::Standard(
                                    {fixture::PatternPicture(1), fixture::PatternPicture(2)})));
    folder = dir.Path() + "/out";
    ASSERT_EQ(::mkdir(folder.c_str(), 0777), 0);
    // Registered so that ExpectOneErrorBox can check that the error box is owned by this window.
    platform::SetMainWindow(&mainWindow);
  }
  // The window is a member and dies with the fixture, so its pointer is dropped first.
  void TearDown() override { platform::SetMainWindow(nullptr); }

  // Picture n loaded the way the export does; `image` gets a copy of the bytes loaded.
  std::unique_ptr<CPicture> Loaded(std::uint32_t n, fixture::Bytes* image = nullptr) {
    const std::uint8_t* data = nullptr;
    std::int32_t size = 0;
    EXPECT_TRUE(database.LoadImage(n, data, size));
    // 320 x 256 one-byte pixels make 81920 bytes; the other 1078 are the rest of the bitmap file.
    EXPECT_EQ(size, 82998);
    // Copied at once, because `data` points at an image that the next load overwrites.
    if (image) image->assign(data, data + size);
    auto picture = std::make_unique<CPicture>();
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which does not compile in
    // a function that returns one.
    EXPECT_TRUE(picture->LoadFromMemory(data, size));
    return picture;
  }

  void ExpectOneErrorBox(const std::string& text) {
    // Fatal, since messages[0] below needs an element. It ends only this helper, not the calling
    // test. The count covers everything since the last Clear, so a loop must clear the prompts
    // between cases.
    ASSERT_EQ(prompts.messages.size(), 1u);
    const platform::MessageRequest& box = prompts.messages[0];
    EXPECT_EQ(box.text, text);
    EXPECT_EQ(box.caption, "CPicture Error");
    EXPECT_EQ(box.icon, platform::Icon::Error);
    EXPECT_EQ(box.buttons, platform::Buttons::Ok);
    EXPECT_EQ(box.owner, static_cast<platform::WindowRef>(&mainWindow));
  }

  // Declared first and therefore destroyed last, after the database that was given a file in it.
  fixture::TempDir dir;
  std::string folder;  // where the tests write
  fixture::FakePrompts prompts;
  CImageDatabase database;
  QWidget mainWindow;
};

// `first` is copied before the second load. A picture that merely pointed at the shared image
// would write picture 1 here, and the comparison would fail.
TEST_F(PictureSaveTest, WritesExactlyTheBytesThePictureWasLoadedFrom) {
  fixture::Bytes first;
  auto picture = Loaded(0, &first);
  Loaded(1);  // overwrites the shared image before the save
  const std::string path = folder + "/picture.bmp";
  EXPECT_TRUE(picture->SaveToBitmapFile(path));
  EXPECT_EQ(fixture::ReadFile(path), first);
  EXPECT_TRUE(prompts.messages.empty());
  // Exactly one name also proves that no helper file stays behind after a successful save.
  EXPECT_EQ(Listing(folder), std::set<std::string>{"picture.bmp"});

  // And it is a bitmap file any reader shows as the picture, upright.
  const QImage shown(QString::fromStdString(path));
  ASSERT_EQ(shown.size(), QSize(320, 256));
  const fixture::Bytes pixels = fixture::PatternPicture(1);
  // Three corners and one inner point catch a flipped or shifted image. The pattern is stored top
  // row first, so (17, 200) is entry 200 * 320 + 17 = 64017.
  for (const QPoint at : {QPoint(0, 0), QPoint(319, 0), QPoint(17, 200), QPoint(319, 255)}) {
    const PaletteEntry& entry = g_palmPalette[pixels[at.y() * 320 + at.x()]];
    EXPECT_EQ(shown.pixel(at), qRgb(entry.red, entry.green, entry.blue));
  }
}

TEST_F(PictureSaveTest, ReplacesAnOldFileWholeAndKeepsItsPermissions) {
  fixture::Bytes image;
  auto picture = Loaded(0, &image);
  struct Case {
    std::size_t oldSize;
    mode_t mode;
  };
  // The old file is longer than the 82998 new bytes, shorter, or empty. With 100000 bytes, writing
  // over it without cutting would leave 17002 old bytes at the end. The modes differ from the 0644
  // a new file gets under the common umask 022, so they must come from the old file.
  for (const Case& c : {Case{100000, 0640}, Case{10, 0600}, Case{0, 0604}}) {
    SCOPED_TRACE(c.oldSize);
    const std::string path = dir.Write("out/old.bmp", fixture::Bytes(c.oldSize, 0x5A));
    // chmod is not subject to the umask, so the file has exactly this mode whatever mask the test
    // runs under.
    ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
    EXPECT_TRUE(picture->SaveToBitmapFile(path));
    EXPECT_EQ(fixture::ReadFile(path), image);
    EXPECT_EQ(ModeOf(path) & 07777, c.mode);
    EXPECT_TRUE(S_ISREG(ModeOf(path)));
    EXPECT_EQ(Listing(folder), std::set<std::string>{"old.bmp"});
  }
  EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(PictureSaveTest, NewFileGetsTheUsualModeLessTheUmask) {
  auto picture = Loaded(0);
  // The expected modes are 0644, 0600, 0666 and 0640. Mask 0 shows that no execute bit is ever
  // asked for, and 077 that the mask is not bypassed.
  for (const mode_t mask : {mode_t{022}, mode_t{077}, mode_t{0}, mode_t{027}}) {
    SCOPED_TRACE(mask);
    // The mask goes into the name in decimal (022 gives new18.bmp), so each round creates a new
    // file; an existing one would keep its old mode.
    const std::string path = folder + "/new" + std::to_string(mask) + ".bmp";
    // Lives for one round only, and restores the mask even when the assertion below leaves the
    // test early.
    ScopedUmask scoped(mask);
    ASSERT_TRUE(picture->SaveToBitmapFile(path));
    EXPECT_EQ(ModeOf(path) & 07777, 0666 & ~mask);
  }
}

TEST_F(PictureSaveTest, BareNameLandsInTheCurrentFolder) {
  fixture::Bytes image;
  auto picture = Loaded(1, &image);
  {
    // The name has no slash and so no folder part; the save must still work in the current folder.
    // The old folder is back before the results are read.
    ScopedCurrentFolder inside(folder);
    EXPECT_TRUE(picture->SaveToBitmapFile("Image1"));
  }
  EXPECT_EQ(fixture::ReadFile(folder + "/Image1"), image);
  EXPECT_EQ(Listing(folder), std::set<std::string>{"Image1"});
}

TEST_F(PictureSaveTest, SymbolicLinkIsFollowedNotReplaced) {
  fixture::Bytes image;
  auto picture = Loaded(0, &image);
  const std::string real = dir.Write("out/real.bmp", fixture::Bytes(5, 1));
  // The link's target is relative to the link's own folder, and the current folder is a different
  // one here. A save that resolved it against the current folder would miss real.bmp.
  ASSERT_EQ(::symlink("real.bmp", (folder + "/link.bmp").c_str()), 0);
  ASSERT_EQ(::symlink("missing.bmp", (folder + "/dangling.bmp").c_str()), 0);
  EXPECT_TRUE(picture->SaveToBitmapFile(folder + "/link.bmp"));
  EXPECT_TRUE(S_ISLNK(ModeOf(folder + "/link.bmp")));
  EXPECT_EQ(fixture::ReadFile(real), image);
  // A link to a file not there yet creates the file it names, as opening it would.
  EXPECT_TRUE(picture->SaveToBitmapFile(folder + "/dangling.bmp"));
  EXPECT_TRUE(S_ISLNK(ModeOf(folder + "/dangling.bmp")));
  EXPECT_EQ(fixture::ReadFile(folder + "/missing.bmp"), image);
  // Two links and two real files: neither save turned a link into a file or left anything extra.
  EXPECT_EQ(Listing(folder),
            (std::set<std::string>{"dangling.bmp", "link.bmp", "missing.bmp", "real.bmp"}));
}

TEST_F(PictureSaveTest, FileThatCannotBeOpenedShowsItsCauseAndCreatesNothing) {
  // Root passes permission checks, so the two read-only cases run only for other users, while
  // making a device node needs root. One run therefore never covers all the cases.
  const bool root = ::geteuid() == 0;
  // Each part stays under the usual limit of 255 bytes for one name, so this path is long only as
  // a whole. Neither folder is created.
  const std::string longFolder = folder + "/" + std::string(120, 'a') + "/" + std::string(120, 'b');
  struct Case {
    const char* what;
    std::string path;
    std::string message;
    std::function<bool()> prepare;  // false: the case cannot be set up here
  };
  const std::string missing = folder + "/no such folder/picture.bmp";
  const std::string isFolder = folder + "/folder.bmp";
  const std::string fifo = folder + "/fifo.bmp";
  const std::string device = folder + "/null.bmp";
  const std::string throughFile = folder + "/plain/picture.bmp";
  const std::string readOnlyFolder = folder + "/locked/picture.bmp";
  const std::string readOnlyFile = folder + "/readonly.bmp";
  // A single name of 304 characters, over the usual 255-byte limit for one name, in a folder that
  // does exist.
  const std::string tooLong = folder + "/" + std::string(300, 'n') + ".bmp";
  // This path is 254 characters longer than `folder` alone, so the cut falls inside the path and
  // the box shows none of the words about the cause.
  const std::string deep = longFolder + "/picture.bmp";
  // Each `prepare` runs in the loop just before its own case, not while the table is built. The
  // lambdas hold references to the strings above, which live until the test ends.
  const std::vector<Case> cases = {
      {"folder that does not exist", missing, missing + " contains an invalid path.",
       [] { return true; }},
      {"a folder by that name", isFolder, "Access to " + isFolder + " was denied.",
       [&] { return ::mkdir(isFolder.c_str(), 0777) == 0; }},
      {"a FIFO", fifo, "Access to " + fifo + " was denied.",
       [&] { return ::mkfifo(fifo.c_str(), 0666) == 0; }},
      {"a device node", device, "Access to " + device + " was denied.",
       [&] { return root && ::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0; }},
      {"a file on the way", throughFile, throughFile + " contains an invalid path.",
       [&] {
         dir.Write("out/plain", fixture::Bytes(3, 7));
         return true;
       }},
      {"a read-only folder", readOnlyFolder, "Access to " + readOnlyFolder + " was denied.",
       [&] {
         const std::string locked = folder + "/locked";
         return !root && ::mkdir(locked.c_str(), 0555) == 0;
       }},
      {"a read-only file", readOnlyFile, "Access to " + readOnlyFile + " was denied.",
       [&] {
         dir.Write("out/readonly.bmp", fixture::Bytes(4, 9));
         // The folder around it stays writable, so renaming a new file over this one would
         // succeed. The refusal has to come from the old file's own permissions.
         return !root && ::chmod(readOnlyFile.c_str(), 0444) == 0;
       }},
      {"a name too long", tooLong, (tooLong + " contains an invalid path.").substr(0, 254),
       [] { return true; }},
      // The message runs past 254 characters and is cut there.
      {"a long path", deep, (deep + " contains an invalid path.").substr(0, 254),
       [] { return true; }},
  };
  ASSERT_GT(deep.size() + 27, 254u);

  auto picture = Loaded(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    prompts.Clear();
    if (!c.prepare()) {
      std::cout << "[ SKIPPED  ] " << c.what << (root ? " (running as root)" : " (needs root)")
                << "\n";
      continue;
    }
    // Listed after `prepare`, so that what the case itself set up is not taken for something the
    // save created.
    const std::set<std::string> before = Listing(folder);
    // 0 stands for "nothing there" and skips the checks after the save; an existing file has type
    // bits, so its mode is never 0.
    const mode_t oldMode = fixture::FileExists(c.path) ? ModeOf(c.path) : 0;
    // Only regular files are read. Opening the FIFO for reading would block, as nothing writes to
    // it.
    const fixture::Bytes oldBytes = S_ISREG(oldMode) ? fixture::ReadFile(c.path) : fixture::Bytes();

    EXPECT_FALSE(picture->SaveToBitmapFile(c.path));
    ExpectOneErrorBox(c.message);
    EXPECT_EQ(Listing(folder), before);
    if (oldMode != 0) {
      // Compares the whole mode with its type bits, so a folder, FIFO or device replaced by a
      // regular file would show.
      EXPECT_EQ(ModeOf(c.path), oldMode);
      if (S_ISREG(oldMode)) {
        EXPECT_EQ(fixture::ReadFile(c.path), oldBytes);
      }
    }
  }
  EXPECT_EQ(Listing(folder + "/locked"), std::set<std::string>{});
}

TEST_F(PictureSaveTest, WriteThatFailsPartWayRaisesDiskFullAndKeepsTheOldFile) {
  // In a child under a 40000-byte file size limit, SIGXFSZ ignored so the write fails
  // with EFBIG instead of ending the process.
  auto picture = Loaded(0);
  const fixture::Bytes old(1000, 0x33);
  const std::string path = dir.Write("out/Image0.bmp", old);
  // The size limit, the signal setting and the current folder apply to the whole process, and an
  // ordinary process cannot raise a hard limit again. A child keeps all three away from the other
  // tests.
  const std::optional<std::string> report = fixture::ReportFromChild([&] {
    std::string text = "setup failed";
    ::signal(SIGXFSZ, SIG_IGN);
    // 40000 lies below the 82998 bytes to write, so the file opens normally and the failure comes
    // in the middle of the data.
    const rlimit limit{40000, 40000};
    if (::setrlimit(RLIMIT_FSIZE, &limit) == 0 && ::chdir(folder.c_str()) == 0) {
      fixture::FakePrompts childPrompts;
      try {
        text = picture->SaveToBitmapFile("Image0.bmp") ? "returned true" : "returned false";
      } catch (const platform::CFileException& error) {
        text = "raised " + error.GetErrorMessage();
      }
      // Adds the number of boxes, to show that this failure is reported by the exception alone,
      // unlike a file that cannot be opened.
      text += " boxes " + std::to_string(childPrompts.messages.size());
    }
    return text;
  });
  ASSERT_TRUE(report.has_value()) << "the child did not end normally";

  // The message carries the file's full path though a bare name was given.
  EXPECT_EQ(*report, "raised Disk full while accessing " + path + ". boxes 0");
  // The old 1000 bytes survive, so the new data must not go into the old file before it is
  // complete.
  EXPECT_EQ(fixture::ReadFile(path), old);
  EXPECT_EQ(Listing(folder), std::set<std::string>{"Image0.bmp"});
}

// Bitmap and PNG go through one write path: the same link rules, the same error box for a
// file that cannot be opened, the same exception for a write that fails part way.
TEST_F(PictureSaveTest, BothFormatsAreWrittenTheSameWay) {
  using Format = CPicture::FileFormat;
  using Link = CPicture::LinkAtName;
  fixture::Bytes image;
  auto picture = Loaded(1, &image);
  const fixture::Bytes png = PngFileOf(image.data(), image.size());
  ASSERT_FALSE(png.empty());
  // Both images are converted to one pixel format, so the comparison is about colours and not
  // about how each format stores them.
  const QImage fromBitmap = QImage::fromData(image.data(), static_cast<int>(image.size()), "BMP")
                                .convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(QImage::fromData(png.data(), static_cast<int>(png.size()), "PNG")
                .convertToFormat(QImage::Format_RGB32),
            fromBitmap);

  struct Case {
    const char* name;
    Format format;
    const fixture::Bytes& file;
  } const cases[] = {{"bitmap", Format::Bitmap, image}, {"png", Format::Png, png}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string sub = folder + "/" + c.name;
    ASSERT_EQ(::mkdir(sub.c_str(), 0777), 0);
    prompts.Clear();

    // The name has no extension: the format comes from the argument alone.
    EXPECT_TRUE(picture->SaveToFile(sub + "/plain", c.format));
    EXPECT_EQ(fixture::ReadFile(sub + "/plain"), c.file);

    // A link at the name: followed unless the save replaces it.
    const std::string real = dir.Write(std::string("out/") + c.name + "/real", {1, 2, 3});
    ASSERT_EQ(::symlink("real", (sub + "/through").c_str()), 0);
    ASSERT_EQ(::symlink("real", (sub + "/replaced").c_str()), 0);
    EXPECT_TRUE(picture->SaveToFile(sub + "/through", c.format, Link::WriteThrough));
    EXPECT_TRUE(S_ISLNK(ModeOf(sub + "/through")));
    EXPECT_EQ(fixture::ReadFile(real), c.file);
    // The save through the first link has filled `real` with the picture. It goes back to three
    // known bytes, so that the next save can be seen to leave it alone.
    ASSERT_EQ(::unlink(real.c_str()), 0);
    dir.Write(std::string("out/") + c.name + "/real", {1, 2, 3});
    EXPECT_TRUE(picture->SaveToFile(sub + "/replaced", c.format, Link::Replace));
    EXPECT_TRUE(S_ISREG(ModeOf(sub + "/replaced")));
    EXPECT_EQ(fixture::ReadFile(sub + "/replaced"), c.file);
    EXPECT_EQ(fixture::ReadFile(real), (fixture::Bytes{1, 2, 3}));
    // Checked here because the failing save below adds a box; the Clear at the top of the loop
    // removes that box for the next format.
    EXPECT_TRUE(prompts.messages.empty());

    const std::string missing = sub + "/no such folder/picture";
    EXPECT_FALSE(picture->SaveToFile(missing, c.format));
    ExpectOneErrorBox(missing + " contains an invalid path.");
    EXPECT_EQ(Listing(sub), (std::set<std::string>{"plain", "real", "replaced", "through"}));

    const std::optional<std::string> report = fixture::ReportFromChild([&] {
      std::string text = "setup failed";
      ::signal(SIGXFSZ, SIG_IGN);
      // Taken from each file's own size, 41499 for the bitmap, because a fixed limit could be
      // larger than the PNG and then nothing would fail.
      const rlim_t half = c.file.size() / 2;  // the file cut at half its size
      const rlimit limit{half, half};
      if (::setrlimit(RLIMIT_FSIZE, &limit) == 0) {
        fixture::FakePrompts childPrompts;
        try {
          text = picture->SaveToFile(sub + "/cut", c.format) ? "returned true" : "returned false";
        } catch (const platform::CFileException& error) {
          text = "raised " + error.GetErrorMessage();
        }
        text += " boxes " + std::to_string(childPrompts.messages.size());
      }
      return text;
    });
    ASSERT_TRUE(report.has_value()) << "the child did not end normally";
    EXPECT_EQ(*report, "raised Disk full while accessing " + sub + "/cut. boxes 0");
    // No old file existed under this name, so after the failure there must be no file at all, not
    // a shortened one.
    EXPECT_FALSE(fixture::FileExists(sub + "/cut"));
  }
}

// Only a database's bitmap file image has a PNG file: any other picture is saved as the
// bitmap it was made from, and as PNG not at all, without a message.
TEST_F(PictureSaveTest, APictureNotFromTheDatabaseHasNoPngFile) {
  // A valid bitmap that loads normally but does not have the size and layout of a database
  // picture.
  QImage small(3, 2, QImage::Format_RGB32);
  small.fill(qRgb(10, 20, 30));
  QByteArray bmp;
  QBuffer buffer(&bmp);
  ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && small.save(&buffer, "BMP"));
  CPicture picture;
  ASSERT_TRUE(picture.LoadFromMemory(bmp.constData(), static_cast<std::int32_t>(bmp.size())));
  EXPECT_FALSE(picture.SaveToFile(folder + "/small.png", CPicture::FileFormat::Png));
  EXPECT_TRUE(picture.SaveToFile(folder + "/small.bmp", CPicture::FileFormat::Bitmap));
  // The refused PNG save returned before creating anything, so not even an empty small.png exists.
  EXPECT_EQ(Listing(folder), std::set<std::string>{"small.bmp"});
  EXPECT_TRUE(prompts.messages.empty());
  EXPECT_TRUE(PngFileOf(nullptr, 0).empty());
}

TEST_F(PictureSaveTest, NothingHeldNothingWritten) {
  CPicture empty;
  EXPECT_FALSE(empty.SaveToBitmapFile(folder + "/empty.bmp"));
  CPicture refused;
  // 13 is the length of the text without its terminating zero. The load fails, and the object must
  // then behave like one never loaded.
  EXPECT_FALSE(refused.LoadFromMemory("not a picture", 13));
  EXPECT_FALSE(refused.SaveToBitmapFile(folder + "/refused.bmp"));
  EXPECT_EQ(Listing(folder), std::set<std::string>{});
  // Having nothing to save is reported by the return value only; the error box is for files that
  // cannot be opened.
  EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(PictureSaveTest, NoBytesGiveAnEmptyFile) {
  const std::string fresh = folder + "/fresh";
  const std::string old = dir.Write("out/old", fixture::Bytes(50, 1));
  // Calls the writer directly, below CPicture. A null pointer is accepted together with length 0,
  // and the result is an empty file, not an error; the old file loses its 50 bytes.
  EXPECT_FALSE(platform::WriteWholeFile(fresh, nullptr, 0).Failed());
  EXPECT_FALSE(platform::WriteWholeFile(old, nullptr, 0).Failed());
  EXPECT_TRUE(fixture::FileExists(fresh));
  EXPECT_TRUE(fixture::ReadFile(fresh).empty());
  EXPECT_TRUE(fixture::ReadFile(old).empty());
  EXPECT_EQ(Listing(folder), (std::set<std::string>{"fresh", "old"}));
}

TEST(FullPathTest, MakesTheNameAbsoluteByName) {
  const std::string here = std::filesystem::current_path().string();
  EXPECT_EQ(platform::FullPath("Image3"), here + "/Image3");
  // The ".." is resolved in the text only: no folder named "a" has to exist, and links are not
  // looked up.
  EXPECT_EQ(platform::FullPath("./a/../Image3.bmp"), here + "/Image3.bmp");
  EXPECT_EQ(platform::FullPath("/tmp/x/../y.bmp"), "/tmp/y.bmp");
}

}  // namespace
