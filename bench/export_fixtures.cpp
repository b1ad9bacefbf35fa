// export_fixtures DIR: writes DIR/largest.pdb and DIR/small.pdb, the databases that
// scripts/bench runs dxr-export on for its peak memory and the ImageMagick sample.
#include <cstdio>
#include <exception>

#include "bench/export_databases.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: export_fixtures DIR\n");
    return 2;
  }
  try {
    const std::string dir = argv[1];
    for (const auto& [name, pictures] : {std::pair{"largest.pdb", bench::kLargestPictures}, std::pair{"small.pdb", 10u}}) {
      const fixture::Bytes bytes = bench::ExportDatabase(pictures);
      std::FILE* file = std::fopen((dir + "/" + name).c_str(), "wb");
      if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() || std::fclose(file) != 0) {
        std::fprintf(stderr, "export_fixtures: cannot write %s/%s\n", dir.c_str(), name);
        return 1;
      }
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "export_fixtures: %s\n", error.what());
    return 1;
  }
  return 0;
}
