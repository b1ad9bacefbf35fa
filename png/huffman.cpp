/*
 * Turns symbol counts into deflate's length-limited Huffman codes and writes the header that
 * describes them to a decoder. CodeLengths builds a tree and gives each symbol a length, and Codes
 * derives the bit patterns from those lengths alone. BlockHeader joins the literal/length and
 * distance lengths, run-length codes them and passes the run symbols through the same two
 * functions. Its constructor settles everything, so Bits can price the header before Write sends
 * it.
 */
#include "png/huffman.h"

#include <algorithm>
#include <array>

namespace png::huffman {
namespace {

// Deflate's fixed order for sending the run symbols' own code lengths; the constructor drops zeros
// from its end.
constexpr std::uint8_t kOrder[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                     11, 4,  12, 3, 13, 2, 14, 1, 15};
constexpr unsigned kRunExtraBits[19] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 3, 7};

// The code lengths of both codes, run-length coded with 16, 17 and 18: (symbol, extra).
std::vector<std::pair<std::uint8_t, std::uint8_t>> RunLengths(
    const std::vector<std::uint8_t>& lengths) {
  std::vector<std::pair<std::uint8_t, std::uint8_t>> out;
  for (std::size_t i = 0; i < lengths.size();) {
    const std::uint8_t l = lengths[i];
    std::size_t run = 1;
    while (i + run < lengths.size() && lengths[i + run] == l) ++run;
    i += run;
    if (l == 0) {
      // The extra value must fit 7 bits, hence 138 at most: 140 zeros give symbol 18 with extra
      // 127, then two plain zeros.
      while (run >= 11) {
        const std::size_t n = std::min<std::size_t>(run, 138);
        out.push_back({18, static_cast<std::uint8_t>(n - 11)});
        run -= n;
      }
      if (run >= 3) {
        out.push_back({17, static_cast<std::uint8_t>(run - 3)});
        run = 0;
      }
    } else {
      // Symbol 16 repeats the length before it, so the length itself goes first: nine 5s become 5,
      // 16 with extra 3 (six more), 5, 5.
      out.push_back({l, 0});
      --run;
      while (run >= 3) {
        const std::size_t n = std::min<std::size_t>(run, 6);
        out.push_back({16, static_cast<std::uint8_t>(n - 3)});
        run -= n;
      }
    }
    for (; run > 0; --run) out.push_back({l, 0});
  }
  return out;
}

}  // namespace

// Huffman code lengths of at most `limit` bits for `freq`; unused symbols get 0. With
// fewer than two used symbols, the first unused ones are given length 1 so that every
// decoder sees a complete code.
std::vector<std::uint8_t> CodeLengths(std::vector<std::uint32_t> freq, unsigned limit) {
  const std::size_t n = freq.size();
  std::size_t used = 0;
  for (const std::uint32_t f : freq) used += f != 0;
  for (std::size_t s = 0; used < 2 && s < n; ++s) {
    if (freq[s] == 0) {
      freq[s] = 1;
      ++used;
    }
  }
  std::vector<std::uint8_t> lengths(n, 0);
  std::vector<std::size_t> leaves;
  std::vector<std::uint64_t> weight;
  std::vector<std::size_t> parent;
  for (;;) {
    // Nodes: leaves 0..n-1, then inner nodes; the two lightest joined first, ties broken by
    // node number. Inner nodes come out in that same order, so two queues hold every node
    // in order: the used leaves sorted, and the inner nodes as they are made.
    leaves.clear();
    for (std::size_t s = 0; s < n; ++s) {
      if (freq[s]) leaves.push_back(s);
    }
    // Ties fall back to the symbol number, so equal counts give the same lengths on every run.
    std::sort(leaves.begin(), leaves.end(), [&](std::size_t a, std::size_t b) {
      return freq[a] != freq[b] ? freq[a] < freq[b] : a < b;
    });
    weight.assign(freq.begin(), freq.end());
    parent.assign(n, 0);
    std::size_t nextLeaf = 0;
    std::size_t nextInner = n;
    const auto lightest = [&] {
      // On equal weight the leaf goes first, since its node number is lower.
      if (nextLeaf < leaves.size() &&
          (nextInner == weight.size() || weight[leaves[nextLeaf]] <= weight[nextInner])) {
        return leaves[nextLeaf++];
      }
      return nextInner++;
    };
    for (std::size_t left = leaves.size(); left > 1; --left) {
      const std::size_t a = lightest();
      const std::size_t b = lightest();
      const std::size_t node = weight.size();
      weight.push_back(weight[a] + weight[b]);
      parent.push_back(0);
      parent[a] = node;
      parent[b] = node;
    }
    const std::size_t root = weight.size() - 1;
    std::vector<unsigned> depth(weight.size(), 0);
    // A parent is always numbered above its children, so walking down from the root finds its
    // depth already set. Unused leaves get a meaningless depth here, masked out below.
    for (std::size_t node = root; node-- > 0;) depth[node] = depth[parent[node]] + 1;
    unsigned deepest = 0;
    for (std::size_t s = 0; s < n; ++s) {
      lengths[s] = freq[s] ? static_cast<std::uint8_t>(depth[s]) : 0;
      deepest = std::max<unsigned>(deepest, lengths[s]);
    }
    if (deepest <= limit) return lengths;
    // Halving evens out the counts, and the floor of 1 keeps used symbols in the tree. With limit
    // 2, counts 1, 1, 2, 4 give depths 3, 3, 2, 1; halved to 1, 1, 1, 2 they give 2 throughout.
    for (std::uint32_t& f : freq) {
      if (f) f = std::max<std::uint32_t>(1, f >> 1);
    }
  }
}

// Canonical codes, bit-reversed for deflate's least-significant-first order.
std::vector<std::uint16_t> Codes(const std::vector<std::uint8_t>& lengths) {
  std::array<std::uint16_t, 16> count{};
  for (const std::uint8_t l : lengths) count[l]++;
  // Unused symbols take no code space; counting them would shift every code.
  count[0] = 0;
  std::array<std::uint16_t, 16> next{};
  // Lengths 1, 2, 2 give first codes 0 and binary 10, so the symbols get 0, 10 and 11, stored
  // reversed as 0, 01 and 11.
  unsigned code = 0;
  for (unsigned bits = 1; bits < 16; ++bits) {
    code = (code + count[bits - 1]) << 1;
    next[bits] = static_cast<std::uint16_t>(code);
  }
  std::vector<std::uint16_t> codes(lengths.size(), 0);
  for (std::size_t s = 0; s < lengths.size(); ++s) {
    const unsigned l = lengths[s];
    if (!l) continue;
    unsigned c = next[l]++;
    unsigned reversed = 0;
    for (unsigned k = 0; k < l; ++k, c >>= 1) reversed = reversed << 1 | (c & 1);
    codes[s] = static_cast<std::uint16_t>(reversed);
  }
  return codes;
}

BlockHeader::BlockHeader(const std::vector<std::uint8_t>& litLen,
                         const std::vector<std::uint8_t>& distance) {
  // At least 257 lengths stay, because Write sends the count less 257.
  m_litLenCount = litLen.size();
  while (m_litLenCount > 257 && litLen[m_litLenCount - 1] == 0) --m_litLenCount;
  m_distanceCount = distance.size();
  while (m_distanceCount > 1 && distance[m_distanceCount - 1] == 0) --m_distanceCount;
  // Joined into one list, so a run may cross from one code to the other.
  std::vector<std::uint8_t> all(litLen.begin(), litLen.begin() + static_cast<long>(m_litLenCount));
  all.insert(all.end(), distance.begin(), distance.begin() + static_cast<long>(m_distanceCount));
  m_runs = RunLengths(all);
  std::vector<std::uint32_t> lengthFreq(19, 0);
  for (const auto& run : m_runs) lengthFreq[run.first]++;
  // Each of these lengths is sent in 3 bits, so none may exceed 7.
  m_lengthLengths = CodeLengths(lengthFreq, 7);
  m_lengthCount = 19;
  while (m_lengthCount > 4 && m_lengthLengths[kOrder[m_lengthCount - 1]] == 0) --m_lengthCount;
}

std::size_t BlockHeader::Bits() const {
  // The 14 is the three count fields, 5 + 5 + 4 bits; this sum must stay in step with Write.
  std::size_t bits = 3 + 14 + 3 * m_lengthCount;
  for (const auto& run : m_runs) bits += m_lengthLengths[run.first] + kRunExtraBits[run.first];
  return bits;
}

void BlockHeader::Write(bool last, BitWriter& bits) const {
  bits.Put(last ? 1 : 0, 1);  // the last block or not
  bits.Put(2, 2);             // dynamic Huffman codes
  bits.Put(static_cast<std::uint32_t>(m_litLenCount - 257), 5);
  bits.Put(static_cast<std::uint32_t>(m_distanceCount - 1), 5);
  bits.Put(static_cast<std::uint32_t>(m_lengthCount - 4), 4);
  for (std::size_t k = 0; k < m_lengthCount; ++k) bits.Put(m_lengthLengths[kOrder[k]], 3);
  const std::vector<std::uint16_t> lengthCodes = Codes(m_lengthLengths);
  for (const auto& run : m_runs) {
    bits.Put(lengthCodes[run.first], m_lengthLengths[run.first]);
    if (kRunExtraBits[run.first]) bits.Put(run.second, kRunExtraBits[run.first]);
  }
}

}  // namespace png::huffman
