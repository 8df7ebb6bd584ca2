/*
 * Works out where an anchored control goes once its parent has a new size. Only designed numbers
 * are scaled by dpi; the parent's size, and what the two leftward helpers take, is used as it
 * comes.
 */
#include "design/anchor_layout.h"

#include <algorithm>
#include <cstdint>

namespace tovane {

int ScaleToDpi(int design, int dpi) {
  if (dpi == 96) return design;
  // Rounded half away from zero, as the system's MulDiv does.
  const int64_t product = static_cast<int64_t>(design) * dpi;
  // Half the divisor, applied with the product's sign because integer division truncates towards
  // zero: 3 at 120 dpi is (360 + 48) / 96 = 4, and -3 gives -4.
  const int64_t half = 48;
  return static_cast<int>(product >= 0 ? (product + half) / 96 : (product - half) / 96);
}

LayoutRect Anchored(const LayoutRect& rect, unsigned anchors, LayoutSize laid_out, LayoutSize parent,
                    int dpi) {
  const auto s = [dpi](int v) { return ScaleToDpi(v, dpi); };
  LayoutRect out{s(rect.x), s(rect.y), s(rect.width), s(rect.height)};
  const int right_margin = s(laid_out.width - rect.Right());
  const int bottom_margin = s(laid_out.height - rect.Bottom());
  if ((anchors & kAnchorRight) && (anchors & kAnchorLeft)) {
    out.width = std::max(0, parent.width - right_margin - out.x);
  } else if (anchors & kAnchorRight) {
    out.x = parent.width - right_margin - out.width;
  }
  if ((anchors & kAnchorBottom) && (anchors & kAnchorTop)) {
    out.height = std::max(0, parent.height - bottom_margin - out.y);
  } else if (anchors & kAnchorBottom) {
    out.y = parent.height - bottom_margin - out.height;
  }
  return out;
}

// The smaller limit wins: in a 204 wide parent, 77 from the right, width 40 and a neighbour at 160
// give min(127, 120) = 120.
int KeepClearLeft(int left_from_right, int parent_width, int width, int neighbour_left) {
  return std::min(parent_width - left_from_right, neighbour_left - width);
}

LayoutRect GrowLeft(int right_margin, int parent_width, int y, int width, int height) {
  return LayoutRect{parent_width - right_margin - width, y, width, height};
}

}  // namespace tovane
