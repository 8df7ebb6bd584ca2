/*
 * Resolves a design's fonts, colours and alignments into the GDI handles, DrawText flags and label
 * styles that a window's controls are drawn with.
 */
#include "win32_view/design_fonts.h"

#include <string_view>

namespace tovane::win32 {

HFONT DesignFonts::For(const DesignFont& font) {
  // The family is compared as text, so equal designs share one font wherever their name is stored.
  // A handle stays valid as long as this object, since nothing is taken off the list.
  for (const auto& [design, made] : made_) {
    if (std::string_view(design.family) == font.family && design.pixels == font.pixels &&
        design.bold == font.bold && design.underline == font.underline) {
      return *made;
    }
  }
  const Dpi scale{dpi_};
  auto made = std::make_unique<GdiObject<HFONT>>(
      MakeFont(Wide(font.family).c_str(), scale(font.pixels), font.bold, font.underline));
  const HFONT handle = *made;
  made_.emplace_back(font, std::move(made));
  return handle;
}

UINT DrawTextAlign(TextAlign align) {
  switch (align) {
    case TextAlign::kLeftCentre:
      return DT_LEFT | DT_VCENTER;
    case TextAlign::kLeftTop:
      return DT_LEFT | DT_TOP;
    case TextAlign::kCentre:
      return DT_CENTER | DT_VCENTER;
    case TextAlign::kRightCentre:
      break;
  }
  return DT_RIGHT | DT_VCENTER;
}

COLORREF BackgroundOf(const WindowDesign& window, const ControlDesign& control) {
  // Climbs from parent to parent: a transparent label on a transparent top-level panel ends at the
  // window's colour.
  if (control.background != kTransparent) return static_cast<COLORREF>(control.background);
  if (*control.parent == '\0') return window.colour;
  return BackgroundOf(window, DesignOf(window, control.parent));
}

LabelStyle DesignLabelStyle(const WindowDesign& window, const ControlDesign& control, HFONT font) {
  LabelStyle style;
  style.font = font;
  style.text = control.text_colour;
  style.background = BackgroundOf(window, control);
  style.align = DrawTextAlign(control.align);
  return style;
}

}  // namespace tovane::win32
