#include "database/image_database.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "database/bitmap_file.h"
#include "platform/prompts.h"

namespace {

constexpr std::uint32_t kRecordCountOffset = 76;
constexpr std::uint32_t kFirstEntryOffset = 78;
constexpr std::uint32_t kEntryStride = 16;  // two 8-byte record entries per picture

// Reads up to `size` bytes at `position` into `into`; fewer at the end of the file or on
// a read error, as a buffered stream would. Returns how many were read.
std::size_t ReadAt(int fd, std::uint32_t position, std::uint8_t* into, std::size_t size) {
  std::size_t got = 0;
  while (got < size) {
    const ssize_t n =
        ::pread(fd, into + got, size - got, static_cast<off_t>(position) + static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  return got;
}

// A position given as unsigned 32-bit is taken as signed: 2^31 and above cannot be sought.
bool Seekable(std::uint32_t position) { return position <= 0x7FFFFFFFu; }

// Four bytes big-endian at `position`, a byte past the end counting -1, in wrapping 32-bit
// arithmetic (four bytes past the end give 0xFEFEFEFF). `whole` tells whether all four
// bytes were in the file.
std::uint32_t ReadBigEndian32At(int fd, std::uint32_t position, bool& whole) {
  std::uint8_t bytes[4];
  const std::size_t got = ReadAt(fd, position, bytes, 4);
  whole = got == 4;
  std::uint32_t value = 0;
  for (std::size_t k = 0; k < 4; ++k) {
    const std::uint32_t byte = k < got ? bytes[k] : 0xFFFFFFFFu;
    value = value * 256u + byte;
  }
  return value;
}

}  // namespace

DatabaseFile::~DatabaseFile() { Close(); }

void DatabaseFile::Close() {
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
}

// Anything but a regular file (missing, no access, a folder, a pipe) counts as a file that
// cannot be opened. O_NONBLOCK keeps a FIFO from hanging the open.
ReadFailure DatabaseFile::Open(const std::string& path) {
  Close();
  m_records = 0;
  m_openError = 0;
  m_mode = 0;
  m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (m_fd < 0) {
    m_openError = errno;
    return ReadFailure::CannotOpen;
  }
  struct stat info {};
  if (::fstat(m_fd, &info) != 0) {
    m_openError = errno;
    Close();
    return ReadFailure::CannotOpen;
  }
  if (!S_ISREG(info.st_mode)) {
    m_mode = static_cast<unsigned>(info.st_mode);
    Close();
    return ReadFailure::NotRegularFile;
  }
  std::uint8_t bytes[2];
  if (ReadAt(m_fd, kRecordCountOffset, bytes, 2) != 2) {
    Close();
    return ReadFailure::TooShort;
  }
  m_records = static_cast<std::uint32_t>(bytes[0]) * 256u + bytes[1];
  return ReadFailure::None;
}

ReadFailure DatabaseFile::Locate(std::uint32_t n, std::uint32_t& dataOffset) const {
  if (m_fd < 0) return ReadFailure::CannotOpen;
  if (n >= (m_records >> 1)) return ReadFailure::NoSuchPicture;

  // Picture n depends only on its own record entry.
  const std::uint32_t entry = kFirstEntryOffset + kEntryStride * n;
  if (!Seekable(entry)) return ReadFailure::EntryCut;
  bool whole = false;
  dataOffset = ReadBigEndian32At(m_fd, entry, whole);
  if (!Seekable(dataOffset)) return whole ? ReadFailure::BadOffset : ReadFailure::EntryCut;
  return ReadFailure::None;
}

ReadFailure DatabaseFile::ProbeImage(std::uint32_t n, std::size_t* missing) const {
  std::uint32_t dataOffset = 0;
  const ReadFailure failure = Locate(n, dataOffset);
  if (failure != ReadFailure::None || !missing) return failure;
  struct stat info {};
  const off_t size = ::fstat(m_fd, &info) == 0 ? info.st_size : 0;
  const off_t end = static_cast<off_t>(dataOffset) + static_cast<off_t>(kPixelBytes);
  *missing = end <= size ? 0 : static_cast<std::size_t>(end - std::max<off_t>(size, dataOffset));
  return failure;
}

ReadFailure DatabaseFile::ReadImage(std::uint32_t n, std::uint8_t* image,
                                    std::size_t* missing) const {
  std::uint32_t dataOffset = 0;
  if (const ReadFailure failure = Locate(n, dataOffset); failure != ReadFailure::None)
    return failure;

  // Nothing fails from here on, so the rows go straight into the image. They come top
  // row first; the bitmap wants the bottom row first. Bytes past the end of the file are
  // pixel 255.
  std::uint8_t* const pixels = image + kBitmapHeaderBytes;
  const std::size_t got = ReadAt(m_fd, dataOffset, pixels, kPixelBytes);
  std::memset(pixels + got, 0xFF, kPixelBytes - got);
  if (missing) *missing = kPixelBytes - got;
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
  WriteBitmapHeader(image);
  return ReadFailure::None;
}

std::size_t DatabaseFile::ReadBytes(std::uint32_t position, std::uint8_t* into,
                                    std::size_t size) const {
  if (m_fd < 0) return 0;
  return ReadAt(m_fd, position, into, size);
}

void CImageDatabase::SetPath(std::string path) { m_path = std::move(path); }

namespace {

// Opens the file and reads the record count, showing the reader's messages.
bool OpenAndReadRecordCount(const std::string& path, DatabaseFile& file) {
  switch (file.Open(path)) {
    case ReadFailure::None: return true;
    case ReadFailure::TooShort:  // closed before the message is shown
      platform::AfxMessageBox("file too short.");
      return false;
    default: platform::AfxMessageBox("file not found."); return false;
  }
}

}  // namespace

std::string CImageDatabase::WhyNotAPictureDatabase() const {
  if (m_path.empty()) return std::string();
  DatabaseFile file;
  if (file.Open(m_path) != ReadFailure::None || file.ImageCount() == 0) return std::string();
  return file.WhyNotAPictureDatabase();
}

bool CImageDatabase::Readable(std::uint32_t n) const {
  if (m_path.empty()) return false;
  DatabaseFile file;
  return file.Open(m_path) == ReadFailure::None && file.ProbeImage(n) == ReadFailure::None;
}

std::size_t CImageDatabase::BytesMissing(std::uint32_t n) const {
  if (m_path.empty()) return 0;
  DatabaseFile file;
  std::size_t missing = 0;
  if (file.Open(m_path) != ReadFailure::None || file.ProbeImage(n, &missing) != ReadFailure::None)
    return 0;
  return missing;
}

std::int32_t CImageDatabase::GetImageCount() {
  if (m_path.empty()) return 0;
  DatabaseFile file;
  if (!OpenAndReadRecordCount(m_path, file)) return 0;
  return file.ImageCount();
}

bool CImageDatabase::LoadImage(std::uint32_t n, const std::uint8_t*& data, std::int32_t& size) {
  if (m_path.empty()) return false;
  DatabaseFile file;
  if (!OpenAndReadRecordCount(m_path, file)) return false;
  // A failed read leaves the shared image as it was.
  if (file.ReadImage(n, g_bitmapFile) != ReadFailure::None) return false;
  data = g_bitmapFile;
  size = static_cast<std::int32_t>(kBitmapFileBytes);
  return true;
}

// A real database keeps each picture's data behind its record list, in the order of the
// records, a whole picture of 81920 bytes from one picture's start to the next: the
// pictures that lie in the file start there, and those cut off by the end of the file
// follow one another at least a picture apart. Other files read as a database give counts
// and offsets that are noise: a record list longer than the file whose entries point
// nowhere, entries that point into the header or past 2 GiB, or past-the-end offsets in no
// order. The databases of other Palm applications are well formed but hold small records:
// their pictures would lie a few bytes apart, or the whole file is smaller than a picture.
std::string DatabaseFile::WhyNotAPictureDatabase() const {
  if (m_fd < 0) return "it cannot be read";
  struct stat info {};
  if (::fstat(m_fd, &info) != 0) return "it cannot be read";
  const auto size = static_cast<std::uint64_t>(info.st_size);
  const std::uint64_t listEnd = kFirstEntryOffset + 8ull * m_records;
  const std::uint32_t pictures = m_records >> 1;
  // The entries that lie in the file; a database cut inside its record list keeps those.
  const std::uint64_t listInFile =
      std::min<std::uint64_t>(listEnd, std::max<std::uint64_t>(size, kFirstEntryOffset));
  std::vector<std::uint8_t> list(static_cast<std::size_t>(listInFile - kFirstEntryOffset));
  if (ReadAt(m_fd, kFirstEntryOffset, list.data(), list.size()) != list.size()) {
    return "it cannot be read";
  }
  auto offsetOf = [&list](std::uint64_t record) {
    const std::uint8_t* entry = list.data() + 8 * record;
    return static_cast<std::uint32_t>(entry[0]) << 24 | static_cast<std::uint32_t>(entry[1]) << 16 |
           static_cast<std::uint32_t>(entry[2]) << 8 | entry[3];
  };
  if (listEnd > size) {
    // Cut short inside the list: the pictures whose offsets are left point behind the
    // whole list, in order, a picture apart, but for a few (those past 2 GiB of the largest
    // database); with none left, nothing tells.
    const std::size_t offsetsLeft = list.size() >= 4 ? (list.size() - 4) / 8 + 1 : 0;
    std::uint32_t checked = 0;
    std::uint32_t broken = 0;
    std::uint64_t last = 0;
    bool anyGood = false;
    for (std::uint32_t record = 0; record < offsetsLeft; record += 2) {
      const std::uint32_t offset = offsetOf(record);
      ++checked;
      if (offset < listEnd || !Seekable(offset) || (anyGood && offset < last + kPixelBytes)) {
        ++broken;
        continue;
      }
      last = offset;
      anyGood = true;
    }
    if (broken * 4ull > checked) {
      return "its record list of " + std::to_string(m_records) +
             " entries runs past the end of the file";
    }
    return std::string();
  }
  std::uint32_t inFile = 0;
  std::uint32_t bad = 0;  // into the header or the record list, or 2 GiB and more
  std::uint32_t pastEnd = 0;
  std::uint32_t disorder = 0;  // past-the-end pictures closer than a picture after the one before
  std::uint64_t lastPastEnd = 0;
  std::uint32_t pairsInFile = 0;  // pictures that start in the file after one that does
  std::uint32_t crowded = 0;      // of those, starting less than a picture after it
  std::uint64_t lastInFile = 0;
  bool previousInFile = false;
  std::uint32_t good = 0;
  std::uint32_t goodOutOfOrder = 0;  // good entries less than a picture after the good one before
  std::uint64_t lastGood = 0;
  for (std::uint32_t n = 0; n < pictures; ++n) {
    const std::uint32_t offset = offsetOf(2ull * n);
    bool here = false;
    if (offset < listEnd || !Seekable(offset)) {
      ++bad;
      previousInFile = false;
      continue;
    }
    if (good > 0 && offset < lastGood + kPixelBytes) ++goodOutOfOrder;
    lastGood = offset;
    ++good;
    if (offset < size) {
      ++inFile;
      here = true;
      if (previousInFile) {
        ++pairsInFile;
        const std::uint64_t apart = offset > lastInFile ? offset - lastInFile : lastInFile - offset;
        if (apart < kPixelBytes) ++crowded;
      }
      lastInFile = offset;
    } else {
      if (pastEnd > 0 && offset < lastPastEnd + kPixelBytes) ++disorder;
      lastPastEnd = offset;
      ++pastEnd;
    }
    previousInFile = here;
  }
  // A few bad entries are damage; a quarter of them or more is not a database, unless
  // the others are a database's, in order a picture apart.
  if (bad >= 2 && bad * 4ull >= pictures && (good == 0 || goodOutOfOrder * 4ull > good)) {
    return std::to_string(bad) + " of its " + std::to_string(pictures) +
           " picture entries point into its header or past 2 GiB";
  }
  if (inFile == 0 && pastEnd > 0 && size - listEnd >= kPixelBytes) {
    return "no picture starts in the " + std::to_string(size - listEnd) +
           " bytes behind its record list";
  }
  if (disorder >= 2 && disorder * 4ull >= pastEnd) {
    return "the entries of its pictures past the end of the file are in no order";
  }
  // A bad entry or two may point into another picture; half of them crowded is a file of
  // small records.
  if (crowded >= 2 && crowded * 2ull >= pairsInFile) {
    return std::to_string(crowded) + " of its " + std::to_string(pictures) +
           " pictures would start less than 81920 bytes after the one before";
  }
  // Every record, the odd last one too, starts in the file, and all of them together hold
  // less than one picture: in a database the third record starts a picture behind the
  // first. (One picture's two records tell nothing: a picture cut short looks the same.)
  if (m_records >= 3 && size - listEnd < kPixelBytes) {
    bool allInFile = true;
    for (std::uint32_t record = 0; record < m_records && allInFile; ++record) {
      const std::uint32_t offset = offsetOf(record);
      allInFile = offset >= listEnd && offset <= size;
    }
    if (allInFile) {
      return "its " + std::to_string(m_records) + " records lie in the " +
             std::to_string(size - listEnd) +
             " bytes behind its record list, less than one picture of 81920 bytes";
    }
  }
  return std::string();
}
