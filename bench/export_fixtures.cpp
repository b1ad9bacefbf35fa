// export_fixtures DIR [SAMPLE [SEED]]: writes DIR/largest.pdb and DIR/small.pdb, the
// databases that scripts/bench runs dxr-export on for its peak memory and the ImageMagick
// sample, and DIR/kind-NAME.pdb for each kind of picture: 20 made from SEED on (default 1)
// repeated to 200, for the PNG size and speed comparisons by kind, and each of those 20
// alone in DIR/thumbnail-NAME-K.pdb (K from 1), whose first picture is the thumbnail's.
// Given the sample database, also DIR/drawings.pdb: its drawings repeated to 2000 pictures.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "bench/export_databases.h"
#include "bench/picture_kinds.h"
#include "database/bitmap_file.h"
#include "database/image_database.h"

namespace {

constexpr std::uint32_t kDrawings = 2000;
constexpr std::uint32_t kDistinctOfAKind = 20;
constexpr std::uint32_t kOfAKind = 200;

bool Write(const std::string& path, const fixture::Bytes& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  const bool written = file && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return (file ? std::fclose(file) == 0 : false) && written;
}

// The sample's readable pictures, top row first; none when it cannot be read.
std::vector<fixture::Bytes> SamplePictures(const std::string& path) {
  std::vector<fixture::Bytes> pictures;
  DatabaseFile database;
  if (database.Open(path) != ReadFailure::None) return pictures;
  std::vector<std::uint8_t> image(kBitmapFileBytes);
  for (std::int32_t n = 0; n < database.ImageCount(); ++n) {
    if (database.ReadImage(static_cast<std::uint32_t>(n), image.data()) != ReadFailure::None)
      continue;
    fixture::Bytes pixels(fixture::kPictureBytes);
    for (int y = 0; y < kImageHeight; ++y) {
      const std::uint8_t* row =
          &image[kBitmapHeaderBytes + static_cast<std::size_t>(kImageHeight - 1 - y) * kImageWidth];
      std::copy(row, row + kImageWidth, &pixels[static_cast<std::size_t>(y) * kImageWidth]);
    }
    pictures.push_back(std::move(pixels));
  }
  return pictures;
}

// `pictures` repeated to `count`, each distinct one stored once.
fixture::Bytes Repeated(const std::vector<fixture::Bytes>& pictures, std::uint32_t count) {
  const std::uint32_t data = 78 + 8 * 2 * count + 2;
  fixture::DatabaseBuilder builder;
  builder.RecordCount(static_cast<std::uint16_t>(2 * count));
  for (std::uint32_t n = 0; n < count; ++n) {
    builder.Entry(2 * n,
                  data + static_cast<std::uint32_t>(n % pictures.size() * fixture::kPictureBytes));
  }
  for (std::size_t k = 0; k < pictures.size(); ++k) {
    builder.Put(data + static_cast<std::uint32_t>(k * fixture::kPictureBytes), pictures[k]);
  }
  return builder.Build();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 4) {
    std::fprintf(stderr, "usage: export_fixtures DIR [SAMPLE [SEED]]\n");
    return 2;
  }
  try {
    const std::string dir = argv[1];
    for (const auto& [name, pictures] :
         {std::pair{"largest.pdb", bench::kLargestPictures}, std::pair{"small.pdb", 10u}}) {
      if (!Write(dir + "/" + name, bench::ExportDatabase(pictures))) {
        std::fprintf(stderr, "export_fixtures: cannot write %s/%s\n", dir.c_str(), name);
        return 1;
      }
    }
    const auto seed =
        static_cast<std::uint32_t>(argc == 4 ? std::strtoul(argv[3], nullptr, 10) : 1);
    for (const bench::Kind kind : bench::kKinds) {
      std::vector<fixture::Bytes> pictures;
      for (std::uint32_t k = 0; k < kDistinctOfAKind; ++k)
        pictures.push_back(bench::KindPicture(kind, seed + k));
      const std::string name = std::string("kind-") + bench::KindName(kind) + ".pdb";
      if (!Write(dir + "/" + name, Repeated(pictures, kOfAKind))) {
        std::fprintf(stderr, "export_fixtures: cannot write %s/%s\n", dir.c_str(), name.c_str());
        return 1;
      }
      for (std::uint32_t k = 0; k < kDistinctOfAKind; ++k) {
        const std::string alone = std::string("thumbnail-") + bench::KindName(kind) + "-" +
                                  std::to_string(k + 1) + ".pdb";
        if (!Write(dir + "/" + alone, Repeated({pictures[k]}, 1))) {
          std::fprintf(stderr, "export_fixtures: cannot write %s/%s\n", dir.c_str(), alone.c_str());
          return 1;
        }
      }
    }
    if (argc >= 3 && argv[2][0] != '\0') {
      const std::vector<fixture::Bytes> drawings = SamplePictures(argv[2]);
      if (drawings.empty()) {
        std::fprintf(stderr, "export_fixtures: no picture of %s reads\n", argv[2]);
        return 1;
      }
      if (!Write(dir + "/drawings.pdb", Repeated(drawings, kDrawings))) {
        std::fprintf(stderr, "export_fixtures: cannot write %s/drawings.pdb\n", dir.c_str());
        return 1;
      }
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "export_fixtures: %s\n", error.what());
    return 1;
  }
  return 0;
}
