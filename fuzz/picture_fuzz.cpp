// Arbitrary bytes into the picture object: load, measure, render into a small surface,
// save to a scratch file.
#include <unistd.h>

#include <QGuiApplication>
#include <QImage>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "picture/picture.h"
#include "platform/file_error.h"
#include "platform/qt_dc.h"

namespace {

std::string g_scratchDir;
std::string g_scratch;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // Decoders complain about every broken input; that is expected here.
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
  static QGuiApplication* app = new QGuiApplication(*argc, *argv);
  (void)app;
  char pattern[] = "/tmp/dxr-fuzz-picture-XXXXXX";
  if (!::mkdtemp(pattern)) std::abort();
  g_scratchDir = pattern;
  g_scratch = g_scratchDir + "/out.bmp";
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(g_scratchDir, ignored);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t length) {
  if (length > (1u << 20)) return 0;
  CPicture picture;
  picture.LoadFromMemory(bytes, static_cast<std::int32_t>(length));

  QImage surface(96, 80, QImage::Format_RGB32);
  surface.fill(Qt::gray);
  platform::CDC dc(&surface);
  picture.MeasureForDC(&dc);
  // Destination taken from the first bytes, so odd sizes and factors get tried.
  auto at = [&](std::size_t i) { return i < length ? static_cast<std::int32_t>(bytes[i]) : 0; };
  picture.Render(&dc, at(0) - 128, at(1) - 128, at(2) - 64, at(3) - 64, at(4) % 4, at(5) % 4);
  picture.Render(&dc, 0, 0, 64, 51, 0, 0);
  try {
    picture.SaveToBitmapFile(g_scratch);
  } catch (const platform::CFileException&) {
  }
  return 0;
}
