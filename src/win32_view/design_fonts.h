#pragma once
// What a Win32 window needs to draw the controls of its design: the design's
// fonts made at the window's DPI, and a label's style from its design.
#include <windows.h>

#include <memory>
#include <utility>
#include <vector>

#include "design/window_design.h"
#include "win32_view/label_control.h"
#include "win32_view/win32_util.h"

namespace tovane::win32 {

// The fonts of a design at one DPI, each made when first asked for and kept
// as long as this object. A window that moves to another DPI makes a new one
// and lets the old go only after every control has left its fonts.
class DesignFonts {
 public:
  explicit DesignFonts(int dpi) : dpi_(dpi) {}
  HFONT For(const DesignFont& font);

 private:
  int dpi_;
  std::vector<std::pair<DesignFont, std::unique_ptr<GdiObject<HFONT>>>> made_;
};

// DrawText's flags for a designed alignment.
UINT DrawTextAlign(TextAlign align);

// What a control shows behind it: its colour, or its parent's where it is
// transparent (the window's colour at the top).
COLORREF BackgroundOf(const WindowDesign& window, const ControlDesign& control);

// A label's colours and alignment as designed, in `font`.
LabelStyle DesignLabelStyle(const WindowDesign& window, const ControlDesign& control, HFONT font);

}  // namespace tovane::win32
