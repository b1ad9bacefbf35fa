// --smallest for noisy pictures (Noisy(): a scan's grain, a gradient's noise), where
// matches are short and rare: each candidate's rows are coded by our own deflate below
// (NoisyDeflate: literals and runs, every row in its cheapest filter, blocks split at
// rows) and, on the same rows, by libdeflate level 12; the smallest file is kept.
//
// Measured on 320 x 256 pictures (bench/picture_kinds.cpp, 20 of each kind; means, -j 1,
// on a busy machine), against the smallest of zopflipng, advpng -z -4, optipng -o7 and
// pngcrush -brute per picture (optipng's, 14,877 and 36,475 bytes):
// - pencil scans (12 greys, 4 bits): 14,806 bytes, 0.995 (zopfli at 15 iterations and
//   libdeflate ranking left it at 0.999), 0.1 s against zopflipng's 1.0 s;
// - noisy gradients (231 colours, 8 bits): 35,511 bytes, 0.974 (was 0.996), 0.2 s
//   against zopflipng's 0.7 s. Without the copies of black (SpreadLast) 0.984.
// Tried and dropped (zlib stream bytes unless said):
// - zopfli: on the Up rows of gradient 1, 35,988 at 15 iterations in 0.53 s, 38,427 at 5,
//   where NoisyDeflate makes 36,007 of the same rows in 0.06 s and 35,918 with a filter a
//   row; on scan 1 (4 bits) 16,650 at 5 iterations against 15,919.
// - Scans at 8 bits a pixel, the greys by lightness, every filter a row: 17,990 a
//   picture against 14,720 at 4 bits. At 4 bits the order of the greys hardly matters
//   (by count 14,716, first sight 14,720) as long as white is 0: the filter byte then
//   codes as two white pixels (white last: 14,951).
// - Black as one value placed in the middle of the spare ones, or at 255: 300 to 1,000
//   larger. Copies predicted by Paeth as a third candidate beside left + above - above
//   left and none: 10 bytes a picture, for a third more time.
// - Block ends every 23 to 92 bytes instead of at rows: 14,699 against 14,702; block
//   code lengths evened out for a cheaper description: no change.
// What keeps the scans from 0.98: 85 % of a scan is paper, whose grain is coded within
// 4 % of its entropy by pairs of pixels and runs, and the strokes' pixels have no
// neighbour a row filter can use without spoiling the paper in the same row.
#include "png/smallest_noisy.h"

#include <libdeflate.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "png/encode_parts.h"
#include "png/huffman.h"

namespace png::parts {
namespace {

using huffman::BitWriter;
using huffman::BlockHeader;
using huffman::CodeLengths;
using huffman::Codes;
using huffman::kEndOfBlock;
using huffman::kLitLenCodes;

// Runs are matches one byte back, as short and as long as matches may be.
constexpr std::size_t kMinRun = huffman::kMinMatch;
constexpr std::size_t kMaxRun = huffman::kMaxMatch;
// A block's code description as SplitRows reckons it: so many bits, and so many more for
// each symbol the block uses.
constexpr float kBlockBits = 70.0f;
constexpr float kSymbolBits = 6.0f;
// Rounds of choosing each row's form and splitting the blocks again, and passes of
// parsing a block under the code lengths it came to. On the gradients 12 rounds make
// what 4 make to the byte; 3 rounds and 1 pass are 0.03 % larger than 4 and 3, in two
// thirds of the time.
constexpr int kRounds = 3;
constexpr int kFinal = 1;
// The bits a symbol a block's code lacks is reckoned to cost in those passes.
constexpr float kUnseen = 16.0f;

// A literal (length 0) or a run of `length` copies of the byte before.
struct Token {
  std::uint16_t length;
  std::uint8_t byte;
};

struct LengthCode {
  std::uint16_t code;
  std::uint8_t extraBits;
  std::uint16_t extra;
};

const std::array<LengthCode, kMaxRun + 1>& LengthCodes() {
  static const std::array<LengthCode, kMaxRun + 1> table = [] {
    std::array<LengthCode, kMaxRun + 1> codes{};
    static constexpr unsigned kBase[29] = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                           15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                           67, 83, 99, 115, 131, 163, 195, 227, 258};
    static constexpr unsigned kExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                            2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    for (unsigned c = 0; c < 29; ++c) {
      const unsigned end = c == 28 ? kMaxRun + 1 : std::min<unsigned>(kBase[c + 1], kMaxRun);
      for (unsigned l = kBase[c]; l < end; ++l) {
        codes[l] = {static_cast<std::uint16_t>(257 + c), static_cast<std::uint8_t>(kExtra[c]),
                    static_cast<std::uint16_t>(l - kBase[c])};
      }
    }
    return codes;
  }();
  return table;
}

using Histogram = std::array<std::uint32_t, kLitLenCodes>;

// Bits a symbol costs: from a block's counts, or the code lengths written.
struct Model {
  std::array<float, kLitLenCodes> bits;
  std::array<float, kMaxRun + 1> run;  // a run of each length, its distance included
};

void RunCosts(Model& model) {
  const auto& codes = LengthCodes();
  for (std::size_t l = kMinRun; l <= kMaxRun; ++l)
    model.run[l] = model.bits[codes[l].code] + codes[l].extraBits + 1.0f;  // distance 1: 1 bit
}

Model ModelOf(const Histogram& counts) {
  Model model;
  double total = 0;
  for (const std::uint32_t c : counts) total += c;
  total = std::max(total, 1.0);
  const float unseen = static_cast<float>(std::log2(total) + 2.0);
  for (std::size_t s = 0; s < kLitLenCodes; ++s) {
    model.bits[s] = counts[s] ? static_cast<float>(std::log2(total / counts[s])) : unseen;
  }
  RunCosts(model);
  return model;
}

// Least-cost literals and runs for one row under `model`: appended to `tokens` (when
// given), counted into `counts` (when given); returns the cost in bits.
float ParseRow(const std::uint8_t* row, std::size_t n, const Model& model,
               std::vector<Token>* tokens, Histogram* counts, std::size_t* extra = nullptr) {
  thread_local std::vector<float> cost;
  thread_local std::vector<std::uint16_t> from;  // the length of the token ending here
  thread_local std::vector<std::uint16_t> run;
  cost.resize(n + 1);
  from.resize(n + 1);
  run.resize(n + 1);
  cost[0] = 0.0f;
  run[n] = 0;
  run[0] = 0;
  // run[i]: how many bytes from i on equal the one before i (within the row).
  for (std::size_t i = n; i-- > 1;)
    run[i] = row[i] == row[i - 1] ? static_cast<std::uint16_t>(1 + run[i + 1]) : 0;
  bool runs = false;
  for (std::size_t i = 1; i < n && !runs; ++i) runs = run[i] >= kMinRun;
  if (!runs) {
    // Literals alone.
    float bits = 0.0f;
    for (std::size_t i = 0; i < n; ++i) {
      bits += model.bits[row[i]];
      if (tokens) tokens->push_back({0, row[i]});
      if (counts) (*counts)[row[i]]++;
    }
    return bits;
  }
  for (std::size_t i = 1; i <= n; ++i) cost[i] = 1e30f;
  for (std::size_t i = 0; i < n; ++i) {
    const float here = cost[i];
    const float literal = here + model.bits[row[i]];
    if (literal < cost[i + 1]) {
      cost[i + 1] = literal;
      from[i + 1] = 1;
    }
    const std::size_t longest = std::min<std::size_t>(run[i], kMaxRun);
    for (std::size_t l = kMinRun; l <= longest; ++l) {
      const float c = here + model.run[l];
      if (c < cost[i + l]) {
        cost[i + l] = c;
        from[i + l] = static_cast<std::uint16_t>(l);
      }
    }
  }
  if (tokens || counts) {
    const std::size_t start = tokens ? tokens->size() : 0;
    const auto& codes = LengthCodes();
    for (std::size_t i = n; i > 0;) {
      const std::size_t l = from[i];
      i -= l;
      if (l == 1) {
        if (tokens) tokens->push_back({0, row[i]});
        if (counts) (*counts)[row[i]]++;
      } else {
        if (tokens) tokens->push_back({static_cast<std::uint16_t>(l), 0});
        if (counts) (*counts)[codes[l].code]++;
        if (extra) *extra += codes[l].extraBits + 1u;
      }
    }
    if (tokens) std::reverse(tokens->begin() + static_cast<std::ptrdiff_t>(start), tokens->end());
  }
  return cost[n];
}

// One dynamic-Huffman block of `tokens`; `lengths` its literal/length code lengths.
void WriteBlock(const std::vector<Token>& tokens, const std::vector<std::uint8_t>& lengths,
                bool last, BitWriter& bits) {
  // Runs copy the byte before: one distance code, 1 (two of length 1, a complete code for
  // every decoder).
  BlockHeader(lengths, {1, 1}).Write(last, bits);
  const std::vector<std::uint16_t> codes = Codes(lengths);
  const auto& lengthCodeOf = LengthCodes();
  for (const Token& t : tokens) {
    if (t.length == 0) {
      bits.Put(codes[t.byte], lengths[t.byte]);
      continue;
    }
    const LengthCode& c = lengthCodeOf[t.length];
    bits.Put(codes[c.code], lengths[c.code]);
    if (c.extraBits) bits.Put(c.extra, c.extraBits);
    bits.Put(0, 1);  // distance 1
  }
  bits.Put(codes[kEndOfBlock], lengths[kEndOfBlock]);
}

// The bits of a block's code description and its symbols.
std::size_t BlockBits(const Histogram& counts, const std::vector<std::uint8_t>& lengths) {
  std::size_t bits = BlockHeader(lengths, {1, 1}).Bits();
  for (std::size_t s = 0; s < kLitLenCodes; ++s) bits += std::size_t{counts[s]} * lengths[s];
  return bits;
}

// n log2 n for the counts of a block, from a table.
class Entropy {
 public:
  explicit Entropy(std::size_t most) : m_table(most + 2) {
    for (std::size_t n = 1; n < m_table.size(); ++n)
      m_table[n] = static_cast<float>(static_cast<double>(n) * std::log2(static_cast<double>(n)));
  }
  float operator()(std::size_t n) const { return m_table[n]; }

 private:
  std::vector<float> m_table;
};

// Rows split into blocks [ends[k-1], ends[k]) for the least estimated bits: each block
// its counts' entropy and the cost of its code's description.
std::vector<std::size_t> SplitRows(const std::vector<Histogram>& rowCounts) {
  const std::size_t rows = rowCounts.size();
  // Each row's counts as (symbol, count) pairs.
  std::vector<std::vector<std::pair<std::uint16_t, std::uint32_t>>> sparse(rows);
  std::size_t total = 0;
  for (std::size_t r = 0; r < rows; ++r) {
    for (std::size_t s = 0; s < kLitLenCodes; ++s) {
      if (rowCounts[r][s]) sparse[r].push_back({static_cast<std::uint16_t>(s), rowCounts[r][s]});
      total += rowCounts[r][s];
    }
  }
  const Entropy nlogn(total + 1);
  std::vector<float> best(rows + 1, 0.0f);
  std::vector<std::size_t> start(rows + 1, 0);
  Histogram counts{};
  for (std::size_t j = 1; j <= rows; ++j) {
    best[j] = 1e30f;
    // The block [i, j), grown a row at a time towards the top.
    std::size_t n = 1;  // the end of the block
    float sum = 0.0f;
    unsigned symbols = 1;
    for (std::size_t i = j; i-- > 0;) {
      for (const auto& [symbol, count] : sparse[i]) {
        std::uint32_t& c = counts[symbol];
        if (c) {
          sum -= nlogn(c);
        } else {
          ++symbols;
        }
        c += count;
        sum += nlogn(c);
        n += count;
      }
      const float bits = nlogn(n) - sum + kBlockBits + kSymbolBits * static_cast<float>(symbols);
      if (best[i] + bits < best[j]) {
        best[j] = best[i] + bits;
        start[j] = i;
      }
    }
    for (std::size_t i = 0; i < j; ++i) {
      for (const auto& entry : sparse[i]) counts[entry.first] = 0;
    }
  }
  std::vector<std::size_t> ends;
  for (std::size_t j = rows; j > 0; j = start[j]) ends.push_back(j);
  std::reverse(ends.begin(), ends.end());
  return ends;
}

// The exact bits of the rows [from, to) as one block, their parse as counted.
std::size_t RowsBits(const std::vector<Histogram>& rowCounts,
                     const std::vector<std::size_t>& rowExtra, std::size_t from, std::size_t to) {
  Histogram counts{};
  std::size_t extra = 0;
  for (std::size_t r = from; r < to; ++r) {
    for (std::size_t s = 0; s < kLitLenCodes; ++s) counts[s] += rowCounts[r][s];
    extra += rowExtra[r];
  }
  counts[kEndOfBlock]++;
  const std::vector<std::uint8_t> lengths =
      CodeLengths(std::vector<std::uint32_t>(counts.begin(), counts.end()), 15);
  return BlockBits(counts, lengths) + extra;
}

// The split's ends moved a few rows either way, or dropped, while the exact bits of the
// blocks on both sides come out smaller.
void RefineSplit(const std::vector<Histogram>& rowCounts, const std::vector<std::size_t>& rowExtra,
                 std::vector<std::size_t>& ends) {
  for (int pass = 0; pass < 2; ++pass) {
    bool moved = false;
    for (std::size_t k = 0; k + 1 < ends.size(); ++k) {
      const std::size_t before = k ? ends[k - 1] : 0;
      const std::size_t after = ends[k + 1];
      std::size_t bestEnd = ends[k];
      std::size_t least = RowsBits(rowCounts, rowExtra, before, ends[k]) +
                          RowsBits(rowCounts, rowExtra, ends[k], after);
      const std::size_t merged = RowsBits(rowCounts, rowExtra, before, after);
      for (const long step : {-8L, -4L, -2L, -1L, 1L, 2L, 4L, 8L}) {
        const long end = static_cast<long>(ends[k]) + step;
        if (end <= static_cast<long>(before) || end >= static_cast<long>(after)) continue;
        const auto e = static_cast<std::size_t>(end);
        const std::size_t bits =
            RowsBits(rowCounts, rowExtra, before, e) + RowsBits(rowCounts, rowExtra, e, after);
        if (bits < least) {
          least = bits;
          bestEnd = e;
        }
      }
      if (merged <= least) {
        ends.erase(ends.begin() + static_cast<std::ptrdiff_t>(k));
        --k;
        moved = true;
      } else if (bestEnd != ends[k]) {
        ends[k] = bestEnd;
        moved = true;
      }
    }
    if (!moved) break;
  }
}

}  // namespace

void NoisyDeflate(const std::vector<std::uint8_t>& choices, std::size_t alternatives,
                  std::size_t stride, std::vector<std::uint8_t>& out, NoisyRows* chosen) {
  if (chosen) chosen->bits.clear();
  const std::size_t rows = choices.size() / (alternatives * stride);
  const auto rowAt = [&](std::size_t k, std::size_t r) {
    return choices.data() + (k * rows + r) * stride;
  };
  // The form of row `r` that costs least under `model`; the first of equal costs.
  const auto cheapestForm = [&](std::size_t r, const Model& model) {
    std::uint8_t cheapest = 0;
    float least = 1e30f;
    for (std::size_t k = 0; k < alternatives; ++k) {
      const float bits = ParseRow(rowAt(k, r), stride, model, nullptr, nullptr);
      if (bits < least) {
        least = bits;
        cheapest = static_cast<std::uint8_t>(k);
      }
    }
    return cheapest;
  };
  // Each row's form, its counts, and each row's block.
  std::vector<std::uint8_t> form(rows, 0);
  std::vector<Histogram> rowCounts(rows);
  std::vector<std::size_t> rowExtra(rows, 0);
  // The first model: each form's bytes over the whole picture; every row takes the form
  // that is smallest as a whole.
  std::vector<Model> models;
  {
    float bestBits = 1e30f;
    for (std::size_t k = 0; k < alternatives; ++k) {
      Histogram counts{};
      for (std::size_t r = 0; r < rows; ++r) {
        const std::uint8_t* row = rowAt(k, r);
        for (std::size_t i = 0; i < stride; ++i) counts[row[i]]++;
      }
      const Model model = ModelOf(counts);
      float bits = 0;
      for (std::size_t r = 0; r < rows; ++r)
        bits += ParseRow(rowAt(k, r), stride, model, nullptr, nullptr);
      if (bits < bestBits) {
        bestBits = bits;
        std::fill(form.begin(), form.end(), static_cast<std::uint8_t>(k));
        models.assign(1, model);
      }
    }
  }
  std::vector<std::size_t> ends = {rows};
  for (int round = 0; round < kRounds; ++round) {
    // Each row in the form that costs least under its block's model, counted.
    std::size_t block = 0;
    for (std::size_t r = 0; r < rows; ++r) {
      while (r >= ends[block]) ++block;
      const Model& model = models[block];
      form[r] = cheapestForm(r, model);
      rowCounts[r].fill(0);
      rowExtra[r] = 0;
      ParseRow(rowAt(form[r], r), stride, model, nullptr, &rowCounts[r], &rowExtra[r]);
    }
    ends = SplitRows(rowCounts);
    if (round + 1 == kRounds) RefineSplit(rowCounts, rowExtra, ends);
    models.clear();
    std::size_t from = 0;
    for (const std::size_t end : ends) {
      Histogram counts{};
      for (std::size_t r = from; r < end; ++r) {
        for (std::size_t s = 0; s < kLitLenCodes; ++s) counts[s] += rowCounts[r][s];
      }
      counts[kEndOfBlock]++;
      models.push_back(ModelOf(counts));
      from = end;
    }
  }
  // Written: each block parsed under its model, then again under the code lengths that
  // came out, as long as that makes it smaller.
  out.push_back(0x78);
  out.push_back(0xDA);
  BitWriter bits(out);
  std::size_t from = 0;
  std::vector<Token> tokens;
  std::vector<Token> bestTokens;
  std::vector<std::uint8_t> bestLengths;
  std::vector<std::uint8_t> bestForms;
  for (std::size_t b = 0; b < ends.size(); ++b) {
    Model model = models[b];
    std::size_t least = SIZE_MAX;
    for (int pass = 0; pass < kFinal; ++pass) {
      tokens.clear();
      Histogram counts{};
      std::size_t extra = 0;
      for (std::size_t r = from; r < ends[b]; ++r) {
        if (alternatives > 1) form[r] = cheapestForm(r, model);
        ParseRow(rowAt(form[r], r), stride, model, &tokens, &counts, &extra);
      }
      counts[kEndOfBlock]++;
      const std::vector<std::uint8_t> lengths =
          CodeLengths(std::vector<std::uint32_t>(counts.begin(), counts.end()), 15);
      const std::size_t size = BlockBits(counts, lengths) + extra;
      if (size < least) {
        least = size;
        bestTokens.swap(tokens);
        bestLengths = lengths;
        bestForms.assign(form.begin() + static_cast<std::ptrdiff_t>(from),
                         form.begin() + static_cast<std::ptrdiff_t>(ends[b]));
      }
      for (std::size_t s = 0; s < kLitLenCodes; ++s)
        model.bits[s] = lengths[s] ? static_cast<float>(lengths[s]) : kUnseen;
      RunCosts(model);
    }
    std::copy(bestForms.begin(), bestForms.end(), form.begin() + static_cast<std::ptrdiff_t>(from));
    WriteBlock(bestTokens, bestLengths, b + 1 == ends.size(), bits);
    if (chosen) {
      std::array<std::uint8_t, 256> values;
      std::copy(bestLengths.begin(), bestLengths.begin() + 256, values.begin());
      chosen->bits.resize(ends[b], values);
    }
    from = ends[b];
  }
  bits.Flush();
  std::uint32_t adler = 1;
  for (std::size_t r = 0; r < rows; ++r)
    adler = libdeflate_adler32(adler, rowAt(form[r], r), stride);
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<std::uint8_t>(adler >> shift));
  if (chosen) chosen->forms = form;
}

namespace {

// The last slot given every spare value above it as copies of its colour (the table
// grows to 256), and each of its pixels the copy nearest, around the circle of byte
// values, to what its neighbours predict (left + above - above left): a gradient that
// runs through the colour and wraps past 255 then continues smoothly on both sides, where
// one value for it leaves a jump at the wrap. `rows`: one slot a byte after each filter
// byte.
void SpreadLast(std::vector<std::uint8_t>& rows, std::uint32_t width, std::uint32_t height,
                std::vector<Colour>& colours) {
  const unsigned last = static_cast<unsigned>(colours.size() - 1);
  colours.resize(256, colours.back());
  const std::size_t stride = static_cast<std::size_t>(width) + 1;
  for (std::size_t y = 0; y < height; ++y) {
    std::uint8_t* row = &rows[y * stride + 1];
    const std::uint8_t* up = y ? row - stride : nullptr;
    for (std::size_t x = 0; x < width; ++x) {
      if (row[x] != last) continue;
      const unsigned a = x ? row[x - 1] : 0;
      const unsigned b = up ? up[x] : 0;
      const unsigned c = up && x ? up[x - 1] : 0;
      const unsigned predicted = (a + b - c) & 255;
      unsigned copy = predicted;
      if (predicted < last) copy = last - predicted <= predicted + 1 ? last : 255;
      row[x] = static_cast<std::uint8_t>(copy);
    }
  }
}

std::uint8_t Predicted(std::uint8_t filter, unsigned a, unsigned b, unsigned c) {
  switch (filter) {
    case 1: return static_cast<std::uint8_t>(a);
    case 2: return static_cast<std::uint8_t>(b);
    case 3: return static_cast<std::uint8_t>((a + b) / 2);
    case 4: {
      const int p = static_cast<int>(a + b - c);
      const int pa = std::abs(p - static_cast<int>(a));
      const int pb = std::abs(p - static_cast<int>(b));
      const int pc = std::abs(p - static_cast<int>(c));
      return static_cast<std::uint8_t>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
    }
    default: return 0;
  }
}

// SpreadLast's copies chosen again once the rows are coded: each pixel of the last slot
// the copy for which its own byte and those of its neighbours to the right and below
// (that are not of the slot) cost least under their rows' filters and codes.
void Recopy(std::vector<std::uint8_t>& rows, std::uint32_t width, std::uint32_t height,
            unsigned last, const NoisyRows& chosen) {
  const std::size_t stride = static_cast<std::size_t>(width) + 1;
  const auto at = [&](std::size_t x, std::size_t y) -> unsigned {
    return rows[y * stride + 1 + x];
  };
  const auto cost = [&](std::size_t y, unsigned value, unsigned a, unsigned b, unsigned c) {
    const std::uint8_t bits = chosen.bits[y][(value - Predicted(chosen.forms[y], a, b, c)) & 255];
    return bits ? bits : 16u;
  };
  // The neighbours of (x, y) as PNG's filters see them, 0 outside the picture.
  const auto left = [&](std::size_t x, std::size_t y) { return x ? at(x - 1, y) : 0u; };
  const auto up = [&](std::size_t x, std::size_t y) { return y ? at(x, y - 1) : 0u; };
  const auto upLeft = [&](std::size_t x, std::size_t y) { return x && y ? at(x - 1, y - 1) : 0u; };
  for (std::size_t y = 0; y < height; ++y) {
    for (std::size_t x = 0; x < width; ++x) {
      if (at(x, y) < last) continue;
      // The byte before in the row, as filtered: a byte equal to it continues a run, and
      // costs about nothing.
      const unsigned before = x ? (at(x - 1, y) - Predicted(chosen.forms[y], left(x - 1, y),
                                                            up(x - 1, y), upLeft(x - 1, y))) &
                                      255
                                : 256;
      const auto total = [&](unsigned v) {
        const unsigned own =
            (v - Predicted(chosen.forms[y], left(x, y), up(x, y), upLeft(x, y))) & 255;
        unsigned bits = own == before ? 1 : cost(y, v, left(x, y), up(x, y), upLeft(x, y));
        if (x + 1 < width && at(x + 1, y) < last)
          bits += cost(y, at(x + 1, y), v, up(x + 1, y), up(x, y));
        if (y + 1 < height && at(x, y + 1) < last)
          bits += cost(y + 1, at(x, y + 1), left(x, y + 1), v, left(x, y));
        if (x + 1 < width && y + 1 < height && at(x + 1, y + 1) < last)
          bits += cost(y + 1, at(x + 1, y + 1), at(x, y + 1), at(x + 1, y), v);
        return bits;
      };
      // The copy it has unless another costs less.
      unsigned best = at(x, y);
      unsigned least = total(best);
      for (unsigned v = last; v < 256; ++v) {
        const unsigned bits = total(v);
        if (bits < least) {
          least = bits;
          best = v;
        }
      }
      rows[y * stride + 1 + x] = static_cast<std::uint8_t>(best);
    }
  }
}

}  // namespace

bool SmallestNoisy(EncodedFile& best, const std::vector<std::uint8_t>& slots, std::uint32_t width,
                   std::uint32_t height, const std::vector<Colour>& palette,
                   const std::vector<std::uint8_t>& firstIndex, std::uint8_t depth) {
  if (height <= 4 || width <= 2 || !Noisy(slots.data(), width, height)) return false;
  const std::size_t bytes = (static_cast<std::size_t>(width) * depth + 7) / 8;
  const std::size_t stride = bytes + 1;
  const auto code = [&](const std::vector<std::uint8_t>& rows, const std::vector<Colour>& colours,
                        NoisyRows* chosen) {
    std::vector<std::uint8_t> choices;
    choices.reserve(rows.size() * kAdaptive);
    for (int filter = 0; filter < kAdaptive; ++filter) {
      const std::vector<std::uint8_t> filtered = Filtered(rows, bytes, height, filter);
      choices.insert(choices.end(), filtered.begin(), filtered.end());
    }
    NoisyRows own;
    NoisyRows& picked = chosen ? *chosen : own;
    const auto keep = [&](EncodedFile file) {
      if (file.error.empty() && file.bytes.size() < best.bytes.size()) best = std::move(file);
    };
    keep(Assemble(width, height, depth, kIndexedColour, colours,
                  [&](std::vector<std::uint8_t>& out) {
                    NoisyDeflate(choices, kAdaptive, stride, out, &picked);
                    return true;
                  }));
    // The same rows through libdeflate's slowest search, for a noisy picture that also
    // repeats itself (matches longer than runs); on the scans and gradients never smaller.
    std::vector<std::uint8_t> filtered(stride * height);
    for (std::size_t r = 0; r < height; ++r) {
      std::copy_n(&choices[(picked.forms[r] * height + r) * stride], stride, &filtered[r * stride]);
    }
    keep(Assemble(width, height, depth, kIndexedColour, colours,
                  [&](std::vector<std::uint8_t>& out) {
                    return LibdeflateInto(Compressor(12), filtered, out);
                  }));
  };
  // Packed rows are written in the order of first sight only: unfiltered (what wins
  // there), the order changes nothing. Whole bytes also in the table's order, and in it
  // with the spare values given to the last slot (SpreadLast), its copies then chosen
  // again for the codes that came out (Recopy).
  enum class Order { FirstSight, Table, TableSpread };
  // Whole bytes in the order of first sight only where libdeflate finds them smaller so
  // than in the table's (the gradients: never), each filtered the same on every row.
  bool firstSight = depth < 8;
  if (!firstSight) {
    std::vector<std::uint8_t> table = slots;
    std::vector<Colour> colours = palette;
    TableOrder(table, width, colours, firstIndex);
    std::size_t sight = SIZE_MAX;
    std::size_t ordered = SIZE_MAX;
    for (int filter = 0; filter < kAdaptive; ++filter) {
      sight = std::min(sight, DeflatedSize(Filtered(slots, bytes, height, filter), 1));
      ordered = std::min(ordered, DeflatedSize(Filtered(table, bytes, height, filter), 1));
    }
    firstSight = sight < ordered;
  }
  for (const Order order : {Order::FirstSight, Order::Table, Order::TableSpread}) {
    if (order == Order::FirstSight && !firstSight) continue;
    if (order != Order::FirstSight && depth < 8) break;
    if (order == Order::TableSpread && palette.size() > 254) break;
    std::vector<std::uint8_t> rows = slots;
    std::vector<Colour> colours = palette;
    if (order != Order::FirstSight) TableOrder(rows, width, colours, firstIndex);
    if (order == Order::TableSpread) {
      SpreadLast(rows, width, height, colours);
      NoisyRows chosen;
      code(rows, colours, &chosen);
      Recopy(rows, width, height, static_cast<unsigned>(palette.size() - 1), chosen);
      code(rows, colours, nullptr);
      continue;
    }
    PackRows(rows.data(), width, height, bytes, depth);
    rows.resize(stride * height);
    code(rows, colours, nullptr);
  }
  return true;
}

}  // namespace png::parts
