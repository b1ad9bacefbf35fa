// One decoded picture made from an image file held in memory: measured for a drawing
// context, drawn scaled into a rectangle, or saved to a file. Made for one use.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class CDC;
}
class CImageDatabase;

class CPicture {
 public:
  CPicture();
  virtual ~CPicture();
  CPicture(const CPicture&) = delete;
  CPicture& operator=(const CPicture&) = delete;

  // Copies `size` bytes from `data` and decodes them; true when a picture was made. Only
  // uncompressed bitmap files are decoded: other bytes leave the object empty, without a
  // message. The missing pixel bytes of a bitmap cut short read as byte 255.
  bool LoadFromMemory(const void* data, std::int32_t size);

  // Sets m_width and m_height to the picture's size in the context's pixels (a printing
  // context counts 96 dots per inch); both 0 and false without a context or a picture.
  bool MeasureForDC(platform::CDC* dc);

  // Draws the picture into (left, top) + (width + natural width * magnifyX,
  // height + natural height * magnifyY), upright, natural size at the context's own
  // resolution. Shrinking averages, enlarging repeats pixels; a destination without
  // width or height draws nothing.
  bool Render(platform::CDC* dc, std::int32_t left, std::int32_t top, std::int32_t width,
              std::int32_t height, std::int32_t magnifyX, std::int32_t magnifyY);

  // What a save does with a symbolic link at its name: write to the file it points at, or
  // replace the link itself with the new file.
  enum class LinkAtName { WriteThrough, Replace };

  // Writes the picture's own serialization to `path`. A failed open shows the error box
  // and returns false; a failed write or close throws platform::CFileException.
  bool SaveToBitmapFile(std::string path, LinkAtName link = LinkAtName::WriteThrough);

  bool HasPicture() const { return m_picture != nullptr; }
  // The bytes the picture was made from, which SaveToBitmapFile writes; null without one.
  const std::vector<std::uint8_t>* Bytes() const;

  std::int32_t m_height = 0;
  std::int32_t m_width = 0;

 private:
  struct PlatformPicture;
  std::unique_ptr<PlatformPicture> m_picture;
};

// Reads picture n of `database` and decodes it into `picture`: true when it was read (the
// bytes may still fail to decode), false when it could not be read.
bool LoadPicture(CImageDatabase& database, std::int32_t n, CPicture& picture);
