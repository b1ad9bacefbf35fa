// Words about a picture that the windows share: which one of how many, and whether it is
// cut short. Plain C++.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace ui::common {

// "30,000": thousands set apart by commas.
std::string GroupedNumber(std::size_t value);

// "cut short: 30,000 bytes missing" for a picture of which `missing` bytes lie past the
// end of the file (CImageDatabase::BytesMissing); empty when none do.
std::string CutShortWords(std::size_t missing);

// "Picture 5 of 5", and ", cut short: 30,000 bytes missing" after it when `missing`.
std::string PictureOfCount(std::int32_t number, std::int32_t count, std::size_t missing);

}  // namespace ui::common
