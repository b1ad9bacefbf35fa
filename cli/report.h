// What dxr-export tells the user on stderr: one line per message, the progress bar, and
// the results of an export reported in picture order whatever order they come in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace cli {

// "dxr-export: <text>", on a line of its own; the progress bar is cleared first.
void Say(const std::string& text);
// "dxr-export: <text> (see dxr-export --help)".
void UsageError(const std::string& text);
// Draws the progress bar over the last one: `done` of `total` after `seconds`.
void DrawBar(std::uint64_t done, std::uint64_t total, double seconds);
// Clears the progress bar, if one is shown.
void ClearBar();
// Flushes standard output; false, after saying why, when anything written to it was lost
// (a full disk, a closed pipe, /dev/full), as a command-line tool must check at its end.
bool StandardOutputWritten();

// What became of one picture of an export.
enum class Outcome {
  Written,
  Skipped,
  ReadFailed,
  EncodeFailed,
  WriteFailed,
  DiskFull,
  OutOfMemory,
  Copy,  // not written: the same picture is written already (`note` may say which)
};

struct Result {
  Outcome outcome = Outcome::Written;
  std::uint32_t number = 0;  // the picture's, counted from 1
  std::string subject;       // quoted already
  std::string cause;
  std::string note;  // a Written picture's line beside it (a picture cut short)
};

// Collects the workers' results and reports each in picture order.
class Reporter {
 public:
  // Takes the memory for `total` results at once; Ready() says whether there was enough.
  explicit Reporter(std::uint64_t total);
  bool Ready() const { return m_ready; }

  // The result for the k-th picture (from 0) of the export; only once Ready(). Only a
  // result with something to say that comes before those ahead of it is kept, until they
  // come; should that find no memory, it is said at once.
  void Add(std::uint64_t k, Result&& result);
  std::uint64_t Done();

  // Valid once every picture is added.
  std::uint64_t written = 0;
  std::uint64_t cutShort = 0;  // of those written
  std::uint64_t skipped = 0;
  std::uint64_t copies = 0;
  std::uint64_t failed = 0;
  bool stopped = false;  // the disk filled
  std::string firstReason;

 private:
  void Report(Result& result);

  std::mutex m_mutex;
  std::vector<bool> m_arrived;
  std::map<std::uint64_t, Result> m_waiting;
  std::uint64_t m_next = 0;
  std::uint64_t m_done = 0;
  bool m_ready = false;
};

}  // namespace cli
