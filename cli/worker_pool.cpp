#include "cli/worker_pool.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <thread>

namespace cli {

std::uint64_t RunPool(const PoolWork& pool) {
  std::atomic<std::uint64_t> next{0};
  std::mutex mutex;
  std::condition_variable finished;
  unsigned running = 0;
  using Clock = std::chrono::steady_clock;
  auto lastTick = Clock::now();
  // Pieces that failed for want of memory, done again once every thread has ended and given
  // its memory back. Room for all of them, since the calling thread goes on after a failure
  // and may fail again while the others hold memory; failing that, one from each worker.
  std::vector<std::uint64_t> givenBack;
  try {
    givenBack.reserve(pool.total);
  } catch (const std::bad_alloc&) {
    try {
      givenBack.reserve(pool.jobs + 1);
    } catch (const std::bad_alloc&) {
      return 0;
    }
  }

  // Takes pieces until none is left or the work stops; the calling thread also ticks.
  auto work = [&](bool caller) {
    std::vector<std::uint8_t> scratch;
    try {
      scratch.resize(pool.scratchBytes);
    } catch (const std::bad_alloc&) {
      return;  // the others do this worker's share
    }
    for (;;) {
      if (pool.stop && pool.stop()) break;
      const std::uint64_t k = next.fetch_add(1);
      if (k >= pool.total) break;
      if (!pool.work(k, scratch, false)) {
        bool kept = false;
        {
          std::lock_guard<std::mutex> lock(mutex);
          kept = givenBack.size() < givenBack.capacity();
          if (kept) givenBack.push_back(k);
        }
        if (!kept) {
          pool.work(k, scratch, true);
        } else if (!caller) {
          break;  // this worker is done for; the others go on
        }
      }
      if (caller && pool.tick && Clock::now() - lastTick >= std::chrono::milliseconds(100)) {
        pool.tick();
        lastTick = Clock::now();
      }
    }
  };
  auto thread = [&] {
    work(false);
    std::lock_guard<std::mutex> lock(mutex);
    if (--running == 0) finished.notify_all();
  };

  std::vector<std::thread> threads;
  try {
    threads.reserve(pool.jobs > 0 ? pool.jobs - 1 : 0);
    for (unsigned j = 1; j < pool.jobs; ++j) {
      {
        std::lock_guard<std::mutex> lock(mutex);
        ++running;
      }
      try {
        threads.emplace_back(thread);
      } catch (...) {  // std::system_error, or no memory for the thread
        std::lock_guard<std::mutex> lock(mutex);
        --running;
        break;  // no more threads to be had: the ones started and this one do the work
      }
    }
  } catch (const std::bad_alloc&) {
    // no room for the threads' list: this thread works alone
  }

  work(true);
  {
    std::unique_lock<std::mutex> lock(mutex);
    while (running > 0) {
      finished.wait_for(lock, std::chrono::milliseconds(100));  // at most ten redraws a second
      if (pool.tick && running > 0) {
        lock.unlock();
        pool.tick();
        lock.lock();
      }
    }
  }
  for (std::thread& t : threads) t.join();
  threads.clear();
  if (!givenBack.empty()) {
    std::vector<std::uint8_t> scratch;
    try {
      scratch.resize(pool.scratchBytes);
    } catch (const std::bad_alloc&) {
      // the work says what it can without
    }
    if (scratch.size() == pool.scratchBytes) {
      for (const std::uint64_t k : givenBack) pool.work(k, scratch, true);
    } else {
      std::vector<std::uint8_t> none;
      for (const std::uint64_t k : givenBack) pool.work(k, none, true);
    }
  }
  return std::min(next.load(), pool.total);
}

}  // namespace cli
