#include "database/image_database.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>

#include "database/bitmap_file.h"
#include "platform/prompts.h"

namespace {

constexpr std::uint32_t kRecordCountOffset = 76;
constexpr std::uint32_t kFirstEntryOffset = 78;
constexpr std::uint32_t kEntryStride = 16;  // two 8-byte record entries per picture

// A read-only descriptor, closed when it goes.
class File {
 public:
  File() = default;
  explicit File(int fd) : m_fd(fd) {}
  ~File() { Close(); }
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  File(File&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
  File& operator=(File&& other) noexcept {
    if (this != &other) {
      Close();
      m_fd = other.m_fd;
      other.m_fd = -1;
    }
    return *this;
  }
  explicit operator bool() const { return m_fd >= 0; }
  int Get() const { return m_fd; }
  void Close() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
  }

 private:
  int m_fd = -1;
};

// Opens a regular file read-only; anything else (missing, no access, a folder, a pipe)
// counts as a file that cannot be opened. O_NONBLOCK keeps a FIFO from hanging the open.
File OpenDatabase(const std::string& path) {
  File file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (!file) return file;
  struct stat info {};
  if (::fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode)) file.Close();
  return file;
}

// Reads up to `size` bytes at `position` into `into`; fewer at the end of the file or on
// a read error, as a buffered stream would. Returns how many were read.
std::size_t ReadAt(const File& file, std::uint32_t position, std::uint8_t* into, std::size_t size) {
  std::size_t got = 0;
  while (got < size) {
    const ssize_t n = ::pread(file.Get(), into + got, size - got, static_cast<off_t>(position) + static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  return got;
}

// Opens the file and reads the record count, showing the reader's messages.
bool OpenAndReadRecordCount(const std::string& path, File& file, std::uint32_t& records) {
  file = OpenDatabase(path);
  if (!file) {
    platform::AfxMessageBox("file not found.");
    return false;
  }
  std::uint8_t bytes[2];
  if (ReadAt(file, kRecordCountOffset, bytes, 2) != 2) {
    file.Close();  // closed before the message is shown
    platform::AfxMessageBox("file too short.");
    return false;
  }
  records = static_cast<std::uint32_t>(bytes[0]) * 256u + bytes[1];
  return true;
}

// A position given as unsigned 32-bit is taken as signed: 2^31 and above cannot be sought.
bool Seekable(std::uint32_t position) { return position <= 0x7FFFFFFFu; }

// ReadBigEndian32 at `position`: a byte past the end counts -1.
std::uint32_t ReadBigEndian32At(const File& file, std::uint32_t position) {
  std::uint8_t bytes[4];
  const std::size_t got = ReadAt(file, position, bytes, 4);
  std::uint32_t value = 0;
  for (std::size_t k = 0; k < 4; ++k) {
    const std::uint32_t byte = k < got ? bytes[k] : 0xFFFFFFFFu;
    value = value * 256u + byte;
  }
  return value;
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
  const std::uint32_t entry = kFirstEntryOffset + kEntryStride * n;
  if (!Seekable(entry)) return false;
  const std::uint32_t dataOffset = ReadBigEndian32At(file, entry);
  if (!Seekable(dataOffset)) return false;

  // Nothing fails from here on, so the rows go straight into the shared image. They come
  // top row first; the bitmap wants the bottom row first. Bytes past the end of the file
  // are pixel 255.
  std::uint8_t* const pixels = g_bitmapFile + kBitmapHeaderBytes;
  const std::size_t got = ReadAt(file, dataOffset, pixels, kPixelBytes);
  file.Close();
  std::memset(pixels + got, 0xFF, kPixelBytes - got);
  for (int k = 0; k < kImageHeight / 2; ++k) {
    std::uint8_t* top = pixels + static_cast<std::size_t>(k) * kImageWidth;
    std::uint8_t* bottom = pixels + static_cast<std::size_t>(kImageHeight - 1 - k) * kImageWidth;
    for (int x = 0; x < kImageWidth; x += 8) {  // eight bytes at a time
      std::uint64_t a, b;
      std::memcpy(&a, top + x, 8);
      std::memcpy(&b, bottom + x, 8);
      std::memcpy(top + x, &b, 8);
      std::memcpy(bottom + x, &a, 8);
    }
  }
  data = BuildBitmapFile(nullptr);
  size = static_cast<std::int32_t>(kBitmapFileBytes);
  return true;
}
