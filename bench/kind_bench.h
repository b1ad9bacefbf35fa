// What the benchmarks over the five kinds of picture share: the 20 pictures of each kind
// they measure (seeds 1 to 20, made once), one benchmark per kind, and the figures each
// reports.
#pragma once

#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "bench/picture_kinds.h"

namespace bench {

constexpr std::uint32_t kOfAKind = 20;

inline const std::vector<std::vector<std::uint8_t>>& BenchPictures(Kind kind) {
  static std::array<std::vector<std::vector<std::uint8_t>>, std::size(kKinds)> made;
  auto& pictures = made[static_cast<std::size_t>(kind)];
  if (pictures.empty()) {
    for (std::uint32_t k = 0; k < kOfAKind; ++k) pictures.push_back(KindPicture(kind, 1 + k));
  }
  return pictures;
}

// Registers a benchmark once for each kind, the kind its argument.
inline void Kinds(benchmark::internal::Benchmark* b) {
  for (const Kind kind : kKinds) b->Arg(static_cast<int>(kind));
}

// The kind as the label, bytes per picture and pictures per second, for `bytes` written
// in the last iteration over the kind's pictures.
inline void ReportKind(benchmark::State& state, Kind kind, std::size_t bytes) {
  state.SetLabel(KindName(kind));
  state.counters["bytes_per_picture"] = static_cast<double>(bytes) / kOfAKind;
  state.SetItemsProcessed(state.iterations() * kOfAKind);
}

}  // namespace bench
