/*
 * Reads the run's pictures in order and files each under a 64-bit hash of its pixels. A hash
 * bucket keeps only where a distinct picture lies, not its pixels, so a candidate is read again
 * from its database before the byte comparison decides. Two image buffers thus serve a run of any
 * size.
 */
#include "cli/copies.h"

#include <cstring>
#include <unordered_map>

#include "cli/commands.h"
#include "cli/signals.h"
#include "database/bitmap_file.h"
#include "database/image_database.h"

namespace cli {
namespace {

// Eight bytes at a time; equal hashes are then compared byte for byte.
std::uint64_t PixelHash(const std::uint8_t* pixels) {
  std::uint64_t hash = 0x9E3779B97F4A7C15ull;
  for (std::size_t at = 0; at < kPixelBytes; at += 8) {
    std::uint64_t word;
    std::memcpy(&word, pixels + at, 8);
    hash = (hash ^ word) * 0xFF51AFD7ED558CCDull;
    hash ^= hash >> 32;
  }
  return hash;
}

struct Seen {
  std::size_t source;
  std::uint32_t number;
};

}  // namespace

std::vector<std::map<std::uint32_t, std::string>> FindCopies(
    const std::vector<CopySource>& sources) {
  std::vector<std::map<std::uint32_t, std::string>> copies(sources.size());
  std::unordered_map<std::uint64_t, std::vector<Seen>> byHash;
  std::vector<std::uint8_t> image(kBitmapFileBytes);
  std::vector<std::uint8_t> earlier(kBitmapFileBytes);
  const std::uint8_t* pixels = image.data() + kBitmapHeaderBytes;
  for (std::size_t s = 0; s < sources.size(); ++s) {
    for (const PictureRange& range : sources[s].ranges) {
      // 64 bits wide: a 32-bit counter at a last number of 4294967295 would wrap to 0 and never
      // end.
      for (std::uint64_t n = range.first; n <= range.last; ++n) {
        if (Interrupted()) return copies;
        const auto number = static_cast<std::uint32_t>(n);
        std::size_t missing = 0;
        if (sources[s].file->ReadImage(number - 1, image.data(), &missing) != ReadFailure::None ||
            missing == kPixelBytes) {
          continue;
        }
        std::vector<Seen>& same = byHash[PixelHash(pixels)];
        bool copy = false;
        for (const Seen& seen : same) {
          if (sources[seen.source].file->ReadImage(seen.number - 1, earlier.data()) !=
              ReadFailure::None) {
            continue;
          }
          if (std::memcmp(earlier.data() + kBitmapHeaderBytes, pixels, kPixelBytes) == 0) {
            copies[s][number] = FilePath(sources[seen.source].options, seen.number);
            copy = true;
            break;
          }
        }
        // Only pictures that are not copies join the bucket, so of equal pictures 3, 7 and 9 both
        // 7 and 9 name the file of 3, never one that is itself left out.
        if (!copy) same.push_back({s, number});
      }
    }
  }
  return copies;
}

}  // namespace cli
