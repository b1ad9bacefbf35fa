// The input is a whole database file: count its pictures and load a spread of indexes.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "database/bitmap_file.h"
#include "database/image_database.h"
#include "fuzz/scratch_file.h"

namespace {

void Check(CImageDatabase& db, std::uint32_t n) {
  const std::uint8_t* data = nullptr;
  std::int32_t size = 0;
  if (db.LoadImage(n, data, size)) {
    if (data != g_bitmapFile || size != 82998) std::abort();
    // Touch every byte so the sanitizers see any bad access.
    unsigned sum = 0;
    for (std::int32_t i = 0; i < size; ++i) sum += data[i];
    if (data[0] != 'B' || data[1] != 'M') std::abort();
    (void)sum;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t length) {
  const char* const path = fuzz::WriteScratchFile(bytes, length);

  CImageDatabase db;
  db.SetPath(path);
  const std::int32_t count = db.GetImageCount();
  if (count < 0 || count > 32767) std::abort();
  const auto last = static_cast<std::uint32_t>(count > 0 ? count - 1 : 0);
  for (std::uint32_t n : {0u, 1u, last, last + 1, 0xFFFFFFFFu}) Check(db, n);
  // A few indexes taken from the input itself.
  for (std::size_t at = 0; at + 2 <= length && at < 16; at += 2) {
    Check(db, static_cast<std::uint32_t>(bytes[at] << 8 | bytes[at + 1]));
  }
  return 0;
}
