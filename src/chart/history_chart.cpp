#include "chart/history_chart.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numeric>

#include "common/name_case.h"
#include "common/numbers.h"

namespace tovane {

namespace {

// The formats' colours, then "other": distinct for the colour-blind as far
// as so many colours can be, and readable under black text.
constexpr ChartColor kFormatColours[kChartPaletteSize] = {
    {78, 121, 167}, {242, 142, 43}, {89, 161, 79},  {225, 87, 89},  {176, 122, 161},
    {237, 201, 72}, {118, 183, 178}, {255, 157, 167}, {156, 117, 95}};
constexpr ChartColor kOtherColour{186, 176, 172};
constexpr ChartColor kInk{32, 32, 32};
constexpr ChartColor kAxis{96, 96, 96};
constexpr ChartColor kGrid{224, 224, 224};
constexpr ChartColor kFailedColour{200, 0, 0};
constexpr ChartColor kLogColour{0, 90, 200};  // days whose prints only the print log still records
constexpr ChartColor kBackground{255, 255, 255};

constexpr int kTickFont = 10;
constexpr int kLabelFont = 10;
constexpr int kTotalFont = 10;
constexpr int kLegendFont = 11;
constexpr int kLegendRow = 18;
constexpr int kSwatch = 12;
constexpr int kMargin = 12;

ChartShape Rect(int x, int y, int width, int height, ChartColor fill) {
  ChartShape shape;
  shape.kind = ChartShape::Kind::kRect;
  shape.x = x;
  shape.y = y;
  shape.width = width;
  shape.height = height;
  shape.fill = fill;
  return shape;
}

ChartShape Outline(int x, int y, int width, int height, ChartColor stroke, bool dashed) {
  ChartShape shape = Rect(x, y, width, height, kBackground);
  shape.filled = false;
  shape.outlined = true;
  shape.stroke = stroke;
  shape.dashed = dashed;
  return shape;
}

ChartShape Line(int x, int y, int x2, int y2, ChartColor stroke) {
  ChartShape shape;
  shape.kind = ChartShape::Kind::kLine;
  shape.x = x;
  shape.y = y;
  shape.x2 = x2;
  shape.y2 = y2;
  shape.stroke = stroke;
  return shape;
}

ChartShape Text(int x, int y, std::string text, int font_size, TextAnchor anchor, ChartColor colour = kInk) {
  ChartShape shape;
  shape.kind = ChartShape::Kind::kText;
  shape.x = x;
  shape.y = y;
  shape.text = std::move(text);
  shape.font_size = font_size;
  shape.anchor = anchor;
  shape.stroke = colour;
  return shape;
}

// The text under a bar: short, since a month has 31 of them. A week the
// range cuts says which of its days it holds: "W05 (29-31)".
std::string ShortLabel(const PeriodFigures& period, HistoryGrouping grouping) {
  switch (grouping) {
    case HistoryGrouping::kDay:
      return std::to_string(period.first.day);
    case HistoryGrouping::kWeek:
      if (period.days < 7)
        return period.label.substr(5) + " (" + std::to_string(period.first.day) +
               (period.days > 1 ? "-" + std::to_string(period.last.day) : std::string()) + ")";
      return period.label.substr(5);  // "W05"
    case HistoryGrouping::kMonth:
      return period.label;
  }
  return period.label;
}

struct LegendItem {
  std::string text;
  ChartShape swatch;  // placed at 0,0; moved when laid out
};

}  // namespace

std::vector<int> FormatColourIndex(const std::vector<std::string>& formats) {
  std::vector<int> index;
  std::vector<bool> taken(kChartPaletteSize, false);
  for (const std::string& name : formats) {
    // FNV-1a over the name's letters folded to lower case: the same on every
    // machine and in every run.
    uint32_t hash = 2166136261u;
    for (const char c : name) {
      hash ^= static_cast<uint8_t>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
      hash *= 16777619u;
    }
    int at = static_cast<int>(hash % kChartPaletteSize);
    for (int tried = 0; tried < kChartPaletteSize && taken[static_cast<size_t>(at)]; ++tried)
      at = (at + 1) % kChartPaletteSize;
    taken[static_cast<size_t>(at)] = true;
    index.push_back(at);
  }
  return index;
}

ChartColor PaletteColour(int index) { return kFormatColours[static_cast<size_t>(index) % kChartPaletteSize]; }

int EstimatedTextWidth(const std::string& text, int font_size) {
  size_t units = 0;
  for (size_t pos = 0; pos < text.size();) {
    NextNameUnit(text, pos);
    ++units;
  }
  // About 0.6 em per character in the sans-serif fonts the views use; a
  // little more, so that an estimate never comes out short of the real text.
  return static_cast<int>((static_cast<int64_t>(units) * font_size * 62 + 99) / 100);
}

std::vector<int64_t> RoundTicks(int64_t max) {
  const uint64_t top = max < 1 ? 1 : static_cast<uint64_t>(max);
  // The smallest step of 1, 2 or 5 times a power of ten that reaches `top`
  // in at most five steps. In unsigned 64 bits, which hold every step and
  // the last tick for any signed 64-bit maximum.
  const uint64_t wanted = (top + 4) / 5;
  uint64_t step = 0;
  for (uint64_t power = 1;; power *= 10) {
    for (const uint64_t times : {1u, 2u, 5u}) {
      if (power * times >= wanted) {
        step = power * times;
        break;
      }
    }
    if (step != 0 || power > UINT64_MAX / 100) break;
  }
  if (step == 0) step = wanted;
  std::vector<int64_t> ticks;
  const uint64_t steps = (top + step - 1) / step;
  for (uint64_t i = 0; i <= steps; ++i) {
    const uint64_t value = i * step;
    // The last tick may lie above what a signed count can hold; the axis
    // then ends at the largest value it can name.
    ticks.push_back(value > static_cast<uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(value));
  }
  return ticks;
}

HistoryChart LayOutHistoryChart(const HistoryTable& history, HistoryGrouping grouping, int width, int height) {
  HistoryChart chart;
  chart.width = width;
  chart.height = height;
  chart.shapes.push_back(Rect(0, 0, width, height, kBackground));

  // The six largest formats over the range (ties: the earlier first).
  const size_t format_count = history.formats.size();
  std::vector<int64_t> format_totals(format_count, 0);
  for (const PeriodFigures& period : history.periods) {
    for (const FormatFigures& format : period.formats) {
      const auto at = std::find(history.formats.begin(), history.formats.end(), format.name);
      if (at != history.formats.end()) format_totals[static_cast<size_t>(at - history.formats.begin())] += format.printed;
    }
  }
  std::vector<size_t> order(format_count);
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return format_totals[a] > format_totals[b]; });
  const size_t coloured = std::min<size_t>(format_count, kChartFormatColours);
  for (size_t i = 0; i < coloured; ++i) chart.stacked.push_back(history.formats[order[i]]);
  const std::vector<int> colour_of = FormatColourIndex(chart.stacked);
  auto colour = [&](size_t part) { return PaletteColour(colour_of[part]); };

  // Each bar's parts, bottom first: the coloured formats, then "other" (the
  // rest of the total, so that the stack reaches exactly the printed total
  // written above it).
  struct Stack {
    std::vector<int64_t> parts;  // coloured formats, then other
  };
  std::vector<Stack> stacks;
  int64_t max_total = 0;
  bool any_report = false;
  bool any_log = false;
  bool any_failed = false;
  for (const PeriodFigures& period : history.periods) {
    Stack stack;
    stack.parts.assign(coloured + 1, 0);
    int64_t in_colour = 0;
    for (const FormatFigures& format : period.formats) {
      const auto at = std::find(chart.stacked.begin(), chart.stacked.end(), format.name);
      if (at != chart.stacked.end()) {
        stack.parts[static_cast<size_t>(at - chart.stacked.begin())] += std::max<int64_t>(0, format.printed);
        in_colour += std::max<int64_t>(0, format.printed);
      }
    }
    stack.parts[coloured] = std::max<int64_t>(0, period.printed - in_colour);
    if (stack.parts[coloured] > 0) chart.has_other = true;
    max_total = std::max(max_total, period.printed);
    any_report = any_report || period.report_days > 0;
    any_log = any_log || period.log_days > 0;
    any_failed = any_failed || period.failed_days > 0;
    stacks.push_back(std::move(stack));
  }

  // The legend, laid out first: its rows decide how much room is left.
  std::vector<LegendItem> legend;
  for (size_t i = 0; i < coloured; ++i)
    legend.push_back({chart.stacked[i], Rect(0, 0, kSwatch, kSwatch, colour(i))});
  if (chart.has_other) legend.push_back({"other", Rect(0, 0, kSwatch, kSwatch, kOtherColour)});
  if (any_report) legend.push_back({"from a day's report (ordered unknown)", Outline(0, 0, kSwatch, kSwatch, kInk, true)});
  if (any_log) {
    ChartShape swatch = Outline(0, 0, kSwatch, kSwatch, kLogColour, true);
    swatch.stroke_width = 2;
    legend.push_back({"from the print log (orders gone, ordered unknown)", swatch});
  }
  if (any_failed) legend.push_back({"days that could not be read", Outline(0, 0, kSwatch, kSwatch, kFailedColour, false)});
  std::vector<std::pair<int, int>> legend_at;  // each item's swatch position, relative to the legend's top
  {
    int x = kMargin;
    int row = 0;
    for (const LegendItem& item : legend) {
      const int item_width = kSwatch + 6 + EstimatedTextWidth(item.text, kLegendFont) + 16;
      if (x > kMargin && x + item_width > width - kMargin) {
        x = kMargin;
        ++row;
      }
      legend_at.emplace_back(x, row * kLegendRow);
      x += item_width;
    }
  }
  const int legend_rows = legend.empty() ? 0 : legend_at.back().second / kLegendRow + 1;

  chart.ticks = RoundTicks(max_total);
  int tick_label_width = 0;
  for (const int64_t tick : chart.ticks)
    tick_label_width = std::max(tick_label_width, EstimatedTextWidth(std::to_string(tick), kTickFont));
  const int plot_left = std::max(32, kMargin + tick_label_width + 6);
  const int plot_right = std::max(plot_left + 1, width - kMargin);
  const int plot_top = 24;  // room for the totals above the tallest bar
  const int label_band = 18;
  const int legend_top = height - kMargin - legend_rows * kLegendRow + 3;
  const int axis_y = std::max(plot_top + 1, legend_top - label_band - 6);
  const int plot_height = axis_y - plot_top;
  const uint64_t axis_max = static_cast<uint64_t>(chart.ticks.back());

  // A value's height above the axis, rounded; a stack's parts are placed at
  // their running sums so that they meet without gaps and end exactly at the
  // total's height.
  auto rise = [&](uint64_t value) {
    return static_cast<int>(std::llround(static_cast<long double>(plot_height) * static_cast<long double>(value) /
                                         static_cast<long double>(axis_max)));
  };

  for (const int64_t tick : chart.ticks) {
    const int y = axis_y - rise(static_cast<uint64_t>(tick));
    if (tick > 0) chart.shapes.push_back(Line(plot_left, y, plot_right, y, kGrid));
    chart.shapes.push_back(Text(plot_left - 6, y + kTickFont / 3, std::to_string(tick), kTickFont, TextAnchor::kEnd));
  }

  const int n = static_cast<int>(history.periods.size());
  if (n == 0) {
    chart.shapes.push_back(Text((plot_left + plot_right) / 2, plot_top + plot_height / 2, "No days in this range",
                                kLegendFont, TextAnchor::kMiddle, kAxis));
  }
  const double slot = n > 0 ? static_cast<double>(plot_right - plot_left) / n : 0;
  const int bar_width = std::max(1, static_cast<int>(slot * 0.7));
  // Labels thin out when they would run into each other.
  int widest_label = 0;
  for (const PeriodFigures& period : history.periods)
    widest_label = std::max(widest_label, EstimatedTextWidth(ShortLabel(period, grouping), kLabelFont));
  const int label_every = slot > 0 ? std::max(1, static_cast<int>(std::ceil((widest_label + 4) / slot))) : 1;

  for (int i = 0; i < n; ++i) {
    const PeriodFigures& period = history.periods[static_cast<size_t>(i)];
    const Stack& stack = stacks[static_cast<size_t>(i)];
    const int slot_left = plot_left + static_cast<int>(slot * i);
    const int center = plot_left + static_cast<int>(slot * i + slot / 2);
    const int left = center - bar_width / 2;

    ChartBar bar;
    bar.label = period.label;
    bar.left = left;
    bar.width = bar_width;
    bar.bottom = axis_y;
    bar.total = period.printed;
    bar.from_report = period.report_days > 0;
    bar.from_log = period.log_days > 0;
    bar.failed = period.failed_days > 0;
    bar.known = period.Known();

    uint64_t running = 0;
    int below = axis_y;
    for (size_t p = 0; p < stack.parts.size(); ++p) {
      if (stack.parts[p] == 0) continue;
      running += static_cast<uint64_t>(stack.parts[p]);
      const int y = axis_y - rise(running);
      if (below > y) {
        chart.shapes.push_back(
            Rect(left, y, bar_width, below - y, p < coloured ? colour(p) : kOtherColour));
      }
      below = y;
    }
    bar.top = below;
    if (bar.from_report) chart.shapes.push_back(Outline(left - 1, below - 1, bar_width + 2, axis_y - below + 2, kInk, true));
    if (bar.from_log) {
      // Wider, blue and dashed: a bar with days from reports and from the
      // log shows both outlines, this one outside.
      ChartShape outline = Outline(left - 3, below - 3, bar_width + 6, axis_y - below + 6, kLogColour, true);
      outline.stroke_width = 2;
      chart.shapes.push_back(outline);
    }
    if (bar.failed) {
      chart.shapes.push_back(
          Outline(slot_left + 1, plot_top, std::max(1, static_cast<int>(slot) - 2), plot_height, kFailedColour, false));
      ChartShape cross = Text(center, axis_y - 4, "\xC3\x97", kTotalFont + 2, TextAnchor::kMiddle, kFailedColour);
      cross.bold = true;
      chart.shapes.push_back(cross);
    }

    // The total above the bar, as small as it must be to fit its slot but
    // never below a legible size: one that does not fit is left out (the
    // table and the file have it). A period with no day known has none: its
    // figures are not 0, they are not there.
    if (bar.known) {
      const std::string total = std::to_string(period.printed);
      int font = kTotalFont;
      while (font > kMinTotalFont && EstimatedTextWidth(total, font) > static_cast<int>(slot) - 2) --font;
      if (EstimatedTextWidth(total, font) <= static_cast<int>(slot) - 2)
        chart.shapes.push_back(Text(center, below - 3, total, font, TextAnchor::kMiddle));
    }
    if (i % label_every == 0)
      chart.shapes.push_back(Text(center, axis_y + 14, ShortLabel(period, grouping), kLabelFont, TextAnchor::kMiddle));
    chart.bars.push_back(bar);
  }

  chart.shapes.push_back(Line(plot_left, plot_top - 8, plot_left, axis_y, kAxis));
  chart.shapes.push_back(Line(plot_left, axis_y, plot_right, axis_y, kAxis));

  for (size_t i = 0; i < legend.size(); ++i) {
    ChartShape swatch = legend[i].swatch;
    swatch.x = legend_at[i].first;
    swatch.y = legend_top + legend_at[i].second;
    chart.shapes.push_back(swatch);
    chart.shapes.push_back(Text(swatch.x + kSwatch + 6, swatch.y + kSwatch - 2, legend[i].text, kLegendFont,
                                TextAnchor::kStart));
  }
  return chart;
}

}  // namespace tovane
