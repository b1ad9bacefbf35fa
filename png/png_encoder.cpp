#include "png/png_encoder.h"

#include <libdeflate.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "png/deflate.h"

namespace png {
namespace {

// How the pixels are compressed, chosen by measurement on 320 x 256 pictures: the sample's
// twelve drawings (5 to 14 colours, so 4 bits a pixel) and the benchmark's pattern
// pictures (63 colours in 8 x 10 blocks, 8 bits). Bytes per file, and microseconds a
// picture on this machine with other builds running beside (the figures of one run; the
// ratios held over runs). netpbm's pnmtopng writes 1,659 and 838 bytes, ImageMagick's
// convert 1,702 and 1,029; the encoder before, zlib level 3 on the full 256-colour table at
// 8 bits, 3,244 and 2,415.
//
// - Only the colours used, in the order the rows first show them, equal colours merged,
//   and the fewest bits that hold them: with libdeflate level 6 the drawings come to
//   1,607 bytes, against 1,685 in table order and 1,733 sorted by brightness; the order of
//   first sight needs no sort and is the same on every run and thread.
// - Indexed rows go through our own deflate (png/deflate.cpp), which looks for matches in
//   the row above (and a byte to either side), at the last match's distance, in the run
//   before, and in 8 earlier places of the same four bytes: drawings 1,612 bytes and
//   patterns 708, in 210 and 150 us for the whole encoding. libdeflate level 6 writes
//   1,607 and 835 bytes in 220 and 245 us for its deflate alone; zlib level 6 1,552 and
//   838 in 360 and 410 us; libdeflate level 9 1,456 drawings in 1,200 us. Trying 4 earlier
//   places instead of 8 makes drawings 1,622 bytes, 16 makes them 1,589 and slower; a
//   match put off by a byte below 32 rather than 16 saves 18 bytes.
// - No row filter for 1, 2 and 4 bits: filters work on whole bytes and break the packed
//   runs (Sub makes the drawings 15 % larger with libdeflate, 1,843 bytes). At 8 bits the
//   rows are deflated once unfiltered and once with Sub, and the smaller kept: patterns
//   708 bytes against 876 unfiltered, for 35 us more a picture.
//
// Thumbnails (RGB, smooth-scaled, so edges of mixed colours) are improved over the zlib
// level 3 of before: libdeflate level 6 and no filter, 3 % to 19 % smaller for the same
// pixels (128 px: 3,971 bytes against 4,086; 256 px: 8,395 against 9,119), in one call a
// thumbnail; ImageMagick's adaptive row filter at level 6 made the 128 px one 5,464 bytes.
constexpr int kLevel = 6;

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::uint8_t kIndexedColour = 3;
constexpr std::uint8_t kTrueColour = 2;
// Pixels of at most 1 GiB keep the one IDAT chunk's length under PNG's 2^31 bytes.
constexpr std::size_t kMaxScanlineBytes = std::size_t{1} << 30;

bool Fits(std::uint32_t width, std::uint32_t height, std::size_t rowBytes) {
  return width != 0 && height != 0 && width < (1u << 31) && height < (1u << 31) &&
         rowBytes < kMaxScanlineBytes / height;
}

struct CompressorFree {
  void operator()(libdeflate_compressor* compressor) const {
    libdeflate_free_compressor(compressor);
  }
};

// One compressor per thread, made on first use: workers encode side by side.
libdeflate_compressor* Compressor() {
  thread_local std::unique_ptr<libdeflate_compressor, CompressorFree> compressor(
      libdeflate_alloc_compressor(kLevel));
  return compressor.get();
}

EncodedFile Failed(const char* why) {
  EncodedFile file;
  file.error = std::string("PNG encoder: ") + why;
  return file;
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  out.push_back(static_cast<std::uint8_t>(value >> 24));
  out.push_back(static_cast<std::uint8_t>(value >> 16));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
  out.push_back(static_cast<std::uint8_t>(value));
}

// Appends a chunk whose data the caller has already put at the end of `out` (after
// room for the length and type); `start` is where that room begins.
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

// The whole file; `compress` appends the zlib stream of the scanlines (each row: its
// filter byte, then its pixels) to the bytes it is given.
template <typename Compress>
EncodedFile Assemble(std::uint32_t width, std::uint32_t height, std::uint8_t depth,
                     std::uint8_t colourType, const std::vector<Colour>& palette,
                     Compress compress) {
  EncodedFile file;
  std::vector<std::uint8_t>& out = file.bytes;
  out.assign(kSignature, kSignature + sizeof kSignature);

  std::size_t start = OpenChunk(out);
  Put32(out, width);
  Put32(out, height);
  out.insert(out.end(), {depth, colourType, 0, 0, 0});  // deflate, adaptive filters, not interlaced
  CloseChunk(out, start, "IHDR");

  if (!palette.empty()) {
    start = OpenChunk(out);
    for (const Colour& colour : palette)
      out.insert(out.end(), {colour.red, colour.green, colour.blue});
    CloseChunk(out, start, "PLTE");
  }

  start = OpenChunk(out);
  if (!compress(out)) return Failed("out of memory");
  CloseChunk(out, start, "IDAT");

  start = OpenChunk(out);
  CloseChunk(out, start, "IEND");
  return file;
}

// Packs rows of one slot a byte (each after its filter byte, `width` + 1 bytes) in place
// into rows of `Depth` bits a slot, most significant bits first, `rowBytes` + 1 bytes.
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

}  // namespace

EncodedFile EncodeIndexed(const IndexedPicture& picture) {
  if (!Fits(picture.width, picture.height, picture.width))
    return Failed("the picture has no size or is too large");
  if (picture.rowRepeat == 0) return Failed("the picture has no size or is too large");
  if (!picture.topRow || !picture.colours || picture.colourCount == 0 ||
      picture.colourCount > 256) {
    return Failed("the colour table is empty or larger than 256 colours");
  }
  // Each index gets the slot of its colour at the first pixel that shows it, equal colours
  // one slot; the rows are written as slots, one byte each, a row equal to the one above
  // copied.
  // slotOf: the slot, or kUnseen for an index not met yet. A row is written in one pass
  // without branches; only a row that meets a new index is done again, pixel by pixel.
  constexpr std::uint16_t kUnseen = 0x100;
  std::array<std::uint16_t, 256> slotOf;
  slotOf.fill(kUnseen);
  std::vector<Colour> palette;
  const std::uint32_t width = picture.width;
  std::vector<std::uint8_t> scanlines((static_cast<std::size_t>(width) + 1) * picture.height);
  const std::uint8_t* above = nullptr;
  for (std::uint32_t y = 0; y < picture.height; ++y) {
    const std::uint8_t* row =
        picture.topRow + static_cast<std::ptrdiff_t>(y / picture.rowRepeat) * picture.rowStride;
    std::uint8_t* out = &scanlines[static_cast<std::size_t>(y) * (width + 1)];
    out[0] = 0;
    ++out;
    if (above && std::memcmp(row, above, width) == 0) {
      std::memcpy(out, out - (width + 1), width);
      above = row;
      continue;
    }
    above = row;
    unsigned met = 0;
    for (std::uint32_t x = 0; x < width; ++x) {
      const unsigned slot = slotOf[row[x]];
      met |= slot;
      out[x] = static_cast<std::uint8_t>(slot);
    }
    if (!(met & kUnseen)) continue;
    for (std::uint32_t x = 0; x < width; ++x) {
      const std::uint8_t index = row[x];
      if (slotOf[index] == kUnseen) {
        if (index >= picture.colourCount)
          return Failed("a pixel's index is outside the colour table");
        const Colour& colour = picture.colours[index];
        std::size_t slot = 0;
        while (slot < palette.size() &&
               (palette[slot].red != colour.red || palette[slot].green != colour.green ||
                palette[slot].blue != colour.blue)) {
          ++slot;
        }
        if (slot == palette.size()) palette.push_back(colour);
        slotOf[index] = static_cast<std::uint16_t>(slot);
      }
      out[x] = static_cast<std::uint8_t>(slotOf[index]);
    }
  }

  const std::uint8_t depth = palette.size() <= 2    ? 1
                             : palette.size() <= 4  ? 2
                             : palette.size() <= 16 ? 4
                                                    : 8;
  const std::size_t rowBytes = (static_cast<std::size_t>(width) * depth + 7) / 8;
  switch (depth) {
    case 1: PackInPlace<1>(scanlines.data(), width, picture.height, rowBytes); break;
    case 2: PackInPlace<2>(scanlines.data(), width, picture.height, rowBytes); break;
    case 4: PackInPlace<4>(scanlines.data(), width, picture.height, rowBytes); break;
    default: break;
  }
  scanlines.resize((rowBytes + 1) * picture.height);
  return Assemble(picture.width, picture.height, depth, kIndexedColour, palette,
                  [&](std::vector<std::uint8_t>& out) {
                    const std::size_t at = out.size();
                    CompressRows(scanlines.data(), scanlines.size(), rowBytes + 1, out);
                    if (depth == 8) {
                      // Whole-byte indices: the Sub filter too, and the smaller of the two.
                      std::vector<std::uint8_t> sub(scanlines.size());
                      for (std::size_t r = 0; r < picture.height; ++r) {
                        const std::uint8_t* from = &scanlines[r * (rowBytes + 1)];
                        std::uint8_t* to = &sub[r * (rowBytes + 1)];
                        to[0] = 1;
                        to[1] = from[1];
                        for (std::size_t k = 2; k <= rowBytes; ++k)
                          to[k] = static_cast<std::uint8_t>(from[k] - from[k - 1]);
                      }
                      std::vector<std::uint8_t> other;
                      other.reserve(out.size() - at + 64);
                      CompressRows(sub.data(), sub.size(), rowBytes + 1, other);
                      if (other.size() < out.size() - at) {
                        out.resize(at);
                        out.insert(out.end(), other.begin(), other.end());
                      }
                    }
                    return true;
                  });
}

EncodedFile EncodeRgb(const std::uint8_t* rgb, std::uint32_t width, std::uint32_t height) {
  const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
  if (!rgb || !Fits(width, height, rowBytes))
    return Failed("the picture has no size or is too large");
  std::vector<std::uint8_t> scanlines((rowBytes + 1) * height);
  for (std::uint32_t y = 0; y < height; ++y) {
    std::uint8_t* out = &scanlines[y * (rowBytes + 1)];
    *out++ = 0;
    std::memcpy(out, rgb + y * rowBytes, rowBytes);
  }
  return Assemble(width, height, 8, kTrueColour, {}, [&](std::vector<std::uint8_t>& out) {
    libdeflate_compressor* compressor = Compressor();
    if (!compressor) return false;
    const std::size_t bound = libdeflate_zlib_compress_bound(compressor, scanlines.size());
    const std::size_t at = out.size();
    out.resize(at + bound);
    const std::size_t packed =
        libdeflate_zlib_compress(compressor, scanlines.data(), scanlines.size(), &out[at], bound);
    out.resize(at + packed);
    return packed != 0;
  });
}

}  // namespace png
