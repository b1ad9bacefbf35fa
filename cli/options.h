// The command line of dxr-export, parsed into one plain value before anything runs.
#pragma once

#include <cstdint>
#include <string>

namespace cli {

enum class Mode { Export, List, Thumbnail, Help, Version };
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
};

// Parses argv[1..argc-1]. On a usage error returns false with `error` in words.
bool ParseArguments(int argc, const char* const* argv, Options& options, std::string& error);

const char* HelpText();

}  // namespace cli
