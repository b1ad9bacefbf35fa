/*
 * Turns a typed list of picture numbers into sorted ranges that do not overlap, and counts the
 * pictures they hold. Each item between commas is read and checked against `count` before the
 * next, so the first bad one ends the parse with an empty result and a message. Sorting and
 * merging follow, so items may be typed in any order and repeat each other without a picture being
 * taken twice.
 */
#include "cli/picture_list.h"

#include <algorithm>

#include "cli/quote.h"

namespace cli {
namespace {

constexpr std::uint64_t kTooLarge = 0xFFFFFFFFull;

// Reads the digits at `at`; false when there are none. A number that does not fit is
// kept as kTooLarge, which is past the end of every database.
bool ReadNumber(std::string_view text, std::size_t& at, std::uint64_t& value) {
  const std::size_t start = at;
  value = 0;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
    // Capping at every digit keeps `value` at 0xFFFFFFFF or less, so ten times it plus 9 fits 64
    // bits however many digits follow.
    value =
        std::min<std::uint64_t>(value * 10 + static_cast<std::uint64_t>(text[at] - '0'), kTooLarge);
    ++at;
  }
  return at > start;
}

// `digits`: the number as written, which may be too large for any type.
std::string PastTheEnd(std::string_view digits, std::uint32_t count) {
  std::size_t zeros = 0;
  while (zeros + 1 < digits.size() && digits[zeros] == '0') ++zeros;
  std::string text =
      "picture " + std::string(digits.substr(zeros)) + " is past the end: the database holds ";
  text += count == 1 ? "1 picture" : std::to_string(count) + " pictures";
  return text;
}

}  // namespace

std::vector<PictureRange> ParsePictureList(std::string_view text, std::uint32_t count,
                                           std::string& error) {
  error.clear();
  std::vector<PictureRange> ranges;
  if (text.empty()) {
    error = "the list is empty";
    return {};
  }
  std::size_t at = 0;
  for (;;) {
    const std::size_t start = at;
    const std::size_t comma = std::min(text.find(',', start), text.size());
    const std::string_view item = text.substr(start, comma - start);
    auto fail = [&](const std::string& why) {
      error = why;
      ranges.clear();
      return std::vector<PictureRange>();
    };
    if (item.empty()) return fail("an empty item in the list");
    std::uint64_t first = 0;
    std::uint64_t last = 0;
    if (!ReadNumber(text, at, first))
      return fail(QuoteValue(item) + " is not a picture number or range");
    bool open = false;
    if (at < comma && text[at] == '-') {
      ++at;
      if (at == comma) {
        open = true;
      } else if (!ReadNumber(text, at, last)) {
        return fail(QuoteValue(item) + " is not a picture number or range");
      }
    } else {
      last = first;
    }
    if (at != comma) return fail(QuoteValue(item) + " is not a picture number or range");
    if (first == 0 || (!open && last == 0))
      return fail("there is no picture 0: pictures are numbered from 1");
    if (!open && last < first) {
      return fail("the range " + std::string(item) + " runs backwards");
    }
    const std::size_t dash = std::min(item.find('-'), item.size());
    if (first > count) return fail(PastTheEnd(item.substr(0, dash), count));
    // `first` is known to be within `count` by now, so with 20 pictures "12-" becomes 12 to 20 and
    // an open range cannot run backwards.
    if (open) last = count;
    if (last > count) return fail(PastTheEnd(item.substr(dash + 1), count));
    ranges.push_back({static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(last)});
    if (comma == text.size()) break;
    at = comma + 1;
    if (at == text.size()) return fail("an empty item in the list");
  }

  std::sort(ranges.begin(), ranges.end(),
            [](const PictureRange& a, const PictureRange& b) { return a.first < b.first; });
  std::vector<PictureRange> merged;
  for (const PictureRange& range : ranges) {
    // Ranges that touch are joined too: "4-7,1,8" sorts to 1-1, 4-7, 8-8 and ends as 1-1, 4-8. The
    // sum is 64-bit because 0xFFFFFFFF + 1 would wrap to 0 in 32 bits.
    if (!merged.empty() && static_cast<std::uint64_t>(merged.back().last) + 1 >= range.first) {
      // The larger end is kept, since a range may lie inside the one before: "1-9,2-3" stays 1-9.
      merged.back().last = std::max(merged.back().last, range.last);
    } else {
      merged.push_back(range);
    }
  }
  return merged;
}

std::uint64_t PictureTotal(const std::vector<PictureRange>& ranges) {
  std::uint64_t total = 0;
  for (const PictureRange& range : ranges)
    total += static_cast<std::uint64_t>(range.last) - range.first + 1;
  return total;
}

}  // namespace cli
