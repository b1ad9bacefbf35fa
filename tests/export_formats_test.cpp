// Which format a save writes for the name typed and the type chosen, and the PNG file
// of a picture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/support/picture_window_helpers.h"
#include "ui/common/clipboard_drag.h"
#include "ui/common/export_formats.h"

namespace {

TEST(ExportFormats, TheFilterOffersBitmapThenPngThenEverything) {
  EXPECT_STREQ(ui::kSaveFilter,
               "Bitmap (*.bmp)|*.bmp|PNG image (*.png)|*.png|All Files (*.*)|*.*||");
}

TEST(ExportFormats, ANameEndingInPngOrBmpDecidesOtherwiseTheType) {
  using ui::SaveFormat;
  struct Row {
    const char* name;
    int type;
    SaveFormat expected;
  } rows[] = {
      {"sunset.bmp", ui::kBitmapType, SaveFormat::Bitmap},
      {"sunset.png", ui::kBitmapType, SaveFormat::Png},
      {"sunset.PNG", ui::kAllFilesType, SaveFormat::Png},
      {"sunset.png", ui::kPngType, SaveFormat::Png},
      {"sunset.bmp", ui::kPngType, SaveFormat::Bitmap},
      {"sunset.BMP", ui::kPngType, SaveFormat::Bitmap},
      {"sunset", ui::kPngType, SaveFormat::Png},
      {"sunset", ui::kBitmapType, SaveFormat::Bitmap},
      {"sunset", ui::kAllFilesType, SaveFormat::Bitmap},
      {"sunset.jpg", ui::kPngType, SaveFormat::Png},
      {"sunset.jpg", ui::kAllFilesType, SaveFormat::Bitmap},
      {"png", ui::kBitmapType, SaveFormat::Bitmap},
      {".png", ui::kBitmapType, SaveFormat::Png},
      {"sunset.png.bmp", ui::kPngType, SaveFormat::Bitmap},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(ui::FormatForName(r.name, r.type), r.expected) << r.name << " as type " << r.type;
  }
  EXPECT_EQ(ui::FormatForType(ui::kPngType), SaveFormat::Png);
  EXPECT_EQ(ui::FormatForType(ui::kBitmapType), SaveFormat::Bitmap);
  EXPECT_EQ(ui::FormatForType(ui::kAllFilesType), SaveFormat::Bitmap);
  EXPECT_STREQ(ui::Extension(SaveFormat::Png), ".png");
  EXPECT_STREQ(ui::Extension(SaveFormat::Bitmap), ".bmp");
}

TEST(ExportFormats, ThePngFileHoldsThePicturesExactPixels) {
  fixture::TempDir dir;
  const std::string path = picturetest::PatternDatabase(dir, 2);
  const ui::ShownPicture picture = picturetest::Picture(path, 1, 2);
  const QByteArray png = ui::PngFile(picture);
  ASSERT_FALSE(png.isEmpty());
  EXPECT_EQ(QImage::fromData(png, "PNG").convertToFormat(QImage::Format_RGB32), picture.pixels);
  EXPECT_TRUE(ui::PngFile(ui::ShownPicture()).isEmpty());
}

TEST(ExportFormats, ThePngFileIsByteForByteWhatDxrExportWrites) {
  fixture::TempDir dir;
  const std::string path = picturetest::PatternDatabase(dir, 3);
  const std::string out = dir.Path() + "/exported";
  const std::string command =
      std::string("'") + DXR_EXPORT_PATH + "' -q -j 1 -o '" + out + "' '" + path + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  for (int n = 0; n < 3; ++n) {
    const QByteArray png = ui::PngFile(picturetest::Picture(path, n, 3));
    const fixture::Bytes exported =
        fixture::ReadFile(out + "/DaubrixImage" + std::to_string(n + 1) + ".png");
    ASSERT_FALSE(exported.empty());
    EXPECT_TRUE(fixture::Bytes(png.begin(), png.end()) == exported) << "picture " << n;
  }
}

}  // namespace
