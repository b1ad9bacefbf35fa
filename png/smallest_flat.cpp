#include "png/smallest_flat.h"

// The smallest files of pictures with few changes, by a deflate search of our own. zopfli
// takes for each length the nearest distance that reaches it; here each length takes the
// cheapest distance code among the matches that reach it (the row above, shifted up to 8
// places, rows 2, 4 and 8 up, the 8 bytes before, and a hash of three bytes and the run
// after them), so a match one row up is not passed over for a rarer, nearer one. The model
// is the last parse's entropy, 15 rounds, then up to 5 rounds under its own code lengths;
// zopfli's splitter proposes blocks, each parsed again under its own model.
//
// Measured on the tuning pictures (bench/picture_kinds.cpp, 20 each, 320 x 256), mean
// bytes, against the smallest tool's mean (zopflipng -y, advpng -z -4, optipng -o7 and
// pngcrush -brute, each given the default file) and seconds a picture on one worker
// against zopflipng -y's on the same picture (a busy machine):
// - drawings: 1,155 (zopfli before: 1,166), 0.984 of advpng's, 1.18 s against 3.14 s;
//   8 bits a slot unfiltered wins over 4.
// - line art: 3,008 (3,090), 1.003 of advpng's, 0.20 s against 0.26 s (0.5 to 1.07 of
//   it, picture by picture); at 8 bits a slot (13 of 20) with the lighter search below,
//   since the rows are eight times as long as zopflipng's (the full one writes 3,000 in
//   about 0.5 s).
// - ordered dithers: 1,331 (1,338), 0.993 of zopflipng's, 1.39 s against 3.35 s.
// Tried and dropped: row filters at 8 bits (drawing 1: 1,305 bytes unfiltered, Sub 1,524,
// Up 1,731, Average 2,077, Paeth 1,752); 30 or 60 rounds and restarts from other models
// (at most 2 bytes less, twice the time); mixing the round before into the model or
// shaking a model that repeats itself (as large or up to 7 bytes larger); a first model
// from a greedy parse (line art 1: 2,487 against 2,428); counts evened out for a shorter
// code-length header (no byte less); our own greedy split at rows' starts (none); 5,000
// places a hash instead of 200 (at most 4 bytes less, slower); 4 places either side 2 to
// 8 rows up (same sizes); long matches ending only at their end or in their first 16
// bytes (1 to 3 % larger); line art as greys without a colour table (29 bytes larger:
// white becomes 0xFF and the rows' filter bytes break its runs); the lengths' loop written
// to vectorise (more instructions: its runs are short); fixed-distance matches measured
// forwards instead of a table (slower).

// zopfli's lower-level headers declare C functions without saying so.
extern "C" {
#include <blocksplitter.h>
#include <katajainen.h>
#include <lz77.h>
}
#include <libdeflate.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "png/encode_parts.h"
#include "png/huffman.h"

namespace png::parts {
namespace {

using huffman::kDistanceCodes;
using huffman::kEndOfBlock;
using huffman::kLitLenCodes;
using huffman::kMaxMatch;
using huffman::kMinMatch;
using huffman::kWindow;

// Rows of more bytes are left to zopfli: the match tables take over 100 bytes a byte (a
// --scale 4 picture, 1.3 MB of rows, peaks at 176 MB).
constexpr std::size_t kLargest = std::size_t{4} << 20;
// 1 bit a slot at 8 (3 rounds, 1 under its own lengths, 24 places a hash, one block, 12
// matches a position, lengths above 64 only at each code's last, runs found by their end)
// and as it is (5 rounds, 2 under its own lengths, 50 places, one block: blocks and more
// rounds gave a few bytes in 20 pictures, for a fifth more time).
constexpr FlatEffort kLight = {3, 1, 24, false, 12, 64, true};
constexpr FlatEffort kOneBit = {5, 2, 50, false, 16};

struct Code {
  std::uint16_t code;
  std::uint8_t extraBits;
  std::uint16_t extra;
};

unsigned FloorLog2(std::size_t v) { return 63u - static_cast<unsigned>(__builtin_clzll(v)); }

// `length` and on, how far the bytes at `a` and `b` agree, up to `limit`: eight at a time.
std::size_t Agree(const std::uint8_t* a, const std::uint8_t* b, std::size_t length,
                  std::size_t limit) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  for (; length + 8 <= limit; length += 8) {
    std::uint64_t x;
    std::uint64_t y;
    std::memcpy(&x, a + length, 8);
    std::memcpy(&y, b + length, 8);
    if (x != y) return length + static_cast<unsigned>(__builtin_ctzll(x ^ y)) / 8;
  }
#endif
  while (length < limit && a[length] == b[length]) ++length;
  return length;
}

Code LengthCodeOf(std::size_t length) {
  if (length == kMaxMatch) return {285, 0, 0};
  if (length <= 10) return {static_cast<std::uint16_t>(254 + length), 0, 0};
  const std::size_t l = length - 3;
  const unsigned b = FloorLog2(l);
  const unsigned top = static_cast<unsigned>(l >> (b - 2)) & 3;
  return {static_cast<std::uint16_t>(257 + 4 * (b - 1) + top), static_cast<std::uint8_t>(b - 2),
          static_cast<std::uint16_t>(l - ((4u | top) << (b - 2)))};
}

Code DistanceCodeOf(std::size_t distance) {
  const std::size_t d = distance - 1;
  if (d < 4) return {static_cast<std::uint16_t>(d), 0, 0};
  const unsigned b = FloorLog2(d);
  const unsigned top = static_cast<unsigned>(d >> (b - 1)) & 1;
  return {static_cast<std::uint16_t>(2 * b + top), static_cast<std::uint8_t>(b - 1),
          static_cast<std::uint16_t>(d - ((2u | top) << (b - 1)))};
}

struct Tables {
  std::array<Code, kMaxMatch + 1> length{};
  std::array<std::uint16_t, kMaxMatch + 1> lastOfCode{};  // the longest length of the same code
  std::array<Code, kWindow + 1> distance{};
};

const Tables& CodeTables() {
  static const Tables tables = [] {
    Tables t;
    for (std::size_t l = kMinMatch; l <= kMaxMatch; ++l) t.length[l] = LengthCodeOf(l);
    for (std::size_t l = kMaxMatch + 1; l-- > kMinMatch;) {
      t.lastOfCode[l] = static_cast<std::uint16_t>(
          l < kMaxMatch && t.length[l + 1].code == t.length[l].code ? t.lastOfCode[l + 1] : l);
    }
    for (std::size_t d = 1; d <= kWindow; ++d) t.distance[d] = DistanceCodeOf(d);
    return t;
  }();
  return tables;
}

struct Symbol {
  std::uint16_t value;     // a literal, or a match's length
  std::uint16_t distance;  // 0 for a literal
};

struct Match {
  std::uint16_t length;
  std::uint16_t distance;
};

// A match a position keeps, with its distance code.
struct Found {
  std::uint16_t packed;  // the length, and the distance code above its 9 bits
  std::uint16_t distance;
  std::size_t Length() const { return packed & 0x1FFu; }
  std::size_t Code() const { return packed >> 9; }
};

// Bit costs of each symbol under a model.
struct Costs {
  std::array<float, kLitLenCodes> litLen{};
  std::array<float, kDistanceCodes> distance{};
};

struct Histogram {
  std::array<std::size_t, kLitLenCodes> litLen{};
  std::array<std::size_t, kDistanceCodes> distance{};
};

Histogram Count(const Symbol* symbols, std::size_t count) {
  const Tables& t = CodeTables();
  Histogram h;
  for (std::size_t k = 0; k < count; ++k) {
    const Symbol& s = symbols[k];
    if (s.distance == 0) {
      h.litLen[s.value]++;
    } else {
      h.litLen[t.length[s.value].code]++;
      h.distance[t.distance[s.distance].code]++;
    }
  }
  h.litLen[kEndOfBlock] = 1;
  return h;
}

template <std::size_t N>
void Entropy(const std::array<std::size_t, N>& count, std::array<float, N>& cost) {
  std::size_t total = 0;
  for (const std::size_t c : count) total += c;
  const double all = std::log2(static_cast<double>(std::max<std::size_t>(total, 1)));
  for (std::size_t s = 0; s < N; ++s) {
    cost[s] = count[s] ? static_cast<float>(all - std::log2(static_cast<double>(count[s])))
                       : static_cast<float>(all + 2.0);
  }
}

Costs CostsOf(const Histogram& h) {
  Costs c;
  Entropy(h.litLen, c.litLen);
  Entropy(h.distance, c.distance);
  return c;
}

// Huffman code lengths of at most `limit` bits.
template <std::size_t N>
std::array<unsigned, N> CodeLengths(const std::array<std::size_t, N>& count, int limit) {
  std::array<unsigned, N> lengths{};
  ZopfliLengthLimitedCodeLengths(count.data(), static_cast<int>(N), limit, lengths.data());
  return lengths;
}

// A block's codes: the code lengths and their run-length coding.
struct BlockCodes {
  std::array<unsigned, kLitLenCodes> litLen{};
  std::array<unsigned, kDistanceCodes> distance{};
  std::size_t litLenCount = 257;
  std::size_t distanceCount = 1;
  std::vector<std::pair<std::uint8_t, std::uint8_t>> runs;  // code-length symbol, extra
  std::array<unsigned, 19> lengthLengths{};
  std::size_t lengthCount = 4;
  std::size_t headerBits = 0;
  std::size_t bits = 0;  // header and data, end of block included
};

constexpr std::uint8_t kOrder[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                     11, 4,  12, 3, 13, 2, 14, 1, 15};
constexpr unsigned kRunExtraBits[19] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 3, 7};

void RunLengths(const std::vector<unsigned>& lengths, bool use16, bool use17, bool use18,
                std::vector<std::pair<std::uint8_t, std::uint8_t>>& out) {
  out.clear();
  for (std::size_t i = 0; i < lengths.size();) {
    const unsigned l = lengths[i];
    std::size_t run = 1;
    while (i + run < lengths.size() && lengths[i + run] == l) ++run;
    i += run;
    if (l == 0) {
      while (use18 && run >= 11) {
        const std::size_t n = std::min<std::size_t>(run, 138);
        out.push_back({18, static_cast<std::uint8_t>(n - 11)});
        run -= n;
      }
      while (use17 && run >= 3) {
        const std::size_t n = std::min<std::size_t>(run, 10);
        out.push_back({17, static_cast<std::uint8_t>(n - 3)});
        run -= n;
      }
    }
    if (use16 && run >= 4) {
      out.push_back({static_cast<std::uint8_t>(l), 0});
      --run;
      while (run >= 3) {
        const std::size_t n = std::min<std::size_t>(run, 6);
        out.push_back({16, static_cast<std::uint8_t>(n - 3)});
        run -= n;
      }
    }
    for (; run > 0; --run) out.push_back({static_cast<std::uint8_t>(l), 0});
  }
}

// The codes of a block with histogram `h` and their header, the smallest of the eight ways
// to run-length code the lengths.
BlockCodes CodesFor(const Histogram& h) {
  BlockCodes b;
  b.litLen = CodeLengths(h.litLen, 15);
  // Two distance codes at least: some decoders reject a code of one.
  std::size_t used = 0;
  for (const std::size_t c : h.distance) used += c != 0;
  b.distance = CodeLengths(h.distance, 15);
  if (used == 0) {
    b.distance[0] = b.distance[1] = 1;
  } else if (used == 1) {
    b.distance[b.distance[0] ? 1 : 0] = 1;
  }
  b.litLenCount = kLitLenCodes;
  while (b.litLenCount > 257 && b.litLen[b.litLenCount - 1] == 0) --b.litLenCount;
  b.distanceCount = kDistanceCodes;
  while (b.distanceCount > 1 && b.distance[b.distanceCount - 1] == 0) --b.distanceCount;
  std::vector<unsigned> all(b.litLen.begin(), b.litLen.begin() + b.litLenCount);
  all.insert(all.end(), b.distance.begin(), b.distance.begin() + b.distanceCount);
  b.headerBits = SIZE_MAX;
  std::vector<std::pair<std::uint8_t, std::uint8_t>> runs;
  for (int way = 0; way < 8; ++way) {
    RunLengths(all, way & 1, way & 2, way & 4, runs);
    std::array<std::size_t, 19> count{};
    for (const auto& run : runs) count[run.first]++;
    const std::array<unsigned, 19> lengths = CodeLengths(count, 7);
    std::size_t lengthCount = 19;
    while (lengthCount > 4 && lengths[kOrder[lengthCount - 1]] == 0) --lengthCount;
    std::size_t bits = 14 + 3 * lengthCount;
    for (std::size_t s = 0; s < 19; ++s) bits += count[s] * (lengths[s] + kRunExtraBits[s]);
    if (bits < b.headerBits) {
      b.headerBits = bits;
      b.runs = runs;
      b.lengthLengths = lengths;
      b.lengthCount = lengthCount;
    }
  }
  std::size_t bits = b.headerBits;
  for (std::size_t s = 0; s < kLitLenCodes; ++s) {
    bits += h.litLen[s] * b.litLen[s];
  }
  // Extra bits of lengths and distances by code.
  static const std::array<unsigned, kLitLenCodes> lengthExtra = [] {
    std::array<unsigned, kLitLenCodes> e{};
    for (std::size_t l = kMinMatch; l <= kMaxMatch; ++l) {
      const Code c = LengthCodeOf(l);
      e[c.code] = c.extraBits;
    }
    return e;
  }();
  for (std::size_t s = kEndOfBlock + 1; s < kLitLenCodes; ++s) bits += h.litLen[s] * lengthExtra[s];
  for (std::size_t s = 0; s < kDistanceCodes; ++s) {
    const unsigned extra = s < 4 ? 0 : static_cast<unsigned>(s / 2 - 1);
    bits += h.distance[s] * (b.distance[s] + extra);
  }
  b.bits = bits;
  return b;
}

template <std::size_t N>
std::vector<std::uint16_t> Canonical(const std::array<unsigned, N>& lengths) {
  return huffman::Codes(std::vector<std::uint8_t>(lengths.begin(), lengths.end()));
}

using huffman::BitWriter;

void WriteBlock(const Symbol* symbols, std::size_t count, bool last, BitWriter& bits) {
  const BlockCodes b = CodesFor(Count(symbols, count));
  bits.Put(last ? 1 : 0, 1);
  bits.Put(2, 2);
  bits.Put(static_cast<std::uint32_t>(b.litLenCount - 257), 5);
  bits.Put(static_cast<std::uint32_t>(b.distanceCount - 1), 5);
  bits.Put(static_cast<std::uint32_t>(b.lengthCount - 4), 4);
  for (std::size_t k = 0; k < b.lengthCount; ++k) bits.Put(b.lengthLengths[kOrder[k]], 3);
  const auto lengthCodes = Canonical(b.lengthLengths);
  for (const auto& run : b.runs) {
    bits.Put(lengthCodes[run.first], b.lengthLengths[run.first]);
    if (kRunExtraBits[run.first]) bits.Put(run.second, kRunExtraBits[run.first]);
  }
  const auto litLenCodes = Canonical(b.litLen);
  const auto distanceCodes = Canonical(b.distance);
  const Tables& t = CodeTables();
  for (std::size_t k = 0; k < count; ++k) {
    const Symbol& s = symbols[k];
    if (s.distance == 0) {
      bits.Put(litLenCodes[s.value], b.litLen[s.value]);
      continue;
    }
    const Code length = t.length[s.value];
    bits.Put(litLenCodes[length.code], b.litLen[length.code]);
    if (length.extraBits) bits.Put(length.extra, length.extraBits);
    const Code distance = t.distance[s.distance];
    bits.Put(distanceCodes[distance.code], b.distance[distance.code]);
    if (distance.extraBits) bits.Put(distance.extra, distance.extraBits);
  }
  bits.Put(litLenCodes[kEndOfBlock], b.litLen[kEndOfBlock]);
}

// The matches of every position (for each distance code the longest, at its nearest
// distance) and the optimal parse of a range under a cost model.
class Parser {
 public:
  Parser(const std::uint8_t* data, std::size_t size, std::size_t stride, const FlatEffort& effort)
      : m_data(data), m_size(size), m_every(effort.every) {
    FindMatches(stride, effort);
  }

  // The cheapest parse of [begin, end) under `costs`, appended to `out`.
  void Parse(std::size_t begin, std::size_t end, const Costs& costs, std::vector<Symbol>& out) {
    const Tables& t = CodeTables();
    const std::size_t n = end - begin;
    // (Three more at the end: four lengths at a time read and write past the last.)
    m_cost.assign(n + 4, std::numeric_limits<float>::infinity());
    m_fromLength.resize(n + 4);
    m_fromDistance.resize(n + 4);
    m_cost[0] = 0;
    std::array<float, kMaxMatch + 4> lengthCost{};
    for (std::size_t l = kMinMatch; l <= kMaxMatch; ++l)
      lengthCost[l] = costs.litLen[t.length[l].code] + t.length[l].extraBits;
    std::array<float, kDistanceCodes> distanceCost;
    for (std::size_t c = 0; c < kDistanceCodes; ++c)
      distanceCost[c] = costs.distance[c] + (c < 4 ? 0.0f : static_cast<float>(c / 2 - 1));
    for (std::size_t i = 0; i < n; ++i) {
      const float here = m_cost[i];
      const std::size_t at = begin + i;
      const float literal = here + costs.litLen[m_data[at]];
      if (literal < m_cost[i + 1]) {
        m_cost[i + 1] = literal;
        m_fromLength[i + 1] = 1;
        m_fromDistance[i + 1] = 0;
      }
      const std::size_t first = m_first[at];
      const std::size_t last = m_first[at + 1];
      if (first == last) continue;
      const std::size_t limit = std::min(kMaxMatch, n - i);
      // Matches by length, longest first: each length takes the cheapest distance of the
      // matches that reach it, a run of lengths at a time.
      float best = std::numeric_limits<float>::infinity();
      std::uint16_t bestDistance = 0;
      std::size_t k = first;
      std::size_t length = std::min<std::size_t>(m_matches[first].Length(), limit);
      float* cost = &m_cost[i];
      std::uint16_t* fromLength = &m_fromLength[i];
      std::uint16_t* fromDistance = &m_fromDistance[i];
      while (length >= kMinMatch) {
        while (k < last && std::min<std::size_t>(m_matches[k].Length(), limit) >= length) {
          const float c = distanceCost[m_matches[k].Code()];
          if (c < best) {
            best = c;
            bestDistance = m_matches[k].distance;
          }
          ++k;
        }
        const std::size_t low =
            k < last ? std::max(std::min<std::size_t>(m_matches[k].Length(), limit) + 1, kMinMatch)
                     : kMinMatch;
        const float base = here + best;
        const auto relax = [&](std::size_t l) {
          const float total = base + lengthCost[l];
          const bool better = total < cost[l];
          cost[l] = better ? total : cost[l];
          fromLength[l] = better ? static_cast<std::uint16_t>(l) : fromLength[l];
          fromDistance[l] = better ? bestDistance : fromDistance[l];
        };
        // Lengths from `from` to `to`, four at a time where SSE2 is.
        const auto relaxAll = [&](std::size_t from, std::size_t to) {
          std::size_t l = from;
#if defined(__SSE2__)
          const __m128 base4 = _mm_set1_ps(base);
          const __m128i distance4 = _mm_set1_epi16(static_cast<short>(bestDistance));
          const __m128i lanes = _mm_setr_epi32(0, 1, 2, 3);
          for (; l <= to; l += 4) {
            const __m128 total = _mm_add_ps(base4, _mm_loadu_ps(&lengthCost[l]));
            const __m128 old = _mm_loadu_ps(&cost[l]);
            const __m128 inside = _mm_castsi128_ps(
                _mm_cmplt_epi32(lanes, _mm_set1_epi32(static_cast<int>(to - l + 1))));
            const __m128 better = _mm_and_ps(_mm_cmplt_ps(total, old), inside);
            if (_mm_movemask_ps(better) == 0) continue;
            _mm_storeu_ps(&cost[l],
                          _mm_or_ps(_mm_and_ps(better, total), _mm_andnot_ps(better, old)));
            const __m128i mask = _mm_packs_epi32(_mm_castps_si128(better), _mm_setzero_si128());
            const auto blend = [&](std::uint16_t* to16, __m128i values) {
              const __m128i was = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(to16));
              _mm_storel_epi64(
                  reinterpret_cast<__m128i*>(to16),
                  _mm_or_si128(_mm_and_si128(mask, values), _mm_andnot_si128(mask, was)));
            };
            const short l0 = static_cast<short>(l);
            blend(&fromLength[l],
                  _mm_setr_epi16(l0, static_cast<short>(l0 + 1), static_cast<short>(l0 + 2),
                                 static_cast<short>(l0 + 3), 0, 0, 0, 0));
            blend(&fromDistance[l], distance4);
          }
#endif
          for (; l <= to; ++l) relax(l);
        };
        if (length <= m_every) {
          relaxAll(low, length);
        } else {
          // Every length up to m_every; longer ones only at the last of each length code
          // and at the match's own end.
          const std::size_t every = std::max(low - 1, m_every);
          relaxAll(low, every);
          for (std::size_t l = every + 1; l <= length; l = t.lastOfCode[l] + 1u)
            relax(std::min<std::size_t>(t.lastOfCode[l], length));
        }
        length = low - 1;
      }
    }
    const std::size_t start = out.size();
    for (std::size_t j = n; j > 0;) {
      const Match m = {m_fromLength[j], m_fromDistance[j]};
      out.push_back(m.distance ? Symbol{m.length, m.distance} : Symbol{m_data[begin + j - 1], 0});
      j -= m.length;
    }
    std::reverse(out.begin() + static_cast<std::ptrdiff_t>(start), out.end());
  }

 private:
  void FindMatches(std::size_t stride, const FlatEffort& effort) {
    const Tables& t = CodeTables();
    // Fixed distances: the bytes just before, and the rows above shifted a little.
    std::vector<std::size_t> fixed;
    for (std::size_t d = 1; d <= 8; ++d) fixed.push_back(d);
    // (Four places either side 2 to 8 rows up came out no smaller.)
    for (const std::size_t rows : {1, 2, 4, 8}) {
      const int reach = rows == 1 ? 8 : rows == 2 ? 2 : 0;
      for (int j = -reach; j <= reach; ++j) {
        const long d = static_cast<long>(rows * stride) + j;
        if (d > 8 && d <= static_cast<long>(kWindow)) fixed.push_back(static_cast<std::size_t>(d));
      }
    }
    std::sort(fixed.begin(), fixed.end());
    fixed.erase(std::unique(fixed.begin(), fixed.end()), fixed.end());
    std::vector<std::uint8_t> fixedCode;
    for (const std::size_t d : fixed)
      fixedCode.push_back(static_cast<std::uint8_t>(t.distance[d].code));
    // For each fixed distance, the first position from the last one looked at on where the
    // bytes no longer agree with those that far back.
    std::vector<std::size_t> agreeUntil(fixed.size(), 0);
    // Earlier places of the same three bytes with as many equal bytes from there on (a
    // match longer than such a run needs a run as long).
    std::vector<std::uint16_t> same(m_size + 1, 0);
    for (std::size_t i = m_size; i-- > 0;) {
      same[i] = static_cast<std::uint16_t>(i + 1 < m_size && m_data[i + 1] == m_data[i]
                                               ? std::min<std::size_t>(same[i + 1] + 1u, 255)
                                               : 1);
    }
    constexpr std::size_t kHashSize = 1 << 16;
    std::vector<std::int32_t> head(kHashSize, -1);
    std::vector<std::int32_t> previous(m_size, -1);
    m_first.assign(m_size + 1, 0);
    m_matches.clear();
    std::array<Match, kDistanceCodes> byCode;
    std::array<Found, kDistanceCodes> kept;
    for (std::size_t i = 0; i < m_size; ++i) {
      byCode.fill({0, 0});
      std::size_t longest = 0;
      const std::size_t limit = std::min(kMaxMatch, m_size - i);
      for (std::size_t k = 0; k < fixed.size(); ++k) {
        const std::size_t d = fixed[k];
        if (i < d) break;
        if (agreeUntil[k] <= i)
          agreeUntil[k] = Agree(m_data + i, m_data + i - d, 0, m_size - i) + i;
        const std::size_t length = std::min(agreeUntil[k] - i, kMaxMatch);
        if (length < kMinMatch) continue;
        Match& m = byCode[fixedCode[k]];
        if (length > m.length)
          m = {static_cast<std::uint16_t>(length), static_cast<std::uint16_t>(fixed[k])};
        longest = std::max(longest, length);
      }
      if (i + kMinMatch <= m_size) {
        // (Line art: a run of the paper's colour that ends in the same stroke.)
        std::uint32_t after = 0;
        if (effort.afterRun && same[i] >= kMinMatch) {
          const std::size_t end = i + same[i];
          after = end + 1 < m_size ? (m_data[end] << 8 | m_data[end + 1])
                                   : (end < m_size ? m_data[end] : 0u);
        }
        const std::uint32_t hash =
            ((m_data[i] << 10) ^ (m_data[i + 1] << 5) ^ m_data[i + 2] ^
             (static_cast<std::uint32_t>(same[i]) * 0x9E5u) ^ (after * 0x2F1Bu)) &
            (kHashSize - 1);
        if (longest < limit) {
          int chain = effort.chain;
          const std::uint8_t* a = m_data + i;
          for (std::int32_t p = head[hash]; p >= 0 && chain-- > 0; p = previous[p]) {
            const std::size_t d = i - static_cast<std::size_t>(p);
            if (d > kWindow) break;
            const std::uint8_t* b = m_data + p;
            Match& m = byCode[DistanceCodeOf(d).code];
            if (m.length >= limit || (m.length >= kMinMatch && a[m.length] != b[m.length]))
              continue;
            // Both runs of the same length (or a collision of the hash): the run need not
            // be compared again.
            std::size_t length =
                same[p] == same[i] && b[0] == a[0] ? std::min<std::size_t>(same[i], limit) : 0;
            length = Agree(a, b, length, limit);
            if (length < kMinMatch) continue;
            if (length > m.length)
              m = {static_cast<std::uint16_t>(length), static_cast<std::uint16_t>(d)};
            longest = std::max(longest, length);
          }
        }
        previous[i] = head[hash];
        head[hash] = static_cast<std::int32_t>(i);
      }
      // The longest first, of equal lengths the lower code; the longest `matches` kept.
      std::size_t count = 0;
      for (std::size_t code = 0; code < kDistanceCodes; ++code) {
        const Match& m = byCode[code];
        if (m.length < kMinMatch) continue;
        const Found found = {
            static_cast<std::uint16_t>(std::min(limit, std::size_t{m.length}) | code << 9),
            m.distance};
        std::size_t at = count++;
        for (; at > 0 && kept[at - 1].Length() < found.Length(); --at) kept[at] = kept[at - 1];
        kept[at] = found;
      }
      m_matches.insert(m_matches.end(), kept.begin(),
                       kept.begin() + static_cast<std::ptrdiff_t>(std::min(count, effort.matches)));
      m_first[i + 1] = static_cast<std::uint32_t>(m_matches.size());
    }
  }

  const std::uint8_t* m_data;
  std::size_t m_size;
  std::size_t m_every;
  std::vector<std::uint32_t> m_first;  // by position, where its matches begin in m_matches
  std::vector<Found> m_matches;
  std::vector<float> m_cost;
  std::vector<std::uint16_t> m_fromLength;
  std::vector<std::uint16_t> m_fromDistance;
};

// The first model: literals of the bytes' own frequencies, matches at a few bits.
Costs FirstCosts(const std::uint8_t* data, std::size_t begin, std::size_t end) {
  Histogram h;
  for (std::size_t i = begin; i < end; ++i) h.litLen[data[i]]++;
  for (std::size_t s = kEndOfBlock; s < kLitLenCodes; ++s) h.litLen[s] = (end - begin) / 64 + 1;
  h.distance.fill(1);
  return CostsOf(h);
}

// The best parse of [begin, end) over `iterations` rounds of parsing and re-modelling on
// the last parse's entropy. (Mixing in the round before, integer code lengths as costs
// and shaking a model that repeats itself came out no smaller, nor did 30 rounds.)
std::vector<Symbol> Optimise(Parser& parser, const std::uint8_t* data, std::size_t begin,
                             std::size_t end, int iterations, int polishing,
                             std::size_t& bestBits) {
  std::vector<Symbol> best;
  std::vector<Symbol> symbols;
  bestBits = SIZE_MAX;
  Costs costs = FirstCosts(data, begin, end);
  for (int round = 0; round < std::max(1, iterations); ++round) {
    symbols.clear();
    parser.Parse(begin, end, costs, symbols);
    const Histogram h = Count(symbols.data(), symbols.size());
    const std::size_t bits = CodesFor(h).bits;
    if (bits < bestBits) {
      bestBits = bits;
      best = symbols;
    }
    costs = CostsOf(h);
  }
  // Then a few rounds under the best parse's own code lengths, the bits it really pays.
  for (int round = 0; round < polishing; ++round) {
    const BlockCodes codes = CodesFor(Count(best.data(), best.size()));
    for (std::size_t s = 0; s < kLitLenCodes; ++s)
      costs.litLen[s] = codes.litLen[s] ? static_cast<float>(codes.litLen[s]) : 15.0f;
    for (std::size_t s = 0; s < kDistanceCodes; ++s)
      costs.distance[s] = codes.distance[s] ? static_cast<float>(codes.distance[s]) : 15.0f;
    symbols.clear();
    parser.Parse(begin, end, costs, symbols);
    const std::size_t bits = CodesFor(Count(symbols.data(), symbols.size())).bits;
    if (bits >= bestBits) break;
    bestBits = bits;
    best = symbols;
  }
  return best;
}

}  // namespace

std::size_t FlatDeflate(const std::uint8_t* data, std::size_t size, std::size_t stride,
                        const FlatEffort& effort, std::vector<std::uint8_t>& out) {
  const std::size_t at = out.size();
  out.push_back(0x78);
  out.push_back(0xDA);
  Parser parser(data, size, stride, effort);
  std::size_t wholeBits = 0;
  std::vector<Symbol> whole =
      Optimise(parser, data, 0, size, effort.iterations, effort.polishing, wholeBits);
  // Blocks: zopfli's splitter on the whole parse, each block then parsed again under its
  // own model; kept where they come out smaller. (Our own greedy split at rows' starts,
  // measured on the whole parse, found nothing smaller.)
  std::vector<std::vector<Symbol>> blocks = {whole};
  std::size_t bestBits = wholeBits;
  const auto tryBounds = [&](const std::vector<std::size_t>& bounds) {
    if (bounds.size() <= 2) return;
    for (std::size_t k = 1; k < bounds.size(); ++k) {
      if (bounds[k] <= bounds[k - 1]) return;
    }
    std::vector<std::vector<Symbol>> parts;
    std::size_t total = 0;
    for (std::size_t k = 0; k + 1 < bounds.size(); ++k) {
      std::size_t bits = 0;
      parts.push_back(Optimise(parser, data, bounds[k], bounds[k + 1], effort.iterations,
                               effort.polishing, bits));
      total += bits;
    }
    if (total < bestBits) {
      bestBits = total;
      blocks = std::move(parts);
    }
  };
  if (effort.split) {
    ZopfliOptions options;
    ZopfliInitOptions(&options);
    ZopfliLZ77Store store;
    ZopfliInitLZ77Store(data, &store);
    std::size_t pos = 0;
    for (const Symbol& s : whole) {
      ZopfliStoreLitLenDist(s.value, s.distance, pos, &store);
      pos += s.distance ? s.value : 1;
    }
    std::size_t* points = nullptr;
    std::size_t count = 0;
    ZopfliBlockSplitLZ77(&options, &store, 15, &points, &count);
    std::vector<std::size_t> bounds = {0};
    for (std::size_t k = 0; k < count; ++k) bounds.push_back(store.pos[points[k]]);
    bounds.push_back(size);
    std::free(points);
    ZopfliCleanLZ77Store(&store);
    tryBounds(bounds);
  }
  BitWriter bits(out);
  for (std::size_t k = 0; k < blocks.size(); ++k)
    WriteBlock(blocks[k].data(), blocks[k].size(), k + 1 == blocks.size(), bits);
  bits.Flush();
  const std::uint32_t adler = libdeflate_adler32(1, data, size);
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<std::uint8_t>(adler >> shift));
  return out.size() - at;
}

namespace {

void Consider(EncodedFile& best, std::uint32_t width, std::uint32_t height, std::uint8_t depth,
              const std::vector<Colour>& palette, const std::vector<std::uint8_t>& rows,
              std::size_t stride, const FlatEffort& effort = {}) {
  EncodedFile file =
      Assemble(width, height, depth, kIndexedColour, palette, [&](std::vector<std::uint8_t>& out) {
        FlatDeflate(rows.data(), rows.size(), stride, effort, out);
        return true;
      });
  if (file.error.empty() && file.bytes.size() < best.bytes.size()) best = std::move(file);
}

}  // namespace

bool SmallestFlat(EncodedFile& best, const std::vector<std::uint8_t>& slots, std::uint32_t width,
                  std::uint32_t height, const std::vector<Colour>& palette,
                  const std::vector<std::uint8_t>& firstIndex, std::uint8_t depth) {
  if (height > 4 && width > 2 && Noisy(slots.data(), width, height)) return false;
  if (slots.size() > kLargest) return false;
  // The rows unfiltered, in the order of first sight: packed to the fewest bits and also
  // one slot a byte, where a shape shifted by a pixel from one row to the next still
  // matches. (Filtered rows never came out smaller on these pictures.)
  std::vector<std::uint8_t> depths = {depth};
  if (depth < 8) depths.push_back(8);
  for (const std::uint8_t bits : depths) {
    const std::size_t bytes = (static_cast<std::size_t>(width) * bits + 7) / 8;
    std::vector<std::uint8_t> rows = slots;
    PackRows(rows.data(), width, height, bytes, bits);
    rows.resize((bytes + 1) * height);
    // 1 bit: zopflipng is quick on its short rows, so lighter searches.
    Consider(best, width, height, bits, palette, rows, bytes + 1,
             depth == 1 ? (bits == 8 ? kLight : kOneBit) : FlatEffort{});
  }
  // Whole bytes of more than 16 colours: also the filter libdeflate ranks best, in either
  // colour order.
  if (depth == 8) {
    std::size_t smallest = SIZE_MAX;
    std::vector<std::uint8_t> chosen;
    std::vector<Colour> chosenPalette;
    for (const bool tableOrder : {false, true}) {
      std::vector<std::uint8_t> rows = slots;
      std::vector<Colour> colours = palette;
      if (tableOrder) TableOrder(rows, width, colours, firstIndex);
      for (int filter = 1; filter <= kAdaptive; ++filter) {
        std::vector<std::uint8_t> filtered = Filtered(rows, width, height, filter);
        const std::size_t size = DeflatedSize(filtered, 12);
        if (size < smallest) {
          smallest = size;
          chosen = std::move(filtered);
          chosenPalette = colours;
        }
      }
    }
    Consider(best, width, height, 8, chosenPalette, chosen, std::size_t{width} + 1);
  }
  return true;
}

}  // namespace png::parts
