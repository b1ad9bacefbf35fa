// --unique: which pictures of a run are copies of one earlier in the run, by their pixels.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "cli/options.h"
#include "cli/picture_list.h"

class DatabaseFile;

namespace cli {

struct CopySource {
  const DatabaseFile* file = nullptr;
  std::vector<PictureRange> ranges;  // the pictures of it the run exports
  Options options;                   // where they are written (FilePath)
};

// For each source, in the order given and each in picture order: the pictures whose 81,920
// pixel bytes equal those of an earlier picture of the run, each with the file that earlier
// one is written to. A picture that does not read is no one's copy. Stops early, with
// what it found, once the run is interrupted.
std::vector<std::map<std::uint32_t, std::string>> FindCopies(
    const std::vector<CopySource>& sources);

}  // namespace cli
