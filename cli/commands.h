// The three things dxr-export does, each returning the exit status.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "cli/options.h"
#include "cli/picture_list.h"

class DatabaseFile;

namespace cli {

constexpr int kExitWritten = 0;
constexpr int kExitSomeFailed = 1;
constexpr int kExitUsage = 2;

// What a run over a collection (cli/collection.h) adds to the export of one database.
struct ExportRun {
  // In: the pictures not to write, by number, each with the file it is a copy of.
  std::map<std::uint32_t, std::string> copies;
  // Out, once it ran: the pictures asked for, and what became of them.
  std::uint64_t total = 0;
  std::uint64_t written = 0;
  std::uint64_t skipped = 0;
  std::uint64_t leftOutAsCopies = 0;
};

int Export(const Options& options, ExportRun* run = nullptr);
int List(const Options& options);
int Thumbnail(const Options& options);

// Shared by the commands; each prints why it fails.
// Opens a database for an export or a list. False: exit 2.
bool OpenDatabase(const std::string& path, DatabaseFile& file);
// Refuses a file that cannot be a picture database, or holds no pictures.
bool IsPictureDatabase(const std::string& path, const DatabaseFile& file);
// The pictures asked for: all of them, or the --pictures list. False after a usage error.
bool Selection(const Options& options, std::uint32_t count, std::vector<PictureRange>& ranges);
// Makes the output folder if missing, and checks that it can be written in.
bool PrepareOutput(const std::string& folder);
// The file picture `number` is written to: in options.output, named options.name + number.
std::string FilePath(const Options& options, std::uint32_t number);

}  // namespace cli
