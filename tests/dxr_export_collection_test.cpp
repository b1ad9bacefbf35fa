// dxr-export over a collection, driven as a program: --find in a folder tree, several
// databases in one run with --unique, --scale and the --gallery pages in a real browser.
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "database/bitmap_file.h"
#include "tests/support/pdb_fixture.h"
#include "tests/support/png_decoders.h"

using fixture::Bytes;
using fixture::DatabaseBuilder;

namespace {

const char* const kExport = DXR_EXPORT_PATH;

struct Ran {
  int status = -1;  // exit status, or 256 + the signal that ended it
  std::string out;
  std::string err;
};

std::string Text(const std::string& path) {
  const Bytes bytes = fixture::ReadFile(path);
  return std::string(bytes.begin(), bytes.end());
}

// Runs `program` with stdout and stderr into files; `asNobody` drops root first (a no-op
// for anyone else), so that folder permissions count. Between fork and exec: async-signal-
// safe calls only.
Ran RunProgram(const std::string& program, std::vector<std::string> args, const std::string& io,
               bool asNobody = false) {
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const std::string out = io + "/out.txt";
  const std::string err = io + "/err.txt";
  const pid_t child = ::fork();
  if (child == 0) {
    ::alarm(120);  // a hang ends the child instead of the test run
    const int in = ::open("/dev/null", O_RDONLY);
    const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (in < 0 || o < 0 || e < 0) ::_exit(98);
    ::dup2(in, 0);
    ::dup2(o, 1);
    ::dup2(e, 2);
    if (asNobody && ::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)) {
      ::_exit(99);
    }
    ::execv(argv[0], argv.data());
    ::_exit(97);
  }
  Ran ran;
  int status = 0;
  if (child > 0 && ::waitpid(child, &status, 0) == child)
    ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : 256 + WTERMSIG(status);
  ran.out = Text(out);
  ran.err = Text(err);
  return ran;
}

// Big-endian header dates: creation, modification, last backup, at 36, 40 and 44.
Bytes Dates(std::uint32_t created, std::uint32_t modified, std::uint32_t backedUp) {
  Bytes bytes;
  for (const std::uint32_t value : {created, modified, backedUp})
    for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<std::uint8_t>(value >> (24 - 8 * k)));
  return bytes;
}

Bytes Database(const std::vector<Bytes>& pictures, std::uint32_t modified = 0) {
  DatabaseBuilder builder;
  for (const Bytes& picture : pictures) builder.AddPicture(picture);
  builder.Put(36, Dates(0, modified, 0));
  return builder.Build();
}

// A picture one pixel away from another.
Bytes OnePixelOff(Bytes pixels, std::size_t at) {
  pixels[at] = static_cast<std::uint8_t>(pixels[at] + 1);
  return pixels;
}

std::set<std::string> Names(const std::vector<int>& numbers, const std::string& extension) {
  std::set<std::string> names;
  for (const int n : numbers) names.insert("DaubrixImage" + std::to_string(n) + extension);
  return names;
}

class DxrCollectionTest : public ::testing::Test {
 protected:
  Ran Run(std::vector<std::string> args) { return RunProgram(kExport, std::move(args), io.Path()); }

  // Writes `bytes` at `relative` under the test's folder, making its folders.
  std::string Place(const std::string& relative, const Bytes& bytes) {
    const std::string path = dir.File(relative);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  fixture::TempDir dir;
  fixture::TempDir io;
};

TEST_F(DxrCollectionTest, FindListsExactlyThePictureDatabasesInTheTree) {
  const std::string disk = dir.File("disk");
  Bytes pictures[3] = {fixture::PatternPicture(1), fixture::PatternPicture(2),
                       fixture::SolidPicture(7)};
  // Palm OS dates count from 1904; 3300000000 is 2008-07-27 10:40:00.
  DatabaseBuilder backup;
  for (const Bytes& p : pictures) backup.AddPicture(p);
  backup.Put(36, Dates(3300000000u, 3400000000u, 0));
  const std::string backupPath =
      Place("disk/Palm/JDoe/Backup/DaubrixProImagesHR.PDB", backup.Build());
  // Found by what it holds, whatever its name; dates a desktop tool counted from 1970.
  DatabaseBuilder renamed;
  renamed.AddPicture(pictures[0]);
  renamed.Put(0, Bytes(32, 0)).Put(0, {'M', 'y', ' ', 'd', 'r', 'a', 'w', 'i', 'n', 'g', 's'});
  renamed.Put(36, Dates(1100000000u, 1200000000u, 1200003600u));
  const std::string renamedPath = Place("disk/Palm/JDoe/Old Backup/renamed.dat", renamed.Build());
  // The dates either side of 1996-01-01 counted from 1904, and a name of all 32 bytes.
  DatabaseBuilder edges;
  edges.AddPicture(pictures[2]);
  edges.Put(0, Bytes(32, 'N'));
  edges.Put(36, Dates(2903299200u, 2903299199u, 1));
  const std::string edgesPath = Place("disk/edges.pdb", edges.Build());
  // Damaged: one entry points past 2 GiB and the file ends inside the last picture.
  DatabaseBuilder damaged;
  for (std::uint32_t n = 0; n < 4; ++n) damaged.AddPicture(fixture::PatternPicture(n));
  damaged.Entry(2, 0xC0000000u);
  Bytes damagedFile = damaged.Build();
  damagedFile.resize(damagedFile.size() - 1000);
  const std::string damagedPath = Place("disk/damaged.pdb", damagedFile);
  // Not picture databases, whatever their names say.
  Place("disk/notes/DaubrixProImagesHR.PDB", Bytes(200, 'x'));
  Place("disk/notes/short.pdb", Bytes(40, 0));
  // Outside the tree, reached only through links; and a folder that cannot be read.
  const std::string outside = Place("outside/DaubrixProImagesHR.PDB", backup.Build());
  ASSERT_EQ(::symlink(dir.File("outside").c_str(), (disk + "/link-out").c_str()), 0);
  ASSERT_EQ(::symlink(outside.c_str(), (disk + "/link.pdb").c_str()), 0);
  Place("disk/locked/DaubrixProImagesHR.PDB", backup.Build());
  // Everyone may look into the tree but into "locked".
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.Path()))
    if (entry.is_directory() && !entry.is_symlink()) ::chmod(entry.path().c_str(), 0755);
  ::chmod(dir.Path().c_str(), 0755);
  ::chmod(io.Path().c_str(), 0777);
  ::chmod((disk + "/locked").c_str(), 0);

  // The program where uid 65534 can run it.
  std::string program = kExport;
  fixture::TempDir bin;
  if (::geteuid() == 0) {
    program = bin.File("dxr-export");
    std::filesystem::copy_file(kExport, program);
    ::chmod(program.c_str(), 0755);
    ::chmod(bin.Path().c_str(), 0755);
  }
  const std::string kNoDates = "\tcreated never\tmodified never\tbacked up never";
  const std::string expected =
      backupPath +
      "\t3 pictures\tcreated 2008-07-27 10:40:00\tmodified 2011-09-27 20:26:40"
      "\tbacked up never\tname DaubrixProImagesHR\n'" +
      renamedPath +
      "'\t1 picture\tcreated 2004-11-09 11:33:20\tmodified 2008-01-10 21:20:00"
      "\tbacked up 2008-01-10 22:20:00\tname 'My drawings'\n" +
      damagedPath + "\t4 pictures" + kNoDates +
      "\tname DaubrixProImagesHR\tdamaged: 1 of 4 do not read, 1 is cut short\n" + edgesPath +
      "\t1 picture\tcreated 1996-01-01 00:00:00\tmodified 2061-12-31 23:59:59"
      "\tbacked up 1970-01-01 00:00:01\tname " +
      std::string(32, 'N') + "\n";
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--find", disk}, {"--find", "--list", disk + "/"}}) {
    SCOPED_TRACE(args.back());
    const Ran ran = RunProgram(program, args, io.Path(), true);
    EXPECT_EQ(ran.status, 0);
    EXPECT_EQ(ran.out, expected);
    // Files of 78 bytes or more are looked at; links and the locked folder are not.
    EXPECT_EQ(ran.err, "dxr-export: " + disk +
                           "/locked: the folder cannot be read: permission denied\n"
                           "dxr-export: 4 picture databases found among 5 files\n");
  }
  // --list of one of them starts with the same line.
  const Ran list = Run({"--list", damagedPath});
  EXPECT_EQ(list.out.substr(0, list.out.find('\n') + 1),
            damagedPath + "\t4 pictures" + kNoDates +
                "\tname DaubrixProImagesHR\tdamaged: 1 of 4 do not read, 1 is cut short\n");

  // None found: 1; a folder that is not there is said and counts as none.
  const std::string empty = dir.File("empty");
  std::filesystem::create_directory(empty);
  const Ran none = Run({"--find", empty, dir.File("missing")});
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.out, "");
  EXPECT_EQ(none.err, "dxr-export: " + dir.File("missing") +
                          ": cannot be looked in: no such file or directory\n"
                          "dxr-export: 0 picture databases found among 0 files\n");
  const Ran quiet = Run({"-q", "--find", empty});
  EXPECT_EQ(quiet.status, 1);
  EXPECT_EQ(quiet.err, "");
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--find"},
                                               {"--find", "-o", "x", disk},
                                               {"--find", "--unique", disk}}) {
    const Ran usage = Run(args);
    EXPECT_EQ(usage.status, 2) << usage.err;
    EXPECT_NE(usage.err.find("(see dxr-export --help)"), std::string::npos) << usage.err;
  }
}

TEST_F(DxrCollectionTest, SeveralDatabasesGoToFoldersOfTheirOwnAndUniqueWritesEachDrawingOnce) {
  const Bytes p1 = fixture::PatternPicture(1), p2 = fixture::PatternPicture(2),
              p3 = fixture::PatternPicture(3), p4 = fixture::SolidPicture(40),
              p5 = fixture::PatternPicture(5);
  // Two backups: the same drawings mostly, one changed by a single pixel, one repeated.
  // 3400000000 is 2011-09-27 from 1904; 1200000000 is 2008-01-10 from 1970.
  const std::string a =
      Place("Palm/JDoe/Backup/DaubrixProImagesHR.PDB", Database({p1, p2, p3, p1, p4}, 3400000000u));
  const std::string b = Place("Palm/JDoe/Old/DaubrixProImagesHR.PDB",
                              Database({p1, OnePixelOff(p2, 81919), p3, p5, p4}, 1200000000u));
  const std::string broken = Place("broken.pdb", Bytes(200, 'x'));
  const std::string out = dir.File("out");
  const std::string folderA = out + "/JDoe_Backup_2011-09-27";
  const std::string folderB = out + "/JDoe_Old_2008-01-10";

  // What a run of each alone writes.
  ASSERT_EQ(Run({"-q", "-o", dir.File("ref-a"), a}).status, 0);
  ASSERT_EQ(Run({"-q", "-o", dir.File("ref-b"), b}).status, 0);
  auto same = [&](const std::string& folder, const std::string& reference, int number) {
    const std::string name = "/DaubrixImage" + std::to_string(number) + ".png";
    return fixture::ReadFile(folder + name) == fixture::ReadFile(reference + name);
  };

  const Ran unique = Run({"--unique", "-v", "-o", out, a, broken, b});
  EXPECT_EQ(unique.status, 1) << "the broken database failed";
  EXPECT_EQ(fixture::Listing(out),
            (std::set<std::string>{"JDoe_Backup_2011-09-27", "JDoe_Old_2008-01-10"}));
  EXPECT_EQ(fixture::Listing(folderA), Names({1, 2, 3, 5}, ".png"));
  EXPECT_EQ(fixture::Listing(folderB), Names({2, 4}, ".png"));
  for (const int n : {1, 2, 3, 5}) EXPECT_TRUE(same(folderA, dir.File("ref-a"), n)) << n;
  for (const int n : {2, 4}) EXPECT_TRUE(same(folderB, dir.File("ref-b"), n)) << n;
  const std::string at = "dxr-export: ";
  EXPECT_EQ(unique.err,
            at + broken +
                ": is not a picture database (its record list of 30840 entries runs past the end "
                "of the file)\n" +
                at + a + ": picture 4 is left out: it is the same as " + folderA +
                "/DaubrixImage1.png\n" + at + "4 of 5 pictures written to " + folderA +
                "; 1 left out as a copy\n" + at + b +
                ": picture 1 is left out: it is the same as " + folderA + "/DaubrixImage1.png\n" +
                at + b + ": picture 3 is left out: it is the same as " + folderA +
                "/DaubrixImage3.png\n" + at + b + ": picture 5 is left out: it is the same as " +
                folderA + "/DaubrixImage5.png\n" + at + "2 of 5 pictures written to " + folderB +
                "; 3 left out as copies\n" + at +
                "all 3 databases: 6 of 10 pictures written under " + out +
                ", 4 left out as copies; 1 could not be exported at all\n");

  // Without --unique every picture of each; the same database twice gets a second folder.
  const std::string all = dir.File("all");
  const Ran each = Run({"-q", "-o", all, a, b, a});
  EXPECT_EQ(each.status, 0) << each.err;
  EXPECT_EQ(each.err, "");
  EXPECT_EQ(fixture::Listing(all),
            (std::set<std::string>{"JDoe_Backup_2011-09-27", "JDoe_Backup_2011-09-27_2",
                                   "JDoe_Old_2008-01-10"}));
  for (const char* folder : {"/JDoe_Backup_2011-09-27", "/JDoe_Backup_2011-09-27_2"}) {
    EXPECT_EQ(fixture::Listing(all + folder), Names({1, 2, 3, 4, 5}, ".png"));
    for (int n = 1; n <= 5; ++n) EXPECT_TRUE(same(all + folder, dir.File("ref-a"), n));
  }
  for (int n = 1; n <= 5; ++n)
    EXPECT_TRUE(same(all + "/JDoe_Old_2008-01-10", dir.File("ref-b"), n));

  // One database with --unique: its repeats only, into the output folder itself.
  const std::string one = dir.File("one");
  const Ran alone = Run({"--unique", "-o", one, a});
  EXPECT_EQ(alone.status, 0);
  EXPECT_EQ(fixture::Listing(one), Names({1, 2, 3, 5}, ".png"));
  EXPECT_EQ(alone.err, at + "4 of 5 pictures written to " + one + "; 1 left out as a copy\n");

  // Nothing exported at all: 2.
  const Ran none = Run({"-o", dir.File("none"), broken, dir.File("missing.pdb")});
  EXPECT_EQ(none.status, 2);
  EXPECT_FALSE(fixture::FileExists(dir.File("none")));
}

TEST_F(DxrCollectionTest, FolderNamesComeFromTheParentsTheFileNameAndTheDay) {
  const Bytes one = Database({fixture::PatternPicture(1)});
  const std::string temp = std::filesystem::path(dir.Path()).filename().string();
  const std::string longName(100, 'L');
  struct Case {
    std::string database;  // under the test's folder
    std::string folder;
  };
  const Case cases[] = {
      {"x/.hidden/Backup/DaubrixProImagesHR.PDB", "_hidden_Backup_undated"},
      {"x/a\nb/Backup/Other.pdb", "a_b_Backup_Other_undated"},
      {"x/old/daubrixproimageshr.pdb", "x_old_undated"},
      {"x/old/DaubrixProImagesHR", "x_old_undated_2"},
      {longName + "/DaubrixProImagesHR.PDB", temp + "_" + longName.substr(0, 64) + "_undated"},
      {"y/OLD/DaubrixProImagesHR.pdb", "y_OLD_undated"},
      {"y/old/DaubrixProImagesHR.pdb", "y_old_undated_2"},  // as FAT would see it
  };
  std::vector<std::string> args{"-q", "-o", dir.File("out")};
  std::set<std::string> expected;
  for (const Case& c : cases) {
    args.push_back(Place(c.database, one));
    expected.insert(c.folder);
  }
  const Ran ran = Run(args);
  EXPECT_EQ(ran.status, 0) << ran.err;
  EXPECT_EQ(fixture::Listing(dir.File("out")), expected);
}

TEST_F(DxrCollectionTest, ScaleMakesEveryPixelAnExactBlockInPngAndBmp) {
  const Bytes pattern = fixture::PatternPicture(4);
  Bytes mixed = fixture::PatternPicture(9);
  for (std::size_t k = 0; k < mixed.size(); k += 7) mixed[k] = static_cast<std::uint8_t>(k * 13);
  const std::string database = Place("db.pdb", Database({pattern, mixed}));
  const std::vector<const Bytes*> pictures{&pattern, &mixed};
  for (const std::uint32_t scale : {1u, 3u, 16u}) {
    SCOPED_TRACE(scale);
    const std::string s = std::to_string(scale);
    const std::string png = dir.File("png" + s), bmp = dir.File("bmp" + s);
    ASSERT_EQ(Run({"-q", "--scale", s, "-o", png, database}).status, 0);
    ASSERT_EQ(Run({"-q", "--scale=" + s, "-f", "bmp", "-o", bmp, database}).status, 0);
    const std::uint32_t width = 320 * scale, height = 256 * scale;
    for (std::size_t p = 0; p < pictures.size(); ++p) {
      const Bytes& source = *pictures[p];
      const std::string name = "/DaubrixImage" + std::to_string(p + 1);
      const Bytes file = fixture::ReadFile(png + name + ".png");
      const pngcheck::Header header = pngcheck::ReadHeader(file);
      EXPECT_EQ(header.width, width);
      EXPECT_EQ(header.height, height);
      const Bytes rgb = pngcheck::SpngRgb(file);
      ASSERT_EQ(rgb.size(), static_cast<std::size_t>(width) * height * 3);
      const Bytes bitmap = fixture::ReadFile(bmp + name + ".bmp");
      ASSERT_EQ(bitmap.size(), kBitmapHeaderBytes + static_cast<std::size_t>(width) * height);
      auto le32 = [&](std::size_t at) {
        return static_cast<std::uint32_t>(bitmap[at] | bitmap[at + 1] << 8 | bitmap[at + 2] << 16 |
                                          static_cast<std::uint32_t>(bitmap[at + 3]) << 24);
      };
      EXPECT_EQ(le32(2), bitmap.size());
      EXPECT_EQ(le32(18), width);
      EXPECT_EQ(le32(22), height);
      std::size_t wrong = 0;
      for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
          const std::uint8_t index = source[(y / scale) * 320 + x / scale];
          const PaletteEntry& colour = g_palmPalette[index];
          const std::uint8_t* got = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
          if (got[0] != colour.red || got[1] != colour.green || got[2] != colour.blue) ++wrong;
          // BMP rows are kept bottom row first.
          if (bitmap[kBitmapHeaderBytes + static_cast<std::size_t>(height - 1 - y) * width + x] !=
              index)
            ++wrong;
        }
      }
      EXPECT_EQ(wrong, 0u) << name;
    }
  }
  // Scale 1 writes the very files of a run without it.
  ASSERT_EQ(Run({"-q", "-o", dir.File("plain"), database}).status, 0);
  EXPECT_EQ(fixture::ReadFile(dir.File("plain/DaubrixImage2.png")),
            fixture::ReadFile(dir.File("png1/DaubrixImage2.png")));
  for (const char* scale : {"0", "17", "2x", ""}) {
    const Ran ran = Run({"--scale", scale, database});
    EXPECT_EQ(ran.status, 2);
    EXPECT_EQ(ran.err, "dxr-export: the scale '" + std::string(scale) +
                           "' is not a whole number from 1 to 16 (see dxr-export --help)\n");
  }
}

// --- The gallery, in a real browser --------------------------------------------------

std::string Chromium() {
  for (const char* name : {"chromium", "chromium-browser"}) {
    const std::string command = std::string("command -v ") + name + " >/dev/null 2>&1";
    if (std::system(command.c_str()) == 0) return name;
  }
  return "";
}

std::string Unescaped(const std::string& url) {
  std::string out;
  for (std::size_t k = 0; k < url.size(); ++k) {
    if (url[k] == '%' && k + 2 < url.size()) {
      out += static_cast<char>(std::stoi(url.substr(k + 1, 2), nullptr, 16));
      k += 2;
    } else {
      out += url[k];
    }
  }
  return out;
}

// A file:// URL of an absolute path, its bytes past the plain ones percent-encoded.
std::string FileUrl(const std::string& path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string url = "file://";
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) || c == '/' || c == '-' || c == '.' || c == '_') {
      url += c;
    } else {
      url += '%';
      url += kHex[byte >> 4];
      url += kHex[byte & 15];
    }
  }
  return url;
}

class GalleryTest : public DxrCollectionTest {
 protected:
  void SetUp() override {
    browser = Chromium();
    if (browser.empty()) GTEST_SKIP() << "chromium is not installed (scripts/install-deps)";
  }

  // Runs headless chromium on `page` with `what` (--dump-dom, --screenshot=FILE); its
  // stdout. Chromium talks on stderr about the session bus it lacks: left in a file.
  std::string Browse(const std::string& page, const std::string& what, int width = 800,
                     int height = 700) {
    const std::string profile = io.File("profile");
    const std::string command =
        browser +
        " --headless --no-sandbox --disable-gpu --hide-scrollbars --no-first-run "
        "--user-data-dir='" +
        profile + "' --window-size=" + std::to_string(width) + "," + std::to_string(height) + " " +
        what + " '" + FileUrl(page) + "' >'" + io.File("dom.txt") + "' 2>'" +
        io.File("chromium.txt") + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << Text(io.File("chromium.txt"));
    return Text(io.File("dom.txt"));
  }

  // The href and src values of the page as chromium read it, each to a written file.
  std::vector<std::string> Targets(const std::string& page) {
    const std::string dom = Browse(page, "--dump-dom");
    EXPECT_NE(dom.find("</html>"), std::string::npos) << page;
    std::vector<std::string> targets;
    const std::regex attribute("(href|src)=\"([^\"]*)\"");
    for (auto it = std::sregex_iterator(dom.begin(), dom.end(), attribute);
         it != std::sregex_iterator(); ++it) {
      const std::string url = (*it)[2];
      EXPECT_EQ(url.find(':'), std::string::npos) << "a relative link: " << url;
      const std::filesystem::path target =
          (std::filesystem::path(page).parent_path() / Unescaped(url)).lexically_normal();
      EXPECT_TRUE(std::filesystem::is_regular_file(target)) << page << " links to " << url;
      targets.push_back(target.string());
    }
    return targets;
  }

  std::string browser;
};

TEST_F(GalleryTest, PagesRenderAndEveryLinkAndPictureIsAWrittenFile) {
  // A folder name that is no plain URL, a copy, a picture cut short, one that does not read.
  const Bytes solid = fixture::SolidPicture(100);
  DatabaseBuilder first;
  first.AddPicture(fixture::PatternPicture(1))
      .AddPicture(solid)
      .AddPicture(fixture::PatternPicture(3));
  first.Put(36, Dates(0, 3400000000u, 0));
  const std::string a = Place("we #1 50%/Backup/DaubrixProImagesHR.PDB", first.Build());
  DatabaseBuilder second;
  for (const Bytes& p : {fixture::PatternPicture(1), fixture::PatternPicture(6),
                         fixture::PatternPicture(7), fixture::PatternPicture(8)})
    second.AddPicture(p);
  second.Entry(4, 0xC0000000u);  // picture 3 does not read
  Bytes secondFile = second.Build();
  secondFile.resize(secondFile.size() - 500);  // picture 4 is cut short
  const std::string b = Place("Old \xE9t\xE9/DaubrixProImagesHR.PDB", secondFile);  // Latin-1
  const std::string out = dir.File("site");
  const Ran ran = Run({"-q", "--unique", "--gallery", "--scale", "2", "-o", out, a, b});
  EXPECT_EQ(ran.status, 1) << ran.err;  // a picture that does not read, one cut short

  const std::string folderA = out + "/we #1 50%_Backup_2011-09-27";
  const std::string folderB =
      out + "/" + std::filesystem::path(dir.Path()).filename().string() + "_Old \xE9t\xE9_undated";
  ASSERT_TRUE(std::filesystem::is_directory(folderA));
  ASSERT_TRUE(std::filesystem::is_directory(folderB))
      << ::testing::PrintToString(fixture::Listing(out));
  const std::string index = out + "/index.html";
  std::vector<std::string> pages;
  for (int n = 1; n <= 3; ++n)
    pages.push_back(folderA + "/DaubrixImage" + std::to_string(n) + ".html");
  for (int n = 1; n <= 4; ++n)
    pages.push_back(folderB + "/DaubrixImage" + std::to_string(n) + ".html");

  // The index links to every page in order, each with its picture.
  const std::vector<std::string> fromIndex = Targets(index);
  std::vector<std::string> linkedPages;
  for (const std::string& target : fromIndex)
    if (target.size() > 5 && target.compare(target.size() - 5, 5, ".html") == 0)
      linkedPages.push_back(target);
  EXPECT_EQ(linkedPages, pages);
  // The copy (Old's picture 1) shows the first backup's file.
  EXPECT_EQ(std::count(fromIndex.begin(), fromIndex.end(), folderA + "/DaubrixImage1.png"), 2);
  const std::string indexDom = Browse(index, "--dump-dom");
  std::size_t damaged = 0;
  for (std::size_t at = 0; (at = indexDom.find("class=\"damaged\"", at)) != std::string::npos; ++at)
    ++damaged;
  EXPECT_EQ(damaged, 2u) << indexDom;
  // A name that is no UTF-8 shows as U+FFFD in the page's text.
  EXPECT_NE(indexDom.find("Old \xEF\xBF\xBDt\xEF\xBF\xBD_undated"), std::string::npos);

  // Each page: the previous and next pages, the index, and its picture.
  for (std::size_t k = 0; k < pages.size(); ++k) {
    SCOPED_TRACE(pages[k]);
    const std::vector<std::string> targets = Targets(pages[k]);
    std::set<std::string> got(targets.begin(), targets.end());
    std::set<std::string> expected{index};
    if (k > 0) expected.insert(pages[k - 1]);
    if (k + 1 < pages.size()) expected.insert(pages[k + 1]);
    const std::string own = pages[k].substr(0, pages[k].size() - 5) + ".png";
    if (k == 3)
      expected.insert(folderA + "/DaubrixImage1.png");  // a copy
    else if (k != 5)
      expected.insert(own);  // 5: does not read
    EXPECT_EQ(got, expected);
  }

  // Rendered: the picture page shows the solid picture large, sharp and whole; the index
  // shows it small at a phone's width.
  const PaletteEntry& colour = g_palmPalette[100];
  auto shown = [&](const QImage& shot) {
    std::size_t n = 0;
    for (int y = 0; y < shot.height(); ++y)
      for (int x = 0; x < shot.width(); ++x)
        if (shot.pixelColor(x, y) == QColor(colour.red, colour.green, colour.blue)) ++n;
    return n;
  };
  const std::string pageShot = io.File("page.png");
  Browse(pages[1], "--screenshot='" + pageShot + "'", 800, 700);
  const QImage page(QString::fromStdString(pageShot));
  ASSERT_FALSE(page.isNull());
  EXPECT_GT(shown(page), 400u * 300u) << "the picture is shown large";
  const std::string indexShot = io.File("index.png");
  Browse(index, "--screenshot='" + indexShot + "'", 390, 1600);
  const QImage small(QString::fromStdString(indexShot));
  ASSERT_FALSE(small.isNull());
  EXPECT_EQ(small.width(), 390);
  EXPECT_GT(shown(small), 100u * 80u) << "its thumbnail is shown";
  EXPECT_LT(shown(small), 390u * 300u);
}

}  // namespace
