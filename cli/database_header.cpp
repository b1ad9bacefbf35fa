/*
 * Turns the stored fields of an open database into the words shown to the user. ReadDatabaseHeader
 * takes the name and raw dates from the first 48 bytes; DateWords and DayWords share Format, which
 * settles the epoch and falls back to a fixed word when there is no date. HeaderLine joins these
 * with counts made by probing each picture, so its cost grows with the database.
 */
#include "cli/database_header.h"

#include <ctime>

#include "cli/quote.h"
#include "database/bitmap_file.h"
#include "database/image_database.h"

namespace cli {
namespace {

constexpr std::uint32_t kNameBytes = 32;
constexpr std::uint32_t kCreatedOffset = 36;
constexpr std::uint32_t kModifiedOffset = 40;
constexpr std::uint32_t kBackedUpOffset = 44;
// Seconds from 1904-01-01 to 1970-01-01, and to 1996-01-01.
constexpr std::int64_t kPalmToUnix = 2082844800;
constexpr std::uint32_t kPalm1996 = 2903299200u;

std::uint32_t Big32(const std::uint8_t* at) {
  return static_cast<std::uint32_t>(at[0]) << 24 | static_cast<std::uint32_t>(at[1]) << 16 |
         static_cast<std::uint32_t>(at[2]) << 8 | at[3];
}

// The same moment comes out of either epoch: 3134629323 is above the limit, so 2082844800 is taken
// off to give 1051784523, while a stored 1051784523 is below it and used as it is. Both are
// 2003-05-01 10:22:03.
bool Calendar(std::uint32_t seconds, std::tm& into) {
  const std::time_t unix =
      seconds >= kPalm1996 ? static_cast<std::time_t>(seconds) - kPalmToUnix : seconds;
  return ::gmtime_r(&unix, &into) != nullptr;
}

std::string Format(std::uint32_t seconds, const char* format, const char* none) {
  std::tm calendar{};
  // Zero is caught before the conversion, which would otherwise give 1970-01-01.
  if (seconds == 0 || !Calendar(seconds, calendar)) return none;
  char text[32];
  return std::strftime(text, sizeof text, format, &calendar) ? text : none;
}

}  // namespace

DatabaseHeader ReadDatabaseHeader(const DatabaseFile& file) {
  // Zeroed first: what the read does not fill gives an empty name and zero dates.
  std::uint8_t bytes[kBackedUpOffset + 4] = {};
  file.ReadBytes(0, bytes, sizeof bytes);
  DatabaseHeader header;
  std::uint32_t length = 0;
  while (length < kNameBytes && bytes[length] != 0) ++length;
  header.name.assign(reinterpret_cast<const char*>(bytes), length);
  header.created = Big32(bytes + kCreatedOffset);
  header.modified = Big32(bytes + kModifiedOffset);
  header.backedUp = Big32(bytes + kBackedUpOffset);
  return header;
}

std::string DateWords(std::uint32_t seconds) {
  return Format(seconds, "%Y-%m-%d %H:%M:%S", "never");
}

std::string DayWords(std::uint32_t seconds) { return Format(seconds, "%Y-%m-%d", "undated"); }

std::string HeaderLine(const std::string& path, const DatabaseFile& file) {
  const DatabaseHeader header = ReadDatabaseHeader(file);
  const auto count = static_cast<std::uint32_t>(file.ImageCount());
  std::uint32_t unread = 0;
  std::uint32_t cutShort = 0;
  for (std::uint32_t n = 0; n < count; ++n) {
    std::size_t missing = 0;
    // A picture counts once: with all its pixel bytes missing it is unread, with some missing it
    // is cut short.
    if (file.ProbeImage(n, &missing) != ReadFailure::None || missing == kPixelBytes) {
      ++unread;
    } else if (missing > 0) {
      ++cutShort;
    }
  }
  std::string line =
      QuoteName(path) + "\t" + std::to_string(count) + (count == 1 ? " picture" : " pictures") +
      "\tcreated " + DateWords(header.created) + "\tmodified " + DateWords(header.modified) +
      "\tbacked up " + DateWords(header.backedUp) + "\tname " + QuoteName(header.name);
  if (unread || cutShort) {
    line += "\tdamaged: ";
    if (unread) line += std::to_string(unread) + " of " + std::to_string(count) + " do not read";
    if (unread && cutShort) line += ", ";
    if (cutShort)
      line += std::to_string(cutShort) + (cutShort == 1 ? " is" : " are") + " cut short";
  }
  return line;
}

}  // namespace cli
