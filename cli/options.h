// The command line of dxr-export, parsed into one plain value before anything runs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace cli {

enum class Mode { Export, List, Thumbnail, Help, Version, Find };
enum class Format { Png, Bmp };

struct Options {
  Mode mode = Mode::Export;
  std::string database;
  std::string output = ".";
  Format format = Format::Png;
  std::string name = "DaubrixImage";
  bool picturesGiven = false;
  std::string pictures;
  unsigned jobs = 0;  // 0: one per core
  bool skipExisting = false;
  bool smallest = false;  // PNG files as small as they get, many times slower
  bool quiet = false;
  std::uint32_t thumbnailSize = 0;
  std::string thumbnailOut;

  // A collection: several databases, the folders of --find, and what an export adds.
  std::vector<std::string> databases;  // every DATABASE given; `database` is the first
  std::vector<std::string> findFolders;
  bool unique = false;
  std::uint32_t scale = 1;  // 1 to 16
  bool gallery = false;
  bool verbose = false;
};

// Parses argv[1..argc-1]. On a usage error returns false with `error` in words.
bool ParseArguments(int argc, const char* const* argv, Options& options, std::string& error);

const char* HelpText();

}  // namespace cli
