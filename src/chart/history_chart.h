#pragma once
// The history's bar chart as geometry: a list of rectangles, lines and texts
// in design pixels (96 dpi) that the Qt view, the Win32 view and the SVG
// writer paint as they are, each in its own way, so that the three show the
// same chart. Nothing here knows a toolkit or a font: text widths are
// estimated from the font size, generously, so that labels keep their room.
//
// What the chart shows, for the periods of a HistoryTable:
//  - one bar per period, stacked by format: the six formats with the most
//    printed copies over the range in colours of their own (largest at the
//    bottom), the rest together as "other" on top; the printed total above
//    each bar where it fits at a legible size (kMinTotalFont), else left out
//    rather than shrunk past reading;
//  - a format keeps its colour from month to month and as totals move: the
//    colour comes from its name (FormatColourIndex), not from its rank;
//  - a period of which no day is known (every day after today, or failed)
//    has no bar and no total: nothing is known of it, which is not 0;
//  - a week the range cuts (at a month's edges) names the days it holds:
//    "W49 (2-7)";
//  - a value axis from 0 with round ticks (1, 2 or 5 times a power of ten)
//    and light grid lines; the periods' labels under the bars;
//  - a legend under the chart: the formats' colours, "other", and the marks
//    below when the chart has them;
//  - a period with days from reports drawn with a dashed outline (ordered
//    unknown), one with days whose prints come from the print log (their
//    order folders gone) with a wider blue dashed outline, a period with
//    days that could not be read with a red cross under its bar and a red
//    outline: its figures are incomplete.
// An empty range shows the axes and a line saying there is nothing to show.
#include <cstdint>
#include <string>
#include <vector>

#include "orders/history_periods.h"

namespace tovane {

struct ChartColor {
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
  bool operator==(const ChartColor&) const = default;
};

enum class TextAnchor { kStart, kMiddle, kEnd };

struct ChartShape {
  enum class Kind { kRect, kLine, kText };
  Kind kind = Kind::kRect;
  // kRect: left, top, width, height; kLine: from (x, y) to (x2, y2); kText:
  // the anchor point on the text's baseline.
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  int x2 = 0;
  int y2 = 0;
  ChartColor fill;     // kRect's inside
  bool filled = true;  // kRect: false draws the outline only
  ChartColor stroke;   // kRect's outline (when outlined), kLine's colour, kText's colour
  bool outlined = false;
  bool dashed = false;  // kRect's outline, kLine
  int stroke_width = 1;
  std::string text;  // kText, UTF-8
  int font_size = 11;  // kText, design pixels
  bool bold = false;
  TextAnchor anchor = TextAnchor::kStart;
  bool operator==(const ChartShape&) const = default;
};

// One bar as the chart placed it, for tests and for the views' hit tests.
struct ChartBar {
  std::string label;     // the period's label
  int left = 0;          // the bar's rectangle
  int top = 0;           // the top of the stack (the bottom when empty)
  int width = 0;
  int bottom = 0;        // the axis
  int64_t total = 0;     // the printed total written above it
  bool from_report = false;
  bool from_log = false;
  bool failed = false;
  bool known = true;  // false: no day of it read (after today, or failed); no bar, no total
};

struct HistoryChart {
  int width = 0;
  int height = 0;
  std::vector<ChartShape> shapes;  // painted in this order
  std::vector<ChartBar> bars;
  std::vector<int64_t> ticks;            // the value axis's tick values, from 0 up
  std::vector<std::string> stacked;      // the formats with colours of their own, bottom first
  bool has_other = false;                // whether any bar has an "other" part
};

inline constexpr int kChartFormatColours = 6;
// The colours formats take them from, by name (more than the six shown, so
// that two formats seldom want the same one).
inline constexpr int kChartPaletteSize = 9;
// The smallest font a bar's total is written in; a total that does not fit
// its slot at this size is left out.
inline constexpr int kMinTotalFont = 8;

// The palette index of each of `formats` (the coloured ones, largest
// first): the index their name's stable hash (without regard to case, as
// formats merge) gives, or, when a larger format took it, the next free one.
std::vector<int> FormatColourIndex(const std::vector<std::string>& formats);
// The palette's colour at `index`.
ChartColor PaletteColour(int index);

// The chart of `history` in a `width` x `height` design-pixel canvas.
HistoryChart LayOutHistoryChart(const HistoryTable& history, HistoryGrouping grouping, int width, int height);

// The round ticks of a value axis from 0 up to at least `max` (at least one
// step above 0): about five steps of 1, 2 or 5 times a power of ten.
std::vector<int64_t> RoundTicks(int64_t max);

// The estimated width of `text` in design pixels at `font_size`.
int EstimatedTextWidth(const std::string& text, int font_size);

}  // namespace tovane
