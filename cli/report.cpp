/*
 * Writes messages and a progress bar to stderr, and puts results that arrive from several threads
 * back into picture order. Reporter::Add holds the reporter's mutex while it counts, stores or
 * reports a result, and Report prints through Say, which takes the stderr mutex; the locks are
 * therefore taken in that order. Say erases a visible bar first, and the next DrawBar paints it
 * again.
 */
#include "cli/report.h"

#include <cerrno>
#include <cstdio>
#include <new>
#include <utility>

#include "cli/causes.h"

namespace cli {
namespace {

// stderr is shared by the workers' messages and the progress bar.
std::mutex g_stderr;
// Guarded by g_stderr.
bool g_barShown = false;

// The caller must hold g_stderr, which is not recursive and so cannot be locked again here.
void ClearBarLocked() {
  if (g_barShown) std::fputs("\r\x1b[K", stderr);
  g_barShown = false;
}

// Rounds to whole seconds: 75.2 gives 1:15 and 3725 gives 1:02:05.
std::string Duration(double seconds) {
  const auto total = static_cast<long>(seconds + 0.5);
  char text[32];
  if (total >= 3600) {
    std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", total / 3600, total / 60 % 60, total % 60);
  } else {
    std::snprintf(text, sizeof text, "%ld:%02ld", total / 60, total % 60);
  }
  return text;
}

}  // namespace

void Say(const std::string& text) {
  std::lock_guard<std::mutex> lock(g_stderr);
  ClearBarLocked();
  std::fprintf(stderr, "dxr-export: %s\n", text.c_str());
}

void UsageError(const std::string& text) {
  std::fprintf(stderr, "dxr-export: %s (see dxr-export --help)\n", text.c_str());
}

// `done` must not exceed `total`, or the subtractions go below zero. With 40 of 160 after 10
// seconds, 7 of 30 cells are filled, the average rate is 4/s and 0:30 is left. A total of 0 draws
// a full bar.
void DrawBar(std::uint64_t done, std::uint64_t total, double seconds) {
  constexpr int kWidth = 30;
  const int filled = total ? static_cast<int>(done * kWidth / total) : kWidth;
  std::string bar(static_cast<std::size_t>(filled), '#');
  bar.append(static_cast<std::size_t>(kWidth - filled), '-');
  const double rate = seconds > 0 ? static_cast<double>(done) / seconds : 0;
  std::string left = "--:--";
  if (rate > 0) left = Duration(static_cast<double>(total - done) / rate);
  std::lock_guard<std::mutex> lock(g_stderr);
  std::fprintf(stderr, "\r[%s] %llu/%llu  %.0f/s  %s left\x1b[K", bar.c_str(),
               static_cast<unsigned long long>(done), static_cast<unsigned long long>(total), rate,
               left.c_str());
  std::fflush(stderr);
  g_barShown = true;
}

void ClearBar() {
  std::lock_guard<std::mutex> lock(g_stderr);
  ClearBarLocked();
}

bool StandardOutputWritten() {
  const bool flushed = std::fflush(stdout) == 0;
  // The stream's error flag persists, so it reveals an earlier failed write even when this flush
  // succeeds.
  if (flushed && !std::ferror(stdout)) return true;
  // A flush that failed sets errno; an earlier failed write left its own behind.
  const int cause = errno;
  Say("standard output: cannot be written" + (cause != 0 ? ": " + ErrnoWords(cause) : ""));
  return false;
}

Reporter::Reporter(std::uint64_t total) {
  try {
    m_arrived.resize(static_cast<std::size_t>(total), false);
    m_ready = true;
  } catch (const std::bad_alloc&) {
    std::vector<bool>().swap(m_arrived);
  }
}

// Each `k` must be below the total and added once. m_next is the first picture not yet arrived. If
// 2 comes with a note, then 1 plainly written, then 0, the last call reports 0, passes over 1 and
// reports 2.
void Reporter::Add(std::uint64_t k, Result&& result) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_arrived[k] = true;
  ++m_done;
  if (k != m_next) {
    if (result.outcome == Outcome::Written && result.note.empty()) {
      ++written;  // nothing to say: counted now, in whatever order
      return;
    }
    try {
      m_waiting.emplace(k, std::move(result));
      return;
    } catch (const std::bad_alloc&) {
      Report(result);
      return;
    }
  }
  Report(result);
  for (++m_next; m_next < m_arrived.size() && m_arrived[m_next]; ++m_next) {
    const auto waiting = m_waiting.find(m_next);
    // Already counted or reported when it arrived.
    if (waiting == m_waiting.end()) continue;
    Report(waiting->second);
    m_waiting.erase(waiting);
  }
}

std::uint64_t Reporter::Done() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_done;
}

// Runs with m_mutex held.
void Reporter::Report(Result& result) {
  if (result.outcome == Outcome::Written) {
    ++written;  // a file written after the disk filled is complete all the same
    if (!result.note.empty() && !stopped) {
      ++cutShort;
      Say(result.subject + ": " + result.note);
    }
    return;
  }
  if (result.outcome == Outcome::Copy) {
    ++copies;
    if (!result.note.empty()) Say(result.subject + ": " + result.note);
    return;
  }
  if (stopped) return;  // what came after the full disk is not reported
  switch (result.outcome) {
    case Outcome::Skipped: ++skipped; return;
    // Sets the flag but still falls through to be counted and printed as a failure itself.
    case Outcome::DiskFull: stopped = true; break;
    default: break;
  }
  ++failed;
  try {
    const std::string line =
        result.outcome == Outcome::OutOfMemory
            ? "picture " + std::to_string(result.number) + " cannot be exported: out of memory"
            : result.subject + ": " + result.cause;
    if (firstReason.empty()) firstReason = line;
    Say(line);
  } catch (const std::bad_alloc&) {
    // A fixed text needs no allocation, and the failure is already counted.
    std::fputs("dxr-export: out of memory\n", stderr);
  }
}

}  // namespace cli
