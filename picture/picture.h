// One decoded picture made from an image file held in memory: measured for a drawing
// context, drawn scaled into a rectangle, or saved to a file as BMP or PNG. Made for one
// use.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class CDC;
}
class CImageDatabase;
class QImage;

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
  // What a save writes: the picture's own serialization (the bitmap file it was made
  // from), or its PNG file (PngFileOf).
  enum class FileFormat { Bitmap, Png };

  // Writes the picture to `path` as `format`, whole or not at all; the one way a picture
  // is written. A failed open shows the error box and returns false; a failed write or
  // close throws platform::CFileException. False, writing nothing, without a picture, or
  // for PNG when the picture's bytes have no PNG file.
  bool SaveToFile(const std::string& path, FileFormat format,
                  LinkAtName link = LinkAtName::WriteThrough);
  // SaveToFile as a bitmap.
  bool SaveToBitmapFile(std::string path, LinkAtName link = LinkAtName::WriteThrough);

  bool HasPicture() const { return m_picture != nullptr; }
  // The bytes the picture was made from, which SaveToBitmapFile writes; null without one.
  const std::vector<std::uint8_t>* Bytes() const;

  // What the picture shows, kept past the object without a copy: its pixels, upright in
  // Format_RGB32 and shared (decoded now if no drawing did yet), null without a picture;
  // and the bytes they were made from, handed over (the picture keeps its pixels but no
  // bytes after: take them once it is drawn, not before saving it).
  QImage Pixels();
  std::vector<std::uint8_t> TakeBytes();

  std::int32_t m_height = 0;
  std::int32_t m_width = 0;

 private:
  struct PlatformPicture;
  std::unique_ptr<PlatformPicture> m_picture;
};

// The picture of the `size` bytes of a database's bitmap file image as a PNG file: 8-bit
// indexed with the Palm colour table, as dxr-export writes it, byte for byte. Empty when
// the bytes are no such image.
std::vector<std::uint8_t> PngFileOf(const std::uint8_t* bitmapFile, std::size_t size);

// Reads picture n of `database` and decodes it into `picture`: true when it was read (the
// bytes may still fail to decode), false when it could not be read.
bool LoadPicture(CImageDatabase& database, std::int32_t n, CPicture& picture);
