#include "png/encode_parts.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace png::parts {
namespace {

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

struct CompressorFree {
  void operator()(libdeflate_compressor* compressor) const {
    libdeflate_free_compressor(compressor);
  }
};

template <unsigned Depth>
void PackInPlace(std::uint8_t* rows, std::uint32_t width, std::uint32_t height,
                 std::size_t rowBytes) {
  constexpr unsigned kPerByte = 8 / Depth;
  const std::uint32_t whole = width / kPerByte;
  for (std::uint32_t y = 0; y < height; ++y) {
    const std::uint8_t* from = rows + static_cast<std::size_t>(y) * (width + 1) + 1;
    std::uint8_t* to = rows + static_cast<std::size_t>(y) * (rowBytes + 1);
    to[0] = 0;
    ++to;
    for (std::uint32_t i = 0; i < whole; ++i) {
      unsigned byte = 0;
      for (unsigned k = 0; k < kPerByte; ++k) byte = byte << Depth | from[i * kPerByte + k];
      to[i] = static_cast<std::uint8_t>(byte);
    }
    if (whole * kPerByte < width) {
      unsigned byte = 0;
      for (unsigned k = 0; k < kPerByte; ++k) {
        const std::uint32_t x = whole * kPerByte + k;
        byte = byte << Depth | (x < width ? from[x] : 0u);
      }
      to[whole] = static_cast<std::uint8_t>(byte);
    }
  }
}

std::uint8_t Paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a);
  const int pb = std::abs(p - b);
  const int pc = std::abs(p - c);
  return static_cast<std::uint8_t>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

}  // namespace

libdeflate_compressor* Compressor(int level) {
  thread_local std::array<std::unique_ptr<libdeflate_compressor, CompressorFree>, 13> compressors;
  auto& compressor = compressors[static_cast<std::size_t>(level)];
  if (!compressor) compressor.reset(libdeflate_alloc_compressor(level));
  return compressor.get();
}

EncodedFile Failed(const char* why) {
  EncodedFile file;
  file.error = std::string("PNG encoder: ") + why;
  return file;
}

void PutSignature(std::vector<std::uint8_t>& out) {
  out.assign(kSignature, kSignature + sizeof kSignature);
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  out.push_back(static_cast<std::uint8_t>(value >> 24));
  out.push_back(static_cast<std::uint8_t>(value >> 16));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
  out.push_back(static_cast<std::uint8_t>(value));
}

void CloseChunk(std::vector<std::uint8_t>& out, std::size_t start, const char (&type)[5]) {
  const auto length = static_cast<std::uint32_t>(out.size() - start - 8);
  for (int i = 0; i < 4; ++i) out[start + i] = static_cast<std::uint8_t>(length >> (24 - 8 * i));
  std::memcpy(&out[start + 4], type, 4);
  Put32(out, libdeflate_crc32(0, &out[start + 4], length + 4));
}

std::size_t OpenChunk(std::vector<std::uint8_t>& out) {
  const std::size_t start = out.size();
  out.resize(start + 8);
  return start;
}

void PackRows(std::uint8_t* rows, std::uint32_t width, std::uint32_t height, std::size_t rowBytes,
              std::uint8_t depth) {
  switch (depth) {
    case 1: PackInPlace<1>(rows, width, height, rowBytes); break;
    case 2: PackInPlace<2>(rows, width, height, rowBytes); break;
    case 4: PackInPlace<4>(rows, width, height, rowBytes); break;
    default: break;
  }
}

// A picture is noisy (a scan's grain, a gradient's noise) when more than one pixel in 16
// differs from the two before it and from the ones 1, 2 and 4 rows above: few long
// matches there, and our parser's many tries per byte are slow. Drawings, line art and
// ordered dithers stay below one in 30. Every fourth row is looked at.
bool Noisy(const std::uint8_t* rows, std::uint32_t width, std::uint32_t height) {
  const std::size_t stride = static_cast<std::size_t>(width) + 1;
  std::size_t changes = 0;
  std::size_t seen = 0;
  for (std::uint32_t y = 4; y < height; y += 4) {
    const std::uint8_t* row = rows + y * stride + 1;
    // The rows 1, 2 and 4 above, each by a pointer of its own: an index below zero would
    // wrap around as an unsigned number.
    const std::uint8_t* up1 = row - stride;
    const std::uint8_t* up2 = row - 2 * stride;
    const std::uint8_t* up4 = row - 4 * stride;
    unsigned inRow = 0;
    for (std::uint32_t x = 2; x < width; ++x) {
      const std::uint8_t v = row[x];
      inRow += static_cast<unsigned>((v != row[x - 1]) & (v != row[x - 2]) & (v != up1[x]) &
                                     (v != up2[x]) & (v != up4[x]));
    }
    changes += inRow;
    seen += width - 2;
  }
  return changes * 16 > seen;
}

// Whole-byte slots renumbered in the order of the indices that made them: neighbouring
// indices, as a gradient drawn over the table shows them, stay neighbouring numbers, so
// the Sub filter leaves small differences.
void TableOrder(std::vector<std::uint8_t>& rows, std::uint32_t width, std::vector<Colour>& palette,
                const std::vector<std::uint8_t>& firstIndex) {
  std::array<std::uint16_t, 256> order{};
  for (std::size_t slot = 0; slot < firstIndex.size(); ++slot)
    order[slot] = static_cast<std::uint16_t>(firstIndex[slot] << 8 | slot);
  std::sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(firstIndex.size()));
  std::array<std::uint8_t, 256> renumbered{};
  std::vector<Colour> sorted(palette.size());
  for (std::size_t k = 0; k < firstIndex.size(); ++k) {
    const std::size_t slot = order[k] & 0xFF;
    renumbered[slot] = static_cast<std::uint8_t>(k);
    sorted[k] = palette[slot];
  }
  palette = std::move(sorted);
  bool same = true;
  for (std::size_t slot = 0; slot < firstIndex.size(); ++slot) same &= renumbered[slot] == slot;
  if (same) return;
  // Through plain pointers: a store through a byte pointer could otherwise be the vector's
  // own, and every pixel would read the vector again.
  const std::size_t stride = static_cast<std::size_t>(width) + 1;
  std::uint8_t* const begin = rows.data();
  std::uint8_t* const end = begin + rows.size();
  for (std::uint8_t* row = begin; row < end; row += stride) {
    for (std::size_t x = 1; x < stride; ++x) row[x] = renumbered[row[x]];
  }
}

// The Sub filter on every row, in place.
void SubFilter(std::vector<std::uint8_t>& rows, std::size_t rowBytes, std::uint32_t height) {
  std::uint8_t* const begin = rows.data();
  for (std::size_t r = 0; r < height; ++r) {
    std::uint8_t* const row = begin + r * (rowBytes + 1);
    row[0] = 1;
    // Last bytes first, eight at a time (each byte less the one before, no borrow from byte
    // to byte): every byte still reads the one before as it was.
    std::size_t k = rowBytes;
    for (; k >= 9; k -= 8) {
      std::uint64_t here;
      std::uint64_t before;
      std::memcpy(&here, row + k - 7, 8);
      std::memcpy(&before, row + k - 8, 8);
      constexpr std::uint64_t kHigh = 0x8080808080808080ull;
      const std::uint64_t difference =
          ((here | kHigh) - (before & ~kHigh)) ^ ((here ^ ~before) & kHigh);
      std::memcpy(row + k - 7, &difference, 8);
    }
    for (; k >= 2; --k) row[k] = static_cast<std::uint8_t>(row[k] - row[k - 1]);
  }
}

bool LibdeflateInto(libdeflate_compressor* compressor, const std::vector<std::uint8_t>& data,
                    std::vector<std::uint8_t>& out) {
  if (!compressor) return false;
  const std::size_t bound = libdeflate_zlib_compress_bound(compressor, data.size());
  const std::size_t at = out.size();
  out.resize(at + bound);
  const std::size_t packed =
      libdeflate_zlib_compress(compressor, data.data(), data.size(), &out[at], bound);
  out.resize(at + packed);
  return packed != 0;
}

std::vector<std::uint8_t> Filtered(const std::vector<std::uint8_t>& rows, std::size_t rowBytes,
                                   std::uint32_t height, int filter) {
  const std::size_t stride = rowBytes + 1;
  std::vector<std::uint8_t> out(rows.size());
  std::vector<std::uint8_t> trial(stride);
  for (std::size_t y = 0; y < height; ++y) {
    const std::uint8_t* row = &rows[y * stride + 1];
    const std::uint8_t* up = y ? &rows[(y - 1) * stride + 1] : nullptr;
    long best = -1;
    for (int f = filter == kAdaptive ? 0 : filter; f <= (filter == kAdaptive ? 4 : filter); ++f) {
      trial[0] = static_cast<std::uint8_t>(f);
      long sum = 0;
      for (std::size_t x = 0; x < rowBytes; ++x) {
        const int a = x ? row[x - 1] : 0;
        const int b = up ? up[x] : 0;
        const int c = up && x ? up[x - 1] : 0;
        const int predicted = f == 0   ? 0
                              : f == 1 ? a
                              : f == 2 ? b
                              : f == 3 ? (a + b) / 2
                                       : Paeth(a, b, c);
        const auto value = static_cast<std::uint8_t>(row[x] - predicted);
        trial[x + 1] = value;
        sum += std::abs(static_cast<int>(static_cast<std::int8_t>(value)));
      }
      if (best < 0 || sum < best) {
        best = sum;
        std::memcpy(&out[y * stride], trial.data(), stride);
      }
    }
  }
  return out;
}

std::size_t DeflatedSize(const std::vector<std::uint8_t>& data, int level) {
  std::vector<std::uint8_t> out;
  return LibdeflateInto(Compressor(level), data, out) ? out.size() : SIZE_MAX;
}

}  // namespace png::parts
