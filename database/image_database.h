// Reader of the painting application's Palm database file: counts its pictures and
// turns picture n into a complete bitmap file image. Holds only the path; every call
// opens the file read-only, reads what it needs and closes it again.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

class CImageDatabase {
 public:
  void SetPath(std::string path);
  const std::string& GetPath() const { return m_path; }

  // Pictures in the file (record count / 2), 0-32767; 0 on every failure.
  std::int32_t GetImageCount();

  // Reads picture n (unsigned: a negative index fails). On success `data` points at the
  // shared bitmap file image, which the next successful load overwrites, and `size` is
  // 82998. A failure leaves the shared image and the outputs as they were.
  bool LoadImage(std::uint32_t n, const std::uint8_t*& data, std::int32_t& size);

  // Four bytes big-endian from the stream's position, a byte past the end counting -1,
  // in wrapping 32-bit arithmetic (four bytes past the end give 0xFEFEFEFF).
  static std::uint32_t ReadBigEndian32(std::FILE* file);

  // Fills the shared bitmap file image from 81920 pixel bytes in bitmap row order
  // (bottom row first) and returns its address. With null pixels only the header and the
  // colour table are written: the caller has put the pixels in place already.
  static std::uint8_t* BuildBitmapFile(const std::uint8_t* pixels);

 private:
  std::string m_path;
};
