// Five kinds of picture people draw or scan on a handheld, made from a seed: the PNG
// benchmarks measure bytes and speed on each. 320 x 256 indices into the Palm colour
// table, top row first; the same seed gives the same picture.
#pragma once

#include <cstdint>
#include <vector>

namespace bench {

enum class Kind {
  Drawing,  // filled and outlined shapes on white, 4 to 14 colours
  LineArt,  // black strokes on white, 2 colours
  Dither,   // fills shaded with a Bayer ordered dither, 11 colours
  Scan,     // a grey pencil drawing scanned with its paper's grain, 12 greys
  All256,   // smooth gradients with noise over every index of the table
};

constexpr Kind kKinds[] = {Kind::Drawing, Kind::LineArt, Kind::Dither, Kind::Scan, Kind::All256};

// "drawing", "line-art", "dither", "scan", "all-256".
const char* KindName(Kind kind);

std::vector<std::uint8_t> KindPicture(Kind kind, std::uint32_t seed);

}  // namespace bench
