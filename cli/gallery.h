// --gallery: index.html, a page of every exported picture as a thumbnail, and a page of
// each picture large with links to the one before and after. Plain static files: they work
// from file:// and from any web server; the one script only adds the arrow keys.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace cli {

// Paths are relative to the gallery's folder, with '/' between folders.
struct GalleryPicture {
  std::uint32_t number = 0;
  std::string page;    // its own page, to be written
  std::string image;   // the file it shows; empty when there is none to show
  std::string damage;  // empty, or what is wrong with it, in words
  std::string note;    // empty, or a line beside it (the picture it is a copy of)
};

struct GallerySection {
  std::string title;  // empty when the gallery has one section
  std::vector<GalleryPicture> pictures;
};

// Writes index.html and the pictures' pages into `folder`; the pictures `scale` times
// 320 x 256. False when some page could not be written (said on stderr).
bool WriteGallery(const std::string& folder, const std::vector<GallerySection>& sections,
                  std::uint32_t scale);

}  // namespace cli
