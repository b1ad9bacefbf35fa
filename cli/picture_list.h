// The --pictures list of dxr-export: "3", "1,4-7", "12-", numbers counted from 1.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

struct PictureRange {
  std::uint32_t first = 0;  // counted from 1
  std::uint32_t last = 0;   // inclusive
};

// Parses `text` against a database of `count` pictures. On success the ranges are sorted,
// merged where they overlap or touch, and within 1..count; `error` is left empty. On failure
// the result is empty and `error` says what is wrong, in words.
std::vector<PictureRange> ParsePictureList(std::string_view text, std::uint32_t count,
                                           std::string& error);

// How many pictures the ranges hold.
std::uint64_t PictureTotal(const std::vector<PictureRange>& ranges);

}  // namespace cli
