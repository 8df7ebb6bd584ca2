// Where the window goes for the placements Config.ini may hold, hostile ones
// included, on one or two screens.
#include "design/window_placement.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace tovane {
namespace {

// A 1920x1040 work area (a 40-pixel task bar below), and a second screen of
// 1280x1024 to its right.
const PlacementRect kPrimary{0, 0, 1920, 1040};
// Starts where the primary ends, at x = 1920, so a stored left of 2000 lies on this screen and on
// no screen once it is unplugged.
const PlacementRect kRight{1920, 0, 1280, 1024};
constexpr int kMinW = 220;
constexpr int kMinH = 200;

// Each row gives a stored rectangle, the screens present and the rectangle the fit must return.
// Centring shows in the expected numbers: for a 220x769 window on the primary, (1920 - 220) / 2 =
// 850 and (1040 - 769) / 2 = 135, the half pixel dropped.
TEST(WindowPlacement, FitsStoredPlacementsToTheScreens) {
  struct Case {
    const char* name;
    PlacementRect stored;
    // An empty list means no screen is known: the position is then kept and only the size is
    // raised to the minimum.
    std::vector<PlacementRect> screens;
    PlacementRect expected;
  } cases[] = {
      {"designed place stays", {0, 0, 220, 769}, {kPrimary}, {0, 0, 220, 769}},
      {"a place on the second screen stays", {2000, 100, 300, 900}, {kPrimary, kRight}, {2000, 100, 300, 900}},
      {"below the minimum grows to it", {10, 10, 100, 50}, {kPrimary}, {10, 10, kMinW, kMinH}},
      {"huge size is cut to the screen", {0, 0, 100000, 100000}, {kPrimary}, {0, 0, 1920, 1040}},
      {"huge size on the second screen is cut to it", {1920, 0, 100000, 100000}, {kPrimary, kRight},
       {1920, 0, 1280, 1024}},
      {"far off every screen comes back centred", {5000, 5000, 220, 769}, {kPrimary}, {850, 135, 220, 769}},
      {"the screen unplugged since", {2000, 100, 220, 769}, {kPrimary}, {850, 135, 220, 769}},
      {"top at the integer limit does not overflow", {0, INT_MAX, 220, 769}, {kPrimary}, {850, 135, 220, 769}},
      {"negative limits too", {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {kPrimary}, {0, 0, 1920, 1040}},
      {"caption above the screen moves it", {100, -700, 220, 769}, {kPrimary}, {850, 135, 220, 769}},
      {"no screens known: only the minimum", {5000, 5000, 10, 10}, {}, {5000, 5000, kMinW, kMinH}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PlacementRect got = FitWindowPlacement(c.stored, kMinW, kMinH, c.screens);
    // The four fields are checked separately and without stopping, so a failing row shows every
    // field that is off.
    EXPECT_EQ(got.left, c.expected.left);
    EXPECT_EQ(got.top, c.expected.top);
    EXPECT_EQ(got.width, c.expected.width);
    EXPECT_EQ(got.height, c.expected.height);
  }
}

}  // namespace
}  // namespace tovane
