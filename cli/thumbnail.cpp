/*
 * Searches a database for its first complete picture, then converts, shrinks and encodes it as a
 * PNG. Each way of failing returns early with a kind and a reason, and `png` is filled only on
 * success.
 */
#include "cli/thumbnail.h"

#include "cli/resample.h"
#include "database/bitmap_file.h"
#include "database/image_database.h"
#include "png/png_encoder.h"

namespace cli {

ThumbnailPng MakeThumbnail(const DatabaseFile& database, std::uint32_t size) {
  ThumbnailPng thumbnail;
  const auto count = static_cast<std::uint32_t>(database.ImageCount());
  // An empty database skips this check and gets its own message below.
  if (count > 0) {
    const std::string reason = database.WhyNotAPictureDatabase();
    if (!reason.empty()) {
      thumbnail.failure = ThumbnailPng::Failure::NoPicture;
      thumbnail.why = "is not a picture database (" + reason + ")";
      return thumbnail;
    }
  }
  // A file manager keeps a thumbnail for good: one of a picture cut short would show
  // black where the picture is.
  std::vector<std::uint8_t> image(kBitmapFileBytes);
  // After the loop `n` is the chosen picture and `image` still holds its data; `n` equal to
  // `count` means none was found.
  std::uint32_t n = 0;
  bool anyRead = false;
  for (; n < count; ++n) {
    std::size_t missing = 0;
    if (database.ReadImage(n, image.data(), &missing) != ReadFailure::None) continue;
    if (missing == 0) break;
    // Some pixels were present, which only affects the wording of the failure.
    if (missing < kPixelBytes) anyRead = true;
  }
  if (n == count) {
    thumbnail.failure = ThumbnailPng::Failure::NoPicture;
    thumbnail.why = count == 0 ? "holds no pictures"
                    : anyRead  ? "no picture lies whole in the file"
                               : "no picture reads";
    return thumbnail;
  }
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  // FitSmoothly sets `width` and `height`, so it must finish before the encoder reads them.
  const std::vector<std::uint8_t> scaled =
      FitSmoothly(PictureRgb(image.data()), kImageWidth, kImageHeight, size, width, height);
  png::EncodedFile png = png::EncodeRgb(scaled.data(), width, height);
  if (!png.error.empty()) {
    thumbnail.failure = ThumbnailPng::Failure::Encoding;
    thumbnail.why = png.error;
    return thumbnail;
  }
  thumbnail.png = std::move(png.bytes);
  thumbnail.picture = n;
  return thumbnail;
}

}  // namespace cli
