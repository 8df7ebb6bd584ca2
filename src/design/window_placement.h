#pragma once
// Where the main window goes at start: the placement stored in Config.ini,
// fitted to the screens this machine has now. A stored size larger than the
// screen (or absurd, as Width=100000) is cut to the screen's work area, never
// below the window's minimum; a window that would lie mostly off every screen
// (a monitor unplugged since, or a hand-edited Top=2147483647) moves onto the
// primary screen. All arithmetic is 64-bit, so no stored value overflows.
#include <vector>

namespace tovane {

struct PlacementRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool operator==(const PlacementRect&) const = default;
};

// `stored`: outer geometry as Config.ini holds it. `min_width`/`min_height`:
// the window's minimum outer size. `work_areas`: the screens' available areas
// (without task bars), the primary one first; none means nothing to fit to
// and gives the stored placement with only the minimum applied.
//
// The window stays where it was stored when at least half of it, and the top
// strip where its title bar is, lie on one screen; otherwise it is centred on
// the primary screen's work area (kept within it).
PlacementRect FitWindowPlacement(const PlacementRect& stored, int min_width, int min_height,
                                 const std::vector<PlacementRect>& work_areas);

}  // namespace tovane

namespace tovane {

// Where a secondary window (a storage info window) opens, all rectangles outer
// geometry: beside `owner` on its right where the work area has room for the
// whole window, else on its left, else centred over the owner; its top level
// with the owner's. Whatever the choice, the window ends up wholly inside
// `work_area` (the area of the screen that holds the owner): a window larger
// than the work area is cut to it, never below the minimum size, and then
// keeps its top-left corner on it.
PlacementRect PlaceBesideOwner(const PlacementRect& owner, int width, int height, int min_width,
                               int min_height, const PlacementRect& work_area);

// Several secondary windows opened beside the same owner would lie exactly
// on top of each other. `placed` (from PlaceBesideOwner) moves on by `step`
// pixels right and down for as long as one of the `open` windows (outer
// geometry) has its top-left corner less than `step` away from it in both
// directions; a step past the right or bottom edge of `work_area` starts
// again at its left or top edge, so the window stays wholly inside it. When
// every place tried is taken, the last one tried is used.
PlacementRect CascadeOverOpenWindows(const PlacementRect& placed, const std::vector<PlacementRect>& open,
                                     const PlacementRect& work_area, int step);

// How far each new storage info window steps right and down past an open one.
inline constexpr int kCascadeStep = 24;

// Where a new storage info window opens, in either view: beside `owner`
// (PlaceBesideOwner), then stepped past the storage windows `open` already
// (CascadeOverOpenWindows by kCascadeStep), wholly on `work_area`.
PlacementRect PlaceStorageWindow(const PlacementRect& owner, int width, int height, int min_width,
                                 int min_height, const std::vector<PlacementRect>& open,
                                 const PlacementRect& work_area);

}  // namespace tovane
