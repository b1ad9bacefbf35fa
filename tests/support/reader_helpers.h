// Shared by the window tests: databases of solid and patterned pictures, the reader
// window opened on one and driven by its buttons and strip, what its surfaces show, and
// the texts and measures the windows are checked against.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QByteArray>
#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <QTimer>
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "database/bitmap_file.h"
#include "database/image_database.h"
#include "platform/qt_dc.h"
#include "tests/support/fake_prompts.h"
#include "tests/support/pdb_fixture.h"
#include "tests/support/window_driver.h"
#include "ui/controls/strip_control.h"
#include "ui/reader/reader_dlg.h"

namespace readertest {

// Lets queued work (window system events, then what they posted) run.
inline void HandleEvents() {
  for (int round = 0; round < 3; ++round) {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
  }
}

inline QColor PaletteColor(std::uint8_t index) {
  const PaletteEntry& e = g_palmPalette[index];
  return QColor(e.red, e.green, e.blue);
}

// Picture i of a solid database is one colour, different for every picture.
inline std::uint8_t SolidIndex(int picture) { return static_cast<std::uint8_t>(5 + 9 * picture); }

inline fixture::Bytes SolidDatabase(int pictures, int colourOffset = 0) {
  std::vector<fixture::Bytes> list;
  for (int i = 0; i < pictures; ++i)
    list.push_back(fixture::SolidPicture(SolidIndex(i + colourOffset)));
  return fixture::DatabaseBuilder::Standard(list);
}

// Every pixel of `area` in `image` has `color`; reports the first one that does not.
inline ::testing::AssertionResult AllPixels(const QImage& image, const QRect& area,
                                            const QColor& color) {
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      const QColor seen = image.pixelColor(x, y);
      if (seen.rgb() != color.rgb()) {
        return ::testing::AssertionFailure()
               << "pixel (" << x << "," << y << ") is " << seen.name().toStdString()
               << ", expected " << color.name().toStdString();
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// `actual` has the size and every pixel of `expected`; reports the first pixel that differs.
inline ::testing::AssertionResult SamePixels(const QImage& expected, const QImage& actual) {
  if (expected.size() != actual.size()) return ::testing::AssertionFailure() << "sizes differ";
  for (int y = 0; y < expected.height(); ++y) {
    for (int x = 0; x < expected.width(); ++x) {
      if (expected.pixel(x, y) != actual.pixel(x, y)) {
        return ::testing::AssertionFailure()
               << "pixel (" << x << "," << y << ") is "
               << QColor(actual.pixel(x, y)).name().toStdString() << ", expected "
               << QColor(expected.pixel(x, y)).name().toStdString();
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// A reader window with its prompts answered by the fake.
struct Reader {
  fixture::FakePrompts prompts;
  CReaderDlg dlg;

  Reader() { g_markedIndex = -1; }

  // Opens `path` through the "Open Images DB" command.
  void Open(const std::string& path) {
    prompts.AnswerDialog(path);
    dlg.RunCommand(&CReaderDlg::OnOpenDatabase);
  }

  const QImage& View() const { return dlg.ClientArea()->Surface(); }
  const QImage& Strip() const { return dlg.Strip()->Surface(); }
  QColor Background() const { return dlg.ButtonFaceColor(); }
};

// Runs `action`, which is expected to open a modal dialog of type T; `inspect` sees the
// dialog while it runs, then the dialog is closed. Returns how many such dialogs opened.
template <typename T, typename Action, typename Inspect>
int WithModalDialog(Action action, Inspect inspect) {
  int opened = 0;
  QTimer poll;
  poll.setInterval(5);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
    if (!dialog) return;
    ++opened;
    inspect(*dialog);
    dialog->reject();
  });
  poll.start();
  action();
  poll.stop();
  return opened;
}

// The bitmap file image of picture n of the file at `path`, as the reader builds it;
// empty when it cannot be read. Shows nothing.
inline fixture::Bytes BitmapImage(const std::string& path, int n) {
  fixture::FakePrompts quiet;
  CImageDatabase database;
  database.SetPath(path);
  const std::uint8_t* data = nullptr;
  std::int32_t size = 0;
  if (!database.LoadImage(static_cast<std::uint32_t>(n), data, size)) return {};
  return fixture::Bytes(data, data + size);
}

constexpr int kSlotPitch = 74;
inline QRect ThumbnailRect(int slot) { return QRect(9 + kSlotPitch * slot, 8, 64, 51); }
inline QRect LargeViewRect() { return QRect(11, 12, 320, 256); }

// The pixels of the 4-pixel selection band around `slot`.
inline std::vector<QRect> BandRects(int slot) {
  const int l = 4 + kSlotPitch * slot;
  return {QRect(l, 3, 74, 4), QRect(l, 60, 74, 4), QRect(l, 7, 4, 53), QRect(l + 70, 7, 4, 53)};
}
// The one-pixel ring between band and thumbnail.
inline std::vector<QRect> GapRects(int slot) {
  const int l = 8 + kSlotPitch * slot;
  return {QRect(l, 7, 66, 1), QRect(l, 59, 66, 1), QRect(l, 8, 1, 51), QRect(l + 65, 8, 1, 51)};
}

// What a person sees in the strip: slot s shows picture `firstVisible + s` of a solid
// database of `count` pictures (or nothing), and the band surrounds `markedSlot` only.
inline ::testing::AssertionResult StripShows(const Reader& reader, int count, int firstVisible,
                                             int markedSlot, int colourOffset = 0) {
  const QImage& strip = reader.Strip();
  for (int s = 0; s < 9; ++s) {
    const int picture = firstVisible + s;
    const QColor expected = picture >= 0 && picture < count
                                ? PaletteColor(SolidIndex(picture + colourOffset))
                                : reader.Background();
    if (auto r = AllPixels(strip, ThumbnailRect(s), expected); !r)
      return r << " (slot " << s << ")";
    for (const QRect& gap : GapRects(s)) {
      if (auto r = AllPixels(strip, gap, reader.Background()); !r)
        return r << " (gap of slot " << s << ")";
    }
    const QColor band = s == markedSlot ? QColor(0, 0, 255) : reader.Background();
    for (const QRect& part : BandRects(s)) {
      if (auto r = AllPixels(strip, part, band); !r) return r << " (band of slot " << s << ")";
    }
  }
  return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult ViewShows(const Reader& reader, const QColor& color) {
  return AllPixels(reader.View(), LargeViewRect(), color);
}

// A button clicked, the strip clicked at column x (tests/support/window_driver.h).
using windowdriver::ClickStrip;
using windowdriver::Press;
inline void Press(Reader& reader, int id) { Press(reader.dlg, id); }
inline void ClickStrip(Reader& reader, int x) { ClickStrip(reader.dlg, x); }

// Save All's confirmation for `count` pictures saved as <base>1.bmp and on (or with the
// extension given).
std::string SaveAllConfirmation(const std::string& base, int count,
                                const std::string& extension = ".bmp");

// The size a link label fits to: `text` in the dialogs' font (Liberation Sans, 13 pixels),
// underlined.
QSize UnderlinedExtent(const QString& text);

// A file's bytes (BMP, PNG, ...) as Qt decodes them, as RGB32; null when Qt refuses them.
QImage Decoded(const QByteArray& file);
inline QImage Decoded(const fixture::Bytes& file) {
  return Decoded(
      QByteArray(reinterpret_cast<const char*>(file.data()), static_cast<qsizetype>(file.size())));
}

// Whether `needle` appears unchanged inside `haystack`, compared in device pixels.
bool Contains(const QImage& haystack, const QImage& needle);

}  // namespace readertest
