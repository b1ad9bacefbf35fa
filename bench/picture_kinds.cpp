/*
 * Makes synthetic pictures of 320 x 256 palette indices, with one generator function for each
 * kind. KindPicture seeds a single Random and passes it by reference to the generator, which takes
 * its choices from it, in Scan and All256 down to the grain of single pixels. Drawing, LineArt and
 * Dither paint shapes over each other on a white Canvas and move its pixels out at the end; Scan
 * and All256 compute their pixels directly. The draws form one sequence, so adding, removing or
 * reordering a call to Random changes what is drawn after it.
 */
#include "bench/picture_kinds.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace bench {
namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 256;
constexpr std::uint8_t kWhite = 0;
constexpr std::uint8_t kBlack = 255;
// The table's greys from dark to light: black, 0x11 to 0xEE, white.
constexpr std::uint8_t kGreys[12] = {255, 215, 216, 217, 218, 219, 220, 221, 222, 223, 224, 0};

// A SplitMix64 generator: a counter stepped by an odd constant, its value then scrambled by shifts
// and multiplications. m_state is its whole state, so equal seeds give equal sequences.
class Random {
 public:
  explicit Random(std::uint64_t seed) : m_state(seed * 0x9E3779B97F4A7C15ull + 0x1234567) {}
  std::uint64_t Next() {
    std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // In [low, high].
  int Between(int low, int high) {
    // Both ends count, so Between(-2, 2) takes the remainder by 5 and gives -2 to 2. high must not
    // be below low: high == low - 1 would divide by zero.
    return low + static_cast<int>(Next() % static_cast<std::uint64_t>(high - low + 1));
  }
  // The top 53 bits divided by 2 to the 53rd: they fit a double exactly, and the result lies in
  // [0, 1).
  double Unit() { return static_cast<double>(Next() >> 11) / 9007199254740992.0; }

 private:
  std::uint64_t m_state;
};

class Canvas {
 public:
  explicit Canvas(std::uint8_t background)
      : m_pixels(static_cast<std::size_t>(kWidth) * kHeight, background) {}

  // Drops points outside the picture, so lines and outlines may run past its edges. At has no such
  // check; Rectangle and Ellipse clip in their loop bounds before they use it.
  void Set(int x, int y, std::uint8_t index) {
    if (x >= 0 && y >= 0 && x < kWidth && y < kHeight)
      m_pixels[static_cast<std::size_t>(y) * kWidth + x] = index;
  }
  std::uint8_t& At(int x, int y) { return m_pixels[static_cast<std::size_t>(y) * kWidth + x]; }

  // The square starts pen / 2 left of and above the point: pen 2 covers x - 1 and x, pen 3 covers
  // x - 1 to x + 1.
  void Dot(int x, int y, int pen, std::uint8_t index) {
    for (int dy = 0; dy < pen; ++dy)
      for (int dx = 0; dx < pen; ++dx) Set(x + dx - pen / 2, y + dy - pen / 2, index);
  }
  void Line(int x0, int y0, int x1, int y1, int pen, std::uint8_t index) {
    const int dx = std::abs(x1 - x0);
    const int dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1;
    const int sy = y0 < y1 ? 1 : -1;
    int error = dx + dy;
    for (;;) {
      Dot(x0, y0, pen, index);
      if (x0 == x1 && y0 == y1) break;
      // Both tests use the error from before either step, so one round can move diagonally. From
      // (0, 0) to (2, 1) the error starts at 1, e2 = 2 passes both tests, and the line goes
      // through (1, 1) to (2, 1).
      const int e2 = 2 * error;
      if (e2 >= dy) {
        error += dy;
        x0 += sx;
      }
      if (e2 <= dx) {
        error += dx;
        y0 += sy;
      }
    }
  }
  // x1 and y1 are exclusive. paint gets picture coordinates, not offsets within the shape, and is
  // called only for pixels inside the picture.
  template <typename Paint>
  void Rectangle(int x0, int y0, int x1, int y1, Paint paint) {
    for (int y = std::max(0, y0); y < std::min(kHeight, y1); ++y)
      for (int x = std::max(0, x0); x < std::min(kWidth, x1); ++x) At(x, y) = paint(x, y);
  }
  // Includes the far edges cx + rx and cy + ry, unlike Rectangle. Both radii must be above zero,
  // since the offsets are divided by them.
  template <typename Paint>
  void Ellipse(int cx, int cy, int rx, int ry, Paint paint) {
    for (int y = std::max(0, cy - ry); y <= std::min(kHeight - 1, cy + ry); ++y) {
      for (int x = std::max(0, cx - rx); x <= std::min(kWidth - 1, cx + rx); ++x) {
        const double u = static_cast<double>(x - cx) / rx;
        const double v = static_cast<double>(y - cy) / ry;
        if (u * u + v * v <= 1.0) At(x, y) = paint(x, y);
      }
    }
  }
  void EllipseOutline(int cx, int cy, int rx, int ry, int pen, std::uint8_t index) {
    // This is the perimeter of the bounding box, which is longer than the ellipse, so the dots lie
    // less than a pixel apart on average.
    const int steps = 4 * (rx + ry);
    for (int k = 0; k < steps; ++k) {
      const double t = 6.283185307179586 * k / steps;
      Dot(cx + static_cast<int>(std::lround(rx * std::cos(t))),
          cy + static_cast<int>(std::lround(ry * std::sin(t))), pen, index);
    }
  }
  // Leaves the canvas without pixels, so nothing may be drawn on it afterwards.
  std::vector<std::uint8_t> Take() { return std::move(m_pixels); }

 private:
  std::vector<std::uint8_t> m_pixels;
};

std::vector<std::uint8_t> Drawing(Random& random) {
  // White, black and 2 to 12 other colours of the cube.
  std::vector<std::uint8_t> colours = {kBlack};
  const int more = random.Between(2, 12);
  while (static_cast<int>(colours.size()) < more + 1) {
    // The range leaves out white (0), the greys (215 to 224) and black (255); a colour already
    // chosen is drawn again, so the count in `more` is exact.
    const auto index = static_cast<std::uint8_t>(random.Between(1, 214));
    if (std::find(colours.begin(), colours.end(), index) == colours.end()) colours.push_back(index);
  }
  Canvas canvas(kWhite);
  const int shapes = random.Between(6, 16);
  for (int s = 0; s < shapes; ++s) {
    // Starts at 1 to skip the black at position 0, so a filled shape stays distinct from its black
    // outline.
    const std::uint8_t fill = colours[static_cast<std::size_t>(random.Between(1, more))];
    const int x = random.Between(0, kWidth - 1);
    const int y = random.Between(0, kHeight - 1);
    const int w = random.Between(10, 120);
    const int h = random.Between(10, 100);
    const auto solid = [fill](int, int) { return fill; };
    switch (random.Between(0, 3)) {
      case 0:
        canvas.Rectangle(x, y, x + w, y + h, solid);
        canvas.Line(x, y, x + w, y, 2, kBlack);
        // The fill ends before y + h, and a pen of 2 here covers y + h - 1 and y + h, so the
        // outline meets the fill without a gap.
        canvas.Line(x, y + h, x + w, y + h, 2, kBlack);
        canvas.Line(x, y, x, y + h, 2, kBlack);
        canvas.Line(x + w, y, x + w, y + h, 2, kBlack);
        break;
      case 1:
        canvas.Ellipse(x, y, w / 2, h / 2, solid);
        canvas.EllipseOutline(x, y, w / 2, h / 2, 2, kBlack);
        break;
      case 2: canvas.Ellipse(x, y, w / 2, h / 2, solid); break;
      default:
        canvas.Line(x, y, random.Between(0, kWidth - 1), random.Between(0, kHeight - 1),
                    random.Between(1, 4), fill);
        break;
    }
  }
  return canvas.Take();
}

std::vector<std::uint8_t> LineArt(Random& random) {
  Canvas canvas(kWhite);
  const int strokes = random.Between(15, 40);
  for (int s = 0; s < strokes; ++s) {
    const int pen = random.Between(1, 3);
    const int x = random.Between(0, kWidth - 1);
    const int y = random.Between(0, kHeight - 1);
    switch (random.Between(0, 3)) {
      case 0:  // a polyline, as a hand draws it
      {
        int px = x;
        int py = y;
        for (int k = random.Between(3, 12); k > 0; --k) {
          const int nx = std::clamp(px + random.Between(-40, 40), 0, kWidth - 1);
          const int ny = std::clamp(py + random.Between(-40, 40), 0, kHeight - 1);
          canvas.Line(px, py, nx, ny, pen, kBlack);
          px = nx;
          py = ny;
        }
        break;
      }
      case 1:
        canvas.EllipseOutline(x, y, random.Between(5, 60), random.Between(5, 60), pen, kBlack);
        break;
      case 2: {  // hatching
        const int w = random.Between(20, 80);
        const int gap = random.Between(3, 8);
        for (int k = 0; k < w; k += gap) canvas.Line(x + k, y, x + k + 20, y + 30, 1, kBlack);
        break;
      }
      default:
        canvas.Line(x, y, random.Between(0, kWidth - 1), random.Between(0, kHeight - 1), pen,
                    kBlack);
        break;
    }
  }
  return canvas.Take();
}

std::vector<std::uint8_t> Dither(Random& random) {
  static constexpr int kBayer[8][8] = {
      {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
      {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
      {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
      {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21}};
  // White, black and 9 colours of the cube.
  std::vector<std::uint8_t> colours = {kWhite, kBlack};
  while (colours.size() < 11) {
    const auto index = static_cast<std::uint8_t>(random.Between(1, 214));
    if (std::find(colours.begin(), colours.end(), index) == colours.end()) colours.push_back(index);
  }
  Canvas canvas(kWhite);
  const int fills = random.Between(5, 10);
  for (int f = 0; f < fills; ++f) {
    const std::uint8_t a = colours[static_cast<std::size_t>(random.Between(0, 10))];
    const std::uint8_t b = colours[static_cast<std::size_t>(random.Between(0, 10))];
    const int x = random.Between(-20, kWidth - 40);
    const int y = random.Between(-20, kHeight - 40);
    const int w = random.Between(40, 200);
    const int h = random.Between(30, 160);
    const bool across = random.Between(0, 1) == 0;
    const auto shaded = [=](int px, int py) {
      // The level grows along the shape, and b replaces a where it exceeds the cell's threshold.
      // With w = 200, 50 pixels in, it is 64 * 50 / 200 = 16, which beats thresholds 0 to 15: a
      // quarter of the cells. The cells are taken from picture coordinates, so the pattern lines
      // up between shapes.
      const int level = across ? 64 * (px - x) / w : 64 * (py - y) / h;  // 0 to 63
      return level > kBayer[py & 7][px & 7] ? b : a;
    };
    if (random.Between(0, 1) == 0) {
      canvas.Rectangle(x, y, x + w, y + h, shaded);
    } else {
      canvas.Ellipse(x + w / 2, y + h / 2, w / 2, h / 2, shaded);
    }
  }
  return canvas.Take();
}

std::vector<std::uint8_t> Scan(Random& random) {
  // Light greys: the paper, darker: the pencil, each pixel with its own grain.
  std::vector<int> tone(static_cast<std::size_t>(kWidth) * kHeight, 0);
  const int strokes = random.Between(20, 50);
  for (int s = 0; s < strokes; ++s) {
    int x = random.Between(0, kWidth - 1);
    int y = random.Between(0, kHeight - 1);
    const int pressure = random.Between(3, 9);
    for (int k = random.Between(20, 200); k > 0; --k) {
      x = std::clamp(x + random.Between(-2, 2), 0, kWidth - 1);
      y = std::clamp(y + random.Between(-2, 2), 0, kHeight - 1);
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          const int px = x + dx;
          const int py = y + dy;
          if (px < 0 || py < 0 || px >= kWidth || py >= kHeight) continue;
          int& t = tone[static_cast<std::size_t>(py) * kWidth + px];
          // Taking the maximum keeps a stroke that crosses itself at its own pressure instead of
          // darkening it each time. The tone falls by 1 beside the centre and by 2 at the corners.
          t = std::max(t, pressure - std::abs(dx) - std::abs(dy));
        }
      }
    }
  }
  std::vector<std::uint8_t> pixels(tone.size());
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    // About one pixel in five gets darker: 30 in 100 draw a grain, and a third of those draw 0.
    const int grain = random.Between(0, 99) < 30 ? random.Between(0, 2) : 0;
    const int level = std::clamp(11 - grain - tone[i], 0, 11);  // 11 white, 0 black
    pixels[i] = kGreys[level];
  }
  return pixels;
}

std::vector<std::uint8_t> All256(Random& random) {
  const double fx = 0.5 + random.Unit() * 2.0;
  const double fy = 0.5 + random.Unit() * 2.0;
  const double phase = random.Unit() * 6.283185307179586;
  const int base = random.Between(0, 255);
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kWidth) * kHeight);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const double wave = std::sin(fx * x / kWidth * 6.283185307179586 + phase) +
                          std::cos(fy * y / kHeight * 6.283185307179586);
      // The gradient and noise can leave 0 to 255 on either side; the mask below wraps them round,
      // so 258 becomes 2 and -3 becomes 253.
      const int level = base +
                        static_cast<int>(wave * 64.0 + 128.0 * x / kWidth + 64.0 * y / kHeight) +
                        random.Between(-3, 3);
      pixels[static_cast<std::size_t>(y) * kWidth + x] = static_cast<std::uint8_t>(level & 255);
    }
  }
  return pixels;
}

}  // namespace

const char* KindName(Kind kind) {
  switch (kind) {
    case Kind::Drawing: return "drawing";
    case Kind::LineArt: return "line-art";
    case Kind::Dither: return "dither";
    case Kind::Scan: return "scan";
    case Kind::All256: return "all-256";
  }
  return "";
}

std::vector<std::uint8_t> KindPicture(Kind kind, std::uint32_t seed) {
  // Five numbers are set aside for each seed, one for each kind: seed 2 with Scan gives 2 * 5 + 3
  // = 13. A sixth kind would need a larger factor, or it would share its sequence with the next
  // seed's Drawing.
  Random random(seed * 5u + static_cast<std::uint32_t>(kind));
  switch (kind) {
    case Kind::Drawing: return Drawing(random);
    case Kind::LineArt: return LineArt(random);
    case Kind::Dither: return Dither(random);
    case Kind::Scan: return Scan(random);
    case Kind::All256: return All256(random);
  }
  // Reached only for a value outside the enum; the result is then empty, not a blank picture.
  return {};
}

}  // namespace bench
