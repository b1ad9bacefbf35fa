// The thumbnail of a database for a file manager: its first picture that lies whole in
// the file, scaled smoothly to fit, as a PNG file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class DatabaseFile;

namespace cli {

struct ThumbnailPng {
  enum class Failure {
    None,
    NoPicture,  // not a picture database, no pictures, or none whole: `why` says which
    Encoding,   // the PNG could not be made: `why` says why
  };
  Failure failure = Failure::None;
  std::string why;
  std::vector<std::uint8_t> png;
  std::uint32_t picture = 0;  // the picture shown, from 0
};

// From an open database; fits in size x size, never larger than the picture.
ThumbnailPng MakeThumbnail(const DatabaseFile& database, std::uint32_t size);

}  // namespace cli
