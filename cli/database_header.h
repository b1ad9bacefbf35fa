// The facts of a database's 78-byte header that tell backups apart: its name and its
// creation, modification and backup dates, and the one line --find and --list print.
#pragma once

#include <cstdint>
#include <string>

class DatabaseFile;

namespace cli {

struct DatabaseHeader {
  std::string name;  // the bytes before the first zero of the 32 at offset 0
  std::uint32_t created = 0;
  std::uint32_t modified = 0;
  std::uint32_t backedUp = 0;
};

DatabaseHeader ReadDatabaseHeader(const DatabaseFile& file);

// A header date as "2003-05-01 10:22:03", or "never" for 0. Palm OS counts seconds from
// 1904-01-01; some desktop tools wrote seconds from 1970-01-01. A value that counted from
// 1904 would fall before 1996-01-01 (before any Palm device) is taken as counted from 1970.
// The clock time is shown as stored, without a time zone.
std::string DateWords(std::uint32_t seconds);
// Only the day ("2003-05-01"), or "undated"; for folder names.
std::string DayWords(std::uint32_t seconds);

// One line, fields between tabs: the path (quoted where needed), "N pictures", "created
// DATE", "modified DATE", "backed up DATE", "name NAME" and, when some pictures do not
// read or are cut short, "damaged: ..." saying how many. For an open picture database.
std::string HeaderLine(const std::string& path, const DatabaseFile& file);

}  // namespace cli
