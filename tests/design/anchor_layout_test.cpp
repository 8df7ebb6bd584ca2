/*
 * Checks the arithmetic that places a control when its window changes size or dpi, and the main
 * window's design table that such arithmetic starts from. The first tests pass literal rectangles
 * and distances to free functions and compare the results, so they need no window. The last two
 * walk the table in list order, looking parents up by name.
 */
#include "design/anchor_layout.h"

#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>

#include "design/window_design.h"

namespace tovane {

// googletest finds this printer by argument-dependent lookup, so it has to stand in LayoutRect's
// own namespace, not in the unnamed one below.
void PrintTo(const LayoutRect& r, std::ostream* out) {
  *out << "{" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << "}";
}

namespace {

// rect and laid_out are in design pixels, parent and expected in pixels at dpi. The distances to
// keep come from rect inside laid_out: 90 + 95 in a width of 188 leaves 3 on the right, so a
// parent of 288 gives a width of 288 - 3 - 90 = 195.
struct AnchorCase {
  const char* what;
  LayoutRect rect;
  unsigned anchors;
  LayoutSize laid_out;
  LayoutSize parent;
  int dpi;
  LayoutRect expected;
};

constexpr unsigned kL = kAnchorLeft, kT = kAnchorTop, kR = kAnchorRight, kB = kAnchorBottom;

// With both opposite edges anchored the size takes up the change and stops at 0. With the far edge
// alone the position does, and may go negative: 20 - 6 - 57 = -43.
TEST(AnchoredTest, KeepsEachAnchoredEdgesDistance) {
  const AnchorCase cases[] = {
      {"left-top stays", {8, 8, 50, 20}, kL | kT, {204, 730}, {400, 900}, 96, {8, 8, 50, 20}},
      {"no anchors stays", {8, 8, 50, 20}, 0, {204, 730}, {100, 100}, 96, {8, 8, 50, 20}},
      {"left-right stretches", {90, 4, 95, 22}, kL | kT | kR, {188, 30}, {288, 30}, 96, {90, 4, 195, 22}},
      {"left-right shrinks", {90, 4, 95, 22}, kL | kT | kR, {188, 30}, {150, 30}, 96, {90, 4, 57, 22}},
      {"left-right never below zero", {90, 4, 95, 22}, kL | kT | kR, {188, 30}, {50, 30}, 96, {90, 4, 0, 22}},
      {"right moves", {125, 4, 57, 10}, kT | kR, {188, 113}, {288, 113}, 96, {225, 4, 57, 10}},
      {"right moves left past zero", {125, 4, 57, 10}, kT | kR, {188, 113}, {20, 113}, 96, {-43, 4, 57, 10}},
      {"bottom moves", {8, 711, 40, 14}, kL | kB, {204, 730}, {204, 830}, 96, {8, 811, 40, 14}},
      {"all four stretch both ways",
       {8, 126, 188, 582},
       kL | kT | kR | kB,
       {204, 730},
       {304, 530},
       96,
       {8, 126, 288, 382}},
      {"top-bottom never below zero",
       {8, 126, 188, 582},
       kAnchorAll,
       {204, 730},
       {204, 100},
       96,
       {8, 126, 188, 0}},
      {"laid out for another size than the design",
       {100, 4, 95, 22},
       kT | kR,
       {300, 30},
       {310, 30},
       96,
       {110, 4, 95, 22}},
      // At 144 dpi each designed number is scaled on its own: margin 3 -> 5
      // (4.5 rounded away from zero), x 90 -> 135.
      {"scaled: stretch", {90, 4, 95, 22}, kL | kT | kR, {188, 30}, {300, 45}, 144, {135, 6, 160, 33}},
      {"scaled: right", {125, 4, 57, 10}, kT | kR, {188, 113}, {300, 170}, 144, {205, 6, 86, 15}},
      {"scaled: bottom", {8, 711, 40, 14}, kL | kB, {204, 730}, {306, 1095}, 144, {12, 1066, 60, 21}},
  };
  for (const AnchorCase& c : cases) {
    EXPECT_EQ(Anchored(c.rect, c.anchors, c.laid_out, c.parent, c.dpi), c.expected) << c.what;
  }
}

// 3 * 144 / 96 = 4.5 gives 5 and -3 gives -5; adding a half and rounding down would give -4 there.
TEST(AnchoredTest, ScalingRoundsHalfAwayFromZeroLikeTheSystem) {
  const struct {
    int design, dpi, expected;
  } cases[] = {{3, 144, 5},  {1, 144, 2}, {-3, 144, -5},  {7, 120, 9},
               {11, 96, 11}, {0, 192, 0}, {204, 192, 408}};
  for (const auto& c : cases) EXPECT_EQ(ScaleToDpi(c.design, c.dpi), c.expected) << c.design << "@" << c.dpi;
}

// The result is the smaller of two left edges, parent_width - left_from_right and neighbour_left -
// width: with the neighbour at 140, min(204 - 77, 140 - 33) = 107.
TEST(KeepClearLeftTest, GivesWayOnlyWhenTheNeighbourGrows) {
  const struct {
    const char* what;
    int left_from_right, parent_width, width, neighbour_left, expected;
  } cases[] = {
      {"room: keeps its distance from the right edge", 77, 204, 33, 160, 127},
      {"just touching: unchanged", 77, 204, 33, 160, 127},
      {"neighbour grown left: moves left to stay clear", 77, 204, 33, 140, 107},
      {"itself grown wider: moves left", 77, 204, 50, 160, 110},
      {"wider window: both move with the edge", 77, 304, 33, 260, 227},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(KeepClearLeft(c.left_from_right, c.parent_width, c.width, c.neighbour_left), c.expected)
        << c.what;
  }
}

// The first argument is the gap kept on the right: 204 - 4 - 40 = 160.
TEST(GrowLeftTest, KeepsTheRightEdgeWhileTheWidthChanges) {
  EXPECT_EQ(GrowLeft(4, 204, 711, 40, 14), (LayoutRect{160, 711, 40, 14}));
  EXPECT_EQ(GrowLeft(4, 204, 711, 60, 14), (LayoutRect{140, 711, 60, 14}));
  EXPECT_EQ(GrowLeft(4, 304, 711, 60, 14), (LayoutRect{240, 711, 60, 14}));
}

// The design is walked in order by both views: a parent must come before its
// children and every name must be one control's.
TEST(WindowDesignTest, ParentsComeFirstAndNamesAreUnique) {
  const WindowDesign& w = MainWindowDesign();
  std::set<std::string> seen;
  for (const ControlDesign& c : w.controls) {
    // Looked up before the control's own name goes in, so a control naming itself as its parent
    // fails too.
    EXPECT_TRUE(std::string(c.parent).empty() || seen.count(c.parent)) << c.name << " before " << c.parent;
    EXPECT_TRUE(seen.insert(c.name).second) << c.name << " twice";
  }
  EXPECT_EQ(&DesignOf(w, kKeepsClear), &DesignOf(w, "lbSelectedSort"));
  EXPECT_THROW(DesignOf(w, "noSuchControl"), std::out_of_range);
}

// A child docked or anchored inside a parent fits the parent's designed
// rectangle: a transcription slip shows as a control outside its panel.
TEST(WindowDesignTest, EveryFixedControlLiesInsideItsParent) {
  const WindowDesign& w = MainWindowDesign();
  for (const ControlDesign& c : w.controls) {
    if (c.auto_size) continue;
    // Rectangles are relative to the parent's corner, so its width and height are the bounds and
    // its x and y play no part.
    const LayoutSize parent = std::string(c.parent).empty() ? w.client
                                                            : LayoutSize{DesignOf(w, c.parent).rect.width,
                                                                         DesignOf(w, c.parent).rect.height};
    EXPECT_GE(c.rect.x, 0) << c.name;
    EXPECT_GE(c.rect.y, 0) << c.name;
    EXPECT_LE(c.rect.Right(), parent.width) << c.name;
    EXPECT_LE(c.rect.Bottom(), parent.height) << c.name;
  }
}

}  // namespace
}  // namespace tovane
