#include "png/deflate.h"

#include <libdeflate.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "png/huffman.h"

namespace png {
namespace {

using huffman::BitWriter;
using huffman::BlockHeader;
using huffman::CodeLengths;
using huffman::Codes;
using huffman::kDistanceCodes;
using huffman::kEndOfBlock;
using huffman::kLitLenCodes;
using huffman::kMaxMatch;
using huffman::kMinMatch;
using huffman::kWindow;

// Matches shorter than this wait a byte to see whether a longer one starts there.
constexpr std::size_t kLazyBelow = 32;
// How many earlier places of the same four bytes are tried.
constexpr unsigned kChain = 8;
constexpr unsigned kHashBits = 14;

// One parsed symbol: a literal byte (distance 0) or a match.
struct Symbol {
  std::uint16_t value;     // the byte, or the match length
  std::uint16_t distance;  // 0 for a literal, else 1 to 32768
};

std::size_t MatchLength(const std::uint8_t* a, const std::uint8_t* b, std::size_t limit) {
  std::size_t n = 0;
  while (n + 8 <= limit) {
    std::uint64_t x;
    std::uint64_t y;
    std::memcpy(&x, a + n, 8);
    std::memcpy(&y, b + n, 8);
    if (x != y)
      return n + static_cast<std::size_t>(__builtin_ctzll(x ^ y) / 8);  // little-endian loads
    n += 8;
  }
  while (n < limit && a[n] == b[n]) ++n;
  return n;
}

std::uint32_t Hash(const std::uint8_t* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return (v * 2654435761u) >> (32 - kHashBits);
}

// A change starts at i when its byte differs from the one before: only those are hashed,
// so a run is found from its first byte, and long runs cost no inserts.
bool StartsChange(const std::uint8_t* data, std::size_t i) {
  return i == 0 || data[i] != data[i - 1];
}

struct Match {
  std::size_t length = 0;
  std::size_t distance = 0;
};

// The parser's tables, kept by each thread from one picture to the next. Positions are
// stored as `base` + position: a stored value below `base` is an earlier picture's and
// reads as empty, so the heads are cleared only when `base` runs out of numbers.
struct Tables {
  std::vector<std::uint32_t> head;
  std::vector<std::uint32_t> previous;
  std::vector<Symbol> symbols;
  std::uint32_t base = 0;
};

Tables& ThreadTables() {
  thread_local Tables tables;
  return tables;
}

class Parser {
 public:
  Parser(const std::uint8_t* data, std::size_t size, std::size_t stride, Tables& tables)
      : m_data(data),
        m_size(size),
        m_stride(stride >= 2 && stride < kWindow ? stride : 0),
        m_head(tables.head),
        m_previous(tables.previous) {
    constexpr std::uint32_t kMost = 0xFFFFFFFF;
    if (m_head.empty() || tables.base == 0 || size >= kMost - tables.base) {
      m_head.assign(std::size_t{1} << kHashBits, 0);
      tables.base = 1;
    }
    m_base = tables.base;
    tables.base += static_cast<std::uint32_t>(size) + 1;
    // Only places already hashed are read back: what an earlier picture left is never seen.
    if (m_previous.size() < size) m_previous.resize(size);
  }

  // The longest match at i among the byte before, the last match's distance, the row
  // above and a byte to either side of it, and earlier places of the same four bytes;
  // hashes i when a change starts there.
  Match Best(std::size_t i) {
    Match best;
    const std::size_t limit = std::min(kMaxMatch, m_size - i);
    // Only a match that also holds at the best one's length can be longer.
    auto consider = [&](std::size_t distance) {
      const std::uint8_t* here = m_data + i;
      const std::uint8_t* there = here - distance;
      if (best.length >= limit || here[best.length] != there[best.length]) return;
      const std::size_t length = MatchLength(here, there, limit);
      if (length > best.length) best = {length, distance};
    };
    if (i >= 1) consider(1);
    if (m_last > 1 && i >= m_last) consider(m_last);
    if (m_stride && i > m_stride) {
      const std::size_t up = m_stride;
      if (up != m_last) consider(up);
      if (up - 1 != m_last) consider(up - 1);
      if (up + 1 != m_last) consider(up + 1);
      // Ordered dithers repeat every 2, 4 or 8 rows.
      const auto rowsUp = [&](std::size_t rows) {
        const std::size_t d = rows * up;
        if (best.length < kLazyBelow && i >= d && d <= kWindow && d != m_last) consider(d);
      };
      rowsUp(2);
      rowsUp(4);
      rowsUp(8);
    }
    if (i + 4 <= m_size && StartsChange(m_data, i)) {
      std::uint32_t& slot = m_head[Hash(m_data + i)];
      std::uint32_t at = slot;
      for (unsigned k = 0;
           k < kChain && at >= m_base && i - (at - m_base) <= kWindow && best.length < limit; ++k) {
        consider(i - (at - m_base));
        at = m_previous[at - m_base];
      }
      m_previous[i] = slot;
      slot = m_base + static_cast<std::uint32_t>(i);
    }
    return best;
  }

  // Hashes the changes that start in [from, to): eight bytes at a time over runs.
  void Skip(std::size_t from, std::size_t to) {
    const std::size_t last = m_size >= 4 ? m_size - 4 : 0;
    to = std::min(to, last + 1);
    for (std::size_t j = std::max<std::size_t>(from, 1); j < to;) {
      if (j + 8 <= m_size) {
        std::uint64_t x;
        std::uint64_t y;
        std::memcpy(&x, m_data + j, 8);
        std::memcpy(&y, m_data + j - 1, 8);
        if (x == y) {
          j += 8;
          continue;
        }
        j += static_cast<std::size_t>(__builtin_ctzll(x ^ y) / 8);
        if (j < to) Insert(j);
        ++j;
        continue;
      }
      if (StartsChange(m_data, j)) Insert(j);
      ++j;
    }
  }

 private:
  void Insert(std::size_t j) {
    std::uint32_t& slot = m_head[Hash(m_data + j)];
    m_previous[j] = slot;
    slot = m_base + static_cast<std::uint32_t>(j);
  }

  const std::uint8_t* m_data;
  std::size_t m_size;
  std::size_t m_stride;
  std::vector<std::uint32_t>& m_head;
  std::vector<std::uint32_t>& m_previous;  // the position hashed before, by position
  std::uint32_t m_base = 0;                // this picture's position 0 as stored

 public:
  std::size_t m_last = 0;  // the distance of the last match
};

// Greedy with one step of lazy matching: a match is put off by a byte when the next
// position starts a longer one.
void Parse(const std::uint8_t* data, std::size_t size, std::size_t stride, Tables& tables) {
  Parser parser(data, size, stride, tables);
  std::vector<Symbol>& symbols = tables.symbols;
  symbols.clear();
  std::size_t i = 0;
  Match current = size ? parser.Best(0) : Match{};
  while (i < size) {
    if (current.length < kMinMatch) {
      symbols.push_back({data[i], 0});
      ++i;
      if (i < size) current = parser.Best(i);
      continue;
    }
    if (current.length < kLazyBelow && i + 1 < size) {
      const Match next = parser.Best(i + 1);
      if (next.length > current.length) {
        symbols.push_back({data[i], 0});
        ++i;
        current = next;
        continue;
      }
      if (current.distance != stride) parser.Skip(i + 2, i + current.length);
    } else if (current.distance != stride) {
      parser.Skip(i + 1, i + current.length);
    }
    symbols.push_back(
        {static_cast<std::uint16_t>(current.length), static_cast<std::uint16_t>(current.distance)});
    parser.m_last = current.distance;
    i += current.length;
    if (i < size) current = parser.Best(i);
  }
}

// Length code 257..285 of a match length, its extra bits and their value.
struct Code {
  unsigned code = 0;
  unsigned extraBits = 0;
  unsigned extra = 0;
};

constexpr unsigned FloorLog2(std::size_t v) {
  return 63u - static_cast<unsigned>(__builtin_clzll(v));
}

constexpr Code LengthCodeOf(std::size_t length) {
  if (length == kMaxMatch) return {285, 0, 0};
  if (length <= 10) return {static_cast<unsigned>(254 + length), 0, 0};
  const std::size_t l = length - 3;
  const unsigned b = FloorLog2(l);
  const unsigned top = static_cast<unsigned>(l >> (b - 2)) & 3;
  return {257 + 4 * (b - 1) + top, b - 2, static_cast<unsigned>(l - ((4u | top) << (b - 2)))};
}

constexpr unsigned DistanceCodeOf(std::size_t distance) {
  const std::size_t d = distance - 1;
  if (d < 4) return static_cast<unsigned>(d);
  const unsigned b = FloorLog2(d);
  return 2 * b + (static_cast<unsigned>(d >> (b - 1)) & 1);
}

// Both from tables made when the program is compiled: every length, and the distance codes
// of 1 to 256 and of each 128 after (their codes change no more often).
struct CodeTables {
  std::array<Code, kMaxMatch + 1> length{};
  std::array<std::uint8_t, 512> distanceCode{};
  std::array<std::uint32_t, kDistanceCodes> distanceBase{};
  std::array<std::uint8_t, kDistanceCodes> distanceExtraBits{};
};

constexpr CodeTables MakeCodeTables() {
  CodeTables t;
  for (std::size_t l = kMinMatch; l <= kMaxMatch; ++l) t.length[l] = LengthCodeOf(l);
  for (std::size_t d = 1; d <= 256; ++d)
    t.distanceCode[d - 1] = static_cast<std::uint8_t>(DistanceCodeOf(d));
  for (std::size_t k = 2; k < 256; ++k)
    t.distanceCode[256 + k] = static_cast<std::uint8_t>(DistanceCodeOf((k << 7) + 1));
  for (unsigned code = 0; code < kDistanceCodes; ++code) {
    const unsigned extraBits = code < 4 ? 0 : code / 2 - 1;
    t.distanceBase[code] = code < 4 ? code + 1 : ((2u | (code & 1)) << extraBits) + 1;
    t.distanceExtraBits[code] = static_cast<std::uint8_t>(extraBits);
  }
  return t;
}

constexpr CodeTables kCodeTables = MakeCodeTables();

inline Code LengthCode(std::size_t length) { return kCodeTables.length[length]; }

inline Code DistanceCode(std::size_t distance) {
  const std::size_t d = distance - 1;
  const unsigned code =
      d < 256 ? kCodeTables.distanceCode[d] : kCodeTables.distanceCode[256 + (d >> 7)];
  return {code, kCodeTables.distanceExtraBits[code],
          static_cast<unsigned>(distance - kCodeTables.distanceBase[code])};
}

void WriteBlock(const std::vector<Symbol>& symbols, BitWriter& bits, bool last = true) {
  std::vector<std::uint32_t> litLenFreq(kLitLenCodes, 0);
  std::vector<std::uint32_t> distanceFreq(kDistanceCodes, 0);
  for (const Symbol& s : symbols) {
    if (s.distance == 0) {
      litLenFreq[s.value]++;
    } else {
      litLenFreq[LengthCode(s.value).code]++;
      distanceFreq[DistanceCode(s.distance).code]++;
    }
  }
  litLenFreq[kEndOfBlock]++;
  const std::vector<std::uint8_t> litLenLengths = CodeLengths(litLenFreq, 15);
  const std::vector<std::uint8_t> distanceLengths = CodeLengths(distanceFreq, 15);
  BlockHeader(litLenLengths, distanceLengths).Write(last, bits);
  const std::vector<std::uint16_t> litLenCodes = Codes(litLenLengths);
  const std::vector<std::uint16_t> distanceCodes = Codes(distanceLengths);
  for (const Symbol& s : symbols) {
    if (s.distance == 0) {
      bits.Put(litLenCodes[s.value], litLenLengths[s.value]);
      continue;
    }
    const Code length = LengthCode(s.value);
    bits.Put(litLenCodes[length.code] | length.extra << litLenLengths[length.code],
             litLenLengths[length.code] + length.extraBits);
    const Code distance = DistanceCode(s.distance);
    bits.Put(distanceCodes[distance.code] | distance.extra << distanceLengths[distance.code],
             distanceLengths[distance.code] + distance.extraBits);
  }
  bits.Put(litLenCodes[kEndOfBlock], litLenLengths[kEndOfBlock]);
}

}  // namespace

void CompressRows(const std::uint8_t* data, std::size_t size, std::size_t stride,
                  std::vector<std::uint8_t>& out) {
  out.push_back(0x78);  // deflate, 32 KiB window
  out.push_back(0x9C);
  Tables& tables = ThreadTables();
  Parse(data, size, stride, tables);
  BitWriter bits(out);
  WriteBlock(tables.symbols, bits);
  bits.Flush();
  const std::uint32_t adler = libdeflate_adler32(1, data, size);
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<std::uint8_t>(adler >> shift));
}

void CompressLiterals(const std::uint8_t* data, std::size_t size, std::size_t blockBytes,
                      std::vector<std::uint8_t>& out, std::size_t minRun) {
  out.push_back(0x78);
  out.push_back(0xDA);  // the slowest compression
  BitWriter bits(out);
  const std::size_t most = std::min(size, std::max<std::size_t>(blockBytes, 1));
  std::vector<Symbol> symbols(most);
  std::size_t at = 0;
  do {
    const std::size_t end = std::min(size, at + std::max<std::size_t>(blockBytes, 1));
    symbols.resize(most);
    std::size_t n = 0;
    for (std::size_t i = at; i < end;) {
      // A run: the bytes from i on equal to the one before it, up to deflate's 258.
      std::size_t run = 0;
      if (minRun >= 3 && i > 0) {
        const std::size_t limit = std::min<std::size_t>(end - i, 258);
        while (run < limit && data[i + run] == data[i - 1]) ++run;
      }
      if (minRun >= 3 && run >= minRun) {
        symbols[n++] = {static_cast<std::uint16_t>(run), 1};
        i += run;
      } else {
        symbols[n++] = {data[i], 0};
        ++i;
      }
    }
    symbols.resize(n);
    WriteBlock(symbols, bits, end == size);
    at = end;
  } while (at < size);
  bits.Flush();
  const std::uint32_t adler = libdeflate_adler32(1, data, size);
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<std::uint8_t>(adler >> shift));
}

}  // namespace png
