// The --pictures list of dxr-export: the first two bytes are the database's picture
// count, the rest the list. Any input gives a sorted, merged, in-range list or an error.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "cli/picture_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t length) {
  if (length < 2) return 0;
  const std::uint32_t count = static_cast<std::uint32_t>(bytes[0]) << 8 | bytes[1];
  const std::string_view text(reinterpret_cast<const char*>(bytes + 2), length - 2);
  std::string error;
  const std::vector<cli::PictureRange> ranges = cli::ParsePictureList(text, count, error);
  if (!error.empty()) {
    if (!ranges.empty()) std::abort();
    for (const char c : error) {
      if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F)
        std::abort();  // one printable line
    }
    return 0;
  }
  if (ranges.empty()) std::abort();
  std::uint64_t previousLast = 0;
  for (const cli::PictureRange& range : ranges) {
    if (range.first < 1 || range.first > range.last || range.last > count) std::abort();
    if (range.first <= previousLast + 1 && previousLast != 0) std::abort();  // sorted and merged
    previousLast = range.last;
  }
  if (cli::PictureTotal(ranges) > count) std::abort();
  return 0;
}
