/*
 * Builds database files in memory and provides the scratch folder, file helpers and child process
 * that tests use around them. DatabaseBuilder only collects settings; Build lays down header,
 * record list and pictures, then explicit entries, then raw bytes, and sets the size last, so the
 * order of calls to different setters does not matter. PalmDatabase writes its file directly and
 * fills the blocks from a seeded generator, so equal arguments give equal bytes.
 */
#include "tests/support/pdb_fixture.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace fixture {

Bytes SolidPicture(std::uint8_t index) { return Bytes(kPictureBytes, index); }

Bytes PatternPicture(std::uint32_t seed) {
  Bytes pixels(kPictureBytes);
  for (std::size_t row = 0; row < 256; ++row) {
    for (std::size_t col = 0; col < 320; ++col) {
      // Blocks of 8 rows by 10 columns share an index from 0 to 229. Row 16, column 30 with seed 1
      // gives 2 + 3 + 37 = 42. Seeds 1 to 230 all differ, as 37 and 230 have no common factor.
      pixels[row * 320 + col] = static_cast<std::uint8_t>((row / 8 + col / 10 + seed * 37) % 230);
    }
  }
  return pixels;
}

DatabaseBuilder& DatabaseBuilder::RecordCount(std::uint16_t records) {
  m_records = records;
  // The flag lets a count of 0 be asked for explicitly; without it Build derives the count from
  // the pictures.
  m_recordsSet = true;
  return *this;
}

DatabaseBuilder& DatabaseBuilder::Entry(std::uint32_t record, std::uint32_t offset) {
  m_entries[record] = offset;
  return *this;
}

DatabaseBuilder& DatabaseBuilder::Put(std::uint32_t at, const Bytes& bytes) {
  m_puts.emplace_back(at, bytes);
  return *this;
}

DatabaseBuilder& DatabaseBuilder::AddPicture(const Bytes& pixels) {
  m_pictures.push_back(pixels);
  return *this;
}

DatabaseBuilder& DatabaseBuilder::TruncateTo(std::size_t size) {
  m_truncate = true;
  m_truncateTo = size;
  return *this;
}

Bytes DatabaseBuilder::Build() const {
  const std::uint32_t records =
      m_recordsSet ? m_records : static_cast<std::uint32_t>(2 * m_pictures.size());
  std::uint32_t listEnd = 78 + 8 * records;
  // An entry past the stated count still gets room: with 2 records the list ends at 94, but an
  // entry for record 5 moves that to 126.
  for (const auto& entry : m_entries) listEnd = std::max(listEnd, 78 + 8 * (entry.first + 1));
  Bytes file(listEnd + 2, 0);  // two bytes of gap, as the desktop software writes
  const char name[] = "DaubrixProImagesHR";
  std::copy(name, name + sizeof(name) - 1, file.begin());
  const char typeCreator[] = "DATADzEr";
  std::copy(typeCreator, typeCreator + 8, file.begin() + 60);

  auto put32 = [&file](std::size_t at, std::uint32_t value) {
    // Grows the file as needed, so an offset can be written past the current end.
    if (file.size() < at + 4) file.resize(at + 4, 0);
    for (int k = 0; k < 4; ++k) file[at + k] = static_cast<std::uint8_t>(value >> (24 - 8 * k));
  };
  file[76] = static_cast<std::uint8_t>(records >> 8);
  file[77] = static_cast<std::uint8_t>(records);

  for (std::size_t p = 0; p < m_pictures.size(); ++p) {
    const std::uint32_t at = static_cast<std::uint32_t>(file.size());
    file.insert(file.end(), m_pictures[p].begin(), m_pictures[p].end());
    put32(78 + 16 * p, at);
    // The odd record points just past its picture, where the next one starts. With two pictures
    // the list ends at 110, so record 0 holds 112 and records 1 and 2 both hold 82032.
    put32(78 + 16 * p + 8, at + static_cast<std::uint32_t>(m_pictures[p].size()));
  }
  // Written after the pictures' own offsets, so an explicit entry replaces the one AddPicture led
  // to.
  for (const auto& entry : m_entries)
    put32(78 + 8 * static_cast<std::size_t>(entry.first), entry.second);
  for (const auto& put : m_puts) {
    if (file.size() < put.first + put.second.size()) file.resize(put.first + put.second.size(), 0);
    std::copy(put.second.begin(), put.second.end(), file.begin() + put.first);
  }
  if (m_truncate) file.resize(m_truncateTo, 0);
  return file;
}

Bytes DatabaseBuilder::Standard(const std::vector<Bytes>& pictures) {
  DatabaseBuilder builder;
  for (const auto& picture : pictures) builder.AddPicture(picture);
  return builder.Build();
}

Bytes PalmDatabase(const std::string& name, const char* typeCreator,
                   const std::vector<std::size_t>& recordSizes, std::size_t appInfoSize) {
  const std::size_t records = recordSizes.size();
  Bytes file(78 + 8 * records + 2, 0);
  std::copy(name.begin(), name.end(), file.begin());
  std::copy(typeCreator, typeCreator + 8, file.begin() + 60);
  auto put32 = [&file](std::size_t at, std::size_t value) {
    for (int k = 0; k < 4; ++k) file[at + k] = static_cast<std::uint8_t>(value >> (24 - 8 * k));
  };
  file[76] = static_cast<std::uint8_t>(records >> 8);
  file[77] = static_cast<std::uint8_t>(records);
  // The file ends at the gap here, so its size is where the info block will start. Without a block
  // the field stays zero.
  if (appInfoSize > 0) put32(52, file.size());
  std::uint32_t state = static_cast<std::uint32_t>(records * 7919 + appInfoSize);
  auto next = [&state] {
    state = state * 1103515245u + 12345u;
    // Takes the top byte because the low bits of such a generator repeat after short cycles.
    return static_cast<std::uint8_t>(state >> 24);
  };
  for (std::size_t k = 0; k < appInfoSize; ++k) file.push_back(next());
  for (std::size_t r = 0; r < records; ++r) {
    // The offset is taken before the record's bytes are appended, so an empty record shares its
    // offset with the one after it.
    put32(78 + 8 * r, file.size());
    put32(78 + 8 * r + 4, (0x40u << 24) | (0x600000u + r));  // dirty, and a unique id
    for (std::size_t k = 0; k < recordSizes[r]; ++k) file.push_back(next());
  }
  return file;
}

std::vector<std::size_t> RecordSizes(std::size_t count, std::size_t low, std::size_t high) {
  std::vector<std::size_t> sizes;
  std::uint32_t state = static_cast<std::uint32_t>(count * 31 + low);
  for (std::size_t r = 0; r < count; ++r) {
    state = state * 1664525u + 1013904223u;
    const std::size_t span = high - low + 1;
    const std::size_t a = (state >> 8) % span;
    state = state * 1664525u + 1013904223u;
    const std::size_t b = (state >> 8) % span;
    // The smaller of two draws favours short sizes. For 10 to 19 the span is 10, and draws of 7
    // and 3 give 13. `high` must not be below `low`.
    sizes.push_back(low + std::min(a, b));
  }
  return sizes;
}

std::size_t Total(const std::vector<std::size_t>& sizes) {
  std::size_t total = 0;
  for (std::size_t size : sizes) total += size;
  return total;
}

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "dxr-test-XXXXXX").string();
  // mkdtemp replaces the X's in place, so it needs the string's own writable buffer.
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  m_path = pattern;
}

TempDir::~TempDir() {
  // Errors go into a code because an exception leaving a destructor would end the program.
  std::error_code ignored;
  // Undo any permission changes a test made so everything can be removed.
  for (auto it = std::filesystem::recursive_directory_iterator(m_path, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    // The walk enters a folder only on the next increment, so the permissions must be opened up
    // here first.
    if (it->is_directory(ignored)) ::chmod(it->path().c_str(), 0700);
  }
  ::chmod(m_path.c_str(), 0700);
  std::filesystem::remove_all(m_path, ignored);
}

std::string TempDir::Write(const std::string& name, const Bytes& bytes) const {
  const std::string path = File(name);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write fixture " + path);
  return path;
}

Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  Bytes bytes;
  char buffer[65536];
  // The last, short read fails but still delivers bytes, hence the gcount check: 70000 bytes
  // arrive as 65536 and then 4464.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    bytes.insert(bytes.end(), buffer, buffer + in.gcount());
  }
  return bytes;
}

std::set<std::string> Listing(const std::string& folder) {
  std::set<std::string> names;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

bool FileExists(const std::string& path) {
  struct stat info {};
  // lstat does not follow links, so a dangling symbolic link counts as existing.
  return ::lstat(path.c_str(), &info) == 0;
}

std::optional<std::string> ReportFromChild(const std::function<std::string()>& work) {
  int channel[2];
  if (::pipe(channel) != 0) return std::nullopt;
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(channel[0]);
    ::close(channel[1]);
    return std::nullopt;
  }
  if (child == 0) {
    ::close(channel[0]);
    const std::string report = work();
    // _exit skips the exit handlers and unflushed output copied from the parent, which would
    // otherwise run or appear twice.
    if (::write(channel[1], report.data(), report.size()) < 0) ::_exit(2);
    ::_exit(0);
  }
  ::close(channel[1]);
  std::string report;
  char buffer[512];
  // Reading ends only when no write end is open, which is why the parent closes its own first.
  // Draining before waitpid keeps a child with a long report from blocking on a full pipe.
  for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;) {
    report.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(channel[0]);
  int status = 0;
  // Text already read is dropped if the child was killed by a signal or exited with a nonzero
  // status.
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return std::nullopt;
  }
  return report;
}

}  // namespace fixture
