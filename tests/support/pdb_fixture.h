// Writes small Palm database files for tests: any record count, any record entries,
// any picture bytes, cut short anywhere.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace fixture {

constexpr std::size_t kPictureBytes = 81920;  // 320 x 256, top row first

using Bytes = std::vector<std::uint8_t>;

// One colour index everywhere.
Bytes SolidPicture(std::uint8_t index);
// A picture that differs from any other seed's: each row and column carries the seed.
Bytes PatternPicture(std::uint32_t seed);

class DatabaseBuilder {
 public:
  // R, written big-endian at offset 76.
  DatabaseBuilder& RecordCount(std::uint16_t records);
  // The data offset of record k, written big-endian at 78 + 8k.
  DatabaseBuilder& Entry(std::uint32_t record, std::uint32_t offset);
  // Raw bytes at any position of the file; later writes win.
  DatabaseBuilder& Put(std::uint32_t at, const Bytes& bytes);
  // Appends a picture after everything so far and points record 2 * picture at it.
  DatabaseBuilder& AddPicture(const Bytes& pixels);
  // Cuts the finished file to `size` bytes (or pads it with zeros).
  DatabaseBuilder& TruncateTo(std::size_t size);

  Bytes Build() const;

  // R = 2 * pictures.size(), the pictures one after another behind the record list.
  static Bytes Standard(const std::vector<Bytes>& pictures);

 private:
  std::uint16_t m_records = 0;
  bool m_recordsSet = false;
  std::map<std::uint32_t, std::uint32_t> m_entries;
  std::vector<std::pair<std::uint32_t, Bytes>> m_puts;
  std::vector<Bytes> m_pictures;
  bool m_truncate = false;
  std::size_t m_truncateTo = 0;
};

// A Palm database as the desktop software writes one for any application: the header
// with `name` and `typeCreator` (8 characters), the record list with attributes and
// unique ids, two bytes of gap, an application info block of `appInfoSize` bytes, then
// records of the given sizes one after another in list order, filled with noise.
Bytes PalmDatabase(const std::string& name, const char* typeCreator,
                   const std::vector<std::size_t>& recordSizes, std::size_t appInfoSize);
// `count` record sizes between `low` and `high`, short ones more often than long ones, the
// same for the same arguments.
std::vector<std::size_t> RecordSizes(std::size_t count, std::size_t low, std::size_t high);
std::size_t Total(const std::vector<std::size_t>& sizes);

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& Path() const { return m_path; }
  std::string File(const std::string& name) const { return m_path + "/" + name; }
  // Writes `bytes` to `name` in the folder and returns the full path.
  std::string Write(const std::string& name, const Bytes& bytes) const;

 private:
  std::string m_path;
};

Bytes ReadFile(const std::string& path);
// The names of the entries of `folder`; none when it cannot be read.
std::set<std::string> Listing(const std::string& folder);
bool FileExists(const std::string& path);

// Runs `work` in a forked child, for what must not touch the test process (resource
// limits, signal settings), and returns the text it returned; nothing when the child
// could not be started or did not end normally.
std::optional<std::string> ReportFromChild(const std::function<std::string()>& work);

}  // namespace fixture
