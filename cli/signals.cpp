#include "cli/signals.h"

#include <signal.h>

#include <atomic>

#include "platform/file_writer.h"

namespace cli {
namespace {

std::atomic<int> g_stopSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "a signal handler sets it");

extern "C" void OnStop(int signal) {
  int none = 0;
  g_stopSignal.compare_exchange_strong(none, signal);
}

// Ends the process the way the signal would have, without a temporary file left behind.
extern "C" void OnFatal(int signal) {
  platform::RemoveTemporaryFiles();
  // The handler was reset on entry and the signal is not blocked: this ends us here.
  ::raise(signal);
}

bool IgnoredAtStart(int signal) {
  struct sigaction old {};
  return sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN;
}

}  // namespace

void CatchSignals() {
  // A file size limit makes a write fail with EFBIG (a full disk) instead of ending us.
  signal(SIGXFSZ, SIG_IGN);

  struct sigaction stop {};
  stop.sa_handler = OnStop;
  sigemptyset(&stop.sa_mask);
  stop.sa_flags = SA_RESTART;
  for (const int s : {SIGINT, SIGTERM, SIGHUP}) {
    if (!IgnoredAtStart(s)) sigaction(s, &stop, nullptr);
  }

  struct sigaction fatal {};
  fatal.sa_handler = OnFatal;
  sigemptyset(&fatal.sa_mask);
  fatal.sa_flags = SA_RESETHAND | SA_NODEFER;
  // Every other signal whose default action ends the process.
  const int ending[] = {SIGQUIT, SIGILL,    SIGTRAP, SIGABRT, SIGBUS,  SIGFPE,
                        SIGUSR1, SIGSEGV,   SIGUSR2, SIGPIPE, SIGALRM, SIGSTKFLT,
                        SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSYS};
  for (const int s : ending) {
    if (!IgnoredAtStart(s)) sigaction(s, &fatal, nullptr);
  }
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) {
    if (!IgnoredAtStart(s)) sigaction(s, &fatal, nullptr);
  }
}

bool Interrupted() { return g_stopSignal.load() != 0; }

int InterruptedStatus() { return g_stopSignal.load() == SIGHUP ? 129 : 130; }

}  // namespace cli
