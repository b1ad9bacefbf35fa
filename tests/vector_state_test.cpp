// Clearing the vector state before Qt's smooth scaling: done where the CPU has AVX, and
// asked for by every drawing that shrinks a picture.
#include <gtest/gtest.h>

#include <QImage>
#include <cstdint>
#include <string>
#include <vector>

#include "database/image_database.h"
#include "picture/picture.h"
#include "platform/qt_dc.h"
#include "platform/vector_state.h"
#include "tests/support/pdb_fixture.h"
#include "tests/support/reader_helpers.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <cpuid.h>
#define VECTOR_STATE_TEST_X86 1
#endif

namespace {

// Clearing on for the rest of the test, whatever the test turned off.
struct ClearingRestored {
  ~ClearingRestored() { platform::SetUpperVectorStateClearing(true); }
};

#ifdef VECTOR_STATE_TEST_X86
// Whether the CPU tells which register states are in use (XGETBV with ECX = 1).
bool CanReadStatesInUse() {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx) || !(ecx & bit_OSXSAVE)) return false;
  if (!__get_cpuid_count(0xD, 1, &eax, &ebx, &ecx, &edx)) return false;
  return (eax & (1u << 2)) != 0;
}

// Bit 2 of the states in use: the upper halves of the 256-bit registers.
bool UpperHalvesInUse() {
  unsigned lo = 0, hi = 0;
  __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(1));
  return (lo & (1u << 2)) != 0;
}
#endif

TEST(VectorState, ClearedWhereTheCpuHasAvxOnlyAndOnlyWhenEnabled) {
  ClearingRestored restore;
  QImage filled(64, 64, QImage::Format_RGB32);
#ifdef VECTOR_STATE_TEST_X86
  const bool hasAvx = __builtin_cpu_supports("avx");
  filled.fill(Qt::gray);
  EXPECT_EQ(platform::ClearUpperVectorState(), hasAvx);
  if (hasAvx && CanReadStatesInUse()) {
    filled.fill(Qt::gray);
    ASSERT_TRUE(platform::ClearUpperVectorState());
    EXPECT_FALSE(UpperHalvesInUse());
  }
#else
  filled.fill(Qt::gray);
  EXPECT_FALSE(platform::ClearUpperVectorState());
#endif
  platform::SetUpperVectorStateClearing(false);
  EXPECT_FALSE(platform::ClearUpperVectorState());
}

// The bitmap file image of picture n of `database`.
std::vector<std::uint8_t> Bytes(CImageDatabase& database, std::uint32_t n) {
  const std::uint8_t* data = nullptr;
  std::int32_t size = 0;
  if (!database.LoadImage(n, data, size)) return {};
  return std::vector<std::uint8_t>(data, data + size);
}

// The clearing only changes how fast Qt's smooth scaler runs, never a pixel: what these
// tests look at is that the drawing asks for it just before every smooth reduction (a
// thumbnail, a picture shrunk on one axis) and nowhere else.
TEST(VectorState, EveryDrawingThatShrinksClearsTheStateFirstAndNoOtherDoes) {
  ClearingRestored restore;
  fixture::FakePrompts prompts;
  fixture::TempDir dir;
  CImageDatabase database;
  database.SetPath(
      dir.Write("images.pdb", fixture::DatabaseBuilder::Standard({fixture::PatternPicture(1)})));
  const std::vector<std::uint8_t> bytes = Bytes(database, 0);
  ASSERT_FALSE(bytes.empty());
  struct Case {
    const char* what;
    QRect destination;
    unsigned long clearings;
  };
  const Case cases[] = {
      {"a thumbnail", QRect(9, 8, 64, 51), 1},
      {"shrunk in height only", QRect(100, 8, 320, 51), 1},
      {"shrunk in width only, enlarged in height", QRect(430, 8, 64, 400), 1},
      {"to one pixel", QRect(500, 300, 1, 1), 1},
      {"one pixel short on each side", QRect(220, 280, 319, 255), 1},
      {"shrunk, partly outside the target", QRect(600, 500, 160, 128), 1},
      {"its own size", QRect(0, 0, 320, 256), 0},
      {"enlarged", QRect(0, 0, 640, 512), 0},
      {"shrunk, wholly outside the target", QRect(800, 700, 64, 51), 0},
      {"no width", QRect(10, 10, 0, 51), 0},
  };
  QImage target(700, 600, QImage::Format_RGB32);
  for (const bool enabled : {true, false}) {
    platform::SetUpperVectorStateClearing(enabled);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (enabled ? "" : ", clearing off"));
      target.fill(QColor(1, 254, 3));
      platform::CDC dc(&target);
      CPicture picture;
      ASSERT_TRUE(picture.LoadFromMemory(bytes.data(), static_cast<std::int32_t>(bytes.size())));
      const unsigned long before = platform::UpperVectorStateClearRequests();
      const QRect& d = c.destination;
      EXPECT_TRUE(picture.Render(&dc, d.left(), d.top(), d.width(), d.height(), 0, 0));
      EXPECT_EQ(platform::UpperVectorStateClearRequests() - before, enabled ? c.clearings : 0);
    }
  }
  EXPECT_TRUE(prompts.messages.empty());
}

TEST(VectorState, TheReaderWindowClearsTheStateBeforeEachThumbnail) {
  ClearingRestored restore;
  fixture::TempDir dir;
  std::vector<fixture::Bytes> list;
  for (std::uint32_t k = 0; k < 12; ++k) list.push_back(fixture::PatternPicture(k));
  readertest::Reader reader;
  reader.Open(dir.Write("db.PDB", fixture::DatabaseBuilder::Standard(list)));
  ASSERT_EQ(reader.dlg.ImageCount(), 12);
  // The large view is drawn at the picture's own size; a repaint shrinks each of the nine
  // thumbnails in view to 64 x 51, twice.
  const unsigned long before = platform::UpperVectorStateClearRequests();
  reader.dlg.OnPaint();
  EXPECT_EQ(platform::UpperVectorStateClearRequests() - before, 2u * 9u);
  ASSERT_FALSE(
      readertest::AllPixels(reader.Strip(), readertest::ThumbnailRect(0), reader.Background()));
  EXPECT_TRUE(reader.prompts.messages.empty());
}

}  // namespace
