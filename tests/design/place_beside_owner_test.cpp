#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "design/window_placement.h"

namespace tovane {
namespace {

// A storage info window of 255 x 661 outer pixels (minimum 176 x 199) opening
// beside a main window of 220 x 769.
TEST(PlaceBesideOwnerTest, BesideTheOwnerWhereThereIsRoomAndAlwaysWhollyOnTheWorkArea) {
  struct Case {
    const char* name;
    PlacementRect owner;
    PlacementRect work_area;
    PlacementRect expected;
  } const cases[] = {
      {"room on the right", {100, 100, 220, 769}, {0, 0, 1920, 1040}, {320, 100, 255, 661}},
      {"no room on the right: on the left", {1700, 50, 220, 769}, {0, 0, 1920, 1040}, {1445, 50, 255, 661}},
      {"room on neither side: centred over the owner, top kept",
       {0, 0, 1900, 769},
       {0, 0, 1920, 1040},
       {822, 0, 255, 661}},
      {"owner low on the screen: raised to fit",
       {100, 900, 220, 769},
       {0, 0, 1920, 1040},
       {320, 379, 255, 661}},
      {"a work area lower than the window (scale factor 2): cut to it",
       {0, 0, 220, 510},
       {0, 0, 960, 510},
       {220, 0, 255, 510}},
      {"task bar at the top", {0, 0, 220, 769}, {0, 40, 1920, 1040}, {220, 40, 255, 661}},
      {"owner partly off the left edge", {-100, 10, 220, 769}, {0, 0, 1920, 1040}, {120, 10, 255, 661}},
      {"owner on a second screen at its right edge",
       {3000, 100, 220, 769},
       {1920, 0, 1280, 1024},
       {2745, 100, 255, 661}},
      {"work area smaller than the minimum: top-left corner on it",
       {0, 0, 220, 769},
       {0, 0, 100, 100},
       {0, 0, 176, 199}},
      {"owner at the far end of the coordinates",
       {INT_MAX - 300, INT_MAX - 300, 220, 769},
       {0, 0, 1920, 1040},
       {1665, 379, 255, 661}},
      {"owner at the near end of the coordinates",
       {INT_MIN, INT_MIN, 220, 769},
       {0, 0, 1920, 1040},
       {0, 0, 255, 661}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PlacementRect r = PlaceBesideOwner(c.owner, 255, 661, 176, 199, c.work_area);
    EXPECT_EQ(r.left, c.expected.left);
    EXPECT_EQ(r.top, c.expected.top);
    EXPECT_EQ(r.width, c.expected.width);
    EXPECT_EQ(r.height, c.expected.height);
  }
}

// Storage windows of 255 x 661 opened one after the other beside the same
// owner: each new one steps 24 pixels right and down past those open, and
// stays wholly on the work area.
TEST(PlaceBesideOwnerTest, EachNewWindowCascadesOverTheOpenOnesWhollyOnTheWorkArea) {
  const PlacementRect area{0, 0, 1920, 1040};
  const PlacementRect first{320, 100, 255, 661};
  struct Case {
    const char* name;
    PlacementRect placed;
    std::vector<PlacementRect> open;
    PlacementRect expected;
  } const cases[] = {
      {"none open", first, {}, first},
      {"one open elsewhere", first, {{900, 100, 255, 661}}, first},
      {"one open on the spot", first, {first}, {344, 124, 255, 661}},
      {"one open moved a little by hand", first, {{330, 95, 255, 661}}, {344, 124, 255, 661}},
      {"two open in cascade, in either order", first, {{344, 124, 255, 661}, first}, {368, 148, 255, 661}},
      {"a gap in the cascade is filled", first, {first, {368, 148, 255, 661}}, {344, 124, 255, 661}},
      {"at the bottom: back to the top", {320, 379, 255, 661}, {{320, 379, 255, 661}}, {344, 0, 255, 661}},
      {"at the right edge: back to the left",
       {1665, 100, 255, 661},
       {{1665, 100, 255, 661}},
       {0, 124, 255, 661}},
      {"as large as the work area: the same place",
       {0, 0, 1920, 1040},
       {{0, 0, 1920, 1040}},
       {0, 0, 1920, 1040}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PlacementRect r = CascadeOverOpenWindows(c.placed, c.open, area, 24);
    EXPECT_EQ(r, c.expected);
  }
  // Twenty windows opened one by one: no two on the same spot, all on the
  // work area.
  std::vector<PlacementRect> open;
  for (int i = 0; i < 20; ++i) {
    const PlacementRect r = CascadeOverOpenWindows(first, open, area, 24);
    EXPECT_GE(r.left, area.left);
    EXPECT_GE(r.top, area.top);
    EXPECT_LE(r.left + r.width, area.left + area.width);
    EXPECT_LE(r.top + r.height, area.top + area.height);
    for (const PlacementRect& o : open) EXPECT_FALSE(o.left == r.left && o.top == r.top) << i;
    open.push_back(r);
  }
}

// What both views call: the place beside the owner, then the cascade past
// the windows open, the last of which may be cut to a small work area.
TEST(PlaceBesideOwnerTest, AStorageWindowOpensBesideItsOwnerPastTheOpenOnes) {
  const PlacementRect owner{100, 100, 220, 769};
  const PlacementRect area{0, 0, 1920, 1040};
  std::vector<PlacementRect> open;
  const PlacementRect expected[] = {{320, 100, 255, 661}, {344, 124, 255, 661}, {368, 148, 255, 661}};
  for (const PlacementRect& e : expected) {
    const PlacementRect r = PlaceStorageWindow(owner, 255, 661, 176, 199, open, area);
    EXPECT_EQ(r, e);
    open.push_back(r);
  }
  // A work area with room on neither side and hardly below: centred over the
  // owner and raised to fit, the next one's step wraps back to the top.
  const PlacementRect small{0, 0, 480, 700};
  const PlacementRect first = PlaceStorageWindow(owner, 255, 661, 176, 199, {}, small);
  EXPECT_EQ(first, (PlacementRect{83, 39, 255, 661}));
  EXPECT_EQ(PlaceStorageWindow(owner, 255, 661, 176, 199, {first}, small), (PlacementRect{107, 0, 255, 661}));
}

}  // namespace
}  // namespace tovane
