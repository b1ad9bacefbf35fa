// The PNG encoder: the smallest table and bit depth for the colours a picture shows, and
// pixels every decoder reads back exactly.
#include "png/png_encoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <set>
#include <thread>

#include "database/bitmap_file.h"
#include "picture/picture_png.h"
#include "tests/support/pdb_fixture.h"
#include "tests/support/png_decoders.h"

namespace {

using pngcheck::Bytes;

// A table of 256 different colours, no two alike.
std::vector<png::Colour> DistinctColours() {
  // Red equals the position in the table, so no two entries can be equal whatever the other
  // channels hold. Blue wraps at 256: entry 37 is {37, 218, 3}, since 37 * 7 = 259.
  std::vector<png::Colour> colours;
  for (int i = 0; i < 256; ++i) {
    colours.push_back({static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                       static_cast<std::uint8_t>(i * 7)});
  }
  return colours;
}

// The order of the palette is kept, so an index means the same colour here as in the bitmaps.
// Repeated colours are kept too; several cases below depend on them.
std::vector<png::Colour> PalmColours() {
  std::vector<png::Colour> colours;
  for (const PaletteEntry& e : g_palmPalette) colours.push_back({e.red, e.green, e.blue});
  return colours;
}

// What a decoder must show: the colour of each index, top row first.
Bytes Expected(const Bytes& indices, const std::vector<png::Colour>& colours) {
  // Three bytes a pixel with no gap between rows, the layout the decoders' results are compared
  // with.
  Bytes rgb;
  for (const std::uint8_t index : indices)
    rgb.insert(rgb.end(), {colours[index].red, colours[index].green, colours[index].blue});
  return rgb;
}

// The distinct colours in the order the rows first show them; at 8 bits a pixel, in the
// order of the indices that first show them instead.
Bytes ExpectedTable(const Bytes& indices, const std::vector<png::Colour>& colours, int depth) {
  std::vector<std::pair<std::uint8_t, png::Colour>> firstSight;
  // Keyed by colour and not by index, so two indices of one colour make one entry, filed under the
  // index met first. Indices 231 and then 230 of the Palm table, both black, leave a single entry
  // with 231.
  std::set<std::uint32_t> seen;
  for (const std::uint8_t index : indices) {
    const png::Colour& c = colours[index];
    // The key is the three channels packed into one number, {1, 2, 3} becoming 0x010203. The
    // insert reports true only at the first sight of a colour, and that is when the pair is
    // recorded.
    if (seen.insert(static_cast<std::uint32_t>(c.red) << 16 | c.green << 8 | c.blue).second)
      firstSight.push_back({index, c});
  }
  // Pixels showing 9, 4, 7 in that order give the table 4, 7, 9 at 8 bits and 9, 4, 7 at the
  // smaller depths. An index appears at most once in the list, so the sort meets no ties.
  if (depth == 8) {
    std::stable_sort(firstSight.begin(), firstSight.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
  }
  Bytes plte;
  for (const auto& [index, c] : firstSight) plte.insert(plte.end(), {c.red, c.green, c.blue});
  return plte;
}

// The picture borrows both buffers: the indices and the colours must outlive it, so callers keep
// them in named variables. The stride equals the width, meaning that rows follow each other
// without padding. For another layout, change topRow and rowStride together afterwards.
png::IndexedPicture TopDown(const Bytes& indices, std::uint32_t width, std::uint32_t height,
                            const std::vector<png::Colour>& colours) {
  png::IndexedPicture picture;
  picture.topRow = indices.data();
  picture.rowStride = width;
  picture.width = width;
  picture.height = height;
  picture.colours = colours.data();
  picture.colourCount = colours.size();
  return picture;
}

// Each case paints its picture from a formula, encodes it, and checks the header and the table
// before the pixels. The cases sit on both sides of the limits where the depth changes: 2 and 3
// colours, 4 and 5, 16 and 17.
TEST(PngEncoderTest, SmallestDepthAndOnlyTheColoursUsedDecodeExactly) {
  struct Case {
    const char* what;
    std::uint32_t width;
    std::uint32_t height;
    // Called once for each pixel, row by row from the top. The order matters for the expected
    // table, which below 8 bits follows the first sight of a colour.
    std::function<std::uint8_t(std::uint32_t x, std::uint32_t y)> index;
    std::vector<png::Colour> colours;
    int depth;
    // Distinct colours and not distinct indices; the table in the file has three bytes for each.
    std::size_t plteColours;
  };
  const auto distinct = DistinctColours();
  const auto palm = PalmColours();
  const std::vector<Case> cases = {
      {"one colour", 320, 256, [](std::uint32_t, std::uint32_t) { return std::uint8_t{125}; }, palm,
       1, 1},
      {"one pixel", 1, 1, [](std::uint32_t, std::uint32_t) { return std::uint8_t{200}; }, distinct,
       1, 1},
      {"two colours, 9 wide (padding bits)", 9, 5,
       [](std::uint32_t x, std::uint32_t y) {
         // Pixel (0, 0) shows 250, so that colour must come first in the table although 7 is the
         // lower index. At 1 bit, 9 pixels need two bytes a row, the second with 7 bits of
         // padding.
         return static_cast<std::uint8_t>((x + y) % 2 ? 7 : 250);
       },
       distinct, 1, 2},
      {"three colours, 7 wide", 7, 3,
       [](std::uint32_t x, std::uint32_t y) { return static_cast<std::uint8_t>(10 + (x * y) % 3); },
       distinct, 2, 3},
      {"four colours", 320, 256,
       [](std::uint32_t x, std::uint32_t y) {
         // Squares of 16 by 16 pixels in the indices 0, 60, 120 and 180. At x = 48, y = 16 the sum
         // is 3 ^ 1 = 2, which gives 120.
         return static_cast<std::uint8_t>(((x / 16) ^ (y / 16)) % 4 * 60);
       },
       distinct, 2, 4},
      {"five colours, 3 wide", 3, 11,
       [](std::uint32_t x, std::uint32_t y) { return static_cast<std::uint8_t>((x + 3 * y) % 5); },
       distinct, 4, 5},
      {"sixteen colours, 13 wide", 13, 17,
       [](std::uint32_t x, std::uint32_t y) {
         // Indices 240 to 255, met from the top down: the first row starts 255, 254, 253. A table
         // sorted by index would fail here, since 4 bits keep the order of first sight.
         return static_cast<std::uint8_t>(255 - (x + y) % 16);
       },
       distinct, 4, 16},
      {"seventeen colours", 320, 256,
       [](std::uint32_t x, std::uint32_t y) {
         // Indices 0 to 240 in steps of 15, which makes 17 of them, one more than 4 bits can
         // number.
         return static_cast<std::uint8_t>((x / 20 + y) % 17 * 15);
       },
       distinct, 8, 17},
      {"every colour", 320, 256,
       [](std::uint32_t x, std::uint32_t y) { return static_cast<std::uint8_t>(x * 31 + y * 17); },
       distinct, 8, 256},
      // Indices 230 to 255 of the Palm table are all black: one colour in the file.
      {"the Palm blacks and white", 320, 256,
       [](std::uint32_t x, std::uint32_t y) {
         // Every 40th column is index 0 and the rest spread over 26 indices, yet the picture must
         // fit 1 bit. That works only if the encoder merges equal colours before it chooses the
         // depth.
         return static_cast<std::uint8_t>(x % 40 == 0 ? 0 : 230 + (x + y) % 26);
       },
       palm, 1, 2},
      {"noise", 320, 256,
       [](std::uint32_t x, std::uint32_t y) {
         // Unsigned arithmetic wraps in a defined way, so this noise is the same on every run and
         // platform and a failure can be repeated.
         return static_cast<std::uint8_t>((x * 2654435761u ^ y * 40503u) >> 13);
       },
       distinct, 8, 256},
      // Grain at 4 bits and a gradient with noise at 8: deflated by libdeflate, the second
      // with the Sub filter over the table's order.
      {"grain of 12 colours", 320, 256,
       [](std::uint32_t x, std::uint32_t y) {
         // The remainders apply from left to right and leave 0 to 11, so the indices are 215 to
         // 226.
         return static_cast<std::uint8_t>(215 + (x * 2654435761u ^ y * 40503u) % 7919 % 12);
       },
       palm, 4, 12},
      {"a gradient with noise", 320, 256,
       [](std::uint32_t x, std::uint32_t y) {
         // The ramp reaches 255 at x = 319, and the noise adds up to 4. Sums over 255 wrap to the
         // start of the table: 259 becomes index 3.
         return static_cast<std::uint8_t>(x * 255 / 319 + (x * 2654435761u ^ y * 40503u) % 5);
       },
       distinct, 8, 256},
      // An ordered dither repeats every 8 rows.
      {"a Bayer dither of 3 colours", 320, 256,
       [](std::uint32_t x, std::uint32_t y) {
         static constexpr std::uint8_t kBayer[4][4] = {
             {0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
         // The left side climbs from 0 to 15 across the picture and is compared with the threshold
         // of the cell. At x = 160 it is 8, above half of the 16 thresholds, so half the pixels
         // are 20. The others are 40 in the upper 128 rows and 41 below, which makes the three
         // colours.
         return static_cast<std::uint8_t>(x * 16 / 320 > kBayer[y % 4][x % 4] ? 20 : 40 + y / 128);
       },
       palm, 2, 3},
      // Rows longer than deflate's 32 KiB window, of runs, steps and repeats.
      {"rows wider than the window", 40000, 3,
       [](std::uint32_t x, std::uint32_t y) {
         // The middle row counts 0 to 42, as 299 / 7 = 42. The first row covers 0 to 39 and the
         // last 2 to 41, so 43 indices appear in all.
         return static_cast<std::uint8_t>(y == 1 ? x % 300 / 7 : x / 1000 + y);
       },
       distinct, 8, 43},
      {"the benchmark's pattern", 320, 256,
       [pattern = fixture::PatternPicture(3)](std::uint32_t x, std::uint32_t y) {
         // The lambda owns its copy of the pattern, made once when the table of cases is built.
         // The 320 is the row length of that pattern and has to agree with the width of the case.
         return pattern[y * 320 + x];
       },
       palm, 8, 63},
  };
  // ImageMagick is optional: without it the other two decoders still check every picture. It is
  // handed a file, hence the temporary folder.
  const bool magick = pngcheck::HaveMagick();
  fixture::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes indices;
    for (std::uint32_t y = 0; y < c.height; ++y) {
      for (std::uint32_t x = 0; x < c.width; ++x) indices.push_back(c.index(x, y));
    }
    const png::EncodedFile file =
        png::EncodeIndexed(TopDown(indices, c.width, c.height, c.colours));
    // Stops the whole test, as there would be no file for the checks below to read.
    ASSERT_EQ(file.error, "");
    const pngcheck::Header header = pngcheck::ReadHeader(file.bytes);
    // The exact list of chunks, so an extra chunk or a second IDAT fails as well.
    EXPECT_EQ(header.chunks, (std::vector<std::string>{"IHDR", "PLTE", "IDAT", "IEND"}));
    EXPECT_EQ(header.width, c.width);
    EXPECT_EQ(header.height, c.height);
    EXPECT_EQ(header.colourType, 3);
    EXPECT_EQ(header.depth, c.depth);
    EXPECT_EQ(header.plte.size(), 3 * c.plteColours);
    // Compares the order of the table too; the size alone would miss a wrong sort.
    EXPECT_EQ(header.plte, ExpectedTable(indices, c.colours, c.depth));
    // Built from the caller's indices and table, not from those in the file, so a mistake in
    // renumbering the pixels shows up as wrong colours.
    const Bytes expected = Expected(indices, c.colours);
    EXPECT_EQ(pngcheck::SpngRgb(file.bytes), expected) << "libspng";
    EXPECT_EQ(pngcheck::QtRgb(file.bytes), expected) << "Qt";
    if (magick && c.width <= 16000) {  // Debian's ImageMagick policy refuses wider pictures
      EXPECT_EQ(pngcheck::MagickRgb(dir.Write("case.png", file.bytes)), expected) << "ImageMagick";
    }
  }
}

// Noisy pictures the handheld's size take --smallest's own deflate (literals and runs in
// blocks of rows) and, for a gradient through the table's run of black indices, copies of
// black in the spare table entries.
TEST(PngEncoderTest, SmallestOfNoisyPicturesDecodesExactlyWithEveryDecoder) {
  const auto palm = PalmColours();
  // Gives 0 to levels - 1. The y + 1 keeps the second term from being zero in the first row:
  // noise(0, 0, 7) is 40503 % 7919 = 908, and 908 % 7 = 5.
  const auto noise = [](std::uint32_t x, std::uint32_t y, std::uint32_t levels) {
    return (x * 2654435761u ^ (y + 1) * 40503u) % 7919 % levels;
  };
  struct Case {
    const char* what;
    std::function<std::uint8_t(std::uint32_t x, std::uint32_t y)> index;
    int depth;
    std::size_t plteColours;
  };
  // Palm indices from the darkest to the lightest, reached through position 11 - tone below. A
  // tone of 0 is therefore index 0, and 11 is index 255, one of the blacks.
  static constexpr std::uint8_t kGreys[12] = {255, 215, 216, 217, 218, 219,
                                              220, 221, 222, 223, 224, 0};
  const Case cases[] = {
      // Indices 230 to 255 are all black: one colour, whose copies fill the table.
      {"a gradient through black, with noise",
       [&](std::uint32_t x, std::uint32_t y) {
         // The sum of the waves can be negative, so it is converted to a signed int first;
         // converting a negative double straight to an unsigned type is undefined. The last cast
         // then wraps it, -33 becoming 223. Pixel (0, 0) is 64 plus a noise of 5, index 69.
         return static_cast<std::uint8_t>(
             static_cast<int>(64 * std::sin(x / 50.0) + 0.4 * x + 64 * std::cos(y / 25.0)) +
             noise(x, y, 7));
       },
       8, 256},
      {"pencil grain of 12 greys",
       [&](std::uint32_t x, std::uint32_t y) {
         // Blocks of 16 by 16 pixels are blank unless their noise is 0; in the others each cell of
         // 3 by 3 gets one tone from 0 to 11.
         const std::uint32_t tone = noise(x / 16, y / 16, 4) == 0 ? noise(x / 3, y / 3, 12) : 0;
         // Three of the ten noise values let a pixel have grain, of 0 to 2. The swapped
         // coordinates draw that amount from a different number than the one that chose the pixel.
         const std::uint32_t grain = noise(x, y, 10) < 3 ? noise(y, x, 3) : 0;
         // Tone and grain can add up to 13. Without the limit, 11 - 13 would wrap to a huge
         // unsigned position outside the table.
         return kGreys[11 - std::min<std::uint32_t>(11, tone + grain)];
       },
       4, 12},
  };
  const bool magick = pngcheck::HaveMagick();
  fixture::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes indices;
    for (std::uint32_t y = 0; y < 256; ++y) {
      for (std::uint32_t x = 0; x < 320; ++x) indices.push_back(c.index(x, y));
    }
    const png::IndexedPicture picture = TopDown(indices, 320, 256, palm);
    // The default effort is the yardstick: the smallest effort may tie with it but may not lose.
    const png::EncodedFile plain = png::EncodeIndexed(picture);
    const png::EncodedFile smallest = png::EncodeIndexed(picture, png::Effort::Smallest);
    ASSERT_EQ(smallest.error, "");
    EXPECT_LE(smallest.bytes.size(), plain.bytes.size());
    const pngcheck::Header header = pngcheck::ReadHeader(smallest.bytes);
    EXPECT_EQ(header.depth, c.depth);
    // Counts the entries without comparing them with ExpectedTable, which lists a colour once; the
    // gradient's table repeats black to reach 256.
    EXPECT_EQ(header.plte.size(), 3 * c.plteColours);
    const Bytes expected = Expected(indices, palm);
    EXPECT_EQ(pngcheck::SpngRgb(smallest.bytes), expected) << "libspng";
    EXPECT_EQ(pngcheck::QtRgb(smallest.bytes), expected) << "Qt";
    if (magick) {
      EXPECT_EQ(pngcheck::MagickRgb(dir.Write("case.png", smallest.bytes)), expected)
          << "ImageMagick";
    }
  }
}

// The same pixels go in through three routes: rows top first, rows bottom first with a negative
// stride, and a bitmap file image. All must give identical bytes, and so must eight threads at
// once.
TEST(PngEncoderTest, RowsStoredBottomFirstGiveTheSameFileAndEveryThreadTheSameBytes) {
  const Bytes top = fixture::PatternPicture(5);
  Bytes bottom(top.size());
  // Row y lands in row 255 - y, so the top row starts at byte 255 * 320 = 81600 of the flipped
  // buffer.
  for (std::size_t y = 0; y < 256; ++y) std::copy_n(&top[y * 320], 320, &bottom[(255 - y) * 320]);
  const auto palm = PalmColours();
  const png::EncodedFile reference = png::EncodeIndexed(TopDown(top, 320, 256, palm));
  ASSERT_EQ(reference.error, "");
  png::IndexedPicture flipped = TopDown(bottom, 320, 256, palm);
  // The top row is the last one in memory, and the stride of -320 walks back from there to the
  // start of the buffer. Both have to be set: either one alone would lead outside it.
  flipped.topRow = bottom.data() + 255 * 320;
  flipped.rowStride = -320;
  EXPECT_EQ(png::EncodeIndexed(flipped).bytes, reference.bytes);

  // The bitmap file image (bottom row first, behind its header) gives the same file.
  Bytes image(kBitmapFileBytes);
  // The header bytes stay zero, so the expected match rests on the pixels and their place behind
  // the header.
  std::copy(bottom.begin(), bottom.end(), image.begin() + kBitmapHeaderBytes);
  EXPECT_EQ(picture::EncodePng(image.data()).bytes, reference.bytes);

  // One slot for each thread. The array does not grow, so the references the threads hold stay
  // valid, and no two threads write to the same vector.
  std::array<std::vector<std::uint8_t>, 8> results;
  std::vector<std::thread> threads;
  for (auto& result : results) {
    threads.emplace_back([&result, &top, &palm] {
      // Twenty rounds make it likely that the threads overlap. Each round replaces the result, so
      // the bytes compared are those of the last one.
      for (int k = 0; k < 20; ++k) result = png::EncodeIndexed(TopDown(top, 320, 256, palm)).bytes;
    });
  }
  // Every thread must end before the results are read, and before the locals captured by reference
  // go away.
  for (auto& thread : threads) thread.join();
  for (const auto& result : results) EXPECT_EQ(result, reference.bytes);
}

TEST(PngEncoderTest, RefusesWhatItCannotWrite) {
  const auto distinct = DistinctColours();
  // Parentheses matter: six pixels of index 3, where braces would make two bytes, 6 and 3.
  const Bytes indices(6, 3);
  struct Case {
    const char* what;
    png::IndexedPicture picture;
  };
  png::IndexedPicture outside = TopDown(indices, 3, 2, distinct);
  outside.colourCount = 3;  // index 3 has no colour
  png::IndexedPicture noTable = TopDown(indices, 3, 2, distinct);
  noTable.colourCount = 0;
  png::IndexedPicture tooMany = TopDown(indices, 3, 2, distinct);
  // The table behind the pointer has 256 entries, so the count must be refused before a 257th is
  // read.
  tooMany.colourCount = 257;
  png::IndexedPicture noWidth = TopDown(indices, 0, 2, distinct);
  // Claims 2^40 pixels over a buffer of six bytes; the refusal has to come from the dimensions,
  // before any pixel past the buffer is read.
  png::IndexedPicture huge = TopDown(indices, 1u << 20, 1u << 20, distinct);
  for (const Case& c : {Case{"an index outside the table", outside}, Case{"no colours", noTable},
                        Case{"more than 256 colours", tooMany}, Case{"no width", noWidth},
                        Case{"too large", huge}}) {
    SCOPED_TRACE(c.what);
    const png::EncodedFile file = png::EncodeIndexed(c.picture);
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // message begins with the prefix.
    EXPECT_EQ(file.error.rfind("PNG encoder: ", 0), 0u) << file.error;
    EXPECT_TRUE(file.bytes.empty());
  }
  EXPECT_NE(png::EncodeRgb(indices.data(), 0, 1).error, "");
}

TEST(PngEncoderTest, SmallestDecodesExactlyAndIsNeverLarger) {
  const auto palm = PalmColours();
  const auto distinct = DistinctColours();
  struct Case {
    const char* what;
    std::uint32_t width;
    std::uint32_t height;
    std::function<std::uint8_t(std::uint32_t x, std::uint32_t y)> index;
    // A reference, so palm and distinct must be declared before the cases and outlive them.
    const std::vector<png::Colour>& colours;
  };
  const Case cases[] = {
      {"shapes of 5 colours", 64, 40,
       [](std::uint32_t x, std::uint32_t y) {
         return static_cast<std::uint8_t>((x / 9 + y / 7) % 5 * 40);
       },
       palm},
      {"two colours, 9 wide", 9, 5,
       [](std::uint32_t x, std::uint32_t y) { return static_cast<std::uint8_t>((x + y) % 2); },
       distinct},
      {"a gradient with noise", 80, 30,
       [](std::uint32_t x, std::uint32_t y) {
         return static_cast<std::uint8_t>(x * 3 + (x * 2654435761u ^ y * 40503u) % 5);
       },
       distinct},
      // Up (or Paeth) wins here: each row is the one above plus noise.
      {"a gradient down, with noise", 40, 90,
       [](std::uint32_t x, std::uint32_t y) {
         // Noise of 0 to 2 on a step of 2 keeps each pixel 0 to 4 above the one over it, which
         // leaves small differences for a filter between rows.
         return static_cast<std::uint8_t>(y * 2 + (x * 2654435761u ^ y * 40503u) % 3);
       },
       distinct},
      // Each block's matches all at one distance code: a code of one length the decoders
      // must still accept.
      {"one row repeating every 6", 600, 1,
       [](std::uint32_t x, std::uint32_t) { return static_cast<std::uint8_t>(x % 6); }, distinct},
      // Line art: strokes on white, with runs of white between them.
      {"a ring and diagonals in black on white", 160, 100,
       [](std::uint32_t x, std::uint32_t y) {
         // Converted before subtracting, because left of the centre an unsigned difference would
         // wrap.
         const int dx = static_cast<int>(x) - 80;
         const int dy = static_cast<int>(y) - 50;
         // Squared distance from the centre (80, 50) against 40 * 40 = 1600. The margin of 90
         // accepts radii from about 38.9 to 41.1, a stroke some 2 pixels wide.
         const bool ring = std::abs(dx * dx + dy * dy - 1600) < 90;
         return static_cast<std::uint8_t>(ring || (x + 2 * y) % 45 < 2 ? 255 : 0);
       },
       palm},
      {"grain of 12 greys", 50, 20,
       [](std::uint32_t x, std::uint32_t y) {
         return static_cast<std::uint8_t>(215 + (x * 2654435761u ^ y * 40503u) % 7919 % 12);
       },
       palm},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes indices;
    for (std::uint32_t y = 0; y < c.height; ++y) {
      for (std::uint32_t x = 0; x < c.width; ++x) indices.push_back(c.index(x, y));
    }
    const png::IndexedPicture picture = TopDown(indices, c.width, c.height, c.colours);
    const png::EncodedFile plain = png::EncodeIndexed(picture);
    const png::EncodedFile smallest = png::EncodeIndexed(picture, png::Effort::Smallest);
    ASSERT_EQ(smallest.error, "");
    EXPECT_LE(smallest.bytes.size(), plain.bytes.size());
    const Bytes expected = Expected(indices, c.colours);
    EXPECT_EQ(pngcheck::SpngRgb(smallest.bytes), expected) << "libspng";
    EXPECT_EQ(pngcheck::QtRgb(smallest.bytes), expected) << "Qt";
  }
}

TEST(PngEncoderTest, RgbDecodesExactlyIndexedUpTo256Colours) {
  struct Case {
    const char* what;
    std::uint32_t width;
    std::uint32_t height;
    // The value 1u << 24 is a marker: it takes the colours from the generator instead of counting
    // through a fixed number of them.
    std::uint32_t colours;  // distinct colours to use, over and over
    // In PNG, 3 is a picture with a table and 2 is plain RGB. The cases of 256 and 257 colours pin
    // the switch between them.
    int colourType;
    // Each run of `every` pixels starts with `same` pixels of one colour (0: none).
    std::uint32_t same = 0;
    std::uint32_t every = 1;
  };
  const Case cases[] = {
      {"noise, 37 x 23", 37, 23, 1u << 24, 2},
      {"one pixel", 1, 1, 1, 3},
      {"256 colours", 128, 102, 256, 3},
      {"257 colours", 128, 102, 257, 2},
      {"5000 colours, each differing from its neighbours (grain: bytes coded one by one)", 128, 102,
       5000, 2},
      {"5000 colours with stretches of 6 (grain, its runs as matches)", 128, 102, 5000, 2, 6, 32},
      {"6375 colours, each in a stretch of 4 (the Sub filter, deflated)", 250, 102, 1u << 24, 2, 4,
       4},
      {"grain over 300 x 200, more than one coded block", 300, 200, 1u << 24, 2, 5, 29},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes rgb;
    std::uint32_t state = c.width * 7919u + c.height;
    std::uint32_t stretch = 0;
    for (std::uint32_t i = 0; i < c.width * c.height; ++i) {
      // Advances for every pixel, inside a stretch too, so the state depends only on the pixel's
      // position and the size of the picture.
      state = state * 1103515245u + 12345u;
      // k is the first pixel of the stretch that i lies in, or i itself outside one. With 6 of
      // every 32, pixel 37 has remainder 5 and takes k = 32, while pixel 38 has remainder 6 and
      // stands alone.
      const std::uint32_t k = c.same && i % c.every < c.same ? i - i % c.every : i;
      if (k == i) stretch = state >> 8;
      // The factor is odd, so different values below 2^24 keep different low 24 bits, the part
      // written out. That is why 257 values of k really make 257 colours.
      const std::uint32_t colour = (c.colours == (1u << 24) ? stretch : k % c.colours) * 40503u;
      rgb.insert(rgb.end(),
                 {static_cast<std::uint8_t>(colour >> 16), static_cast<std::uint8_t>(colour >> 8),
                  static_cast<std::uint8_t>(colour)});
    }
    const png::EncodedFile file = png::EncodeRgb(rgb.data(), c.width, c.height);
    ASSERT_EQ(file.error, "");
    const pngcheck::Header header = pngcheck::ReadHeader(file.bytes);
    EXPECT_EQ(header.colourType, c.colourType);
    EXPECT_EQ(pngcheck::SpngRgb(file.bytes), rgb) << "libspng";
    EXPECT_EQ(pngcheck::QtRgb(file.bytes), rgb) << "Qt";
  }
}

}  // namespace
