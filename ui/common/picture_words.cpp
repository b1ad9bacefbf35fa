/*
 * Builds the shared wording for a picture's position and for its missing bytes.
 */
#include "ui/common/picture_words.h"

namespace ui::common {

std::string GroupedNumber(std::size_t value) {
  std::string digits = std::to_string(value);
  // Working from the right keeps the remaining positions valid: 1234567 gets commas at 4, then 1,
  // giving 1,234,567; 100 gets none.
  for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
  return digits;
}

std::string CutShortWords(std::size_t missing) {
  if (missing == 0) return std::string();
  return "cut short: " + GroupedNumber(missing) + (missing == 1 ? " byte" : " bytes") + " missing";
}

std::string PictureOfCount(std::int32_t number, std::int32_t count, std::size_t missing) {
  std::string words = "Picture " + std::to_string(number) + " of " + std::to_string(count);
  if (missing > 0) words += ", " + CutShortWords(missing);
  return words;
}

}  // namespace ui::common
