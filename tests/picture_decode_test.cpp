// The picture object decodes the 8-bit bitmaps the image database builds on its own;
// for any other whole bitmap, what it draws must be what Qt's own reader makes of it.
// Of a bitmap cut short it draws what the bytes hold and byte 255 for the missing ones.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QRect>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "picture/picture.h"
#include "platform/qt_dc.h"
#include "tests/support/fake_prompts.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

void Put16(Bytes& b, std::size_t at, std::uint32_t v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int k = 0; k < 4; ++k)
    b[at + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(v >> (8 * k));
}

struct Layout {
  const char* what;
  int width = 320;
  int height = 256;  // negative: top row first
  int bits = 8;
  std::uint32_t colours = 0;  // biClrUsed
  int tableEntries = 256;     // entries actually written
  std::uint32_t gap = 0;      // bytes between the table and the pixels
  int cut = 0;                // bytes cut off the end (negative: bytes added)
  bool oddHeader = false;     // nonsense in the fields readers ignore
  std::uint32_t compression = 0;
};

// An uncompressed bitmap file with a random colour table and random pixels.
Bytes MakeBitmap(const Layout& l, std::uint32_t seed) {
  std::uint32_t state = seed * 2654435761u + 1;
  auto next = [&state] {
    state = state * 1103515245u + 12345u;
    return static_cast<std::uint8_t>(state >> 16);
  };
  const int rows = l.height < 0 ? -l.height : l.height;
  const std::size_t stride =
      ((static_cast<std::size_t>(l.width) * static_cast<std::size_t>(l.bits) + 31) / 32) * 4;
  const std::size_t table = static_cast<std::size_t>(l.tableEntries) * 4;
  const std::size_t offset = 54 + table + l.gap;
  Bytes b(offset + stride * static_cast<std::size_t>(rows), 0);
  b[0] = 'B';
  b[1] = 'M';
  Put32(b, 2, l.oddHeader ? 12345u : static_cast<std::uint32_t>(b.size()));
  Put32(b, 10, static_cast<std::uint32_t>(offset));
  Put32(b, 14, 40);
  Put32(b, 18, static_cast<std::uint32_t>(l.width));
  Put32(b, 22, static_cast<std::uint32_t>(l.height));
  Put16(b, 26, 1);
  Put16(b, 28, static_cast<std::uint32_t>(l.bits));
  Put32(b, 30, l.compression);
  Put32(b, 34,
        l.oddHeader ? 7u : static_cast<std::uint32_t>(stride * static_cast<std::size_t>(rows)));
  Put32(b, 38, l.oddHeader ? 99999u : 2835u);
  Put32(b, 42, l.oddHeader ? 1u : 2835u);
  Put32(b, 46, l.colours);
  Put32(b, 50, l.oddHeader ? 3u : 0u);
  for (std::size_t i = 54; i < b.size(); ++i) b[i] = next();  // the reserved bytes too
  if (l.cut > 0) b.resize(b.size() - static_cast<std::size_t>(l.cut));
  if (l.cut < 0) b.resize(b.size() + static_cast<std::size_t>(-l.cut), 0x5A);
  return b;
}

TEST(PictureDecode, DrawsWhatQtsReaderMakesOfTheBytes) {
  const Layout layouts[] = {
      {"the database's own"},
      {"a full table counted", 320, 256, 8, 256},
      {"one pixel", 1, 1},
      {"rows padded to four bytes", 3, 5},
      {"rows padded, wider", 5, 2},
      {"seven wide", 7, 9},
      {"one row", 320, 1},
      {"fields readers ignore hold nonsense", 320, 256, 8, 0, 256, 0, 0, true},
      {"bytes after the pixels", 320, 256, 8, 0, 256, 0, -100},
      // Outside the layout the picture object decodes itself: Qt's reader does it.
      {"top row first", 320, -256},
      {"a short colour table", 16, 16, 8, 16, 16},
      {"a gap before the pixels", 8, 8, 8, 0, 256, 64},
      {"four bits a pixel", 10, 10, 4, 0, 16},
      {"24 bits a pixel", 10, 10, 24, 0, 0},
  };
  fixture::FakePrompts prompts;
  std::uint32_t seed = 1;
  for (const Layout& l : layouts) {
    SCOPED_TRACE(l.what);
    const Bytes bytes = MakeBitmap(l, seed++);
    const QImage expected = QImage::fromData(bytes.data(), static_cast<int>(bytes.size()))
                                .convertToFormat(QImage::Format_RGB32);

    CPicture picture;
    const bool loaded =
        picture.LoadFromMemory(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    ASSERT_EQ(loaded, !expected.isNull());
    if (!loaded) continue;
    QImage target(expected.width() + 4, expected.height() + 4, QImage::Format_RGB32);
    target.fill(qRgb(1, 254, 3));
    platform::CDC dc(&target);
    ASSERT_TRUE(picture.MeasureForDC(&dc));
    EXPECT_EQ(picture.m_width, expected.width());
    EXPECT_EQ(picture.m_height, expected.height());
    ASSERT_TRUE(picture.Render(&dc, 2, 2, picture.m_width, picture.m_height, 0, 0));
    int wrong = 0;
    for (int y = 0; y < target.height(); ++y) {
      for (int x = 0; x < target.width(); ++x) {
        const bool inside =
            x >= 2 && y >= 2 && x < expected.width() + 2 && y < expected.height() + 2;
        const QRgb want = inside ? expected.pixel(x - 2, y - 2) : qRgb(1, 254, 3);
        if ((target.pixel(x, y) | 0xFF000000u) != (want | 0xFF000000u) && ++wrong <= 3) {
          ADD_FAILURE() << "pixel (" << x << "," << y << ")";
        }
      }
    }
    EXPECT_EQ(wrong, 0);
  }
  EXPECT_TRUE(prompts.messages.empty());
}

// What the picture object draws at its natural size, or a null image when it refuses
// the bytes.
QImage Drawn(const Bytes& bytes) {
  CPicture picture;
  if (!picture.LoadFromMemory(bytes.data(), static_cast<std::int32_t>(bytes.size()))) {
    return QImage();
  }
  QImage target(1, 1, QImage::Format_RGB32);
  platform::CDC measure(&target);
  if (!picture.MeasureForDC(&measure)) return QImage();
  target = QImage(picture.m_width, picture.m_height, QImage::Format_RGB32);
  target.fill(qRgb(1, 254, 3));
  platform::CDC dc(&target);
  if (!picture.Render(&dc, 0, 0, picture.m_width, picture.m_height, 0, 0)) return QImage();
  return target;
}

TEST(PictureDecode, TheMissingPixelBytesOfABitmapCutShortReadAs255) {
  // Bottom row first, so the bytes cut off are those of the top rows. `missing` is the
  // part of the picture that lies in them, `shown` the colour byte 255 stands for there.
  struct Case {
    Layout layout;
    QRect missing[2];
    enum { TableEntry255, White, TableEntry15 } shown;
  };
  const Case cases[] = {
      {{"the last row cut short", 320, 256, 8, 0, 256, 0, 100},
       {QRect(220, 0, 100, 1)},
       Case::TableEntry255},
      {{"a whole row missing", 6, 4, 8, 0, 256, 0, 8}, {QRect(0, 0, 6, 1)}, Case::TableEntry255},
      {{"all but the bottom row missing", 320, 256, 8, 0, 256, 0, 320 * 255},
       {QRect(0, 0, 320, 255)},
       Case::TableEntry255},
      {{"the database's own, half its rows missing", 320, 256, 8, 0, 256, 0, 320 * 128},
       {QRect(0, 0, 320, 128)},
       Case::TableEntry255},
      // 30 bytes of pixels and 2 of padding a row: the top row and 8 bytes of the next.
      {{"24 bits a pixel", 10, 10, 24, 0, 0, 0, 40},
       {QRect(0, 0, 10, 1), QRect(8, 1, 2, 1)},
       Case::White},
      // 5 bytes of pixels and 3 of padding a row.
      {{"four bits a pixel", 10, 10, 4, 0, 16, 0, 6}, {QRect(4, 0, 6, 1)}, Case::TableEntry15},
      {{"top row first, the bottom row cut", 7, -3, 8, 0, 256, 0, 5},
       {QRect(3, 2, 4, 1)},
       Case::TableEntry255},
  };
  fixture::FakePrompts prompts;
  std::uint32_t seed = 50;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layout.what);
    Layout whole = c.layout;
    whole.cut = 0;
    const Bytes full = MakeBitmap(whole, seed);
    const Bytes cut = MakeBitmap(c.layout, seed++);
    ASSERT_EQ(cut.size() + static_cast<std::size_t>(c.layout.cut), full.size());
    // The whole file, which Qt's reader reads to its last byte, less the missing part.
    QImage expected = QImage::fromData(full.data(), static_cast<int>(full.size()))
                          .convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(expected.isNull());
    const auto entry = [&full](int i) {
      const std::uint8_t* e = full.data() + 54 + 4 * i;
      return qRgb(e[2], e[1], e[0]);
    };
    const QRgb shown = c.shown == Case::White          ? qRgb(255, 255, 255)
                       : c.shown == Case::TableEntry15 ? entry(15)
                                                       : entry(255);
    for (const QRect& r : c.missing) {
      for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) expected.setPixel(x, y, shown);
      }
    }
    const QImage drawn = Drawn(cut);
    ASSERT_EQ(drawn.size(), expected.size());
    int wrong = 0;
    for (int y = 0; y < drawn.height(); ++y) {
      for (int x = 0; x < drawn.width(); ++x) {
        if ((drawn.pixel(x, y) | 0xFF000000u) != (expected.pixel(x, y) | 0xFF000000u) &&
            ++wrong <= 3) {
          ADD_FAILURE() << "pixel (" << x << "," << y << ")";
        }
      }
    }
    EXPECT_EQ(wrong, 0);
  }
  EXPECT_TRUE(prompts.messages.empty());
}

TEST(PictureDecode, BytesWhosePixelsQtMayLeaveUnwrittenAreRefused) {
  // Qt leaves the pixels an RLE bitmap skips, or never reaches, as it found the memory.
  Layout rle8{"RLE8", 8, 4};
  rle8.compression = 1;
  Layout rle4{"RLE4", 8, 4, 4, 0, 16};
  rle4.compression = 2;
  Layout cutInTable{"cut inside the colour table", 8, 4};
  cutInTable.cut = 8 * 4 + 600;
  std::vector<Bytes> refused = {MakeBitmap(rle8, 3), MakeBitmap(rle4, 4),
                                MakeBitmap(cutInTable, 5)};
  QImage png(4, 4, QImage::Format_RGB32);
  png.fill(Qt::red);
  QByteArray encoded;
  QBuffer buffer(&encoded);
  ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
  ASSERT_TRUE(png.save(&buffer, "PNG"));
  refused.emplace_back(encoded.begin(), encoded.end());
  fixture::FakePrompts prompts;
  for (const Bytes& bytes : refused) {
    CPicture picture;
    EXPECT_FALSE(picture.LoadFromMemory(bytes.data(), static_cast<std::int32_t>(bytes.size())));
    EXPECT_FALSE(picture.HasPicture());
  }
  EXPECT_TRUE(prompts.messages.empty());
}

TEST(PictureDecode, PicturesWithVeryLongSidesAreSampled) {
  // Qt's smooth scaler shifts pixels of a picture this long and reads outside it when
  // the long side is reduced slightly; such a picture shows the pixel under each
  // destination pixel's centre, on both axes.
  struct Case {
    const char* what;
    int width, height;  // of the picture
    int drawnWidth, drawnHeight;
  };
  const Case cases[] = {
      {"a long row reduced slightly", 262145, 1, 262130, 1},
      {"a long column reduced slightly", 1, 262145, 1, 262130},
      {"long rows reduced in height only", 262145, 2, 262145, 1},
      {"long rows reduced to a thumbnail", 70000, 3, 64, 2},
  };
  fixture::FakePrompts prompts;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Layout l;
    l.width = c.width;
    l.height = c.height;
    const Bytes bytes = MakeBitmap(l, 7);
    const QImage source = QImage::fromData(bytes.data(), static_cast<int>(bytes.size()))
                              .convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(source.isNull());

    CPicture picture;
    ASSERT_TRUE(picture.LoadFromMemory(bytes.data(), static_cast<std::int32_t>(bytes.size())));
    QImage target(40, 30, QImage::Format_RGB32);
    target.fill(qRgb(1, 254, 3));
    platform::CDC dc(&target);
    ASSERT_TRUE(picture.Render(&dc, 0, 0, c.drawnWidth, c.drawnHeight, 0, 0));
    auto under = [](int d, int side, int drawn) {
      return static_cast<int>((2 * std::int64_t{d} + 1) * side / (2 * std::int64_t{drawn}));
    };
    int wrong = 0;
    for (int y = 0; y < target.height(); ++y) {
      for (int x = 0; x < target.width(); ++x) {
        const QRgb want =
            x < c.drawnWidth && y < c.drawnHeight
                ? source.pixel(under(x, c.width, c.drawnWidth), under(y, c.height, c.drawnHeight))
                : qRgb(1, 254, 3);
        if ((target.pixel(x, y) | 0xFF000000u) != (want | 0xFF000000u) && ++wrong <= 3) {
          ADD_FAILURE() << "pixel (" << x << "," << y << ")";
        }
      }
    }
    EXPECT_EQ(wrong, 0);
  }
  EXPECT_TRUE(prompts.messages.empty());
}

}  // namespace
