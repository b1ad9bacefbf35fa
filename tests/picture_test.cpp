// CPicture: loading, measuring and drawing pictures read from real database files onto
// real drawing surfaces.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QImage>
#include <QWidget>
#include <climits>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "database/bitmap_file.h"
#include "database/image_database.h"
#include "picture/mul_div.h"
#include "picture/picture.h"
#include "platform/prompts.h"
#include "platform/qt_dc.h"
#include "tests/support/fake_prompts.h"
#include "tests/support/pdb_fixture.h"

#if defined(__has_include)
#if __has_include(<valgrind/valgrind.h>)
#include <valgrind/valgrind.h>
// Defined only when the header was found, so the memory test below can ask for valgrind where that
// is possible and still builds where it is not. The checks are nested because a preprocessor
// without __has_include could not parse both in one condition.
#define DXR_HAVE_VALGRIND_H 1
#endif
#endif

namespace {

const QRgb kSentinel = qRgb(1, 254, 3);  // in no picture of ours

QRgb PaletteColour(std::uint8_t index) {
  const PaletteEntry& entry = g_palmPalette[index];
  return qRgb(entry.red, entry.green, entry.blue);
}

// Pixel bytes of a picture, top row first, as the fixtures take them.
fixture::Bytes Picture(std::uint8_t (*pixel)(int column, int row)) {
  fixture::Bytes pixels(fixture::kPictureBytes);
  // Fills row by row with 320 entries each, so pixel (column, row) is entry row * 320 + column.
  for (int row = 0; row < 256; ++row) {
    for (int column = 0; column < 320; ++column) pixels[row * 320 + column] = pixel(column, row);
  }
  return pixels;
}

std::uint8_t Pattern(int column, int row) {
  // Row and column have different weights and a mixed term, so a flip, a mirror image or a shift
  // changes the colours. The remainder keeps the index within 0 to 229: column 100, row 50 gives
  // 150 + 700 + 454 = 1304, which is 154.
  return static_cast<std::uint8_t>((row * 3 + column * 7 + (row * column) / 11) % 230);
}
// Even columns get index 0, the white one; the thumbnail test depends on column 0 being white.
std::uint8_t Stripes(int column, int) { return column % 2 ? 255 : 0; }  // black, white

class PictureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Picture 0 is the pattern, 1 is solid red and 2 the stripes; the tests load them by these
    // numbers.
    const std::vector<fixture::Bytes> pictures = {Picture(Pattern), fixture::SolidPicture(125),
                                                  Picture(Stripes)};
    database.SetPath(dir.Write("images.pdb", fixture::DatabaseBuilder::Standard(pictures)));
    surface.resize(700, 600);
    surface.show();
    // The clipping cases count on this exact size. Twice the natural size, 640 x 512, still fits,
    // with a margin that shows stray pixels.
    ASSERT_EQ(surface.Surface().size(), QSize(700, 600));
    // Everything starts in a colour that no picture contains, so any pixel drawn outside the
    // destination can be found.
    surface.EraseSurface(QColor(kSentinel));
  }

  // Loads picture n of the database into `picture` the way the reader window does.
  void Load(CPicture& picture, std::uint32_t n) {
    const std::uint8_t* data = nullptr;
    std::int32_t size = 0;
    // A fatal failure here ends only this helper; the test goes on with an empty picture and fails
    // at its next check.
    ASSERT_TRUE(database.LoadImage(n, data, size));
    ASSERT_EQ(size, 82998);
    ASSERT_TRUE(picture.LoadFromMemory(data, size));
  }

  QRgb At(int x, int y) const { return surface.Surface().pixel(x, y); }

  // Every pixel inside `rect` is `inside(x - left, y - top)`, every other one untouched.
  template <class Inside>
  void ExpectDrawnExactly(const QRect& rect, Inside inside) const {
    const QImage& image = surface.Surface();
    // Wrong pixels are counted and reported once, because one expectation per pixel could print up
    // to 420000 failures.
    int wrongInside = 0, wrongOutside = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        // The alpha bits are set on both sides of each comparison, so only the colours count.
        const QRgb pixel = image.pixel(x, y) | 0xFF000000u;
        // An empty QRect contains no point, so passing QRect() demands that the whole surface is
        // untouched; `inside` is then never called.
        if (rect.contains(x, y)) {
          if (pixel != (inside(x - rect.left(), y - rect.top()) | 0xFF000000u)) ++wrongInside;
        } else if (pixel != (kSentinel | 0xFF000000u)) {
          ++wrongOutside;
        }
      }
    }
    EXPECT_EQ(wrongInside, 0) << "pixels inside " << rect.x() << "," << rect.y() << " "
                              << rect.width() << "x" << rect.height();
    EXPECT_EQ(wrongOutside, 0) << "pixels drawn outside the destination";
  }

  fixture::TempDir dir;
  fixture::FakePrompts prompts;
  CImageDatabase database;
  platform::SurfaceWidget surface;
};

TEST_F(PictureTest, LargeViewDrawsThePictureUprightAtItsMeasuredSize) {
  CPicture picture;
  Load(picture, 0);
  platform::CDC dc(&surface);
  // Fills m_width and m_height, which are then handed to Render as the destination size. With both
  // factors 0, Render adds nothing to them.
  ASSERT_TRUE(picture.MeasureForDC(&dc));
  EXPECT_EQ(picture.m_width, 320);
  EXPECT_EQ(picture.m_height, 256);
  EXPECT_TRUE(picture.Render(&dc, 11, 12, picture.m_width, picture.m_height, 0, 0));
  // Top row of the picture at the top: the picture's own row order, not the file's.
  ExpectDrawnExactly(QRect(11, 12, 320, 256),
                     [](int x, int y) { return PaletteColour(Pattern(x, y)); });
  EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(PictureTest, DestinationIsWidthHeightPlusMultiplesOfTheNaturalSize) {
  struct Case {
    int left, top, width, height, magnifyX, magnifyY;
    QRect drawn;
  };
  // The drawn size is width + magnifyX * 320 by height + magnifyY * 256, so {10, 6, 1, 0} gives
  // 330 x 6. The sixth row starts at -10, -20, which leaves 64 - 10 = 54 columns and 51 - 20 = 31
  // rows on the surface.
  const Case cases[] = {
      {5, 7, 64, 51, 0, 0, QRect(5, 7, 64, 51)},            // a thumbnail
      {0, 0, 0, 0, 1, 1, QRect(0, 0, 320, 256)},            // natural size
      {20, 30, 0, 0, 2, 2, QRect(20, 30, 640, 512)},        // twice that
      {3, 4, 10, 6, 1, 0, QRect(3, 4, 330, 6)},             // extra width on top of the picture's
      {650, 550, 100, 100, 0, 0, QRect(650, 550, 50, 50)},  // clipped at the surface's edge
      {-10, -20, 64, 51, 0, 0, QRect(0, 0, 54, 31)},        // partly left of and above it
      {9, 9, 0, 51, 0, 0, QRect()},                         // no width: nothing
      {9, 9, 64, -5, 0, 0, QRect()},                        // negative height: nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.left << "," << c.top << " " << c.width << "x" << c.height
                                      << " *" << c.magnifyX << "," << c.magnifyY);
    surface.EraseSurface(QColor(kSentinel));
    CPicture picture;
    Load(picture, 1);  // solid red
    platform::CDC dc(&surface);
    // True for the last two rows as well: an empty destination counts as success, draws nothing
    // and shows no box.
    EXPECT_TRUE(picture.Render(&dc, c.left, c.top, c.width, c.height, c.magnifyX, c.magnifyY));
    // One solid colour looks the same at any scale, so this test is about position and size only.
    ExpectDrawnExactly(c.drawn, [](int, int) { return qRgb(255, 0, 0); });
  }
  EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(PictureTest, EnlargingKeepsEveryPixelSharp) {
  CPicture picture;
  Load(picture, 0);
  platform::CDC dc(&surface);
  ASSERT_TRUE(picture.Render(&dc, 0, 0, 0, 0, 2, 2));
  const QRect shown = QRect(0, 0, 640, 512).intersected(surface.Surface().rect());
  // Each picture pixel becomes a 2 x 2 block: surface columns 0 and 1 both show column 0, since x
  // / 2 rounds down. A smoothing scaler would mix neighbours and fail here.
  ExpectDrawnExactly(shown, [](int x, int y) { return PaletteColour(Pattern(x / 2, y / 2)); });
}

TEST_F(PictureTest, ThumbnailAveragesTheAreaItCovers) {
  // One-pixel black and white columns: every thumbnail pixel covers five of them, three of
  // one colour and two of the other, so it is a grey of 3/5 or 2/5; sampling every fifth
  // column would give pure black or pure white.
  CPicture picture;
  Load(picture, 2);
  platform::CDC dc(&surface);
  // 320 / 64 = 5 columns to each thumbnail pixel. 256 / 51 is not whole, but the stripes do not
  // change from row to row, so that does not affect the grey.
  ASSERT_TRUE(picture.Render(&dc, 36, 40, 64, 51, 0, 0));
  int wrong = 0;
  for (int y = 0; y < 51; ++y) {
    for (int x = 0; x < 64; ++x) {
      const QRgb pixel = At(36 + x, 40 + y);
      // Thumbnail column 0 covers columns 0 to 4, three of them white: 255 * 3 / 5 = 153. Column 1
      // covers 5 to 9 with only 6 and 8 white: 102. The tolerance of 2 below allows for rounding
      // in the scaler.
      const int expected = x % 2 == 0 ? 153 : 102;  // starts with a white column
      if (qRed(pixel) != qGreen(pixel) || qGreen(pixel) != qBlue(pixel) ||
          std::abs(qRed(pixel) - expected) > 2) {
        ++wrong;
      }
    }
  }
  EXPECT_EQ(wrong, 0);
  // The first pixels outside on the left, on the right (36 + 64 = 100) and below (40 + 51 = 91)
  // must be untouched.
  EXPECT_EQ(At(35, 40), kSentinel | 0xFF000000u);
  EXPECT_EQ(At(100, 40), kSentinel | 0xFF000000u);
  EXPECT_EQ(At(36, 91), kSentinel | 0xFF000000u);
}

TEST_F(PictureTest, HugeDestinationShowsTheVisiblePartOnly) {
  // 320000 x 256000 pixels: only what lands on the surface is made, all of it the
  // picture's top left pixel.
  CPicture picture;
  Load(picture, 0);
  platform::CDC dc(&surface);
  EXPECT_TRUE(picture.Render(&dc, 0, 0, 0, 0, 1000, 1000));
  // Each picture pixel is now 1000 x 1000, larger than the 700 x 600 surface, so only the first
  // one is visible.
  ExpectDrawnExactly(surface.Surface().rect(),
                     [](int, int) { return PaletteColour(Pattern(0, 0)); });
  EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(PictureTest, DestinationBeyondThirtyTwoBitsIsTheMemoryError) {
  QWidget mainWindow;
  platform::SetMainWindow(&mainWindow);
  struct Case {
    int width, height, magnifyX, magnifyY;
  };
  // The first two rows leave the 32-bit range in the multiplication. The third does so only when
  // the picture's 320 is added to the width, so the sum has to be checked as well as the product.
  const Case cases[] = {
      {0, 0, INT_MAX, 1},   // 320 * (2^31 - 1) wide
      {0, 0, 1, INT_MIN},   // 256 * -2^31 high
      {INT_MAX, 10, 1, 0},  // 2^31 - 1 + 320 wide
  };
  for (const Case& c : cases) {
    // Each case must raise a box of its own, so the earlier one is removed first.
    prompts.Clear();
    CPicture picture;
    Load(picture, 1);
    platform::CDC dc(&surface);
    EXPECT_FALSE(picture.Render(&dc, 0, 0, c.width, c.height, c.magnifyX, c.magnifyY));
    ASSERT_EQ(prompts.messages.size(), 1u);
    const platform::MessageRequest& box = prompts.messages[0];
    EXPECT_EQ(box.text, "Can not allocate enough memory\t");
    EXPECT_EQ(box.caption, "CPicture Error");
    EXPECT_EQ(box.icon, platform::Icon::Error);
    EXPECT_EQ(box.buttons, platform::Buttons::Ok);
    EXPECT_EQ(box.owner, static_cast<platform::WindowRef>(&mainWindow));
  }
  platform::SetMainWindow(nullptr);
  ExpectDrawnExactly(QRect(), [](int, int) { return kSentinel; });
}

TEST_F(PictureTest, NoContextOrNoPictureDrawsNothingAndMeasuresZero) {
  CPicture picture;
  Load(picture, 0);
  platform::CDC dc(&surface);
  // A successful measurement comes first, so the zeros after the null context show that a failed
  // one resets the sizes and does not just leave them at their initial value.
  ASSERT_TRUE(picture.MeasureForDC(&dc));
  EXPECT_FALSE(picture.MeasureForDC(nullptr));
  EXPECT_EQ(picture.m_width, 0);
  EXPECT_EQ(picture.m_height, 0);
  EXPECT_FALSE(picture.Render(nullptr, 0, 0, 64, 51, 0, 0));

  CPicture empty;
  EXPECT_FALSE(empty.HasPicture());
  EXPECT_EQ(empty.m_width, 0);
  EXPECT_EQ(empty.m_height, 0);
  EXPECT_FALSE(empty.MeasureForDC(&dc));
  EXPECT_EQ(empty.m_width, 0);
  EXPECT_EQ(empty.m_height, 0);
  EXPECT_FALSE(empty.Render(&dc, 0, 0, 64, 51, 1, 1));
  EXPECT_FALSE(empty.SaveToBitmapFile(dir.File("never.bmp")));
  EXPECT_FALSE(fixture::FileExists(dir.File("never.bmp")));

  ExpectDrawnExactly(QRect(), [](int, int) { return kSentinel; });
  // A missing context or picture is reported by the return value alone, without a message to the
  // user.
  EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(PictureTest, PrintingContextMeasuresAtScreenResolutionButDrawsAtItsOwn) {
  struct Case {
    bool printing;
    int dpiX, dpiY;
    int measuredWidth, measuredHeight;  // MulDiv(8467 or 6773 HIMETRIC, dpi, 2540)
    int naturalWidth, naturalHeight;
  };
  // The picture is 8467 x 6773 HIMETRIC. At 600 dpi that gives 8467 * 600 / 2540 = 2000.08 and
  // 6773 * 600 / 2540 = 1599.92, so 2000 x 1600 pixels. At 300 x 150 dpi it gives 1000 x 400. A
  // printing context still measures 320 x 256, the size at 96 dpi.
  const Case cases[] = {
      {true, 600, 600, 320, 256, 2000, 1600},
      {true, 300, 150, 320, 256, 1000, 400},
      {false, 600, 600, 2000, 1600, 2000, 1600},
      {false, 120, 72, 400, 192, 400, 192},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << (c.printing ? "printing " : "screen ") << c.dpiX << "x" << c.dpiY);
    // Larger than the largest drawing, 2000 x 1600, so the pixels just outside it exist and can be
    // checked.
    QImage page(2100, 1700, QImage::Format_RGB32);
    page.fill(kSentinel);
    platform::CDC dc(&page, c.printing);
    dc.SetLogPixels(c.dpiX, c.dpiY);
    CPicture picture;
    Load(picture, 1);
    ASSERT_TRUE(picture.MeasureForDC(&dc));
    EXPECT_EQ(picture.m_width, c.measuredWidth);
    EXPECT_EQ(picture.m_height, c.measuredHeight);
    // Width and height 0 with factor 1 draw the natural size, which Render takes from the
    // context's own resolution even where the measured size differs.
    ASSERT_TRUE(picture.Render(&dc, 0, 0, 0, 0, 1, 1));
    const int w = c.naturalWidth, h = c.naturalHeight;
    // The last pixel inside the drawing is red, while the next one to the right and the next one
    // below still have the background colour; together they fix the exact size.
    EXPECT_EQ(page.pixel(w - 1, h - 1), qRgb(255, 0, 0));
    EXPECT_EQ(page.pixel(w, h - 1), kSentinel | 0xFF000000u);
    EXPECT_EQ(page.pixel(w - 1, h), kSentinel | 0xFF000000u);
  }
}

TEST_F(PictureTest, PictureIsItsOwnOnceLoaded) {
  // The next load overwrites the shared bitmap file image straight away.
  CPicture picture;
  Load(picture, 0);
  CPicture other;
  Load(other, 1);
  platform::CDC dc(&surface);
  // Picture 1 has been loaded since, so solid red here would mean that the first object still
  // reads the shared image.
  ASSERT_TRUE(picture.Render(&dc, 0, 0, 320, 256, 0, 0));
  ExpectDrawnExactly(QRect(0, 0, 320, 256),
                     [](int x, int y) { return PaletteColour(Pattern(x, y)); });

  // The same for a buffer of the caller's own, overwritten after the load.
  std::vector<std::uint8_t> bytes(g_bitmapFile, g_bitmapFile + kBitmapFileBytes);
  CPicture copy;
  // The shared image holds picture 1 after the last load, which is why this copy is expected to
  // draw red.
  ASSERT_TRUE(copy.LoadFromMemory(bytes.data(), static_cast<std::int32_t>(bytes.size())));
  std::fill(bytes.begin(), bytes.end(), 0xAB);
  surface.EraseSurface(QColor(kSentinel));
  ASSERT_TRUE(copy.Render(&dc, 0, 0, 320, 256, 0, 0));
  ExpectDrawnExactly(QRect(0, 0, 320, 256), [](int, int) { return qRgb(255, 0, 0); });
}

TEST_F(PictureTest, RefusedLoadsLeaveAnEmptyObject) {
  CPicture source;
  // Loaded only to fill g_bitmapFile, from which the valid and the damaged input are both copied.
  Load(source, 0);
  const std::vector<std::uint8_t> image(g_bitmapFile, g_bitmapFile + kBitmapFileBytes);
  std::vector<std::uint8_t> garbage(image);
  // A bitmap file starts with the letters BM; everything after them stays valid, so the refusal
  // rests on these two bytes.
  std::memcpy(garbage.data(), "XY", 2);  // not a bitmap file any more
  struct Case {
    const char* what;
    const void* data;
    std::int32_t size;
    const char* message;  // nullptr: none
  };
  // Only the negative size produces a message, the same one as a failed allocation. Bad content,
  // zero bytes and a null pointer are refused silently.
  const Case cases[] = {
      {"not an image", garbage.data(), 82998, nullptr},
      {"no bytes", image.data(), 0, nullptr},
      {"no data", nullptr, 82998, nullptr},
      {"negative size", image.data(), -1, "Can not allocate enough memory\t"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    prompts.Clear();
    CPicture picture;
    EXPECT_FALSE(picture.LoadFromMemory(c.data, c.size));
    EXPECT_FALSE(picture.HasPicture());
    platform::CDC dc(&surface);
    EXPECT_FALSE(picture.MeasureForDC(&dc));
    EXPECT_FALSE(picture.Render(&dc, 0, 0, 64, 51, 0, 0));
    if (c.message) {
      ASSERT_EQ(prompts.messages.size(), 1u);
      EXPECT_EQ(prompts.messages[0].text, c.message);
      EXPECT_EQ(prompts.messages[0].caption, "CPicture Error");
    } else {
      EXPECT_TRUE(prompts.messages.empty());
    }
  }
  // A failed load after a good one leaves nothing behind either.
  CPicture reused;
  ASSERT_TRUE(reused.LoadFromMemory(image.data(), 82998));
  // A failed load must not bring back the picture held before it: the object ends up empty, not
  // unchanged.
  EXPECT_FALSE(reused.LoadFromMemory(garbage.data(), 82998));
  EXPECT_FALSE(reused.HasPicture());
  ExpectDrawnExactly(QRect(), [](int, int) { return kSentinel; });
}

TEST(PictureMemoryTest, CopyThatCannotBeAllocatedShowsTheMemoryError) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "an address-space limit does not work under AddressSanitizer";
#else
#ifdef DXR_HAVE_VALGRIND_H
  // Valgrind's operator new aborts where the real one throws std::bad_alloc.
  if (RUNNING_ON_VALGRIND) GTEST_SKIP() << "a failed allocation aborts under valgrind";
#endif
  // In a child: map 1.5 GB to copy from, then cap the address space so the copy fails.
  const std::size_t size = std::size_t{1536} << 20;
  const std::optional<std::string> report = fixture::ReportFromChild([size] {
    std::string text = "setup failed";
    // Mapped without reserving memory, and the pages are not touched here, so 1.5 GB of address
    // space costs almost no real memory.
    void* block =
        ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    long pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
      // The first number in statm is the size of the whole address space in pages. If it cannot be
      // read, `pages` stays 0 and the child reports "setup failed".
      if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
      std::fclose(statm);
    }
    const rlim_t used = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE));
    // The block is already part of `used`, so the cap leaves 256 MB for everything new. That is
    // enough for small allocations and far too little for a second copy of 1536 MB.
    const rlimit cap{used + (rlim_t{256} << 20), used + (rlim_t{256} << 20)};
    if (block != MAP_FAILED && pages > 0 && ::setrlimit(RLIMIT_AS, &cap) == 0) {
      fixture::FakePrompts prompts;
      CPicture picture;
      // 1536 MB is 1610612736 bytes, below the 32-bit maximum of 2147483647, so the size stays
      // positive. A negative one would show the same message without any allocation being tried.
      const bool loaded = picture.LoadFromMemory(block, static_cast<std::int32_t>(size));
      text = std::string(loaded ? "loaded" : "refused") + "|";
      // Only this string gets back to the parent, so the result and the text and caption of each
      // box are joined into it.
      for (const auto& box : prompts.messages) text += box.text + "|" + box.caption + "|";
    }
    return text;
  });
  ASSERT_TRUE(report.has_value()) << "the child did not end normally";
  EXPECT_EQ(*report, "refused|Can not allocate enough memory\t|CPicture Error|");
#endif
}

TEST(MulDivTest, RoundsToNearestWithoutOverflow) {
  struct Case {
    std::int32_t a, b, c, expected;
  };
  // The first four rows convert 320 x 256 pixels at 96 dpi to HIMETRIC and back, and rounding to
  // nearest returns the original sizes. Cutting off instead would turn 255.99 into 255. The last
  // two rows return -1 as an error mark, which looks the same as a true result of -1.
  const Case cases[] = {
      {320, 2540, 96, 8467},  // 8466.67
      {256, 2540, 96, 6773},  // 6773.33
      {8467, 96, 2540, 320},  // 320.01
      {6773, 96, 2540, 256},  // 255.99
      {5, 1, 2, 3},           // halves away from zero
      {-5, 1, 2, -3},
      {5, -1, 2, -3},
      {5, 1, -2, -3},
      {-5, -1, -2, -3},
      {INT_MAX, INT_MAX, INT_MAX, INT_MAX},  // the product needs 62 bits
      {INT_MAX, 2, 1, -1},                   // the result does not fit
      {1, 1, 0, -1},                         // no divisor
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << " * " << c.b << " / " << c.c;
  }
}

}  // namespace
