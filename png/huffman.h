// Huffman codes for deflate blocks, shared by the encoder's coders: length-limited code
// lengths, canonical codes, a dynamic block's header, and the writer of a bit stream least
// significant bit first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace png::huffman {

// The deflate format's numbers: the shortest and longest match, how far back a match may
// reach, the end-of-block symbol, and how many literal/length and distance codes there are.
constexpr std::size_t kMinMatch = 3;
constexpr std::size_t kMaxMatch = 258;
constexpr std::size_t kWindow = 32768;
constexpr unsigned kEndOfBlock = 256;
constexpr unsigned kLitLenCodes = 286;
constexpr unsigned kDistanceCodes = 30;

// Huffman code lengths of at most `limit` bits for `freq`; unused symbols get 0. With
// fewer than two used symbols, the first unused ones are given length 1 so that every
// decoder sees a complete code.
std::vector<std::uint8_t> CodeLengths(std::vector<std::uint32_t> freq, unsigned limit);

// Canonical codes, bit-reversed for deflate's least-significant-first order.
std::vector<std::uint16_t> Codes(const std::vector<std::uint8_t>& lengths);

class BitWriter {
 public:
  explicit BitWriter(std::vector<std::uint8_t>& out) : m_out(out) {}
  // At most 32 bits at a time.
  void Put(std::uint32_t value, unsigned bits) {
    m_bits |= static_cast<std::uint64_t>(value) << m_count;
    m_count += bits;
    if (m_count >= 32) {
      for (int k = 0; k < 32; k += 8) m_out.push_back(static_cast<std::uint8_t>(m_bits >> k));
      m_bits >>= 32;
      m_count -= 32;
    }
  }
  void Flush() {
    for (; m_count > 0; m_count = m_count > 8 ? m_count - 8 : 0) {
      m_out.push_back(static_cast<std::uint8_t>(m_bits));
      m_bits >>= 8;
    }
    m_bits = 0;
    m_count = 0;
  }

 private:
  std::vector<std::uint8_t>& m_out;
  std::uint64_t m_bits = 0;
  unsigned m_count = 0;
};

// A dynamic-Huffman block's header: how many literal/length and distance codes it
// describes (trailing unused ones left out), and their lengths run-length coded under a
// code of their own.
class BlockHeader {
 public:
  // `litLen`: 286 literal/length code lengths; `distance`: up to 30 distance code lengths.
  BlockHeader(const std::vector<std::uint8_t>& litLen, const std::vector<std::uint8_t>& distance);
  // The header's bits, the block's first three included.
  std::size_t Bits() const;
  void Write(bool last, BitWriter& bits) const;

 private:
  std::size_t m_litLenCount = 0;
  std::size_t m_distanceCount = 0;
  std::size_t m_lengthCount = 0;
  std::vector<std::pair<std::uint8_t, std::uint8_t>> m_runs;  // (symbol, extra)
  std::vector<std::uint8_t> m_lengthLengths;
};

}  // namespace png::huffman
