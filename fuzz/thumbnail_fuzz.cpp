// The input is a whole database file: the thumbnail a file manager would be given.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cli/thumbnail.h"
#include "database/bitmap_file.h"
#include "database/image_database.h"
#include "fuzz/scratch_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const char* const path = fuzz::WriteScratchFile(data, size);

  DatabaseFile database;
  if (database.Open(path) != ReadFailure::None) return 0;
  const std::uint32_t side = size > 0 ? 1u + data[0] % 400u : 128u;
  const cli::ThumbnailPng thumbnail = cli::MakeThumbnail(database, side);
  if (thumbnail.failure != cli::ThumbnailPng::Failure::None) {
    if (thumbnail.why.empty() || !thumbnail.png.empty()) std::abort();
    return 0;
  }
  // A thumbnail is made only of a picture that lies whole in the file.
  static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (thumbnail.png.size() < 8 || std::memcmp(thumbnail.png.data(), kSignature, 8) != 0)
    std::abort();
  std::size_t missing = 1;
  if (database.ProbeImage(thumbnail.picture, &missing) != ReadFailure::None || missing != 0)
    std::abort();
  if (!database.WhyNotAPictureDatabase().empty()) std::abort();
  return 0;
}
