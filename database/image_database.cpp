#include "database/image_database.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <utility>

#include "database/bitmap_file.h"
#include "platform/prompts.h"

namespace {

constexpr long kRecordCountOffset = 76;
constexpr std::uint32_t kFirstEntryOffset = 78;
constexpr std::uint32_t kEntryStride = 16;  // two 8-byte record entries per picture

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Opens a regular file read-only; anything else (missing, no access, a folder, a pipe)
// counts as a file that cannot be opened. O_NONBLOCK keeps a FIFO from hanging the open.
File OpenDatabase(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return nullptr;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  std::FILE* file = ::fdopen(fd, "rb");
  if (!file) {
    ::close(fd);
    return nullptr;
  }
  return File(file);
}

// Opens the file and reads the record count, showing the reader's messages.
bool OpenAndReadRecordCount(const std::string& path, File& file, std::uint32_t& records) {
  file = OpenDatabase(path);
  if (!file) {
    platform::AfxMessageBox("file not found.");
    return false;
  }
  std::uint8_t bytes[2];
  if (std::fseek(file.get(), kRecordCountOffset, SEEK_SET) != 0 ||
      std::fread(bytes, 1, 2, file.get()) != 2) {
    file.reset();  // closed before the message is shown
    platform::AfxMessageBox("file too short.");
    return false;
  }
  records = static_cast<std::uint32_t>(bytes[0]) * 256u + bytes[1];
  return true;
}

// Seeks to a position given as unsigned 32-bit and taken as signed: 2^31 and above fail.
bool SeekTo(std::FILE* file, std::uint32_t position) {
  if (position > 0x7FFFFFFFu) return false;
  return std::fseek(file, static_cast<long>(position), SEEK_SET) == 0;
}

}  // namespace

void CImageDatabase::SetPath(std::string path) { m_path = std::move(path); }

std::int32_t CImageDatabase::GetImageCount() {
  if (m_path.empty()) return 0;
  File file;
  std::uint32_t records = 0;
  if (!OpenAndReadRecordCount(m_path, file, records)) return 0;
  return static_cast<std::int32_t>(records >> 1);
}

std::uint32_t CImageDatabase::ReadBigEndian32(std::FILE* file) {
  std::uint32_t value = 0;
  for (int k = 0; k < 4; ++k) {
    const int byte = std::fgetc(file);  // -1 past the end
    value = value * 256u + static_cast<std::uint32_t>(byte);
  }
  return value;
}

bool CImageDatabase::LoadImage(std::uint32_t n, const std::uint8_t*& data, std::int32_t& size) {
  if (m_path.empty()) return false;
  File file;
  std::uint32_t records = 0;
  if (!OpenAndReadRecordCount(m_path, file, records)) return false;
  if (n >= (records >> 1)) return false;

  // Picture n depends only on its own record entry.
  if (!SeekTo(file.get(), kFirstEntryOffset + kEntryStride * n)) return false;
  const std::uint32_t dataOffset = ReadBigEndian32(file.get());
  if (!SeekTo(file.get(), dataOffset)) return false;

  // Rows come top row first; the bitmap wants the bottom row first. Bytes past the end
  // of the file are pixel 255.
  std::uint8_t rows[kPixelBytes];
  const std::size_t got = std::fread(rows, 1, kPixelBytes, file.get());
  std::memset(rows + got, 0xFF, kPixelBytes - got);
  std::uint8_t pixels[kPixelBytes];
  for (int k = 0; k < kImageHeight; ++k) {
    std::memcpy(pixels + static_cast<std::size_t>(kImageHeight - 1 - k) * kImageWidth,
                rows + static_cast<std::size_t>(k) * kImageWidth, kImageWidth);
  }
  file.reset();
  data = BuildBitmapFile(pixels);
  size = static_cast<std::int32_t>(kBitmapFileBytes);
  return true;
}
