// Writes the fuzzers' seed corpora with the test fixture builder.
// usage: make_seeds OUTDIR   (creates OUTDIR/database, OUTDIR/picture, OUTDIR/command,
// OUTDIR/picture_list, OUTDIR/thumbnail)
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "database/bitmap_file.h"
#include "database/image_database.h"
#include "tests/support/pdb_fixture.h"

namespace {

void Write(const std::string& path, const fixture::Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

void WriteText(const std::string& path, const std::string& text) {
  Write(path, fixture::Bytes(text.begin(), text.end()));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_seeds OUTDIR\n");
    return 2;
  }
  const std::string out = argv[1];
  for (const char* sub : {"", "/database", "/picture", "/command", "/picture_list", "/thumbnail"})
    ::mkdir((out + sub).c_str(), 0755);
  using fixture::DatabaseBuilder;

  // Databases: small and cut short; seeds stay small so the fuzzer mutates headers.
  const fixture::Bytes small(64, 7);
  Write(out + "/database/empty", {});
  Write(out + "/database/header-only", DatabaseBuilder().RecordCount(0).Build());
  Write(out + "/database/one-record", DatabaseBuilder().RecordCount(1).Build());
  Write(out + "/database/two-short",
        DatabaseBuilder().RecordCount(2).Entry(0, 96).Put(96, small).Build());
  Write(out + "/database/far-entry",
        DatabaseBuilder().RecordCount(4).Entry(0, 0x7FFFFFF0u).Entry(2, 110).Build());
  Write(out + "/database/negative", DatabaseBuilder().RecordCount(2).Entry(0, 0x80000000u).Build());
  fixture::Bytes bigCount = DatabaseBuilder().RecordCount(65535).Build();
  bigCount.resize(120);
  Write(out + "/database/big-count", bigCount);
  Write(out + "/database/one-picture", DatabaseBuilder::Standard({fixture::PatternPicture(1)}));

  // Thumbnails: a whole database, one cut inside its first picture, one whose first
  // picture is cut and whose second is whole.
  const fixture::Bytes two =
      DatabaseBuilder::Standard({fixture::PatternPicture(3), fixture::SolidPicture(125)});
  Write(out + "/thumbnail/two", two);
  Write(out + "/thumbnail/cut", fixture::Bytes(two.begin(), two.begin() + 5000));
  Write(out + "/thumbnail/first-cut", DatabaseBuilder()
                                          .RecordCount(4)
                                          .Entry(2, 112)
                                          .Put(112, fixture::SolidPicture(125))
                                          .Entry(0, 112 + 81920 - 1000)
                                          .Build());

  // Pictures: a real bitmap file image, and cut or altered copies of it.
  const fixture::Bytes db = DatabaseBuilder::Standard({fixture::PatternPicture(2)});
  const std::string dbPath = out + "/.seed.pdb";
  Write(dbPath, db);
  CImageDatabase reader;
  reader.SetPath(dbPath);
  const std::uint8_t* data = nullptr;
  std::int32_t size = 0;
  if (reader.LoadImage(0, data, size)) {
    const fixture::Bytes image(data, data + size);
    Write(out + "/picture/bitmap", image);
    Write(out + "/picture/header", fixture::Bytes(image.begin(), image.begin() + 1078 + 640));
    Write(out + "/picture/no-pixels", fixture::Bytes(image.begin(), image.begin() + 1078));
  }
  std::remove(dbPath.c_str());
  Write(out + "/picture/empty", {});

  // Commands: registered command, a zero byte, the address.
  const std::string sep(1, '\0');
  WriteText(out + "/command/quoted",
            "firefox --new-window \"%1\" -x" + sep + "https://a.example/?q=1&r=2");
  WriteText(out + "/command/desktop", "chromium %U" + sep + "https://b.example/x y");
  WriteText(out + "/command/escaped",
            "\"/opt/my app/run\" \"--name=\\\"x\\\"\" %u" + sep + "$(id);`id`");
  WriteText(out + "/command/none", "links" + sep + "file:///tmp/a'b");
  WriteText(out + "/command/empty", sep);

  // Picture lists: two bytes of picture count, then the list.
  auto list = [&](const std::string& name, std::uint16_t count, const std::string& text) {
    WriteText(out + "/picture_list/" + name,
              std::string{static_cast<char>(count >> 8), static_cast<char>(count & 0xFF)} + text);
  };
  list("single", 12, "3");
  list("mixed", 12, "1,4-7,12-");
  list("overlapping", 300, "5-9,1,7-20,21");
  list("reversed", 12, "7-4");
  list("past-the-end", 12, "13");
  list("largest", 32767, "1-32767");
  list("huge", 32767, "99999999999999999999-");
  list("empty-item", 12, "1,,2");
  return 0;
}
