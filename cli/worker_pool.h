// The workers of an export: the calling thread and as many more threads as asked for,
// taking the pieces of work in rising order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace cli {

struct PoolWork {
  std::uint64_t total = 0;       // pieces, numbered from 0
  unsigned jobs = 1;             // workers, the calling thread among them
  std::size_t scratchBytes = 0;  // memory of each worker's own
  // Does piece k with the worker's memory; must not throw. False: it ran out of memory
  // and did nothing, and the piece is to be done again once the other workers are gone
  // (then with `lastTry`, when it must settle the piece whatever happens).
  std::function<bool(std::uint64_t k, std::vector<std::uint8_t>& scratch, bool lastTry)> work;
  // Checked before each piece is taken: true stops the taking.
  std::function<bool()> stop;
  // Called on the calling thread about ten times a second while the work goes on.
  std::function<void()> tick;
};

// Runs the work and returns once every piece taken is done; returns how many were taken
// (all of them unless stopped). A thread that cannot be started, or a worker that runs
// out of memory, leaves its share to the others and ends; the calling thread always
// works when it can, and does the pieces given back at the end, one after another.
std::uint64_t RunPool(const PoolWork& pool);

}  // namespace cli
