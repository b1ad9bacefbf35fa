// dxr-export driven as a program: its exit status, stdout and stderr, and the files it
// leaves, against what the viewer itself writes.
#include <fcntl.h>
#include <grp.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "database/bitmap_file.h"
#include "database/image_database.h"
#include "picture/picture.h"
#include "tests/support/fake_prompts.h"
#include "tests/support/pdb_fixture.h"
#include "tests/support/png_decoders.h"
#include "tests/support/tmpfs.h"

using fixture::Bytes;
using fixture::DatabaseBuilder;

namespace {

using fixture::Listing;

// The path of the built program, set by the build as a macro.
const char* const kExport = DXR_EXPORT_PATH;

// What one run left behind. A status below 256 means that the program ended by itself, which
// several tests check before anything else.
struct Ran {
  int status = -1;  // exit status, or 256 + the signal that ended it
  std::string out;
  std::string err;
};

// Runs in the child between fork and exec: async-signal-safe calls only.
using ChildSetup = std::function<void()>;

// Where a child that cannot start tells the parent why: a pipe closed by a successful exec.
int g_startReport = -1;

// The steps at which a child can fail before the program runs. Numbering from 1 keeps a zeroed
// StartFailure from naming a stage.
enum class StartStage : int { Streams = 1, DropRoot = 2, Exec = 3 };

// Sent through the pipe as raw bytes from child to parent, which are the same program and so agree
// on the layout. It must stay plain data: a string or pointer would mean nothing on the other
// side.
struct StartFailure {
  StartStage stage;
  int error;
  uid_t uid;  // the child's user then
};

// In the child: reports the stage that failed with errno, and ends.
[[noreturn]] void FailStart(StartStage stage, int exitStatus) {
  // errno is taken first, before the write below can change it.
  const StartFailure failure{stage, errno, ::geteuid()};
  // Without a pipe, the exit status (97, 98 or 99) is the one sign left of the stage that failed.
  if (g_startReport >= 0) {
    [[maybe_unused]] const ssize_t written = ::write(g_startReport, &failure, sizeof failure);
  }
  ::_exit(exitStatus);
}

// Gives up root, so that file permissions count; a no-op for anyone else.
void DropRoot() {
  // Tests started by an ordinary user already meet file permissions, so nothing has to be given
  // up.
  if (::geteuid() != 0) return;
  // The order matters: once the uid is changed the process may no longer change its groups or gid,
  // so the uid goes last.
  if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) {
    FailStart(StartStage::DropRoot, 99);
  }
}

// A copy of dxr-export that uid 65534 can run, in a temporary folder open to everyone:
// the build tree may lie where that user cannot enter (a clone in root's home folder).
// Anyone but root runs the program where it is built.
const std::string& ProgramForNobody() {
  // Making the copy inside a constructor lets a static object hold both the folder and the path,
  // so the copy is made once for all the tests.
  struct Copy {
    fixture::TempDir folder;
    std::string path;
    Copy() {
      if (::geteuid() != 0) {
        path = kExport;
        return;
      }
      path = folder.File("dxr-export");
      // With an error code the copy does not throw; a failure is reported against the running
      // test, and the start that follows then reports its own.
      std::error_code error;
      std::filesystem::copy_file(kExport, path, error);
      if (error)
        ADD_FAILURE() << "cannot copy " << kExport << " to " << path << ": " << error.message();
      ::chmod(path.c_str(), 0755);
      ::chmod(folder.Path().c_str(), 0755);
    }
  };
  // Built on the first call and kept until the test program ends, so the folder stays for later
  // tests. Run's callers evaluate this before the fork, where copying files and allocating are
  // still allowed.
  static const Copy copy;
  return copy.path;
}

// Builds the argument array for execv, with the program's path as argument 0. The pointers lead
// into `program` and `args`, so both must stay alive and unchanged until the exec.
std::vector<char*> Argv(const std::string& program, std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (std::string& arg : args) argv.push_back(arg.data());
  // execv finds the end of the arguments by this null pointer.
  argv.push_back(nullptr);
  return argv;
}

// Puts the child's report into words. With stage Exec, uid 65534 and EACCES it reads "... did not
// start: the child, as uid 65534, could not execute the program: " and the system's text for that
// error.
std::string StartFailureText(const std::string& program, const StartFailure& failure) {
  const char* stage = "";
  switch (failure.stage) {
    case StartStage::Streams: stage = "could not open its standard streams"; break;
    case StartStage::DropRoot: stage = "could not give up root for uid 65534"; break;
    case StartStage::Exec: stage = "could not execute the program"; break;
  }
  return program + " did not start: the child, as uid " + std::to_string(failure.uid) + ", " +
         stage + ": " + std::strerror(failure.error);
}

// Only for a child that hangs: the slowest run takes a fraction of it, ThreadSanitizer's
// many times what it takes otherwise.
#if defined(__SANITIZE_THREAD__)
constexpr unsigned kChildGuardSeconds = 900;
#else
// The pending alarm survives exec, so it limits the program itself and not just the set-up. A
// child ended by SIGALRM, signal 14, comes back from Wait as 270.
constexpr unsigned kChildGuardSeconds = 120;
#endif

// Starts `program` (dxr-export) with stdout and stderr going to files; returns its pid.
// A child that cannot start fails the test, saying why.
pid_t Start(std::vector<std::string> args, const std::string& outFile, const std::string& errFile,
            const ChildSetup& setup = {}, const std::string& program = kExport) {
  // Built before the fork because it allocates. Another thread of the test may hold the
  // allocator's lock at the fork, as the link-planting test runs one, and the child would then
  // wait for it for ever.
  std::vector<char*> argv = Argv(program, args);
  // Both ends are close-on-exec. A successful exec therefore closes the child's write end and the
  // parent reads end of file; a failed start sends a StartFailure instead.
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe: " << std::strerror(errno);
    // The child is still started without a pipe; the value -1 turns off the reporting on both
    // sides.
    report[0] = report[1] = -1;
  }
  const pid_t child = ::fork();
  if (child == 0) {
    ::alarm(kChildGuardSeconds);  // a hang ends the child instead of the test run
    // Set in the child's copy of memory, so the parent's variable stays at -1.
    g_startReport = report[1];
    // Standard input is empty, so a program that tried to read it would get end of file and not
    // wait for the terminal.
    const int in = ::open("/dev/null", O_RDONLY);
    const int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The output files are opened before `setup`, so they are created with the test's own rights
    // even when the child gives up root next.
    if (in < 0 || out < 0 || err < 0) FailStart(StartStage::Streams, 98);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    // Runs last before exec, with the streams already in place. It can therefore replace stdout or
    // stderr, as the lost-output and terminal tests do, and its limits carry over to the program.
    if (setup) setup();
    ::execv(argv[0], argv.data());
    // execv returns only when it failed, and errno still tells why.
    FailStart(StartStage::Exec, 97);
  }
  // The parent must let go of its own write end first; otherwise the read below would never see
  // end of file and would wait for ever.
  if (report[1] >= 0) ::close(report[1]);
  if (report[0] >= 0) {
    StartFailure failure{};
    ssize_t got;
    // Waits until the child has either started the program or reported a failure, so the caller
    // gets the pid of a process already past its set-up. A read broken off by a signal is
    // repeated.
    do {
      got = ::read(report[0], &failure, sizeof failure);
    } while (got < 0 && errno == EINTR);
    ::close(report[0]);
    // A full record means a failed start; end of file gives 0 and means that exec succeeded.
    if (got == static_cast<ssize_t>(sizeof failure))
      ADD_FAILURE() << StartFailureText(program, failure);
  }
  // The pid is returned after a reported failure too, and the caller still has to collect the
  // child with Wait.
  return child;
}

// Collects the child and folds its end into one number: an exit status stays as it is, a signal is
// moved above 255. SIGINT, signal 2, gives 258, while a program that catches it and exits with 130
// gives 130.
int Wait(pid_t child) {
  int status = 0;
  // -1 can be neither an exit status nor a signal, so no expected status matches it.
  if (::waitpid(child, &status, 0) != child) return -1;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return 256 + WTERMSIG(status);  // not to be taken for an exit status such as 130
}

std::string Text(const std::string& path) {
  const Bytes bytes = fixture::ReadFile(path);
  return std::string(bytes.begin(), bytes.end());
}

// The file names a run should leave, as a set to compare with a folder's listing whatever its
// order. Names("x", {12, 13}, ".bmp") is x12.bmp and x13.bmp.
std::set<std::string> Names(const std::string& base, const std::vector<int>& numbers,
                            const std::string& extension) {
  std::set<std::string> names;
  for (const int n : numbers) names.insert(base + std::to_string(n) + extension);
  return names;
}

// Both ends are included: Range(1, 3) is 1, 2, 3. If `last` is below `first` the list is empty.
std::vector<int> Range(int first, int last) {
  std::vector<int> numbers;
  for (int n = first; n <= last; ++n) numbers.push_back(n);
  return numbers;
}

// A picture that no filter helps: one random index per pixel.
Bytes NoisePicture(std::uint32_t seed) {
  Bytes pixels(fixture::kPictureBytes);
  // The same seed gives the same picture on every run, so file sizes and contents repeat. The
  // added 1 keeps seed 0 from starting at state 0.
  std::uint32_t state = seed * 2654435761u + 1;
  for (auto& pixel : pixels) {
    state = state * 1103515245u + 12345u;
    // Takes bits 16 to 23: the lowest bits of such a generator repeat after a few steps, and a
    // filter or deflate could gain from that.
    pixel = static_cast<std::uint8_t>(state >> 16);
  }
  return pixels;
}

// The chunk types of a PNG file, in order.
std::vector<std::string> Chunks(const Bytes& png) {
  std::vector<std::string> types;
  // Starts behind the 8-byte signature. The condition makes sure that a chunk's length and type
  // can be read, so a file that ends early gives a shorter list and not a read past its end.
  for (std::size_t at = 8; at + 8 <= png.size();) {
    // The length is big-endian. The first byte is widened before it is shifted by 24 so that it
    // cannot reach the sign bit of an int.
    const std::size_t length = static_cast<std::size_t>(png[at]) << 24 | png[at + 1] << 16 |
                               png[at + 2] << 8 | png[at + 3];
    types.emplace_back(png.begin() + static_cast<long>(at) + 4,
                       png.begin() + static_cast<long>(at) + 8);
    // A chunk is 4 bytes of length, 4 of type, the data and a 4-byte checksum. IHDR with its 13
    // data bytes at offset 8 is thus followed by a chunk at 33.
    at += 12 + length;
  }
  return types;
}

// Drives the program and keeps what goes in and comes out. Databases and exported files go under
// `dir`, captured output under `io`, so a listing of `dir` shows what the program itself created
// and nothing of the test's own capture.
class DxrExportTest : public ::testing::Test {
 protected:
  // Runs the program to its end and collects status, stdout and stderr. The capture files are
  // shared by successive runs and emptied by each start, so a test must use the returned texts and
  // not go back to the files.
  Ran Run(std::vector<std::string> args, const ChildSetup& setup = {},
          const std::string& program = kExport) {
    const std::string out = io.File("out.txt");
    const std::string err = io.File("err.txt");
    Ran ran;
    // The files are read after this wait; before it they could still be growing.
    ran.status = Wait(Start(std::move(args), out, err, setup, program));
    ran.out = Text(out);
    ran.err = Text(err);
    return ran;
  }
  // Runs dxr-export as uid 65534 when the test runs as root, so that permissions count.
  Ran RunAsNobody(std::vector<std::string> args) {
    // The program's copy is made while the arguments are evaluated, before the fork; DropRoot runs
    // in the child behind it.
    return Run(std::move(args), DropRoot, ProgramForNobody());
  }

  // What the viewer's Save Image writes for picture `index` (from 0) of `database`.
  Bytes ViewerBitmap(const std::string& database, std::uint32_t index) {
    // Goes through the viewer's own loading and saving code inside the test process, so the
    // expected bytes do not come from dxr-export. The fake prompts record the messages the viewer
    // would show, and a clean save must record none.
    fixture::FakePrompts prompts;
    CImageDatabase db;
    db.SetPath(database);
    const std::uint8_t* data = nullptr;
    std::int32_t size = 0;
    // A picture the viewer cannot load gives an empty result, which no complete bitmap equals.
    if (!db.LoadImage(index, data, size)) return {};
    CPicture picture;
    if (!picture.LoadFromMemory(data, size)) return {};
    // Overwritten by the next call, so the bytes are read back before returning.
    const std::string path = io.File("viewer.bmp");
    picture.SaveToBitmapFile(path);
    EXPECT_TRUE(prompts.messages.empty());
    return fixture::ReadFile(path);
  }

  // Out() is the output folder itself, Out("png") a path inside it. This builds a path and creates
  // nothing, so tests can check that a run which fails leaves no folder behind.
  std::string Out(const std::string& name = "") const {
    return dir.File("out") + (name.empty() ? "" : "/" + name);
  }

  // Holds the databases a test writes and, below "out", what the program exports.
  fixture::TempDir dir;
  // Holds captured output and scratch files, apart from the folders whose listings are compared.
  fixture::TempDir io;
};

// Seven pictures; the last is cut short by the end of the file.
Bytes Mixed() {
  DatabaseBuilder builder;
  for (std::uint32_t seed = 1; seed <= 5; ++seed) builder.AddPicture(fixture::PatternPicture(seed));
  builder.AddPicture(fixture::SolidPicture(125));
  builder.AddPicture(fixture::PatternPicture(9));
  Bytes file = builder.Build();
  // Of the last picture 81920 - 30000 = 51920 bytes stay in the file, which is 162 full rows and a
  // quarter of the next.
  file.resize(file.size() - 30000);
  return file;
}

}  // namespace

// Checks the bitmaps byte for byte against the viewer's own save, the cut picture included. A cut
// picture is still written and counted among the 7, but it turns the exit status to 1.
TEST_F(DxrExportTest, BmpFilesAreTheBytesTheViewerSaves) {
  const std::string database = dir.Write("DaubrixProImagesHR.PDB", Mixed());
  const Ran ran = Run({"-f", "bmp", "-o", Out(), database});
  // The cut picture is written as the viewer shows it, and said to be cut.
  EXPECT_EQ(ran.status, 1) << ran.err;
  // Messages and the summary belong on stderr, so stdout stays empty for an export.
  EXPECT_EQ(ran.out, "");
  EXPECT_EQ(ran.err, "dxr-export: " + database +
                         ": picture 7 is cut short: its last 30000 bytes are past the end of the "
                         "file and show black\n"
                         "dxr-export: 7 of 7 pictures written to " +
                         Out() + ", 1 of them cut short\n");
  EXPECT_EQ(Listing(Out()), Names("DaubrixImage", Range(1, 7), ".bmp"));
  for (std::uint32_t n = 1; n <= 7; ++n) {
    SCOPED_TRACE(n);
    const Bytes written = fixture::ReadFile(Out("DaubrixImage" + std::to_string(n) + ".bmp"));
    // 82998 is 14 + 40 bytes of headers, 256 colours of 4 bytes and 320 x 256 pixels of one byte:
    // 1078 + 81920.
    EXPECT_EQ(written.size(), 82998u);
    // Files are numbered from 1, ViewerBitmap counts from 0.
    EXPECT_EQ(written, ViewerBitmap(database, n - 1));
  }
}

TEST_F(DxrExportTest, PngShowsTheBitmapsColoursExactlyWithOnlyTheColoursUsed) {
  // Pictures of 1, 2, 4, 16, 63 and 256 colours: 1, 2, 4 and 8 bits a pixel.
  Bytes two = fixture::SolidPicture(5);
  // The pattern is a buffer of the right size here; the loop below overwrites all its pixels.
  Bytes four = fixture::PatternPicture(0);
  Bytes sixteen = fixture::PatternPicture(0);
  for (std::size_t i = 0; i < two.size(); ++i) {
    // Blocks 3 pixels wide that swap colour on every row: at row 0, x = 0 to 2 give 240 and x = 3
    // to 5 give 5.
    two[i] = (i / 320 + i % 320 / 3) % 2 ? 5 : 240;
    // Four upright bands 80 pixels wide with the indices 0, 20, 40 and 60; x = 100 falls in the
    // second and gets 20.
    four[i] = static_cast<std::uint8_t>(i % 320 / 80 * 20);
    // Tiles of 20 by 16 pixels whose index is column plus row, modulo 16. At x = 310 in row 20
    // that is (1 + 15) % 16 = 0.
    sixteen[i] = static_cast<std::uint8_t>((i / 320 / 16 + i % 320 / 20) % 16);
  }
  DatabaseBuilder builder;
  for (const Bytes& picture :
       {fixture::SolidPicture(125), two, four, sixteen, fixture::PatternPicture(1), NoisePicture(2),
        fixture::PatternPicture(9)}) {
    builder.AddPicture(picture);
  }
  Bytes file = builder.Build();
  file.resize(file.size() - 30000);  // the last picture is cut short: black at the bottom
  const std::string database = dir.Write("db.pdb", file);
  // Both formats are made from the same database, so that the bitmaps can serve as the reference
  // for the PNG files.
  ASSERT_EQ(Run({"-q", "-o", Out("png"), database}).status, 1);  // the last is cut short
  ASSERT_EQ(Run({"-q", "-f", "bmp", "-o", Out("bmp"), database}).status, 1);
  const bool magick = pngcheck::HaveMagick();
  // The smallest depth that holds the colours of each picture in turn: up to 2 colours fit 1 bit,
  // 4 fit 2, 16 fit 4, and more need 8.
  const int depths[] = {1, 1, 2, 4, 8, 8, 8};
  for (int n = 1; n <= 7; ++n) {
    SCOPED_TRACE(n);
    const std::string png = Out("png/DaubrixImage" + std::to_string(n) + ".png");
    const Bytes bytes = fixture::ReadFile(png);
    const pngcheck::Header header = pngcheck::ReadHeader(bytes);
    // An exact list, so an added text or time chunk would fail here as well.
    EXPECT_EQ(header.chunks, (std::vector<std::string>{"IHDR", "PLTE", "IDAT", "IEND"}));
    // Colour type 3 is the indexed kind, whose pixels are places in PLTE.
    EXPECT_EQ(header.colourType, 3);
    EXPECT_EQ(header.depth, depths[n - 1]);
    // What the BMP shows, from its bytes and the Palm colours; each colour once in the table.
    const Bytes bitmap = fixture::ReadFile(Out("bmp/DaubrixImage" + std::to_string(n) + ".bmp"));
    Bytes expected;
    std::set<std::uint32_t> colours;
    for (int y = 0; y < 256; ++y) {
      for (int x = 0; x < 320; ++x) {
        // Bitmap rows are stored bottom row first, so picture row y is stored row 255 - y. The top
        // left pixel is found at 1078 + 255 * 320 = 82678.
        const PaletteEntry& c =
            g_palmPalette[bitmap[kBitmapHeaderBytes + static_cast<std::size_t>(255 - y) * 320 + x]];
        expected.insert(expected.end(), {c.red, c.green, c.blue});
        // Packs a colour into one number, red highest, so that two indices with the same colour
        // count once.
        colours.insert(static_cast<std::uint32_t>(c.red) << 16 | c.green << 8 | c.blue);
      }
    }
    std::set<std::uint32_t> table;
    for (std::size_t k = 0; k + 2 < header.plte.size(); k += 3) {
      table.insert(static_cast<std::uint32_t>(header.plte[k]) << 16 | header.plte[k + 1] << 8 |
                   header.plte[k + 2]);
    }
    EXPECT_EQ(table, colours);
    // The sets above being equal shows that no colour is absent or unused; the size on top of that
    // shows that none is listed twice.
    EXPECT_EQ(header.plte.size(), 3 * colours.size());
    // Several decoders read the same file, so a PNG that one of them merely tolerates does not
    // pass. ImageMagick joins in where it is installed.
    EXPECT_EQ(pngcheck::SpngRgb(bytes), expected) << "libspng";
    EXPECT_EQ(pngcheck::QtRgb(bytes), expected) << "Qt";
    if (magick) {
      EXPECT_EQ(pngcheck::MagickRgb(png), expected) << "ImageMagick";
    }
    // Qt's own reading of the BMP agrees.
    const QImage fromPng(QString::fromStdString(png));
    const QImage fromBmp(
        QString::fromStdString(Out("bmp/DaubrixImage" + std::to_string(n) + ".bmp")));
    ASSERT_EQ(fromPng.size(), QSize(320, 256));
    // Both are turned into the same format first: the two images may be stored at different
    // depths, and the shown colours are what has to agree.
    EXPECT_EQ(fromPng.convertToFormat(QImage::Format_RGB32),
              fromBmp.convertToFormat(QImage::Format_RGB32));
  }
  // The picture cut short by the end of the file is black (pixel 255) at the bottom.
  const QImage cut(QString::fromStdString(Out("png/DaubrixImage7.png")));
  const PaletteEntry& top = g_palmPalette[fixture::PatternPicture(9)[0]];
  // The file ends in row 162 of this picture, so row 255 lies wholly in the part that is filled
  // in, while pixel (0, 0) checked below still comes from the file.
  EXPECT_EQ(cut.pixel(0, 255),
            qRgb(g_palmPalette[255].red, g_palmPalette[255].green, g_palmPalette[255].blue));
  EXPECT_EQ(cut.pixel(0, 0), qRgb(top.red, top.green, top.blue));
}

// The outcome must not depend on the number of workers: messages in picture order, the same
// summary, the same files. With eight workers the pictures can finish in any order, so the
// comparison covers how results are put back in order.
TEST_F(DxrExportTest, OneWorkerAndEightGiveTheSameFilesMessagesAndSummary) {
  // Forty pictures; every seventh cannot be read, one because its entry points past 2 GiB.
  DatabaseBuilder builder;
  for (std::uint32_t n = 0; n < 40; ++n) builder.AddPicture(fixture::PatternPicture(n));
  // A picture takes two record entries, so picture index n has entry 2 * n. The loop spoils
  // indices 3, 10, 17, 24, 31 and 38, which are pictures 4 to 39 in steps of 7; 40 - 6 = 34
  // remain.
  for (std::uint32_t n = 3; n < 40; n += 7) builder.Entry(2 * n, 0x80000000u + n);
  const std::string database = dir.Write("db.pdb", builder.Build());
  for (const char* format : {"png", "bmp"}) {
    SCOPED_TRACE(format);
    const std::string one = Out(std::string(format) + "-1");
    const std::string eight = Out(std::string(format) + "-8");
    const Ran a = Run({"-f", format, "-j", "1", "-o", one, database});
    const Ran b = Run({"-f", format, "-j", "8", "-o", eight, database});
    EXPECT_EQ(a.status, 1);
    EXPECT_EQ(b.status, 1);
    std::string expected;
    for (int n = 4; n <= 40; n += 7) {
      expected += "dxr-export: " + database + ": picture " + std::to_string(n) +
                  " cannot be read: its record entry points 2 GiB or more into the file\n";
    }
    // The summary repeats the first failure by picture number, not the first one that some worker
    // ran into.
    auto summary = [&](const std::string& folder) {
      return "dxr-export: 34 of 40 pictures written to " + folder +
             "; 6 could not be, the first: " + database +
             ": picture 4 cannot be read: its record entry points 2 GiB or more into the file\n";
    };
    EXPECT_EQ(a.err, expected + summary(one));
    EXPECT_EQ(b.err, expected + summary(eight));
    const std::set<std::string> names = Listing(one);
    EXPECT_EQ(names.size(), 34u);
    EXPECT_EQ(Listing(eight), names);
    for (const std::string& name : names) {
      // Matching names are not enough: the contents must not depend on the worker count either.
      EXPECT_EQ(fixture::ReadFile(one + "/" + name), fixture::ReadFile(eight + "/" + name)) << name;
    }
  }
}

TEST_F(DxrExportTest, ListTellsWhichPicturesRead) {
  DatabaseBuilder builder;
  builder.AddPicture(fixture::PatternPicture(1));
  builder.AddPicture(fixture::PatternPicture(2));
  builder.AddPicture(fixture::PatternPicture(3));
  builder.AddPicture(fixture::PatternPicture(4));
  // Entry 2 belongs to picture 2, and 0xC0000000 is 3 GiB, past what an entry may point to.
  builder.Entry(2, 0xC0000000u);
  Bytes file = builder.Build();
  // The pictures lie one after another, so the missing 1000 bytes are the end of picture 4.
  file.resize(file.size() - 1000);
  const std::string database = dir.Write("db.pdb", file);
  // The header line first, of the whole database whatever --pictures chooses.
  const std::string head =
      database +
      "\t4 pictures\tcreated never\tmodified never\tbacked up never"
      "\tname DaubrixProImagesHR\tdamaged: 1 of 4 do not read, 1 is cut short\n";
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out;
  };
  // The status follows the chosen pictures: 3 and 1 read, so the run gives 0 though the head line
  // still calls the database damaged. They are listed by number and not in the order asked for,
  // and "-lp" checks that short options can be joined.
  const Case cases[] = {
      {{"--list"},
       1,
       head +
           "4 pictures\n1 reads\n2 does not read: its record entry points 2 GiB or more into the "
           "file\n3 reads\n"
           "4 reads, cut short: its last 1000 bytes are past the end of the file and show black\n"},
      {{"-l", "-p", "3,1"}, 0, head + "4 pictures\n1 reads\n3 reads\n"},
      {{"-lp", "2"},
       1,
       head + "4 pictures\n2 does not read: its record entry points 2 GiB or more into the file\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    // An output folder is passed on purpose, to show that listing does not create it.
    args.push_back("-o");
    args.push_back(Out());
    args.push_back(database);
    SCOPED_TRACE(c.args[0]);
    const Ran ran = Run(args);
    EXPECT_EQ(ran.status, c.status);
    EXPECT_EQ(ran.out, c.out);
    EXPECT_EQ(ran.err, "");
    EXPECT_FALSE(fixture::FileExists(Out())) << "--list writes nothing";
  }
  // A database without pictures lists as such.
  const std::string empty = dir.Write("empty.pdb", DatabaseBuilder().RecordCount(1).Build());
  const Ran listed = Run({"-l", empty});
  EXPECT_EQ(listed.status, 0);
  EXPECT_EQ(listed.out, empty +
                            "\t0 pictures\tcreated never\tmodified never\tbacked up never"
                            "\tname DaubrixProImagesHR\n0 pictures\n");
}

TEST_F(DxrExportTest, NamesAndPicturesChooseTheFiles) {
  DatabaseBuilder builder;
  for (std::uint32_t n = 0; n < 14; ++n) builder.AddPicture(fixture::PatternPicture(n));
  const std::string database = dir.Write("db.pdb", builder.Build());
  struct Case {
    std::vector<std::string> args;
    std::set<std::string> files;
  };
  // What "1,4-7,12-" chooses out of 14 pictures: 1, 4 to 7 and 12 to 14, the open range running to
  // the last picture.
  std::vector<int> mixed = {1};
  for (int n = 4; n <= 7; ++n) mixed.push_back(n);
  for (int n = 12; n <= 14; ++n) mixed.push_back(n);
  // Overlapping ranges give a picture once, and the order of the list does not matter. A base name
  // is taken as it stands: "holiday.bmp" with picture 2 makes holiday.bmp2.bmp. The last rows also
  // cover values joined by "=" or written right behind a short option.
  const Case cases[] = {
      {{}, Names("DaubrixImage", Range(1, 14), ".png")},
      {{"-p", "3"}, {"DaubrixImage3.png"}},
      {{"--pictures=1,4-7,12-"}, Names("DaubrixImage", mixed, ".png")},
      {{"-p", "5-6,1,6-7,14-14"}, Names("DaubrixImage", {1, 5, 6, 7, 14}, ".png")},
      {{"-n", "holiday.bmp", "-p", "2", "-f", "bmp"}, {"holiday.bmp2.bmp"}},
      {{"--name", "x", "--format=bmp", "-p12-"}, Names("x", {12, 13, 14}, ".bmp")},
  };
  int run = 0;
  for (const Case& c : cases) {
    // Neither this folder nor its parents a and b exist yet, so the program has to make the whole
    // chain. The run number keeps the cases apart.
    const std::string folder = Out(std::to_string(run++) + "/a/b");
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"-q", "-o", folder, database});
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const Ran ran = Run(args);
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(ran.err, "");
    EXPECT_EQ(Listing(folder), c.files);
  }
}

TEST_F(DxrExportTest, ExistingFilesAreReplacedOrLeftAlone) {
  const std::string database = dir.Write(
      "db.pdb",
      DatabaseBuilder::Standard({fixture::PatternPicture(1), fixture::PatternPicture(2)}));
  // A clean export for comparison. It lies inside the output folder, which is why "fresh" turns up
  // in the listing at the end.
  ASSERT_EQ(Run({"-q", "-o", Out("fresh"), database}).status, 0);
  // These bytes are no PNG at all: --skip-existing goes by the name being taken, not by what the
  // file holds.
  const Bytes old(500, 7);
  std::filesystem::create_directories(Out());
  dir.Write("out/DaubrixImage2.png", old);

  const Ran skipped = Run({"--skip-existing", "-o", Out(), database});
  EXPECT_EQ(skipped.status, 0);
  // A file left alone is not a failure, so the status is 0, but the summary counts it apart from
  // those written.
  EXPECT_EQ(skipped.err,
            "dxr-export: 1 of 2 pictures written to " + Out() + "; 1 left alone as they exist\n");
  EXPECT_EQ(fixture::ReadFile(Out("DaubrixImage2.png")), old);
  EXPECT_EQ(fixture::ReadFile(Out("DaubrixImage1.png")),
            fixture::ReadFile(Out("fresh/DaubrixImage1.png")));

  const Ran replaced = Run({"-o", Out(), database});
  EXPECT_EQ(replaced.status, 0);
  EXPECT_EQ(replaced.err, "dxr-export: 2 of 2 pictures written to " + Out() + "\n");
  EXPECT_EQ(fixture::ReadFile(Out("DaubrixImage2.png")),
            fixture::ReadFile(Out("fresh/DaubrixImage2.png")));
  // The exact listing also shows that replacing left no temporary file behind.
  EXPECT_EQ(Listing(Out()),
            (std::set<std::string>{"fresh", "DaubrixImage1.png", "DaubrixImage2.png"}));
}

// Each row gives one kind of bad input, the whole message and the status. Bad usage and a database
// that cannot be used give 2; an output folder that fails gives 1. After each run the folder must
// look as it did before.
TEST_F(DxrExportTest, BadInputIsRefusedWithItsCauseAndStatus) {
  const Bytes good = DatabaseBuilder::Standard(
      {fixture::PatternPicture(1), fixture::PatternPicture(2), fixture::PatternPicture(3)});
  const std::string database = dir.Write("db.pdb", good);
  const std::string folder = dir.File("folder");
  std::filesystem::create_directory(folder);
  const std::string fifo = dir.File("fifo");
  // Opening a FIFO for reading waits for a writer, and there is none. A program that opened it in
  // the plain way would hang until the alarm ended it.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  // Root could read this file in spite of its mode, so the row that uses it runs without root.
  const std::string locked = dir.Write("locked.pdb", good);
  ::chmod(locked.c_str(), 0);
  const std::string aFile = dir.Write("a-file", {1});
  const std::string readOnly = dir.File("read-only");
  std::filesystem::create_directory(readOnly);
  ::chmod(readOnly.c_str(), 0555);
  ::chmod(dir.Path().c_str(), 0755);  // for the cases run without root

  // `asNobody` defaults to false, so just the rows that depend on permissions say so.
  struct Case {
    const char* what;
    std::vector<std::string> args;
    int status;
    std::string err;
    bool asNobody = false;
  };
  const std::string at = "dxr-export: ";
  const std::string help = " (see dxr-export --help)\n";
  // The files named inside the rows are written while this table is built, before the first run.
  // The 77-byte file is one byte short of the 78-byte header.
  const Case cases[] = {
      {"missing",
       {dir.File("none.pdb")},
       2,
       at + dir.File("none.pdb") + ": cannot be opened: no such file or directory\n"},
      {"no read access",
       {locked},
       2,
       at + locked + ": cannot be opened: permission denied\n",
       true},
      {"a folder", {folder}, 2, at + folder + ": is a folder, not a database file\n"},
      {"a FIFO", {fifo}, 2, at + fifo + ": is a FIFO, not a database file\n"},
      {"a device", {"/dev/null"}, 2, at + "/dev/null: is a device, not a database file\n"},
      {"cut in its header",
       {dir.Write("short.pdb", DatabaseBuilder().RecordCount(4).TruncateTo(77).Build())},
       2,
       at + dir.File("short.pdb") + ": is too short: it ends inside the database header\n"},
      {"a count of 0",
       {dir.Write("zero.pdb", DatabaseBuilder().RecordCount(0).Build())},
       2,
       at + dir.File("zero.pdb") + ": holds no pictures\n"},
      {"one record",
       {dir.Write("one.pdb", DatabaseBuilder().RecordCount(1).Build())},
       2,
       at + dir.File("one.pdb") + ": holds no pictures\n"},
      {"a list that is not one",
       {"-p", "1,x", database},
       2,
       at + "--pictures 1,x: 'x' is not a picture number or range" + help},
      {"an empty list",
       {"--pictures=", database},
       2,
       at + "--pictures '': the list is empty" + help},
      {"an empty item",
       {"-p", "1,,2", database},
       2,
       at + "--pictures 1,,2: an empty item in the list" + help},
      {"a trailing comma",
       {"-p", "1,", database},
       2,
       at + "--pictures 1,: an empty item in the list" + help},
      {"picture 0",
       {"-p", "0-2", database},
       2,
       at + "--pictures 0-2: there is no picture 0: pictures are numbered from 1" + help},
      {"reversed",
       {"-p", "3-2", database},
       2,
       at + "--pictures 3-2: the range 3-2 runs backwards" + help},
      {"past the end",
       {"-p", "1,4", database},
       2,
       at + "--pictures 1,4: picture 4 is past the end: the database holds 3 pictures" + help},
      {"open range past the end",
       {"-p", "4-", database},
       2,
       at + "--pictures 4-: picture 4 is past the end: the database holds 3 pictures" + help},
      {"huge",
       {"-p", "2-99999999999999999999", database},
       2,
       at +
           "--pictures 2-99999999999999999999: picture 99999999999999999999 is past the end: the "
           "database holds 3 pictures" +
           help},
      {"an unknown option", {"--colour", database}, 2, at + "unknown option --colour" + help},
      {"an unknown short option", {"-x", database}, 2, at + "unknown option -x" + help},
      {"no database", {"-f", "bmp"}, 2, at + "no DATABASE given" + help},
      {"two databases to list",
       {"-l", database, database},
       2,
       at + "one DATABASE only; '" + database + "' is one too many" + help},
      {"an unknown format",
       {"-f", "gif", database},
       2,
       at + "unknown format 'gif' (png or bmp)" + help},
      {"no value", {database, "-o"}, 2, at + "option -o needs a value" + help},
      {"no jobs",
       {"-j", "0", database},
       2,
       at + "the number of jobs '0' is not a whole number from 1 to 1024" + help},
      {"jobs not a number",
       {"--jobs=many", database},
       2,
       at + "the number of jobs 'many' is not a whole number from 1 to 1024" + help},
      {"a base name with a folder",
       {"-n", "a/b", database},
       2,
       at + "the base name 'a/b' must not contain a slash (use --output for the folder)" + help},
      {"a flag with a value",
       {"--list=yes", database},
       2,
       at + "option --list takes no value" + help},
      {"an output folder under a file",
       {"-o", aFile + "/sub", database},
       1,
       at + aFile + "/sub: the folder cannot be created: not a directory\n"},
      {"an output folder that cannot be written",
       {"-o", readOnly, database},
       1,
       at + readOnly + ": the folder cannot be written: permission denied\n",
       true},
      {"an output folder that cannot be created",
       {"-o", readOnly + "/new", database},
       1,
       at + readOnly + "/new: the folder cannot be created: permission denied\n",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Taken anew for each row, so a file left by one row is blamed on that row alone.
    const std::set<std::string> before = Listing(dir.Path());
    const Ran ran = c.asNobody ? RunAsNobody(c.args) : Run(c.args);
    EXPECT_EQ(ran.status, c.status);
    EXPECT_EQ(ran.err, c.err);
    EXPECT_EQ(ran.out, "");
    EXPECT_EQ(Listing(dir.Path()), before) << "nothing written";
    EXPECT_EQ(Listing(readOnly), std::set<std::string>{});
  }
  ::chmod(readOnly.c_str(), 0755);
}

TEST_F(DxrExportTest, UnreadablePicturesAreNamedAndTheOthersWritten) {
  // Cut in the record list: the entries of pictures 2 to 4 lie past the end of the file;
  // picture 1 starts at offset 0 and reads the file's own bytes, then black.
  const std::string cutList = dir.Write(
      "cut-list.pdb", DatabaseBuilder().RecordCount(8).Entry(0, 0).TruncateTo(86).Build());
  // Bad entries: past 2 GiB, and past the end of the file (none of its bytes in the file).
  DatabaseBuilder bad;
  bad.AddPicture(fixture::PatternPicture(1))
      .AddPicture(fixture::PatternPicture(2))
      .AddPicture(fixture::PatternPicture(3));
  // The two entries fail different checks. 0xFFFFFFFF, for picture 1, is past 2 GiB; 0x7FFFFFFF,
  // for picture 3, is one byte under 2 GiB and passes that check, but lies beyond the end of this
  // small file.
  bad.Entry(0, 0xFFFFFFFFu).Entry(4, 0x7FFFFFFFu);
  const std::string badEntries = dir.Write("bad-entries.pdb", bad.Build());
  struct Case {
    std::string database;
    std::vector<int> written;
    std::vector<int> unreadable;
    std::vector<std::string> reasons;
  };
  const Case cases[] = {
      {badEntries,
       {2},
       {1, 3},
       {"its record entry points 2 GiB or more into the file", "it lies past the end of the file"}},
  };
  int run = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.database);
    const std::string folder = Out(std::to_string(run++));
    const Ran ran = Run({"-f", "bmp", "-o", folder, c.database});
    EXPECT_EQ(ran.status, 1);
    std::string expected;
    for (std::size_t k = 0; k < c.unreadable.size(); ++k) {
      expected += "dxr-export: " + c.database + ": picture " + std::to_string(c.unreadable[k]) +
                  " cannot be read: " + c.reasons[k] + "\n";
    }
    // Pictures that cannot be read still count in the total, here 1 written of 3.
    const std::size_t total = c.written.size() + c.unreadable.size();
    // The summary ends with the first failure again, so the cause is visible even when many
    // messages came before it.
    expected += "dxr-export: " + std::to_string(c.written.size()) + " of " + std::to_string(total) +
                " pictures written to " + folder + "; " + std::to_string(c.unreadable.size()) +
                " could not be, the first: " + c.database + ": picture " +
                std::to_string(c.unreadable[0]) + " cannot be read: " + c.reasons[0] + "\n";
    EXPECT_EQ(ran.err, expected);
    EXPECT_EQ(Listing(folder), Names("DaubrixImage", c.written, ".bmp"));
    for (const int n : c.written) {
      EXPECT_EQ(fixture::ReadFile(folder + "/DaubrixImage" + std::to_string(n) + ".bmp"),
                ViewerBitmap(c.database, static_cast<std::uint32_t>(n - 1)));
    }
  }
  // A file cut inside its record list holds no picture a database could: the one entry
  // left points into the header. Refused whole, nothing written.
  const Ran ran = Run({"-f", "bmp", "-o", Out("cut"), cutList});
  // 86 bytes are the 78 of the header and a single 8-byte entry, where the header promises 8
  // entries.
  EXPECT_EQ(ran.status, 2);
  EXPECT_EQ(ran.err, "dxr-export: " + cutList +
                         ": is not a picture database (its record list of 8 entries runs past the "
                         "end of the file)\n");
  EXPECT_FALSE(fixture::FileExists(Out("cut")));
}

TEST_F(DxrExportTest, DiskThatFillsStopsAtTheFileThatDidNotFit) {
  // Small PNG files for 1, 2, 4 and 5; picture 3 is noise and does not fit under a
  // 30000-byte file size limit, which fails the write as a full disk does.
  const std::string database = dir.Write(
      "db.pdb", DatabaseBuilder::Standard({fixture::SolidPicture(1), fixture::PatternPicture(2),
                                           NoisePicture(3), fixture::SolidPicture(4),
                                           fixture::SolidPicture(5)}));
  ASSERT_EQ(Run({"-q", "-o", Out("reference"), database}).status, 0);
  // The default action of SIGXFSZ would end the program. An ignored signal stays ignored across
  // exec, so a write past the limit fails with "file too large" instead and the program has to
  // deal with it.
  const ChildSetup limit = [] {
    ::signal(SIGXFSZ, SIG_IGN);
    // The noise picture needs about 80 KB as a PNG because it hardly compresses; the solid and
    // patterned ones stay below the limit.
    const rlimit small{30000, 30000};
    ::setrlimit(RLIMIT_FSIZE, &small);
  };
  for (const char* jobs : {"1", "4"}) {
    SCOPED_TRACE(jobs);
    const std::string folder = Out(std::string("j") + jobs);
    const Ran ran = Run({"-j", jobs, "-o", folder, database}, limit);
    EXPECT_EQ(ran.status, 1);
    const std::string third = folder + "/DaubrixImage3.png";
    const std::string message = "dxr-export: " + third + ": cannot be written: file too large\n";
    // Just the start is compared here: with four workers, pictures 4 and 5 may or may not be done
    // when picture 3 fails, so the counts in the summary vary.
    EXPECT_EQ(ran.err.substr(0, message.size()), message);
    const std::set<std::string> names = Listing(folder);
    EXPECT_EQ(names.count("DaubrixImage1.png"), 1u);
    EXPECT_EQ(names.count("DaubrixImage2.png"), 1u);
    EXPECT_EQ(names.count("DaubrixImage3.png"), 0u) << "nothing half-written";
    for (const std::string& name : names) {
      EXPECT_EQ(name.rfind("DaubrixImage", 0), 0u) << "a temporary file was left: " << name;
      // Whatever was written, by however many workers, must be complete.
      EXPECT_EQ(fixture::ReadFile(folder + "/" + name), fixture::ReadFile(Out("reference/" + name)))
          << name;
    }
    // A single worker goes in order, so pictures 1 and 2 are written and 3, 4 and 5 are not; here
    // the whole output can be foretold.
    if (std::string(jobs) == "1") {
      EXPECT_EQ(names, Names("DaubrixImage", {1, 2}, ".png"));
      EXPECT_EQ(ran.err, message + "dxr-export: 2 of 5 pictures written to " + folder +
                             "; 3 could not be (stopped when the disk filled), the first: " +
                             third + ": cannot be written: file too large\n");
    }
  }
}

TEST_F(DxrExportTest, InterruptLeavesCompleteFilesAndNoTemporaryOnes) {
  // The largest database: 32767 pictures over seven distinct ones.
  constexpr std::uint32_t kRecords = 65535;
  // The header's 78 bytes, 8 for each entry and 2 more: 78 + 524280 + 2 = 524360 is where the
  // first picture starts.
  constexpr std::uint32_t kDataOffset = 78 + 8 * kRecords + 2;
  DatabaseBuilder largest;
  largest.RecordCount(kRecords);
  // Entries share the seven stored pictures: index 7 points at the same bytes as index 0. The
  // export is long enough to be interrupted, while the database stays near 1 MB.
  for (std::uint32_t n = 0; n < kRecords / 2; ++n)
    largest.Entry(2 * n, kDataOffset + (n % 7) * 81920u);
  for (std::uint32_t k = 0; k < 7; ++k)
    largest.Put(kDataOffset + k * 81920u, fixture::PatternPicture(k));
  const std::string database = dir.Write("largest.pdb", largest.Build());
  std::vector<Bytes> expected;
  for (std::uint32_t k = 0; k < 7; ++k) expected.push_back(ViewerBitmap(database, k));

  struct Case {
    int signal;
    bool overExisting;  // replacing goes through temporary files
    int status;         // 256 + the signal: it ended the process
  };
  // SIGHUP, a closed terminal, stops as SIGINT and SIGTERM do; any other signal that ends
  // the process leaves no temporary file either.
  for (const Case c : {Case{SIGINT, false, 130}, Case{SIGTERM, false, 130}, Case{SIGINT, true, 130},
                       Case{SIGHUP, false, 129}, Case{SIGHUP, true, 129},
                       Case{SIGUSR1, true, 256 + SIGUSR1}, Case{SIGPIPE, true, 256 + SIGPIPE}}) {
    SCOPED_TRACE(std::to_string(c.signal) + (c.overExisting ? " over existing files" : ""));
    const std::string folder = Out(std::to_string(c.signal) + (c.overExisting ? "-again" : ""));
    if (c.overExisting) {
      // Fills the folder with the first 3000 files, so that the interrupted run begins by
      // replacing.
      ASSERT_EQ(Run({"-q", "-f", "bmp", "-p", "1-3000", "-o", folder, database}).status, 0);
    }
    const std::size_t already = Listing(folder).size();
    // Start and not Run, because the signal has to arrive while the program is still working.
    const pid_t child = Start({"-f", "bmp", "-j", "3", "-o", folder, database}, io.File("out.txt"),
                              io.File("err.txt"));
    // Signalled once it has got going; far from done.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    if (c.overExisting) {
      // Replaced files wait in temporary files until their batch is named.
      const auto temporary = [&] {
        for (const std::string& name : Listing(folder)) {
          // Files being replaced are first written under names that begin with ".dxr-"; one of
          // them in the listing shows that the program is in the middle of a batch.
          if (name.rfind(".dxr-", 0) == 0) return true;
        }
        return false;
      };
      // The deadline keeps the test from waiting for ever if no temporary file shows up. The short
      // pause makes it likely to catch the files while they exist.
      while (!temporary() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    } else {
      // Fifty files out of 32767 show that the export is running with nearly all of its work
      // ahead.
      while (Listing(folder).size() < 50 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    }
    ::kill(child, c.signal);
    EXPECT_EQ(Wait(child), c.status);
    const std::string err = Text(io.File("err.txt"));
    // A signal the program does not turn into an exit status ends it outright, so a message is
    // expected in the other cases alone.
    if (c.status < 256) {
      EXPECT_NE(err.find("dxr-export: interrupted: "), std::string::npos) << err;
    }
    const std::set<std::string> names = Listing(folder);
    EXPECT_GE(names.size(), std::max<std::size_t>(already, 50));
    // Fewer files than pictures prove that the signal came in time; a finished export would make
    // the other checks empty.
    EXPECT_LT(names.size(), 32767u);
    int incomplete = 0;
    for (const std::string& name : names) {
      ASSERT_EQ(name.rfind("DaubrixImage", 0), 0u) << "a temporary file was left: " << name;
      // "DaubrixImage" has 12 letters, and stoi stops at the dot: DaubrixImage15.bmp gives 15,
      // whose bytes must be those of stored picture (15 - 1) % 7 = 0.
      const int number = std::stoi(name.substr(12));
      // Counted instead of checked one by one, so that a broken run gives one failure and not
      // thousands.
      if (fixture::ReadFile(folder + "/" + name) !=
          expected[static_cast<std::size_t>((number - 1) % 7)])
        ++incomplete;
    }
    EXPECT_EQ(incomplete, 0);
  }
}

TEST_F(DxrExportTest, ProgressBarOnlyOnATerminal) {
  DatabaseBuilder builder;
  for (std::uint32_t n = 0; n < 7; ++n) builder.AddPicture(fixture::PatternPicture(n));
  // Raises the count to 6000 pictures. Those after the first seven get entries that point back at
  // the stored seven, which keeps the file small and the run long enough for a bar to be drawn.
  builder.RecordCount(2 * 6000);
  for (std::uint32_t n = 7; n < 6000; ++n)
    builder.Entry(2 * n, 78 + 8 * 12000 + 2 + (n % 7) * 81920u);
  const std::string database = dir.Write("db.pdb", builder.Build());

  const Ran plain = Run({"-j", "1", "-o", Out("plain"), database});
  EXPECT_EQ(plain.status, 0);
  // With stderr going to a file, the summary must be the whole output, without a trace of the bar.
  EXPECT_EQ(plain.err, "dxr-export: 6000 of 6000 pictures written to " + Out("plain") + "\n");

  int master = -1;
  int slave = -1;
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  // The child puts this end of the terminal over stderr, after Start has set up the usual files;
  // stdout still goes to its file.
  const int terminal = slave;
  const pid_t child = Start({"-j", "1", "-o", Out("tty"), database}, io.File("out.txt"),
                            io.File("err.txt"), [terminal] { ::dup2(terminal, 2); });
  ::close(slave);
  std::string shown;
  char buffer[4096];
  // The terminal is read before the child is waited for, since a full terminal buffer would stop
  // the child. The parent closed its own slave end above, so when the child exits the read returns
  // 0 or an error, and the loop ends.
  for (ssize_t n; (n = ::read(master, buffer, sizeof buffer)) > 0;)
    shown.append(buffer, static_cast<std::size_t>(n));
  ::close(master);
  EXPECT_EQ(Wait(child), 0);
  EXPECT_NE(shown.find("/6000"), std::string::npos) << shown;
  EXPECT_NE(shown.find("/s"), std::string::npos);
  EXPECT_NE(shown.find(" left"), std::string::npos);
  // "\r" goes back to the start of the line and "\x1b[K" erases it, so no rest of the bar stays
  // beside the summary.
  EXPECT_NE(shown.find("\r\x1b[Kdxr-export: 6000 of 6000 pictures written to " + Out("tty")),
            std::string::npos)
      << "the bar is cleared before the summary";
  EXPECT_EQ(Text(io.File("out.txt")), "");

  const Ran quiet = Run({"-q", "-o", Out("quiet"), database});
  EXPECT_EQ(quiet.err, "");
}

TEST_F(DxrExportTest, ThumbnailIsTheFirstReadablePictureScaledToFit) {
  // Picture 1 cannot be read; picture 2 is red on top, blue at the bottom.
  Bytes two = fixture::SolidPicture(125);
  // Row 128 is the middle: rows 0 to 127 keep index 125, which shows red, and the rest get 95,
  // which shows blue.
  std::fill(two.begin() + 128 * 320, two.end(), 95);
  DatabaseBuilder builder;
  builder.AddPicture(fixture::PatternPicture(1)).AddPicture(two);
  builder.Entry(0, 0x90000000u);
  const std::string database = dir.Write("db.pdb", builder.Build());
  struct Case {
    std::string size;
    int width;
    int height;
  };
  // The longer side is fitted to the size and the other follows: 256 * 128 / 320 = 102.4 gives
  // 102, and 204.8 gives 205. Size 512 does not enlarge the picture, and size 1 still gives one
  // whole pixel.
  for (const Case& c : {Case{"128", 128, 102}, Case{"256", 256, 205}, Case{"320", 320, 256},
                        Case{"512", 320, 256}, Case{"1", 1, 1}}) {
    SCOPED_TRACE(c.size);
    const std::string out = dir.File("thumb" + c.size + ".png");
    const Ran ran = Run({"--thumbnail", c.size, database, out});
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(ran.err, "");
    // Red, blue and the seam's blends: few enough colours for a colour table.
    EXPECT_EQ(Chunks(fixture::ReadFile(out)),
              (std::vector<std::string>{"IHDR", "PLTE", "IDAT", "IEND"}));
    const QImage image(QString::fromStdString(out));
    ASSERT_EQ(image.size(), QSize(c.width, c.height));
    // At 1 by 1 the single pixel blends both halves, so neither pure colour can be expected.
    if (c.height > 1) {
      EXPECT_EQ(image.pixel(0, 0), qRgb(0xFF, 0, 0));
      EXPECT_EQ(image.pixel(c.width - 1, c.height - 1), qRgb(0, 0, 0xFF));
    }
    // Smooth: the rows where red meets blue are mixed where the seam falls inside a row.
    if (c.height == 205) {
      // With 205 rows for 256, one row covers about 1.249 source rows. Row 102 runs from about
      // 127.4 to 128.6 and so contains the seam at 128; picking the nearest row would give pure
      // red or blue.
      const QRgb seam = image.pixel(10, 102);
      EXPECT_GT(qRed(seam), 0);
      EXPECT_GT(qBlue(seam), 0);
    }
  }

  struct Bad {
    const char* what;
    std::string database;
    std::vector<std::string> args;
    int status;
    std::string err;
  };
  DatabaseBuilder none;
  none.AddPicture(fixture::PatternPicture(1)).Entry(0, 0x80000000u);
  const std::string unreadable = dir.Write("none.pdb", none.Build());
  const std::string out = dir.File("bad.png");
  // A database that cannot be opened gives 1 here, while the export of such a file gives 2; status
  // 2 is left for wrong usage.
  const Bad bad[] = {
      {"no picture reads",
       unreadable,
       {"--thumbnail", "128", unreadable, out},
       1,
       "dxr-export: " + unreadable + ": no picture reads\n"},
      {"missing",
       "",
       {"--thumbnail", "128", dir.File("missing.pdb"), out},
       1,
       "dxr-export: " + dir.File("missing.pdb") +
           ": cannot be opened: no such file or directory\n"},
      {"size 0",
       "",
       {"--thumbnail", "0", database, out},
       2,
       "dxr-export: the thumbnail size '0' is not a whole number from 1 to 100000 (see dxr-export "
       "--help)\n"},
      {"no output",
       "",
       {"--thumbnail", "128", database},
       2,
       "dxr-export: --thumbnail needs SIZE, a DATABASE and an OUT.png file (see dxr-export "
       "--help)\n"},
      {"with a format",
       "",
       {"--thumbnail", "128", "-f", "bmp", database, out},
       2,
       "dxr-export: --thumbnail takes no other options than --quiet (see dxr-export --help)\n"},
  };
  for (const Bad& c : bad) {
    SCOPED_TRACE(c.what);
    const Ran ran = Run(c.args);
    EXPECT_EQ(ran.status, c.status);
    EXPECT_EQ(ran.err, c.err);
    // All rows name the same output file or none, so it must not exist after any of them.
    EXPECT_FALSE(fixture::FileExists(out));
  }
}

TEST_F(DxrExportTest, HelpAndVersion) {
  const Ran help = Run({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  // rfind with position 0 looks at the start alone, so this asks whether the text begins with the
  // usage line.
  EXPECT_EQ(help.out.rfind("Usage: dxr-export [OPTION]... DATABASE...\n", 0), 0u);
  for (const char* line : {"  130  interrupted\n",
                           "  2    usage error, or the database cannot be opened or read at all\n",
                           "  -j, --jobs N"}) {
    EXPECT_NE(help.out.find(line), std::string::npos) << line;
  }
  const Ran version = Run({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "dxr-export (DXR Reader) " DXR_PROJECT_VERSION "\n");

  // Output that is lost is an error, as for any command-line tool: one line, status 1.
  struct Lost {
    const char* what;
    ChildSetup setup;
    const char* why;
  };
  // These set-ups run after Start has pointed stdout at a file, and so take its place.
  const Lost losts[] = {
      {"a full disk",
       [] {
         // /dev/full can be opened like any file, but a write to it fails with "no space left on
         // device".
         const int full = ::open("/dev/full", O_WRONLY);
         if (full >= 0) ::dup2(full, 1);
       },
       "no space left on device"},
      {"a closed standard output", [] { ::close(1); }, "bad file descriptor"},
  };
  for (const Lost& lost : losts) {
    for (const char* option : {"--help", "--version"}) {
      SCOPED_TRACE(std::string(lost.what) + " " + option);
      const Ran ran = Run({option}, lost.setup);
      EXPECT_EQ(ran.status, 1);
      EXPECT_EQ(ran.err,
                std::string("dxr-export: standard output: cannot be written: ") + lost.why + "\n");
    }
  }
}

// Repeats one export under ever larger memory limits. At every limit where the program can run at
// all, it must end with status 1 and a summary that adds up, either short of memory or with the
// normal result.
TEST_F(DxrExportTest, ATightAddressSpaceEndsWithTheOutOfMemorySummaryNeverAnAbort) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer's runtime needs far more address space than is given here";
#else
  // As many pictures as a database holds: the first in the file, the others past its end
  // (those from 2 GiB on with an entry that cannot be sought), so that all but the first
  // fail at once, and only the memory kept for every picture's result grows with them.
  constexpr std::uint32_t kPictures = 32767;
  DatabaseBuilder builder;
  builder.AddPicture(fixture::PatternPicture(1)).RecordCount(2 * kPictures);
  // The size of the file: 78 + 524272 + 2 for header and list, and 81920 for the one stored
  // picture, 606272 in all. Picture 2 starts exactly there, so not one of its bytes is in the
  // file.
  const std::uint32_t end = 78 + 8 * 2 * kPictures + 2 + 81920;
  for (std::uint32_t n = 1; n < kPictures; ++n) builder.Entry(2 * n, end + (n - 1) * 81920u);
  const std::string database = dir.Write("db.pdb", builder.Build());
  const std::string total = std::to_string(kPictures);
  const std::string summary = "dxr-export: 1 of " + total + " pictures written to " + Out() + "; " +
                              std::to_string(kPictures - 1) +
                              " could not be, the first: " + database +
                              ": picture 2 cannot be read: it lies past the end of the file\n";
  // Finds the newline before the closing one: in "a\nb\n" the search starts at index 2, meets the
  // newline at 1 and returns "b\n". A text with a single line comes back whole.
  auto lastLine = [](const std::string& text) {
    const std::size_t last =
        text.size() < 2 ? std::string::npos : text.rfind('\n', text.size() - 2);
    return text.substr(last == std::string::npos ? 0 : last + 1);
  };
  // Without a limit the run must already give the summary that the search below waits for.
  ASSERT_EQ(lastLine(Run({"-f", "bmp", "-o", Out(), database}).err), summary);

  // From a limit under which the program cannot run at all, up in steps of 128 KiB to one
  // under which the export ends as it does with memory enough.
  int tried = 0;
  bool enough = false;
  // Goes from 4 MiB to at most 64 MiB, since the limit at which things start to work depends on
  // the machine's libraries.
  for (rlim_t kib = 4096; kib <= 64 * 1024 && !enough; kib += 128) {
    const ChildSetup limit = [kib] {
      const rlimit little{kib * 1024, kib * 1024};
      ::setrlimit(RLIMIT_AS, &little);
    };
    // A limit under which not even one picture can be exported leaves the program no room
    // to run at all (not even for the exception that would say so).
    const std::string probe = dir.File("probe");
    // The probe exports a single picture. Limits at which even that fails are passed over and do
    // not count as tried.
    if (Run({"-q", "-f", "bmp", "-p", "1", "-o", probe, database}, limit).status != 0) continue;
    std::filesystem::remove_all(probe);
    SCOPED_TRACE(std::to_string(kib) + " KiB");
    // Without this, files of an earlier limit would be counted as written by this one.
    std::filesystem::remove_all(Out());
    const Ran ran = Run({"-f", "bmp", "-o", Out(), database}, limit);
    ++tried;
    // 256 and above means a signal: an abort, signal 6, would show as 262.
    ASSERT_LT(ran.status, 256) << "ended by signal " << ran.status - 256 << ": "
                               << lastLine(ran.err);
    ASSERT_EQ(ran.status, 1) << lastLine(ran.err);
    const std::string line = lastLine(ran.err);
    // The normal summary means that memory was sufficient; larger limits would show nothing new.
    if (line == summary) {
      enough = true;
      break;
    }
    // Short of memory: the summary counts what was written and says why the rest was not.
    const std::size_t written = fixture::FileExists(Out()) ? Listing(Out()).size() : 0;
    const std::string head = "dxr-export: " + std::to_string(written) + " of " + total +
                             " pictures written to " + Out() + "; " +
                             std::to_string(kPictures - written) + " could not be, the first: ";
    EXPECT_EQ(line.rfind(head, 0), 0u) << line;
    EXPECT_NE(ran.err.find("out of memory"), std::string::npos) << line;
  }
  // Guards against a loop that passes because it checked nothing.
  EXPECT_GT(tried, 0) << "the program never ran";
  EXPECT_TRUE(enough) << "the export never got the memory it needs";
#endif
}

TEST_F(DxrExportTest, AWriteThatFailsSaysTheSystemsCause) {
  const std::string database = dir.Write(
      "db.pdb", DatabaseBuilder::Standard({fixture::PatternPicture(1), fixture::SolidPicture(2)}));
  // A folder where a picture's file goes: that one fails, the other is written.
  ASSERT_EQ(::mkdir(Out().c_str(), 0755), 0);
  // A folder cannot be replaced by a file, so picture 1 fails while picture 2 must still be
  // written: this error, unlike a full disk, does not stop the run.
  ASSERT_EQ(::mkdir(Out("DaubrixImage1.png").c_str(), 0755), 0);
  const Ran folder = Run({"-q", "-o", Out(), database});
  EXPECT_EQ(folder.status, 1);
  EXPECT_EQ(folder.err,
            "dxr-export: " + Out("DaubrixImage1.png") + ": cannot be written: is a folder\n");
  EXPECT_TRUE(fixture::FileExists(Out("DaubrixImage2.png")));
  const Ran thumbnail = Run({"--thumbnail", "64", database, Out("DaubrixImage1.png")});
  EXPECT_EQ(thumbnail.status, 1);
  EXPECT_EQ(thumbnail.err,
            "dxr-export: " + Out("DaubrixImage1.png") + ": cannot be written: is a folder\n");

  // A file system mounted read-only.
  const std::string readOnly = dir.File("ro");
  ASSERT_EQ(::mkdir(readOnly.c_str(), 0755), 0);
  // Mounted over the folder and kept for the rest of the test. Where mounting is not permitted the
  // test is skipped here, after the checks above have run.
  const fixture::Tmpfs disk(readOnly, "size=1m", MS_RDONLY);
  if (!disk.Mounted()) {
    GTEST_SKIP() << "mounting a read-only file system needs root: " << std::strerror(disk.Error());
  }
  const Ran small = Run({"--thumbnail", "64", database, readOnly + "/t.png"});
  EXPECT_EQ(small.status, 1);
  EXPECT_EQ(small.err,
            "dxr-export: " + readOnly + "/t.png: cannot be written: read-only file system\n");
  // Quiet mode drops the summary but not the errors; the start of the output is compared with the
  // folder's own message.
  const Ran all = Run({"-q", "-p", "2", "-o", readOnly, database});
  EXPECT_EQ(all.status, 1);
  EXPECT_EQ(
      all.err.rfind(
          "dxr-export: " + readOnly + ": the folder cannot be written: read-only file system\n", 0),
      0u)
      << all.err;
  EXPECT_EQ(Listing(readOnly), std::set<std::string>{});
}

TEST_F(DxrExportTest, InstallsCommandManPageAndThumbnailer) {
  const std::string prefix = dir.File("prefix");
  // Installs into a temporary prefix, so nothing on the machine itself is changed.
  const std::string command = "cmake --install '" DXR_BUILD_DIR "' --prefix '" + prefix + "' >'" +
                              io.File("install.txt") + "' 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << Text(io.File("install.txt"));
  EXPECT_EQ(::access((prefix + "/bin/dxr-export").c_str(), X_OK), 0);
  // The page is installed compressed.
  const std::string packed = prefix + "/share/man/man1/dxr-export.1.gz";
  const std::string man = io.File("dxr-export.1");
  ASSERT_EQ(std::system(("gzip -dc '" + packed + "' >'" + man + "'").c_str()), 0);
  // Template fields are written between "@" signs, so one that remained unfilled would show up
  // here.
  EXPECT_EQ(Text(man).find("@"), std::string::npos) << "a template field was left";
  EXPECT_NE(Text(man).find("DXR Reader " DXR_PROJECT_VERSION), std::string::npos);
  // groff reads the page without a warning.
  const std::string check = "groff -man -ww -z '" + man + "' >'" + io.File("groff.txt") + "' 2>&1";
  EXPECT_EQ(std::system(check.c_str()), 0);
  EXPECT_EQ(Text(io.File("groff.txt")), "");
  // The desktop puts the size, the input file and the output file in place of %s, %i and %o, in
  // the order that --thumbnail expects.
  EXPECT_EQ(Text(prefix + "/share/thumbnailers/example.daubrix.DXRReader.thumbnailer"),
            "[Thumbnailer Entry]\nTryExec=dxr-export\nExec=dxr-export --thumbnail %s %i %o\n"
            "MimeType=application/x-daubrix-pro-images;\n");
}

// Puts links where pictures 1 and 2 should go, one to a real file and one to a path that does not
// exist. Writing through them would change the first file or create the second, so both are
// checked in either mode.
TEST_F(DxrExportTest, LinksAtOutputNamesAreReplacedNeverFollowed) {
  const std::string database = dir.Write(
      "db.pdb", DatabaseBuilder::Standard({fixture::PatternPicture(1), fixture::PatternPicture(2),
                                           fixture::PatternPicture(3)}));
  ASSERT_EQ(Run({"-q", "-o", Out("reference"), database}).status, 0);
  const Bytes victim(25, 0x77);
  for (const bool skip : {false, true}) {
    SCOPED_TRACE(skip ? "--skip-existing" : "replacing");
    const std::string folder = Out(skip ? "skip" : "replace");
    std::filesystem::create_directories(folder);
    const std::string target = dir.Write(std::string("victim-") + (skip ? "s" : "r"), victim);
    const std::string nowhere = dir.File(std::string("created-") + (skip ? "s" : "r"));
    ASSERT_EQ(::symlink(target.c_str(), (folder + "/DaubrixImage1.png").c_str()), 0);
    ASSERT_EQ(::symlink(nowhere.c_str(), (folder + "/DaubrixImage2.png").c_str()), 0);
    std::vector<std::string> args = {"-o", folder, database};
    if (skip) args.insert(args.begin(), "--skip-existing");
    const Ran ran = Run(args);
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(fixture::ReadFile(target), victim) << "the link's target is untouched";
    EXPECT_FALSE(fixture::FileExists(nowhere)) << "a dangling link creates nothing";
    EXPECT_EQ(Listing(folder), Names("DaubrixImage", {1, 2, 3}, ".png"));
    // A link counts as an existing file even if it leads nowhere, so with --skip-existing both are
    // left and picture 3 alone is written.
    if (skip) {
      EXPECT_EQ(ran.err, "dxr-export: 1 of 3 pictures written to " + folder +
                             "; 2 left alone as they exist\n");
      struct stat info {};
      // lstat looks at the link itself; stat would follow it and report on the target.
      ASSERT_EQ(::lstat((folder + "/DaubrixImage1.png").c_str(), &info), 0);
      EXPECT_TRUE(S_ISLNK(info.st_mode));
    } else {
      EXPECT_EQ(ran.err, "dxr-export: 3 of 3 pictures written to " + folder + "\n");
      for (const int n : {1, 2, 3}) {
        const std::string name = "/DaubrixImage" + std::to_string(n) + ".png";
        struct stat info {};
        ASSERT_EQ(::lstat((folder + name).c_str(), &info), 0);
        // Replacing puts a regular file in the link's place, with the same bytes as a plain
        // export.
        EXPECT_TRUE(S_ISREG(info.st_mode)) << name;
        EXPECT_EQ(fixture::ReadFile(folder + name), fixture::ReadFile(Out("reference") + name));
      }
    }
  }
}

TEST_F(DxrExportTest, SkipExistingNeverWritesThroughALinkPlantedMeanwhile) {
  // While dxr-export runs, a link to a victim is planted at the first name that is still
  // free: the one being exported right then, after it was found free. Whatever the
  // timing, the victim is never written.
  DatabaseBuilder builder;
  for (std::uint32_t n = 0; n < 7; ++n) builder.AddPicture(fixture::PatternPicture(n));
  // 3000 pictures over seven stored ones keep the program busy long enough for the planter to run
  // beside it.
  builder.RecordCount(2 * 3000);
  for (std::uint32_t n = 7; n < 3000; ++n)
    builder.Entry(2 * n, 78 + 8 * 6000 + 2 + (n % 7) * 81920u);
  const std::string database = dir.Write("db.pdb", builder.Build());
  const Bytes victim(33, 0x66);
  const std::string target = dir.Write("victim", victim);
  const std::string folder = Out();
  std::filesystem::create_directories(folder);
  // The race falls out differently each time, so it is run three times.
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    std::atomic<bool> done{false};
    std::thread planter([&] {
      // `n` moves on only when the name exists. After a link is planted the same name is looked at
      // again, found, and passed; a name the program took first is passed in the same way.
      for (std::uint32_t n = 1; n <= 3000 && !done.load();) {
        const std::string name = folder + "/DaubrixImage" + std::to_string(n) + ".png";
        struct stat info {};
        if (::lstat(name.c_str(), &info) == 0) {
          ++n;  // written, or our link: on to the next name
        } else {
          ::symlink(target.c_str(), name.c_str());
        }
      }
    });
    const Ran ran = Run({"--skip-existing", "-j", "4", "-o", folder, database});
    // The planter is stopped and joined before anything is checked, so the folder no longer
    // changes and the names it refers to are still alive.
    done.store(true);
    planter.join();
    // Finding a name taken in the meantime is no error when existing files are to be skipped.
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(fixture::ReadFile(target), victim);
    for (const std::string& name : Listing(folder)) {
      struct stat info {};
      ASSERT_EQ(::lstat((folder + "/" + name).c_str(), &info), 0);
      // Either kind is right here, since which names the planter reached first is down to timing.
      EXPECT_TRUE(S_ISREG(info.st_mode) || S_ISLNK(info.st_mode)) << name;
      EXPECT_EQ(name.rfind("DaubrixImage", 0), 0u) << "a temporary file was left: " << name;
    }
    // Removing the folder deletes the links and not their target, and gives the next round free
    // names.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
  }
}

TEST_F(DxrExportTest, PicturesPastTheEndAreNotWrittenAndCutOnesAreSaidToBe) {
  // Ten pictures in a file cut inside the third: 1 and 2 whole, 3 cut short, 4 to 10 not
  // in the file at all.
  DatabaseBuilder builder;
  for (std::uint32_t n = 1; n <= 10; ++n) builder.AddPicture(fixture::PatternPicture(n));
  Bytes file = builder.Build();
  // 78 + 160 + 2 for header and list, and two whole pictures: 240 + 163840 = 164080. With 1000
  // bytes more, picture 3 lacks 81920 - 1000 = 80920.
  const std::size_t third = 78 + 8 * 20 + 2 + 2 * fixture::kPictureBytes;
  file.resize(third + 1000);
  const std::string database = dir.Write("db.pdb", file);
  for (const char* jobs : {"1", "5"}) {
    SCOPED_TRACE(jobs);
    const std::string folder = Out(jobs);
    const Ran ran = Run({"-f", "bmp", "-j", jobs, "-o", folder, database});
    EXPECT_EQ(ran.status, 1);
    std::string expected = "dxr-export: " + database +
                           ": picture 3 is cut short: its last 80920 bytes are past the end of the "
                           "file and show black\n";
    for (int n = 4; n <= 10; ++n) {
      expected += "dxr-export: " + database + ": picture " + std::to_string(n) +
                  " cannot be read: it lies past the end of the file\n";
    }
    // The cut picture counts as written, so 3 of 10 are written and 7 could not be.
    expected += "dxr-export: 3 of 10 pictures written to " + folder +
                ", 1 of them cut short; 7 could not be, the first: " + database +
                ": picture 4 cannot be read: it lies past the end of the file\n";
    EXPECT_EQ(ran.err, expected);
    EXPECT_EQ(Listing(folder), Names("DaubrixImage", {1, 2, 3}, ".bmp"));
    for (const std::uint32_t n : {1u, 2u, 3u}) {
      EXPECT_EQ(fixture::ReadFile(folder + "/DaubrixImage" + std::to_string(n) + ".bmp"),
                ViewerBitmap(database, n - 1));
    }
  }
  const Ran list = Run({"-l", "-p", "3-4", database});
  EXPECT_EQ(list.status, 1);
  // Drops the first line, which describes the whole database, and compares the lines on its
  // pictures.
  EXPECT_EQ(list.out.substr(list.out.find('\n') + 1),
            "10 pictures\n3 reads, cut short: its last 80920 bytes are past the end of the file "
            "and show black\n"
            "4 does not read: it lies past the end of the file\n");
}

// Gives the program files of other kinds and checks that export, --list and --thumbnail agree in
// refusing them. Two damaged but real databases are in the table as well, to show that the refusal
// does not go too far.
TEST_F(DxrExportTest, FilesThatAreNoPictureDatabaseAreRefusedWhole) {
  const Bytes standard =
      DatabaseBuilder::Standard({fixture::PatternPicture(1), fixture::PatternPicture(2),
                                 fixture::PatternPicture(3), fixture::PatternPicture(4)});
  const std::string database = dir.Write("db.pdb", standard);
  ASSERT_EQ(Run({"-q", "-o", Out("png"), database}).status, 0);
  const std::string bmp = dir.Write("DaubrixImage1.bmp", ViewerBitmap(database, 0));
  const std::string png = Out("png/DaubrixImage1.png");
  std::string words;
  while (words.size() < 1000000)
    words += "The quick brown fox jumps over the lazy dog, again and again.\n";
  const std::string text = dir.Write("notes.txt", Bytes(words.begin(), words.end()));
  const std::string zeros = dir.Write("zeros", Bytes(100000, 0));
  Bytes noise(1 << 20);
  // A fixed start makes the same bytes on every run, and the counts 372 and 762 expected below
  // depend on them.
  std::uint32_t state = 12345;
  for (auto& byte : noise) {
    state = state * 1103515245u + 12345u;
    byte = static_cast<std::uint8_t>(state >> 23);
  }
  const std::string random = dir.Write("random", noise);
  const std::string packed = dir.File("db.pdb.gz");
  ASSERT_EQ(std::system(("gzip -c '" + database + "' >'" + packed + "'").c_str()), 0);
  const std::string program = kExport;

  struct Case {
    const char* what;
    std::string file;
    // The loop reads "-" as a damaged database that must still be exported with status 1, and an
    // empty text as a refusal whose exact reason is not compared. Any other text is the reason
    // expected in the message.
    std::string reason;  // empty: a database, exported
  };
  Bytes cut = standard;
  cut.resize(standard.size() - 100000);  // picture 3 cut short, picture 4 gone
  DatabaseBuilder damaged;
  for (std::uint32_t n = 1; n <= 6; ++n) damaged.AddPicture(fixture::PatternPicture(n));
  damaged.Entry(2, 0xFFFFFFF0u);
  // Palm databases of other applications, as a Backup folder holds them beside the
  // picture database.
  const std::string addressBook = dir.Write(
      "AddressDB.PDB",
      fixture::PalmDatabase("AddressDB", "DATAaddr", fixture::RecordSizes(500, 22, 110), 600));
  const std::string memos =
      dir.Write("MemoDB.PDB", fixture::PalmDatabase("MemoDB", "DATAmemo", {1000, 200, 1800}, 280));
  const Case cases[] = {
      {"a BMP", bmp, "its record list of 65280 entries runs past the end of the file"},
      {"a PNG", png, ""},
      {"text", text, "no picture starts in the 774446 bytes behind its record list"},
      {"zeros", zeros, "holds no pictures"},
      {"random bytes", random,
       "372 of its 762 picture entries point into its header or past 2 GiB"},
      {"an executable", program, ""},
      {"a compressed database", packed, ""},
      {"an address book", addressBook,
       "249 of its 250 pictures would start less than 81920 bytes after the one before"},
      {"a memo pad of 3 memos", memos,
       "its 3 records lie in the 3282 bytes behind its record list, less than one picture of "
       "81920 bytes"},
      {"a cut database", dir.Write("cut.pdb", cut), "-"},
      {"a database with a bad entry", dir.Write("damaged.pdb", damaged.Build()), "-"},
  };
  int run = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string folder = Out("t" + std::to_string(run++));
    const Ran ran = Run({"-o", folder, c.file});
    // Damaged databases leave the loop here; the checks further down are for refused files.
    if (c.reason == "-") {
      EXPECT_EQ(ran.status, 1) << ran.err;
      EXPECT_FALSE(Listing(folder).empty()) << "every picture that reads is written";
      continue;
    }
    // One line, exit 2, nothing written; the same for --list, and --thumbnail gives 1.
    EXPECT_EQ(ran.status, 2);
    const std::string head = "dxr-export: " + c.file + ": ";
    ASSERT_EQ(ran.err.rfind(head, 0), 0u) << ran.err;
    // A refusal is complete in one line, with no summary behind it.
    EXPECT_EQ(std::count(ran.err.begin(), ran.err.end(), '\n'), 1) << ran.err;
    if (c.reason == "holds no pictures") {
      EXPECT_EQ(ran.err, head + c.reason + "\n");
    } else if (!c.reason.empty()) {
      EXPECT_EQ(ran.err, head + "is not a picture database (" + c.reason + ")\n");
    } else {
      // The bytes of a PNG, an executable or a compressed file can change with the build or the
      // library, so either wording of a refusal will do.
      EXPECT_TRUE(ran.err.rfind(head + "is not a picture database (", 0) == 0 ||
                  ran.err == head + "holds no pictures\n")
          << ran.err;
    }
    EXPECT_FALSE(fixture::FileExists(folder));
    const Ran list = Run({"-l", c.file});
    // Having no pictures is an answer for --list, which gives 0, but leaves an export nothing to
    // do, which gives 2.
    const bool empty = ran.err == head + "holds no pictures\n";  // lists as "0 pictures"
    EXPECT_EQ(list.status, empty ? 0 : 2) << list.err;
    const std::string thumbnail = dir.File("thumb.png");
    const Ran thumb = Run({"--thumbnail", "64", c.file, thumbnail});
    EXPECT_EQ(thumb.status, 1);
    EXPECT_FALSE(fixture::FileExists(thumbnail));
  }
}

TEST_F(DxrExportTest, ThumbnailOfABrokenFileIsNoneAtAll) {
  // The first picture that lies whole in the file; none when every one is cut or gone.
  const Bytes sample =
      DatabaseBuilder::Standard({fixture::PatternPicture(1), fixture::PatternPicture(2)});
  DatabaseBuilder firstCut;
  // Picture 1 points at the last 1000 bytes of the file; picture 2 lies whole before it.
  firstCut.RecordCount(4).Entry(2, 78 + 32 + 2).Put(78 + 32 + 2, fixture::SolidPicture(125));
  // Starts at 112 + 81920 - 1000 = 81032, where just 1000 bytes of the file are left. Picture 1 is
  // therefore cut, and the thumbnail must pass over it and show picture 2.
  firstCut.Entry(0, 78 + 32 + 2 + 81920 - 1000);
  const std::string shifted = dir.Write("shifted.pdb", firstCut.Build());
  Bytes noise(300000);
  std::uint32_t state = 99;
  for (auto& byte : noise) {
    state = state * 1103515245u + 12345u;
    byte = static_cast<std::uint8_t>(state >> 24);
  }
  struct Case {
    const char* what;
    std::string file;
    int status;
    std::string err;  // after "dxr-export: FILE: "
  };
  // Header and list take 78 + 32 = 110 bytes, so 100 bytes end inside the list.
  const std::string first100 =
      dir.Write("first100.pdb", Bytes(sample.begin(), sample.begin() + 100));
  // The list is complete here and picture 1 begins at 112, but the file ends long before that
  // picture does.
  const std::string first5000 =
      dir.Write("first5000.pdb", Bytes(sample.begin(), sample.begin() + 5000));
  const std::string random = dir.Write("random.pdb", noise);
  const Case cases[] = {
      // Cut inside its record list: still a database, but none of its pictures is left.
      {"the first 100 bytes", first100, 1, "no picture reads\n"},
      {"the first 5000 bytes", first5000, 1, "no picture lies whole in the file\n"},
      {"random bytes", random, 1, ""},
      {"the first picture cut", shifted, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string out = dir.File("thumb.png");
    const Ran ran = Run({"--thumbnail", "32", c.file, out});
    EXPECT_EQ(ran.status, c.status);
    if (c.status == 0) {
      EXPECT_EQ(ran.err, "");
      const QImage image(QString::fromStdString(out));
      ASSERT_FALSE(image.isNull());
      EXPECT_EQ(image.pixel(0, 0), qRgb(0xFF, 0, 0)) << "picture 2, whole";
      // Removed so that a later case cannot find this thumbnail and take it for its own.
      std::filesystem::remove(out);
      continue;
    }
    const std::string head = "dxr-export: " + c.file + ": ";
    if (!c.err.empty()) {
      EXPECT_EQ(ran.err, head + c.err);
    } else {
      // The reason for random bytes is left open; it has to be the refusal and not "no picture
      // reads".
      EXPECT_EQ(ran.err.rfind(head + "is not a picture database (", 0), 0u) << ran.err;
    }
    EXPECT_FALSE(fixture::FileExists(out));
  }
}

// Asks for 64 workers where few or none can start. The program must manage with what it gets: all
// 400 pictures written, the usual summary, status 0.
TEST_F(DxrExportTest, WorkersThatCannotStartOrGetMemoryNeverAbort) {
  DatabaseBuilder builder;
  for (std::uint32_t n = 0; n < 7; ++n) builder.AddPicture(fixture::PatternPicture(n));
  builder.RecordCount(2 * 400);
  for (std::uint32_t n = 7; n < 400; ++n) builder.Entry(2 * n, 78 + 8 * 800 + 2 + (n % 7) * 81920u);
  const std::string database = dir.Write("db.pdb", builder.Build());
  ::chmod(dir.Path().c_str(), 0755);
  ASSERT_EQ(Run({"-q", "-o", Out("reference"), database}).status, 0);

  struct Case {
    const char* what;
    ChildSetup setup;
  };
  // Root is given up first because the limit on processes does not hold root back; the limit set
  // afterwards applies to uid 65534.
  const ChildSetup noThreads = [] {
    DropRoot();
    const rlimit one{1, 1};
    ::setrlimit(RLIMIT_NPROC, &one);  // this process is one already: no thread starts
  };
  std::vector<Case> cases = {{"no thread can start", noThreads}};
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
  // Address space for a few threads' stacks and memory only, as under `ulimit -v 400000`.
  cases.push_back({"little address space", [] {
                     // 64 thread stacks of the usual 8 MiB would take 512 MiB, more than the
                     // 400000 KiB given here, so some of the threads cannot start.
                     const rlimit little{400000 * 1024ul, 400000 * 1024ul};
                     ::setrlimit(RLIMIT_AS, &little);
                   }});
#else
  std::cout << "[ SKIPPED  ] little address space: the sanitizer needs more\n";
#endif
  int run = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string folder = Out("case" + std::to_string(run++));
    // Made here and opened to everyone, because the child may run as a user who cannot create
    // folders in the test's own.
    std::filesystem::create_directories(folder);
    ::chmod(folder.c_str(), 0777);
#if defined(__SANITIZE_ADDRESS__)
    // The leak check at exit starts a thread of its own, which cannot start here either.
    const char* const asan = std::getenv("ASAN_OPTIONS");
    // Kept so that the variable can be put back after the run; the child takes its environment
    // from this process.
    const std::string asanBefore = asan ? asan : "";
    ::setenv("ASAN_OPTIONS", (asanBefore + ":detect_leaks=0").c_str(), 1);
#endif
    const Ran ran = Run({"-j", "64", "-o", folder, database}, c.setup, ProgramForNobody());
#if defined(__SANITIZE_ADDRESS__)
    ::setenv("ASAN_OPTIONS", asanBefore.c_str(), 1);
#endif
    ASSERT_LT(ran.status, 256) << "ended by signal " << ran.status - 256 << ": " << ran.err;
    EXPECT_EQ(ran.status, 0) << ran.err;
    // A worker that could not start must cost time at most, not pictures.
    EXPECT_EQ(ran.err, "dxr-export: 400 of 400 pictures written to " + folder + "\n");
    const std::set<std::string> names = Listing(folder);
    EXPECT_EQ(names.size(), 400u);
    for (const std::string& name : names) {
      EXPECT_EQ(fixture::ReadFile(folder + "/" + name), fixture::ReadFile(Out("reference/" + name)))
          << name;
    }
  }
}

// File names and option values come back in messages, and a name may hold bytes that a terminal
// obeys. The rows check that such text is quoted in the shell's manner, stays on one line and
// brings no control character to the terminal.
TEST_F(DxrExportTest, NamesAndValuesArePrintedQuotedOnOneLine) {
  // A valid file name that contains the sequence for changing a terminal's title.
  const std::string title = "db\x1b]0;TITLE\a.pdb";
  const std::string database =
      dir.Write(title, DatabaseBuilder::Standard({fixture::PatternPicture(1)}));
  // The apostrophe rules out single quotes, so the message is expected to use double quotes around
  // this path.
  const std::string folder = Out("it's here");
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;
  };
  const std::string at = "dxr-export: ";
  const std::string shortTitle = dir.Write("t\x1b]0;TITLE\a", Bytes(77, 0));
  // Plain words stay bare, and a space is enough for single quotes. A control character gets a
  // piece of its own: 1, newline, 2 becomes '1'$'\n''2', which a shell would read back as the same
  // three characters.
  const Case cases[] = {
      {{"-p", "1\n2", database},
       2,
       at + "--pictures '1'$'\\n''2': '1'$'\\n''2' is not a picture number or range (see "
            "dxr-export --help)\n"},
      {{"-p", "2", database},
       2,
       at + "--pictures 2: picture 2 is past the end: the database holds 1 picture (see dxr-export "
            "--help)\n"},
      {{"-f", "g\x1b[2Jif", database},
       2,
       at + "unknown format 'g'$'\\033''[2Jif' (png or bmp)" + " (see dxr-export --help)\n"},
      {{"--col\rour", database},
       2,
       at + "unknown option '--col'$'\\r''our' (see dxr-export --help)\n"},
      {{"-o", folder, dir.File("missing\n.pdb")},
       2,
       at + "'" + dir.Path() +
           "/missing'$'\\n''.pdb': cannot be opened: no such file or directory\n"},
      {{"-o", folder, database}, 0, at + "1 of 1 picture written to \"" + folder + "\"\n"},
      {{"-l", shortTitle},
       2,
       at + "'" + dir.Path() +
           "/t'$'\\033'']0;TITLE'$'\\a': is too short: it ends inside the database header\n"},
      {{"-l", dir.Write("a b.pdb", Bytes(77, 0))},
       2,
       at + "'" + dir.Path() + "/a b.pdb': is too short: it ends inside the database header\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const Ran ran = Run(c.args);
    EXPECT_EQ(ran.status, c.status);
    EXPECT_EQ(ran.err, c.err);
    for (const char ch : ran.err) {
      // The cast matters where char is signed: bytes from 0x80 up would be negative and count as
      // control characters.
      EXPECT_FALSE(static_cast<unsigned char>(ch) < 0x20 && ch != '\n')
          << "a control character reached the terminal";
    }
  }
}

// Exports to a file system that is too small and holds the result against what the manual page
// promises: the pictures before the first one that did not fit are there and complete, that one is
// absent, and later ones are complete if present.
TEST_F(DxrExportTest, FullDiskLeavesWhatTheManPageSaysForEveryJobCount) {
  // 1500 pictures of about 4 KB each as PNG on a 3 MiB file system: it fills part-way.
  DatabaseBuilder builder;
  for (std::uint32_t n = 0; n < 20; ++n) builder.AddPicture(NoisePicture(n));
  builder.RecordCount(2 * 1500);
  for (std::uint32_t n = 20; n < 1500; ++n)
    builder.Entry(2 * n, 78 + 8 * 3000 + 2 + (n % 20) * 81920u);
  // Noise only in a corner, so that each file is small.
  for (std::uint32_t n = 0; n < 20; ++n) {
    // Overwrites 77920 bytes with one colour and leaves 2000 noisy bytes at either end. About 4 KB
    // for each of 1500 files makes some 6 MB, twice what the disk holds.
    builder.Put(78 + 8 * 3000 + 2 + n * 81920u + 2000,
                Bytes(81920 - 4000, static_cast<std::uint8_t>(n)));
  }
  const std::string database = dir.Write("db.pdb", builder.Build());
  ASSERT_EQ(Run({"-q", "-o", Out("reference"), database}).status, 0);

  // What the page promises for a full disk.
  const Bytes page = fixture::ReadFile(DXR_SOURCE_DIR "/data/dxr-export.1");
  // Ties the test to the manual page: if the sentence there changes, this fails and the checks
  // below have to be looked at again.
  EXPECT_NE(std::string(page.begin(), page.end())
                .find("the first one that did not fit is written and complete"),
            std::string::npos);

  for (const char* jobs : {"1", "16"}) {
    SCOPED_TRACE(jobs);
    const std::string folder = Out(std::string("small-") + jobs);
    std::filesystem::create_directories(folder);
    // Optional so that the disk can be unmounted before the end of the loop body; it is built in
    // place and covers the folder as long as it exists.
    std::optional<fixture::Tmpfs> disk(std::in_place, folder, "size=3m");
    if (!disk->Mounted()) {
      std::cout << "[ SKIPPED  ] a full disk at -j " << jobs << ": a tmpfs cannot be mounted here ("
                << std::strerror(disk->Error()) << "; mounting needs root)\n";
      continue;
    }
    const Ran ran = Run({"-j", jobs, "-o", folder, database});
    const std::set<std::string> names = Listing(folder);
    std::map<int, bool> complete;  // by number: the file equals the reference
    for (const std::string& name : names) {
      ASSERT_EQ(name.rfind("DaubrixImage", 0), 0u) << "a temporary file was left: " << name;
      // Compared while the disk is still mounted, since its files are gone afterwards.
      complete[std::stoi(name.substr(12))] =
          fixture::ReadFile(folder + "/" + name) == fixture::ReadFile(Out("reference/" + name));
    }
    // What follows works on the collected names and results alone.
    disk.reset();

    EXPECT_EQ(ran.status, 1);
    // The first line names the first picture that did not fit; the summary says how many
    // were written and that the disk filled.
    const std::string head = "dxr-export: " + folder + "/DaubrixImage";
    ASSERT_EQ(ran.err.rfind(head, 0), 0u) << ran.err;
    // Which picture fails first depends on the disk and on timing, so its number is taken from the
    // message and the rest is checked against it.
    const int first = std::stoi(ran.err.substr(head.size()));
    const std::string message =
        head + std::to_string(first) + ".png: cannot be written: no space left on device";
    EXPECT_EQ(ran.err, message + "\ndxr-export: " + std::to_string(names.size()) +
                           " of 1500 pictures written to " + folder + "; " +
                           std::to_string(1500 - names.size()) +
                           " could not be (stopped when the disk filled), the first: " +
                           message.substr(std::string("dxr-export: ").size()) + "\n");
    // The disk has to fill part-way; at either end the checks below would have nothing to compare.
    EXPECT_GT(first, 1);
    EXPECT_LT(first, 1500);
    // Every picture before it is there and complete, it is not, and any after it is complete.
    for (int n = 1; n < first; ++n) EXPECT_TRUE(complete[n]) << n;
    // count does not add an entry, as complete[first] would do.
    EXPECT_EQ(complete.count(first), 0u);
    for (const auto& [n, whole] : complete) EXPECT_TRUE(whole) << n;
    if (std::string(jobs) == "1") {
      // With more workers, pictures after the first failure may already have been written, so the
      // exact count holds for one worker alone.
      EXPECT_EQ(names.size(), static_cast<std::size_t>(first - 1))
          << "one worker stops right there";
    }
  }
}
