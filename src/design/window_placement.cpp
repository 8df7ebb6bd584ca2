#include "design/window_placement.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace tovane {

namespace {

int64_t Overlap(int64_t a0, int64_t a1, int64_t b0, int64_t b1) {
  return std::max<int64_t>(0, std::min(a1, b1) - std::max(a0, b0));
}

int64_t OverlapArea(const PlacementRect& r, const PlacementRect& screen) {
  const int64_t w =
      Overlap(r.left, int64_t{r.left} + r.width, screen.left, int64_t{screen.left} + screen.width);
  const int64_t h =
      Overlap(r.top, int64_t{r.top} + r.height, screen.top, int64_t{screen.top} + screen.height);
  return w * h;
}

// The caption strip: the top 30 pixels of the outer frame, where the operator
// grabs the window to move it.
constexpr int kCaptionStrip = 30;

}  // namespace

PlacementRect FitWindowPlacement(const PlacementRect& stored, int min_width, int min_height,
                                 const std::vector<PlacementRect>& work_areas) {
  PlacementRect r = stored;
  r.width = std::max(r.width, min_width);
  r.height = std::max(r.height, min_height);
  if (work_areas.empty()) return r;

  // The screen holding most of the window decides its largest size; a window
  // on no screen is measured against the primary one.
  const PlacementRect* home = &work_areas.front();
  int64_t best = 0;
  for (const PlacementRect& screen : work_areas) {
    const int64_t area = OverlapArea(r, screen);
    if (area > best) {
      best = area;
      home = &screen;
    }
  }
  r.width = std::clamp(r.width, std::min(min_width, home->width), std::max(home->width, min_width));
  r.height = std::clamp(r.height, std::min(min_height, home->height), std::max(home->height, min_height));

  const int64_t whole = int64_t{r.width} * r.height;
  const PlacementRect caption{r.left, r.top, r.width, std::min(kCaptionStrip, r.height)};
  bool visible = false;
  for (const PlacementRect& screen : work_areas) {
    if (2 * OverlapArea(r, screen) >= whole && OverlapArea(caption, screen) > 0) visible = true;
  }
  if (visible) return r;

  // Off every screen: centred on the primary screen, within its work area.
  const PlacementRect& primary = work_areas.front();
  r.width = std::min(r.width, std::max(primary.width, min_width));
  r.height = std::min(r.height, std::max(primary.height, min_height));
  r.left =
      static_cast<int>(int64_t{primary.left} + std::max<int64_t>(0, (int64_t{primary.width} - r.width) / 2));
  r.top =
      static_cast<int>(int64_t{primary.top} + std::max<int64_t>(0, (int64_t{primary.height} - r.height) / 2));
  return r;
}

}  // namespace tovane

namespace tovane {

PlacementRect PlaceBesideOwner(const PlacementRect& owner, int width, int height, int min_width,
                               int min_height, const PlacementRect& work_area) {
  const int64_t area_left = work_area.left;
  const int64_t area_top = work_area.top;
  const int64_t area_right = area_left + std::max(0, work_area.width);
  const int64_t area_bottom = area_top + std::max(0, work_area.height);
  const int64_t w = std::max<int64_t>(min_width, std::min<int64_t>(width, area_right - area_left));
  const int64_t h = std::max<int64_t>(min_height, std::min<int64_t>(height, area_bottom - area_top));
  const int64_t owner_left = owner.left;
  const int64_t owner_right = owner_left + owner.width;

  int64_t left;
  if (owner_right + w <= area_right && owner_right >= area_left) {
    left = owner_right;
  } else if (owner_left - w >= area_left && owner_left <= area_right) {
    left = owner_left - w;
  } else {
    left = owner_left + (int64_t{owner.width} - w) / 2;
  }
  int64_t top = owner.top;
  // Inside the work area; when it is smaller than the minimum size, the
  // top-left corner (the caption) is what stays on it.
  left = std::max(area_left, std::min(left, area_right - w));
  top = std::max(area_top, std::min(top, area_bottom - h));
  return {static_cast<int>(left), static_cast<int>(top), static_cast<int>(w), static_cast<int>(h)};
}

PlacementRect CascadeOverOpenWindows(const PlacementRect& placed, const std::vector<PlacementRect>& open,
                                     const PlacementRect& work_area, int step) {
  const auto taken = [&](int64_t left, int64_t top) {
    for (const PlacementRect& w : open) {
      if (std::abs(left - w.left) < step && std::abs(top - w.top) < step) return true;
    }
    return false;
  };
  const int64_t area_right = int64_t{work_area.left} + std::max(0, work_area.width);
  const int64_t area_bottom = int64_t{work_area.top} + std::max(0, work_area.height);
  int64_t left = placed.left;
  int64_t top = placed.top;
  // One open window can take only one place of a diagonal, so one of
  // open.size() + 1 places is free unless the wrapping comes back.
  for (size_t tried = 0; tried <= open.size() && taken(left, top); ++tried) {
    left += step;
    top += step;
    if (left + placed.width > area_right) left = work_area.left;
    if (top + placed.height > area_bottom) top = work_area.top;
  }
  return {static_cast<int>(left), static_cast<int>(top), placed.width, placed.height};
}

PlacementRect PlaceStorageWindow(const PlacementRect& owner, int width, int height, int min_width,
                                 int min_height, const std::vector<PlacementRect>& open,
                                 const PlacementRect& work_area) {
  const PlacementRect beside = PlaceBesideOwner(owner, width, height, min_width, min_height, work_area);
  return CascadeOverOpenWindows(beside, open, work_area, kCascadeStep);
}

}  // namespace tovane
