// The position moves on their own, without a window: each row is a move from a position
// to the position it gives.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ui/reader/navigation.h"

namespace navigation = ui::reader::navigation;

namespace {

using navigation::Position;

// A position is written as picture count, current picture and first visible picture of the strip.
// The move is a std::function so that a row can hold either a plain function or a lambda that
// binds the new count for Reopened.
struct Move {
  const char* name;
  std::function<Position(Position)> move;
  Position from;
  Position to;
};

TEST(Navigation, MovesGiveTheirPositions) {
  // The strip has nine slots and pages by eight, which keeps one picture in view across a page.
  // With 20 pictures the last nine start at 20 - 9 = 11, so paging right from 8 stops at 11 and
  // not 16. Centring puts the current picture in the fifth slot: 9 - 4 = 5, while 3 - 4 is raised
  // to 0 and 16 - 4 = 12 is lowered to 11. In a file of five that upper limit is 5 - 9 = -4, which
  // is why pictures 4 and 6 give a negative start but picture 3, already raised to 0, does not.
  const Move moves[] = {
      {"next steps on", navigation::Next, {20, 3, 0}, {20, 4, 0}},
      {"next stays at the last picture", navigation::Next, {20, 19, 11}, {20, 19, 11}},
      {"next leaves the strip as it is", navigation::Next, {20, 8, 0}, {20, 9, 0}},
      {"next without pictures", navigation::Next, {0, 0, 0}, {0, 0, 0}},
      {"previous steps back", navigation::Previous, {20, 3, 0}, {20, 2, 0}},
      {"previous stays at the first picture", navigation::Previous, {20, 0, 0}, {20, 0, 0}},
      {"previous from past the end", navigation::Previous, {5, 7, 0}, {5, 6, 0}},
      {"first", navigation::First, {20, 13, 11}, {20, 0, 11}},
      {"last", navigation::Last, {20, 2, 0}, {20, 19, 0}},
      {"first and last without pictures", navigation::Last, {0, 4, 2}, {0, 4, 2}},
      {"strip left by eight", navigation::StripLeft, {20, 0, 11}, {20, 0, 3}},
      {"strip left stops at 0", navigation::StripLeft, {20, 0, 3}, {20, 0, 0}},
      {"strip right by eight", navigation::StripRight, {30, 0, 0}, {30, 0, 8}},
      {"strip right stops at the last nine", navigation::StripRight, {20, 0, 8}, {20, 0, 11}},
      {"strip right with fewer than nine", navigation::StripRight, {5, 0, 0}, {5, 0, 0}},
      {"strip right with exactly nine", navigation::StripRight, {9, 0, 0}, {9, 0, 0}},
      {"centred in the middle slot", navigation::CenterStrip, {20, 9, 0}, {20, 9, 5}},
      {"centred near the start", navigation::CenterStrip, {20, 3, 11}, {20, 3, 0}},
      {"centred near the end", navigation::CenterStrip, {20, 16, 0}, {20, 16, 11}},
      {"centred with fewer than nine", navigation::CenterStrip, {5, 3, 2}, {5, 3, 0}},
      {"the last nine of a small file start before 0",
       navigation::CenterStrip,
       {5, 4, 0},
       {5, 4, -4}},
      {"centred past the end of a small file", navigation::CenterStrip, {5, 6, 0}, {5, 6, -4}},
      {"reopened inside",
       [](Position p) { return navigation::Reopened(p, 30); },
       {20, 13, 11},
       {30, 13, 11}},
      {"reopened smaller",
       [](Position p) { return navigation::Reopened(p, 5); },
       {20, 13, 11},
       {5, 4, 0}},
      {"reopened empty keeps the current picture",
       [](Position p) { return navigation::Reopened(p, 0); },
       {20, 13, 11},
       {0, 13, 0}},
  };
  for (const Move& m : moves) {
    // Moves take the position by value and return a new one, so the row's starting position stays
    // intact.
    const Position got = m.move(m.from);
    EXPECT_TRUE(got == m.to) << m.name << ": got (" << got.count << ", " << got.current << ", "
                             << got.firstVisible << ")";
  }
}

TEST(Navigation, TheCurrentPictureIsInTheStripForTheNineSlotsOnly) {
  // The slots run from firstVisible up to but not including firstVisible + 9: starting at 3,
  // picture 11 is in and 12 is out. Starting at -4 the last slot is 4. An empty file at 0 also
  // counts as in.
  struct Row {
    Position p;
    bool in;
  } rows[] = {{{20, 3, 3}, true},  {{20, 11, 3}, true}, {{20, 12, 3}, false},
              {{20, 2, 3}, false}, {{5, 4, -4}, true},  {{0, 0, 0}, true}};
  for (const Row& row : rows) {
    EXPECT_EQ(navigation::InStrip(row.p), row.in)
        << row.p.count << " " << row.p.current << " " << row.p.firstVisible;
  }
}

TEST(Navigation, ThePictureWindowsStepsGoOnToTheNearestReadablePicture) {
  // Twelve pictures; those marked '-' cannot be read.
  const std::string twelve = "++-+--++---+";
  // The expected values are the picture reached, then the first and last one passed over in
  // walking order, with -1 for none. Going on from 3, pictures 4 and 5 are skipped and 6 is
  // reached, giving {6, 4, 5}; going back from 6 gives {3, 5, 4}. A start outside the file enters
  // at the nearer end: back from 9 among five pictures tries 4 first.
  struct Row {
    const char* name;
    std::string readable;
    std::int32_t current;
    bool forward;
    navigation::Readable expected;
  } rows[] = {
      {"on to a readable one", twelve, 0, true, {1, -1, -1}},
      {"one passed over", twelve, 1, true, {3, 2, 2}},
      {"two passed over", twelve, 3, true, {6, 4, 5}},
      {"three passed over, to the last", twelve, 7, true, {11, 8, 10}},
      {"back over two", twelve, 6, false, {3, 5, 4}},
      {"back from an unreadable one", twelve, 9, false, {7, 8, 8}},
      {"at the last: none further", twelve, 11, true, {-1, -1, -1}},
      {"at the first: none before", twelve, 0, false, {-1, -1, -1}},
      {"none readable after: all passed", "++++++++----", 7, true, {-1, 8, 11}},
      {"none readable before", "----++", 4, false, {-1, 3, 0}},
      {"from past the end, back", "+++++", 9, false, {4, -1, -1}},
      {"from past the end, on", "+++++", 9, true, {-1, -1, -1}},
      {"from before the start, on", "-++", -4, true, {1, 0, 0}},
      {"no pictures", "", 0, true, {-1, -1, -1}},
  };
  for (const Row& r : rows) {
    std::vector<std::int32_t> asked;
    // Records the index and answers false outside the file instead of indexing the string there,
    // so a stray question shows up as a failed check below and not as a bad read.
    const auto readable = [&](std::int32_t n) {
      asked.push_back(n);
      return n >= 0 && n < static_cast<std::int32_t>(r.readable.size()) &&
             r.readable[static_cast<std::size_t>(n)] == '+';
    };
    const navigation::Readable got = navigation::NextReadable(
        r.current, static_cast<std::int32_t>(r.readable.size()), r.forward, readable);
    EXPECT_EQ(got.target, r.expected.target) << r.name;
    EXPECT_EQ(got.passedFrom, r.expected.passedFrom) << r.name;
    EXPECT_EQ(got.passedTo, r.expected.passedTo) << r.name;
    // The right target is not enough: the caller's test must not be asked about pictures that do
    // not exist.
    for (std::int32_t n : asked) {
      EXPECT_TRUE(n >= 0 && n < static_cast<std::int32_t>(r.readable.size()))
          << r.name << ": asked about picture " << n;
    }
  }
}

}  // namespace
