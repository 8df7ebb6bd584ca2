#pragma once
// What a Qt window needs to build itself from its design
// (design/window_design.h): the design's fonts, alignments, panels and
// labels as widgets, and the window's own size, font and colour.
#include <QFont>
#include <QFrame>
#include <QRect>
#include <QWidget>

#include "app/text_label.h"
#include "design/window_design.h"

namespace tovane::app {

// Outer size of a sizeable window around the client area, as the stored
// placement counts it. Kept constant rather than asked of the window manager
// so that a size saved at exit comes back unchanged at the next start on any
// platform (the offscreen platform has no frame at all).
inline constexpr int kFrameWidth = 16;
inline constexpr int kFrameHeight = 39;

QFont PixelFont(const DesignFont& font);
bool SameFont(const DesignFont& a, const DesignFont& b);
Qt::Alignment AlignmentOf(TextAlign align);
inline QRect RectOf(const LayoutRect& r) { return QRect(r.x, r.y, r.width, r.height); }

QFrame* MakePanel(QWidget* parent, bool raised, uint32_t colour);
// A label in the design's colours and alignment (its font is the caller's:
// the window's, unless the design gives it another).
TextLabel* MakeLabel(QWidget* parent, const ControlDesign& design);

// The window's title, designed size, least size, font and colour.
void ApplyWindowDesign(QWidget* window, const WindowDesign& design);

}  // namespace tovane::app
