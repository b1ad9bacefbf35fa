// The databases the dxr-export benchmarks run on: the largest the format allows
// (65535 records, 32767 pictures over seven distinct ones, as in repaint_bench) and a
// 10-picture one.
#pragma once

#include <cstdint>

#include "tests/support/pdb_fixture.h"

namespace bench {

constexpr std::uint32_t kLargestPictures = 32767;

inline fixture::Bytes ExportDatabase(std::uint32_t pictures) {
  constexpr std::uint32_t kDistinct = 7;
  const std::uint32_t records = pictures == kLargestPictures ? 65535 : 2 * pictures;
  const std::uint32_t data = 78 + 8 * records + 2;
  fixture::DatabaseBuilder builder;
  builder.RecordCount(static_cast<std::uint16_t>(records));
  for (std::uint32_t n = 0; n < pictures; ++n) {
    builder.Entry(2 * n,
                  data + (n % kDistinct) * static_cast<std::uint32_t>(fixture::kPictureBytes));
  }
  for (std::uint32_t k = 0; k < kDistinct; ++k) {
    builder.Put(data + k * static_cast<std::uint32_t>(fixture::kPictureBytes),
                fixture::PatternPicture(k));
  }
  return builder.Build();
}

}  // namespace bench
