// Which format a save writes for the name typed and the type chosen, and the PNG file
// of a picture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/support/picture_window_helpers.h"
#include "ui/common/clipboard_drag.h"
#include "ui/common/export_formats.h"

namespace {

// Checks how a save settles on BMP or PNG, and that the PNG bytes made for a picture lose nothing
// and equal what the separate export program writes. The choice tests are plain calls with fixed
// arguments. The PNG tests build a pattern database in a temporary folder and take their pictures
// from it. The last test also runs the program at DXR_EXPORT_PATH through the shell, so that has
// to be built first.
TEST(ExportFormats, TheFilterOffersBitmapThenPngThenEverything) {
  EXPECT_STREQ(ui::common::kSaveFilter,
               "Bitmap (*.bmp)|*.bmp|PNG image (*.png)|*.png|All Files (*.*)|*.*||");
}

TEST(ExportFormats, ANameEndingInPngOrBmpDecidesOtherwiseTheType) {
  using ui::common::SaveFormat;
  // A final .png or .bmp beats the chosen type, in upper case too. Only the last extension counts,
  // so "sunset.png.bmp" is a bitmap even with the PNG type. "png" has no dot and falls back to the
  // type, while ".png" counts as an ending with nothing before it.
  struct Row {
    const char* name;
    int type;
    SaveFormat expected;
  } rows[] = {
      {"sunset.bmp", ui::common::kBitmapType, SaveFormat::Bitmap},
      {"sunset.png", ui::common::kBitmapType, SaveFormat::Png},
      {"sunset.PNG", ui::common::kAllFilesType, SaveFormat::Png},
      {"sunset.png", ui::common::kPngType, SaveFormat::Png},
      {"sunset.bmp", ui::common::kPngType, SaveFormat::Bitmap},
      {"sunset.BMP", ui::common::kPngType, SaveFormat::Bitmap},
      {"sunset", ui::common::kPngType, SaveFormat::Png},
      {"sunset", ui::common::kBitmapType, SaveFormat::Bitmap},
      {"sunset", ui::common::kAllFilesType, SaveFormat::Bitmap},
      {"sunset.jpg", ui::common::kPngType, SaveFormat::Png},
      {"sunset.jpg", ui::common::kAllFilesType, SaveFormat::Bitmap},
      {"png", ui::common::kBitmapType, SaveFormat::Bitmap},
      {".png", ui::common::kBitmapType, SaveFormat::Png},
      {"sunset.png.bmp", ui::common::kPngType, SaveFormat::Bitmap},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(ui::common::FormatForName(r.name, r.type), r.expected)
        << r.name << " as type " << r.type;
  }
  EXPECT_EQ(ui::common::FormatForType(ui::common::kPngType), SaveFormat::Png);
  EXPECT_EQ(ui::common::FormatForType(ui::common::kBitmapType), SaveFormat::Bitmap);
  EXPECT_EQ(ui::common::FormatForType(ui::common::kAllFilesType), SaveFormat::Bitmap);
  EXPECT_STREQ(ui::common::Extension(SaveFormat::Png), ".png");
  EXPECT_STREQ(ui::common::Extension(SaveFormat::Bitmap), ".bmp");
}

TEST(ExportFormats, ThePngFileHoldsThePicturesExactPixels) {
  fixture::TempDir dir;
  const std::string path = picturetest::PatternDatabase(dir, 2);
  const ui::common::ShownPicture picture = picturetest::Picture(path, 1, 2);
  const QByteArray png = ui::common::PngFile(picture);
  ASSERT_FALSE(png.isEmpty());
  // QImage equality also compares the pixel format, so the decoded image is converted before the
  // comparison.
  EXPECT_EQ(QImage::fromData(png, "PNG").convertToFormat(QImage::Format_RGB32), picture.pixels);
  EXPECT_TRUE(ui::common::PngFile(ui::common::ShownPicture()).isEmpty());
}

TEST(ExportFormats, ThePngFileIsByteForByteWhatDxrExportWrites) {
  fixture::TempDir dir;
  const std::string path = picturetest::PatternDatabase(dir, 3);
  const std::string out = dir.Path() + "/exported";
  const std::string command =
      std::string("'") + DXR_EXPORT_PATH + "' -q -j 1 -o '" + out + "' '" + path + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  for (int n = 0; n < 3; ++n) {
    const QByteArray png = ui::common::PngFile(picturetest::Picture(path, n, 3));
    // Exported names count from 1 while n counts from 0, so n = 0 is compared with
    // DaubrixImage1.png.
    const fixture::Bytes exported =
        fixture::ReadFile(out + "/DaubrixImage" + std::to_string(n + 1) + ".png");
    // Two empty results would compare equal below.
    ASSERT_FALSE(exported.empty());
    EXPECT_TRUE(fixture::Bytes(png.begin(), png.end()) == exported) << "picture " << n;
  }
}

}  // namespace
