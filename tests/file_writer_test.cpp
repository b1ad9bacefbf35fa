// The whole-file writer on its own: what it does with a name that is taken, and the one
// result every failure comes back as.
#include <gtest/gtest.h>

#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>

#include "platform/file_writer.h"
#include "tests/support/pdb_fixture.h"

namespace {

using fixture::Bytes;
using platform::WriteOptions;
using platform::WriteStage;

// Runs platform::WriteWholeFile on real files and checks both the result it returns and what is
// left on disk. The tests cover a name already taken by a file, link or folder, failures while
// opening and writing, the fallback used without /proc, and replacements held back in a
// ReplaceBatch. LinkMode looks at the name itself with lstat and gives 0 when there is nothing,
// which is how a replaced link is told from a followed one. Tests that change limits, the working
// directory or mounts do so in a child process, since those settings belong to the whole process.
mode_t LinkMode(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 ? info.st_mode : 0;
}

TEST(FileWriter, TakenNamesWithLinksReplacedOrLeftAlone) {
  const Bytes data(3000, 0x42);
  const Bytes victim(17, 0x11);
  enum class Then { Written, LeftAlone, Refused };
  struct Case {
    const char* what;
    // Runs before the write and puts something at out/name. Link targets go beside out, not in it,
    // so that a write through the link shows up in the checks on the outer folder.
    std::function<void(fixture::TempDir&, const std::string& name)> plant;
    bool onlyIfFree;
    Then then;
  };
  const Case cases[] = {
      {"a free name", [](fixture::TempDir&, const std::string&) {}, false, Then::Written},
      {"a free name, only if free", [](fixture::TempDir&, const std::string&) {}, true,
       Then::Written},
      {"a link to a file",
       [&](fixture::TempDir& d, const std::string& name) {
         ASSERT_EQ(::symlink(d.Write("victim", victim).c_str(), name.c_str()), 0);
       },
       false, Then::Written},
      {"a dangling link",
       [](fixture::TempDir& d, const std::string& name) {
         // The target is never made. A write that followed the link would create it and change the
         // outer listing.
         ASSERT_EQ(::symlink(d.File("created").c_str(), name.c_str()), 0);
       },
       false, Then::Written},
      {"a link to a folder",
       [](fixture::TempDir& d, const std::string& name) {
         ASSERT_EQ(::mkdir(d.File("folder").c_str(), 0755), 0);
         ASSERT_EQ(::symlink(d.File("folder").c_str(), name.c_str()), 0);
       },
       false, Then::Written},
      {"a file, only if free",
       [&](fixture::TempDir& d, const std::string&) { d.Write("out/name", victim); }, true,
       Then::LeftAlone},
      {"a link to a file, only if free",
       [&](fixture::TempDir& d, const std::string& name) {
         ASSERT_EQ(::symlink(d.Write("victim", victim).c_str(), name.c_str()), 0);
       },
       true, Then::LeftAlone},
      {"a dangling link, only if free",
       [](fixture::TempDir& d, const std::string& name) {
         ASSERT_EQ(::symlink(d.File("created").c_str(), name.c_str()), 0);
       },
       true, Then::LeftAlone},
      {"a folder",
       [](fixture::TempDir&, const std::string& name) {
         ASSERT_EQ(::mkdir(name.c_str(), 0755), 0);
       },
       false, Then::Refused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fixture::TempDir dir;
    ASSERT_EQ(::mkdir(dir.File("out").c_str(), 0755), 0);
    const std::string name = dir.File("out/name");
    c.plant(dir, name);
    // Taken after planting and before writing, as the state a name that is left alone must still
    // have. It is 0 for a free name.
    const mode_t before = LinkMode(name);
    const std::set<std::string> outside = fixture::Listing(dir.Path());
    WriteOptions options;
    // With followLink off, a link at the name is itself replaced by a regular file and its target
    // stays untouched.
    options.followLink = false;
    options.onlyIfFree = c.onlyIfFree;
    const platform::WriteResult result =
        platform::WriteWholeFile(name, data.data(), data.size(), options);

    // Nothing outside the folder is touched, whatever was planted.
    EXPECT_EQ(fixture::Listing(dir.Path()), outside);
    if (fixture::FileExists(dir.File("victim"))) {
      EXPECT_EQ(fixture::ReadFile(dir.File("victim")), victim);
    }
    // Only one case makes this folder. For the others the listing of a folder that does not exist
    // is expected to be empty as well.
    EXPECT_EQ(fixture::Listing(dir.File("folder")), std::set<std::string>{});
    switch (c.then) {
      case Then::Written:
        EXPECT_FALSE(result.Failed());
        EXPECT_FALSE(result.leftAlone);
        // LinkMode does not follow links, so a link still standing at the name fails here even if
        // its target holds the new data.
        EXPECT_TRUE(S_ISREG(LinkMode(name)));
        EXPECT_EQ(fixture::ReadFile(name), data);
        break;
      case Then::LeftAlone:
        EXPECT_FALSE(result.Failed());
        // Leaving a taken name alone is an outcome of its own, not a failure, so a caller has to
        // look at leftAlone as well as Failed().
        EXPECT_TRUE(result.leftAlone);
        EXPECT_EQ(LinkMode(name), before);
        break;
      case Then::Refused:
        EXPECT_EQ(result.stage, WriteStage::Open);
        // The cause is the broad class and error keeps the exact errno. A folder in the way is
        // therefore classed as AccessDenied while EISDIR is still reported.
        EXPECT_EQ(result.cause, platform::FileErrorCause::AccessDenied);
        EXPECT_EQ(result.error, EISDIR) << "the system's words: a folder, not a permission";
        EXPECT_EQ(result.fileName, name);
        break;
    }
    // This holds for the refused case too, where the planted folder is the one entry.
    EXPECT_EQ(fixture::Listing(dir.File("out")), std::set<std::string>{"name"})
        << "no temporary file left";
  }
}

TEST(FileWriter, EveryFailureIsOneResultWithItsStageAndName) {
  fixture::TempDir dir;
  // Opening: nothing made, the name as given.
  const std::string missing = dir.File("no folder/x.bmp");
  // The parent folder does not exist, so the open itself fails and there is no file to clean up.
  const platform::WriteResult open = platform::WriteWholeFile(missing, "abc", 3);
  EXPECT_EQ(open.stage, WriteStage::Open);
  EXPECT_EQ(open.cause, platform::FileErrorCause::BadPath);
  EXPECT_EQ(open.error, ENOENT);
  EXPECT_EQ(open.fileName, missing);

  // Writing, new and over an old file: the full path, and the old file as it was.
  const Bytes old(100, 9);
  const std::string existing = dir.Write("old.bmp", old);
  // The child keeps the file size limit, the ignored signal and the changed directory away from
  // the other tests. Its findings come back as one string, because an expectation failing in the
  // child would not be counted here.
  const std::optional<std::string> report = fixture::ReportFromChild([&] {
    ::signal(SIGXFSZ, SIG_IGN);
    // The 5000 bytes written below cross this limit of 1000. With SIGXFSZ ignored, the write then
    // fails with EFBIG instead of the signal ending the child.
    const rlimit limit{1000, 1000};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0 || ::chdir(dir.Path().c_str()) != 0)
      return std::string("setup failed");
    const Bytes big(5000, 1);
    std::string text;
    // The names are relative to the folder just entered, yet the results must carry full paths.
    // The first name is free and the second holds the old file.
    for (const char* name : {"new.bmp", "old.bmp"}) {
      const platform::WriteResult r = platform::WriteWholeFile(name, big.data(), big.size());
      text += std::to_string(static_cast<int>(r.stage)) + " " +
              std::to_string(static_cast<int>(r.cause)) + " " + std::to_string(r.error) + " " +
              r.fileName + ";";
    }
    return text;
  });
  ASSERT_TRUE(report.has_value());
  // EFBIG is expected to be classed as DiskFull, with the errno itself still in the result.
  const std::string disk = std::to_string(static_cast<int>(WriteStage::Write)) + " " +
                           std::to_string(static_cast<int>(platform::FileErrorCause::DiskFull)) +
                           " " + std::to_string(EFBIG) + " ";
  EXPECT_EQ(*report, disk + dir.File("new.bmp") + ";" + disk + existing + ";");
  EXPECT_EQ(fixture::ReadFile(existing), old);
  // The half-written new.bmp must be gone, and so must any temporary file made for old.bmp.
  EXPECT_EQ(fixture::Listing(dir.Path()), std::set<std::string>{"old.bmp"});
}

}  // namespace

namespace {

// The named way, taken where unnamed files cannot be linked: here /proc is hidden in a
// mount namespace of the child's own, so that /proc/self/fd is not there to link from.
TEST(FileWriter, TheNamedWayKeepsLinksAndFreeNamesAsTheUnnamedWayDoes) {
  fixture::TempDir dir;
  const Bytes victim(17, 0x11);
  const std::string target = dir.Write("victim", victim);
  ASSERT_EQ(::mkdir(dir.File("out").c_str(), 0755), 0);
  const std::optional<std::string> report = fixture::ReportFromChild([&]() -> std::string {
    // The mounts are made private before /proc is detached, otherwise the unmount could spread to
    // the parent's namespace. Each step needs privileges, and a refusal skips the test rather than
    // failing it.
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount("none", "/", "none", MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::umount2("/proc", MNT_DETACH) != 0) {
      return "skipped";
    }
    // If the path can still be reached, the unnamed way could be taken and the test would prove
    // nothing about the named one.
    if (::access("/proc/self/fd", F_OK) == 0) return "skipped";
    const Bytes data(3000, 0x42);
    std::string text;
    auto write = [&](const std::string& name, bool onlyIfFree) {
      WriteOptions options;
      options.followLink = false;
      options.onlyIfFree = onlyIfFree;
      const platform::WriteResult r =
          platform::WriteWholeFile(dir.File("out/" + name), data.data(), data.size(), options);
      text += name + (r.Failed() ? " failed" : r.leftAlone ? " left alone" : " written") + ";";
    };
    ::symlink(target.c_str(), dir.File("out/link").c_str());
    ::symlink(dir.File("created").c_str(), dir.File("out/dangling").c_str());
    ::symlink(target.c_str(), dir.File("out/kept").c_str());
    // A plain file and a link (kept) are written with onlyIfFree and must survive. The links named
    // dangling and link are written without it and must be replaced.
    dir.Write("out/file", victim);
    write("free", true);
    write("file", true);
    write("kept", true);
    write("dangling", false);
    write("link", false);
    for (const char* name : {"free", "dangling", "link"}) {
      if (!S_ISREG(LinkMode(dir.File(std::string("out/") + name))) ||
          fixture::ReadFile(dir.File(std::string("out/") + name)) != data) {
        text += std::string(name) + " is not the new file;";
      }
    }
    if (!S_ISLNK(LinkMode(dir.File("out/kept")))) text += "kept is no link;";
    if (fixture::ReadFile(dir.File("out/file")) != victim) text += "file was replaced;";
    if (fixture::ReadFile(target) != victim) text += "the victim was written;";
    if (fixture::FileExists(dir.File("created"))) text += "the dangling link created its target;";
    // The five are link, dangling, kept and file from the setup, plus free from the first write.
    if (fixture::Listing(dir.File("out")).size() != 5) text += "a temporary file was left;";
    return text;
  });
  ASSERT_TRUE(report.has_value());
  if (*report == "skipped") {
    GTEST_SKIP() << "needs a mount namespace of its own (root) to hide /proc";
  }
  // Each broken rule adds a sentence to the report, so an exact match also means that none of the
  // checks above complained.
  EXPECT_EQ(*report, "free written;file left alone;kept left alone;dangling written;link written;");
}

}  // namespace

namespace {

// The names in `folder`, sorted.
std::set<std::string> Names(const std::string& folder) {
  // Links are listed by their own names without being followed. A folder that does not exist makes
  // the iterator throw.
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

}  // namespace

TEST(FileWriter, ABatchNamesItsReplacementsOnlyWhenCommittedAndRemovesWhatItNeverNamed) {
  fixture::TempDir dir;
  const Bytes old(10, 0x01);
  const Bytes fresh(4000, 0x02);
  const std::string a = dir.Write("a.png", old);
  const std::string b = dir.Write("b.png", old);
  const std::string taken = dir.Write("taken.png", old);
  const std::string folder = dir.File("later-a-folder.png");
  // The third name starts as a dangling link. A link counts as a taken name, so its replacement
  // waits in the batch like the other two.
  ASSERT_EQ(::symlink(dir.File("elsewhere").c_str(), folder.c_str()), 0);
  {
    // The inner block ends the batches before the last checks, because their destructors do part
    // of the work under test.
    platform::ReplaceBatch batch;
    WriteOptions options;
    options.followLink = false;
    options.batch = &batch;
    // The tag is the caller's own key for a write and comes back as the first member of that
    // write's pair from Commit().
    std::uint64_t tag = 0;
    for (const std::string& path : {a, b, folder}) {
      options.tag = tag++;
      const platform::WriteResult result =
          platform::WriteWholeFile(path, fresh.data(), fresh.size(), options);
      // Pending means the data is in a temporary file but the name still shows the old one. The
      // write can still fail later, in Commit().
      EXPECT_TRUE(result.pending) << path;
      EXPECT_FALSE(result.Failed()) << path;
    }
    // A new name is written at once, as without a batch.
    options.tag = 9;
    EXPECT_FALSE(
        platform::WriteWholeFile(dir.File("new.png"), fresh.data(), fresh.size(), options).pending);
    EXPECT_EQ(batch.Pending(), 3u);
    // Until the commit the old files are as they were, beside one temporary file each.
    EXPECT_EQ(fixture::ReadFile(a), old);
    EXPECT_EQ(fixture::ReadFile(b), old);
    // The five are a.png, b.png, taken.png, the link and new.png; the three are the temporary
    // files of the pending replacements.
    EXPECT_EQ(Names(dir.Path()).size(), 5u + 3u);
    // The third name becomes a folder meanwhile: its rename fails and its file goes.
    ASSERT_EQ(::unlink(folder.c_str()), 0);
    // A rename cannot put a file over a folder, so this replacement has to fail although its data
    // was written without error.
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(dir.File("later-a-folder.png/inside").c_str(), 0755), 0);
    const auto results = batch.Commit();
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[0].first, 0u);
    EXPECT_FALSE(results[0].second.Failed());
    EXPECT_EQ(results[1].first, 1u);
    EXPECT_FALSE(results[1].second.Failed());
    EXPECT_EQ(results[2].first, 2u);
    // A failed rename is reported as stage Close in its own entry and does not stop or undo the
    // other replacements.
    EXPECT_EQ(results[2].second.stage, WriteStage::Close);
    EXPECT_EQ(batch.Pending(), 0u);
    EXPECT_EQ(fixture::ReadFile(a), fresh);
    EXPECT_EQ(fixture::ReadFile(b), fresh);
    // An exact set, so it also shows that the temporary file of the failed replacement was
    // removed.
    EXPECT_EQ(Names(dir.Path()), (std::set<std::string>{"a.png", "b.png", "taken.png",
                                                        "later-a-folder.png", "new.png"}));

    // A batch that ends uncommitted takes its files with it; the old one stays.
    platform::ReplaceBatch dropped;
    options.batch = &dropped;
    EXPECT_TRUE(platform::WriteWholeFile(taken, fresh.data(), fresh.size(), options).pending);
    // The five names from before plus the temporary file of the replacement still waiting.
    EXPECT_EQ(Names(dir.Path()).size(), 6u);
  }
  EXPECT_EQ(fixture::ReadFile(taken), old);
  EXPECT_EQ(Names(dir.Path()).size(), 5u);
  // Zero means success. A folder that cannot be opened must give something else.
  EXPECT_EQ(platform::SyncFileSystem(dir.Path()), 0);
  EXPECT_NE(platform::SyncFileSystem(dir.File("no such folder")), 0);
}
