#pragma once
// A copy of a window's design with one label more, for the tests that show a
// window takes what its design adds with no view file touched: a caption, a
// hint, colours and a font of its own, anchored to the top and right edges
// so that it moves when the window is made wider. (Not to the bottom: the
// settings window grows and shrinks by itself as its checks wrap.)
#include <memory>
#include <vector>

#include "design/window_design.h"

namespace tovane::app::test {

inline constexpr ControlDesign kExtraLabel{"lbAddedForTest",
                                           ControlKind::kLabel,
                                           "",
                                           {8, 4, 120, 18},
                                           kAnchorTop | kAnchorRight,
                                           Dock::kNone,
                                           DesignFont{"Arial", 13, true, false},
                                           kDesignMaroon,
                                           kDesignYellow,
                                           TextAlign::kCentre,
                                           false,
                                           "Added",
                                           "A label only its design knows"};

// Owns the controls the copy's span points into; never moved once made.
struct DesignWithExtraLabel {
  explicit DesignWithExtraLabel(const WindowDesign& original)
      : controls(original.controls.begin(), original.controls.end()), window(original) {
    controls.push_back(kExtraLabel);
    window.controls = controls;
  }
  DesignWithExtraLabel(const DesignWithExtraLabel&) = delete;
  DesignWithExtraLabel& operator=(const DesignWithExtraLabel&) = delete;

  std::vector<ControlDesign> controls;
  WindowDesign window;
};

}  // namespace tovane::app::test
