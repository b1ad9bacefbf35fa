// Reader of the painting application's Palm database file: counts its pictures and
// turns picture n into a complete bitmap file image. Holds only the path; every call
// opens the file read-only, reads what it needs and closes it again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Why the database or one of its pictures could not be read.
enum class ReadFailure {
  None,
  CannotOpen,      // open() failed; the errno is kept
  NotRegularFile,  // a folder, a FIFO, a device: never read
  TooShort,        // the file ends before the record count
  NoSuchPicture,   // the index is not below the count
  EntryCut,        // the picture's record entry runs past the end of the file
  BadOffset,       // the entry's data offset is 2^31 or more and cannot be sought
};

// A database file held open for many reads. Every read is a pread() into the caller's
// memory, so several threads may read pictures from one DatabaseFile at once.
class DatabaseFile {
 public:
  DatabaseFile() = default;
  ~DatabaseFile();
  DatabaseFile(const DatabaseFile&) = delete;
  DatabaseFile& operator=(const DatabaseFile&) = delete;

  // Opens a regular file read-only (a FIFO does not block the open) and reads the record
  // count. On failure the file is closed again before this returns.
  ReadFailure Open(const std::string& path);
  void Close();

  // The errno of a failed open; for a file that is not regular, its st_mode.
  int OpenError() const { return m_openError; }
  unsigned FileMode() const { return m_mode; }

  std::uint32_t RecordCount() const { return m_records; }
  std::int32_t ImageCount() const { return static_cast<std::int32_t>(m_records >> 1); }

  // Reads picture n as a complete bitmap file image into `image` (kBitmapFileBytes).
  // Bytes past the end of the file are pixel 255; `missing`, when given, receives how
  // many. A failure leaves `image` as it was.
  ReadFailure ReadImage(std::uint32_t n, std::uint8_t* image, std::size_t* missing = nullptr) const;

  // Whether picture n reads, and how many of its bytes lie past the end of the file now,
  // without reading its pixels.
  ReadFailure ProbeImage(std::uint32_t n, std::size_t* missing = nullptr) const;

  // Whether the open file, which holds at least one picture by its count, can be a
  // picture database at all, judged from its own structure, never from its name, type or
  // creator: the record entries of its pictures point where pictures can lie, behind the
  // record list, a whole picture apart, and the file can hold a picture. A database cut
  // short (inside its record list too), or with a few bad entries, passes, and so does a
  // file the structure cannot tell. Empty when it can be one; else the reason, in words.
  std::string WhyNotAPictureDatabase() const;

  // Reads up to `size` bytes at `position` of the open file into `into` (fewer at its end);
  // returns how many were read. For the header's name and dates.
  std::size_t ReadBytes(std::uint32_t position, std::uint8_t* into, std::size_t size) const;

 private:
  ReadFailure Locate(std::uint32_t n, std::uint32_t& dataOffset) const;

  int m_fd = -1;
  int m_openError = 0;
  unsigned m_mode = 0;
  std::uint32_t m_records = 0;
};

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

  // DatabaseFile::WhyNotAPictureDatabase of the file at the path, as it is now; empty
  // also when it cannot be opened or holds no pictures. Shows no message.
  std::string WhyNotAPictureDatabase() const;

  // Whether picture n can be read now (LoadImage would succeed). Shows no message.
  bool Readable(std::uint32_t n) const;

  // How many of picture n's 81920 bytes lie past the end of the file now (a picture cut
  // short); 0 when it is whole or cannot be read. Shows no message.
  std::size_t BytesMissing(std::uint32_t n) const;

 private:
  std::string m_path;
};
