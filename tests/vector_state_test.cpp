// Clearing the vector state before Qt's smooth scaling: done where the CPU has AVX, and
// the pixels drawn are the same either way.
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

// Each picture drawn into each destination, every drawing after a Qt fill of the target.
QImage DrawAll(const std::vector<std::vector<std::uint8_t>>& pictures,
               const std::vector<QRect>& destinations) {
  QImage target(700, 600, QImage::Format_RGB32);
  target.fill(QColor(1, 254, 3));
  for (const std::vector<std::uint8_t>& bytes : pictures) {
    for (const QRect& destination : destinations) {
      platform::CDC dc(&target);
      dc.FillRect(QRect(0, 0, 1, 1), QColor(1, 254, 3));  // leaves the state Qt's fills leave
      CPicture picture;
      EXPECT_TRUE(picture.LoadFromMemory(bytes.data(), static_cast<std::int32_t>(bytes.size())));
      EXPECT_TRUE(picture.Render(&dc, destination.left(), destination.top(), destination.width(),
                                 destination.height(), 0, 0));
    }
  }
  return target;
}

TEST(VectorState, PicturesDrawTheSamePixelsWithAndWithoutClearing) {
  ClearingRestored restore;
  fixture::FakePrompts prompts;
  fixture::TempDir dir;
  std::vector<fixture::Bytes> list;
  for (std::uint32_t k = 0; k < 4; ++k) list.push_back(fixture::PatternPicture(k));
  CImageDatabase database;
  database.SetPath(dir.Write("images.pdb", fixture::DatabaseBuilder::Standard(list)));
  std::vector<std::vector<std::uint8_t>> pictures;
  for (std::uint32_t n = 0; n < list.size(); ++n) {
    pictures.push_back(Bytes(database, n));
    ASSERT_FALSE(pictures.back().empty());
  }
  // Thumbnail; shrunk on one axis; shrunk on one, enlarged on the other; to one pixel;
  // one pixel short on each side; partly outside the target.
  const std::vector<QRect> destinations = {QRect(9, 8, 64, 51),      QRect(100, 8, 320, 51),
                                           QRect(430, 8, 64, 256),   QRect(9, 300, 200, 400),
                                           QRect(500, 300, 1, 1),    QRect(220, 280, 319, 255),
                                           QRect(600, 500, 160, 128)};
  const QImage cleared = DrawAll(pictures, destinations);
  platform::SetUpperVectorStateClearing(false);
  const QImage plain = DrawAll(pictures, destinations);
  EXPECT_TRUE(cleared == plain);
  EXPECT_TRUE(prompts.messages.empty());
}

TEST(VectorState, TheReaderWindowShowsTheSamePixelsWithAndWithoutClearing) {
  ClearingRestored restore;
  fixture::TempDir dir;
  std::vector<fixture::Bytes> list;
  for (std::uint32_t k = 0; k < 12; ++k) list.push_back(fixture::PatternPicture(k));
  readertest::Reader reader;
  reader.Open(dir.Write("db.PDB", fixture::DatabaseBuilder::Standard(list)));
  ASSERT_EQ(reader.dlg.ImageCount(), 12);
  reader.dlg.OnPaint();
  const QImage view = reader.View().copy();
  const QImage strip = reader.Strip().copy();
  ASSERT_FALSE(readertest::AllPixels(strip, readertest::ThumbnailRect(0), reader.Background()));
  platform::SetUpperVectorStateClearing(false);
  reader.dlg.OnPaint();
  EXPECT_TRUE(reader.View() == view);
  EXPECT_TRUE(reader.Strip() == strip);
  EXPECT_TRUE(reader.prompts.messages.empty());
}

}  // namespace
