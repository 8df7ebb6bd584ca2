// The history chart's geometry, for a table of ranges: the same invariants for
// every case (everything on the canvas, stacks that add up to the total
// written above them, bars in order and apart, round ticks), and what each
// case must show of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "chart/chart_svg.h"
#include "chart/history_chart.h"

namespace tovane {
namespace {

constexpr int kWidth = 760;
constexpr int kHeight = 420;

PeriodFigures Period(const std::string& label, std::vector<FormatFigures> formats, int64_t extra = 0) {
  PeriodFigures period;
  period.label = label;
  period.first = {2024, 3, std::stoi(label.substr(8))};
  period.last = period.first;
  period.days = 1;
  for (const FormatFigures& f : formats) period.printed += f.printed;
  period.printed += extra;  // copies of no named format
  period.formats = std::move(formats);
  return period;
}

HistoryTable Table(std::vector<PeriodFigures> periods) {
  HistoryTable table;
  for (const PeriodFigures& p : periods)
    for (const FormatFigures& f : p.formats)
      if (std::find(table.formats.begin(), table.formats.end(), f.name) == table.formats.end())
        table.formats.push_back(f.name);
  table.periods = std::move(periods);
  return table;
}

std::vector<std::string> Texts(const HistoryChart& chart) {
  std::vector<std::string> texts;
  for (const ChartShape& s : chart.shapes)
    if (s.kind == ChartShape::Kind::kText) texts.push_back(s.text);
  return texts;
}

bool HasText(const HistoryChart& chart, const std::string& text) {
  const std::vector<std::string> texts = Texts(chart);
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// What holds for every chart.
void ExpectSound(const HistoryChart& chart, const HistoryTable& table) {
  for (const ChartShape& s : chart.shapes) {
    EXPECT_GE(s.x, 0);
    EXPECT_GE(s.y, 0);
    EXPECT_LE(s.x + s.width, kWidth);
    EXPECT_LE(s.y + s.height, kHeight);
    if (s.kind == ChartShape::Kind::kText) {
      const int w = EstimatedTextWidth(s.text, s.font_size);
      const int left = s.anchor == TextAnchor::kStart ? s.x : s.anchor == TextAnchor::kMiddle ? s.x - w / 2 : s.x - w;
      EXPECT_GE(left, 0) << s.text;
      EXPECT_LE(left + w, kWidth) << s.text;
      EXPECT_GE(s.y - s.font_size, 0) << s.text;
    }
  }
  // Round ticks: from 0 in equal steps of 1, 2 or 5 times a power of ten,
  // at most five, the last at or above every total.
  ASSERT_GE(chart.ticks.size(), 2u);
  EXPECT_LE(chart.ticks.size(), 6u);
  EXPECT_EQ(chart.ticks[0], 0);
  uint64_t step = static_cast<uint64_t>(chart.ticks[1]);
  for (size_t i = 2; i + 1 < chart.ticks.size(); ++i) EXPECT_EQ(static_cast<uint64_t>(chart.ticks[i] - chart.ticks[i - 1]), step);
  while (step % 10 == 0) step /= 10;
  EXPECT_TRUE(step == 1 || step == 2 || step == 5) << chart.ticks[1];

  ASSERT_EQ(chart.bars.size(), table.periods.size());
  for (size_t i = 0; i < chart.bars.size(); ++i) {
    const ChartBar& bar = chart.bars[i];
    SCOPED_TRACE(bar.label);
    EXPECT_EQ(bar.total, table.periods[i].printed);
    EXPECT_GE(chart.ticks.back(), bar.total);
    if (i > 0) {
      EXPECT_LT(chart.bars[i - 1].left + chart.bars[i - 1].width, bar.left + 1);
    }
    // The parts of the stack fill the bar from the axis up to its top, no
    // gap, no overlap.
    int filled = 0;
    for (const ChartShape& s : chart.shapes) {
      if (s.kind == ChartShape::Kind::kRect && s.filled && s.x == bar.left && s.width == bar.width &&
          s.y >= bar.top && s.y + s.height <= bar.bottom)
        filled += s.height;
    }
    EXPECT_EQ(filled, bar.bottom - bar.top);
    if (bar.total == 0) {
      EXPECT_EQ(bar.top, bar.bottom);
    }
    // A taller total stands higher.
    for (const ChartBar& other : chart.bars) {
      if (other.total > bar.total) {
        EXPECT_LE(other.top, bar.top);
      }
    }
    // The total is written above the bar, when any day of it is known.
    bool written = false;
    for (const ChartShape& s : chart.shapes) {
      written = written || (s.kind == ChartShape::Kind::kText && s.text == std::to_string(bar.total) &&
                            s.y <= bar.top && s.x >= bar.left && s.x <= bar.left + bar.width);
    }
    EXPECT_EQ(written, bar.known);
  }
}

TEST(HistoryChart, TableOfRanges) {
  struct Case {
    const char* name;
    HistoryTable table;
    std::vector<std::string> stacked;
    bool other;
    std::vector<std::string> must_show;
  };
  std::vector<FormatFigures> eight;
  for (int i = 1; i <= 8; ++i) eight.push_back({"F" + std::to_string(i), i * 10, i * 10});
  PeriodFigures failed = Period("2024-03-02", {{"10x15", 4, 4}});
  failed.failed_days = 1;
  PeriodFigures report = Period("2024-03-03", {{"10x15", 9, std::nullopt}});
  report.report_days = 1;
  report.ordered = std::nullopt;
  const int64_t huge = INT64_MAX / 4;

  const Case cases[] = {
      {"empty range", Table({}), {}, false, {"No days in this range", "0", "1"}},
      {"one format", Table({Period("2024-03-01", {{"10x15", 12, 12}}), Period("2024-03-02", {{"10x15", 30, 30}})}),
       {"10x15"}, false, {"10x15", "12", "30", "1", "2"}},
      {"many formats: six in colour, two as other",
       Table({Period("2024-03-01", eight), Period("2024-03-02", {{"F1", 5, 5}})}),
       {"F8", "F7", "F6", "F5", "F4", "F3"}, true, {"other", "360", "5"}},
      {"copies of no named format go to other", Table({Period("2024-03-01", {{"A4", 2, 2}}, 3)}), {"A4"}, true,
       {"5", "other"}},
      {"zero values", Table({Period("2024-03-01", {{"10x15", 0, 3}}), Period("2024-03-02", {})}), {"10x15"}, false,
       {"0", "1"}},
      {"huge values", Table({Period("2024-03-01", {{"10x15", huge, huge}}), Period("2024-03-02", {{"A4", 1, 1}})}),
       {"10x15", "A4"}, false, {std::to_string(huge), "1"}},
      {"largest possible total", Table({Period("2024-03-01", {{"10x15", INT64_MAX, 0}})}), {"10x15"}, false,
       {std::to_string(INT64_MAX)}},
      {"a failed day and a report day", Table({Period("2024-03-01", {{"10x15", 7, 7}}), failed, report}), {"10x15"},
       false, {"days that could not be read", "from a day's report (ordered unknown)", "\xC3\x97"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const HistoryChart chart = LayOutHistoryChart(c.table, HistoryGrouping::kDay, kWidth, kHeight);
    ExpectSound(chart, c.table);
    EXPECT_EQ(chart.stacked, c.stacked);
    EXPECT_EQ(chart.has_other, c.other);
    for (const std::string& text : c.must_show) EXPECT_TRUE(HasText(chart, text)) << text;
    if (!c.other) {
      EXPECT_FALSE(HasText(chart, "other"));
    }
  }
}

TEST(HistoryChart, MarksFailedAndReportPeriodsOnTheirBars) {
  PeriodFigures failed = Period("2024-03-02", {{"10x15", 4, 4}});
  failed.failed_days = 1;
  PeriodFigures report = Period("2024-03-03", {{"10x15", 9, std::nullopt}});
  report.report_days = 1;
  PeriodFigures log = Period("2024-03-04", {{"10x15", 5, std::nullopt}});
  log.log_days = 1;
  const HistoryTable table = Table({Period("2024-03-01", {{"10x15", 7, 7}}), failed, report, log});
  const HistoryChart chart = LayOutHistoryChart(table, HistoryGrouping::kDay, kWidth, kHeight);
  ASSERT_EQ(chart.bars.size(), 4u);
  EXPECT_FALSE(chart.bars[0].failed || chart.bars[0].from_report || chart.bars[0].from_log);
  EXPECT_TRUE(chart.bars[1].failed);
  EXPECT_TRUE(chart.bars[2].from_report);
  EXPECT_FALSE(chart.bars[2].from_log);
  EXPECT_TRUE(chart.bars[3].from_log);
  EXPECT_FALSE(chart.bars[3].from_report);
  EXPECT_TRUE(HasText(chart, "from the print log (orders gone, ordered unknown)"));
  // Each mark is an outline around its own bar and no other.
  auto outlines_around = [&](const ChartBar& bar, bool dashed) {
    int found = 0;
    for (const ChartShape& s : chart.shapes) {
      if (s.kind == ChartShape::Kind::kRect && !s.filled && s.outlined && s.dashed == dashed && s.x <= bar.left &&
          s.x + s.width >= bar.left + bar.width && s.y <= bar.top && s.y + s.height >= bar.bottom &&
          s.y + s.height < kHeight - 40)
        ++found;
    }
    return found;
  };
  EXPECT_EQ(outlines_around(chart.bars[0], false) + outlines_around(chart.bars[0], true), 0);
  EXPECT_EQ(outlines_around(chart.bars[1], false), 1);
  EXPECT_EQ(outlines_around(chart.bars[2], true), 1);
  // The log's mark is its own: wider and blue, not the report's.
  EXPECT_EQ(outlines_around(chart.bars[3], true), 1);
  for (const ChartShape& s : chart.shapes) {
    if (s.kind == ChartShape::Kind::kRect && !s.filled && s.dashed && s.x <= chart.bars[3].left &&
        s.x + s.width >= chart.bars[3].left + chart.bars[3].width && s.y + s.height < kHeight - 40) {
      EXPECT_EQ(s.stroke_width, 2);
      EXPECT_GT(s.stroke.b, s.stroke.r);
    }
  }
}

// Texts above a bar (its total), by the bar's index.
std::vector<const ChartShape*> TextsAbove(const HistoryChart& chart, size_t i) {
  std::vector<const ChartShape*> texts;
  const ChartBar& bar = chart.bars[i];
  for (const ChartShape& s : chart.shapes)
    if (s.kind == ChartShape::Kind::kText && s.y <= bar.top && s.x >= bar.left && s.x <= bar.left + bar.width &&
        s.text != "\xC3\x97")
      texts.push_back(&s);
  return texts;
}

// The colour of a format's legend swatch (the rectangle before its name).
ChartColor LegendColour(const HistoryChart& chart, const std::string& name) {
  for (size_t i = 1; i < chart.shapes.size(); ++i)
    if (chart.shapes[i].kind == ChartShape::Kind::kText && chart.shapes[i].text == name)
      return chart.shapes[i - 1].fill;
  ADD_FAILURE() << "no legend entry " << name;
  return {};
}

DayFigures DayOf(int day, DaySource source, std::vector<FormatFigures> formats) {
  DayFigures figures;
  figures.day = {2024, 3, day};
  figures.source = source;
  for (const FormatFigures& f : formats) figures.printed += f.printed;
  figures.formats = std::move(formats);
  if (source == DaySource::kFuture) figures.ordered = std::nullopt;
  return figures;
}

// What the chart must not show: totals shrunk past reading, figures for
// days that cannot be known (after today) or read (failed), a week cut by
// the month's edge passing for a whole one, a format changing its colour
// from one month to the next.
TEST(HistoryChart, ShowsNothingItCannotKnowAndNothingTooSmallToRead) {
  // A month of four-digit days at the window's designed chart size.
  std::vector<DayFigures> march;
  for (int d = 1; d <= 31; ++d) {
    if (d == 5) {
      DayFigures failed = DayOf(d, DaySource::kFailed, {});
      failed.error_cause = "gone";
      march.push_back(failed);
    } else if (d > 20) {
      march.push_back(DayOf(d, DaySource::kFuture, {}));
    } else {
      march.push_back(DayOf(d, DaySource::kBuilt, {{"10x15", 1000 + d, 1000 + d}, {"A4", 3, 3}}));
    }
  }
  const HistoryTable by_day = GroupHistory(march, HistoryGrouping::kDay);
  const HistoryChart chart = LayOutHistoryChart(by_day, HistoryGrouping::kDay, 624, 300);
  ASSERT_EQ(chart.bars.size(), 31u);
  for (size_t i = 0; i < chart.bars.size(); ++i) {
    SCOPED_TRACE(chart.bars[i].label);
    for (const ChartShape* total : TextsAbove(chart, i)) EXPECT_GE(total->font_size, 8) << "too small to read";
    const bool unknown = i == 4 || i >= 20;
    EXPECT_EQ(chart.bars[i].known, !unknown);
    if (unknown) {
      EXPECT_TRUE(TextsAbove(chart, i).empty()) << "a total drawn for a day nothing is known of";
      EXPECT_EQ(chart.bars[i].top, chart.bars[i].bottom);
    }
  }

  // By week: March 2024 starts on a Friday, so its first week holds 1-3;
  // the last one, 25-31, is whole.
  const HistoryChart weeks =
      LayOutHistoryChart(GroupHistory(march, HistoryGrouping::kWeek), HistoryGrouping::kWeek, 624, 300);
  EXPECT_TRUE(HasText(weeks, "W09 (1-3)"));
  EXPECT_TRUE(HasText(weeks, "W10"));
  EXPECT_TRUE(HasText(weeks, "W13"));

  // Another month where A4 outgrows 10x15, and a new format: each keeps
  // its colour.
  const HistoryTable april = Table({Period("2024-04-01", {{"A4", 900, 900}, {"10x15", 10, 10}, {"13x18", 5, 5}})});
  const HistoryChart other = LayOutHistoryChart(april, HistoryGrouping::kDay, 624, 300);
  EXPECT_EQ(LegendColour(other, "10x15"), LegendColour(chart, "10x15"));
  EXPECT_EQ(LegendColour(other, "A4"), LegendColour(chart, "A4"));
  EXPECT_NE(LegendColour(other, "A4"), LegendColour(other, "10x15"));
  EXPECT_NE(LegendColour(other, "13x18"), LegendColour(other, "10x15"));
  EXPECT_NE(LegendColour(other, "13x18"), LegendColour(other, "A4"));
}

TEST(HistoryChart, LabelsThinOutRatherThanRunTogether) {
  std::vector<PeriodFigures> month;
  for (int d = 1; d <= 31; ++d) {
    const std::string label = std::string("2024-03-") + (d < 10 ? "0" : "") + std::to_string(d);
    month.push_back(Period(label, {{"10x15", 1000 + d, 1000 + d}}));
  }
  const HistoryTable table = Table(month);
  const HistoryChart narrow = LayOutHistoryChart(table, HistoryGrouping::kDay, 300, kHeight);
  std::vector<const ChartShape*> labels;
  for (const ChartShape& s : narrow.shapes)
    if (s.kind == ChartShape::Kind::kText && s.y > narrow.bars[0].bottom && s.y < narrow.bars[0].bottom + 20)
      labels.push_back(&s);
  ASSERT_GE(labels.size(), 2u);
  EXPECT_LT(labels.size(), 31u);
  for (size_t i = 1; i < labels.size(); ++i) {
    const int right = labels[i - 1]->x + EstimatedTextWidth(labels[i - 1]->text, labels[i - 1]->font_size) / 2;
    const int left = labels[i]->x - EstimatedTextWidth(labels[i]->text, labels[i]->font_size) / 2;
    EXPECT_LT(right, left);
  }
}

TEST(RoundTicks, OneTwoOrFiveTimesAPowerOfTen) {
  EXPECT_EQ(RoundTicks(0), (std::vector<int64_t>{0, 1}));
  EXPECT_EQ(RoundTicks(1), (std::vector<int64_t>{0, 1}));
  EXPECT_EQ(RoundTicks(7), (std::vector<int64_t>{0, 2, 4, 6, 8}));
  EXPECT_EQ(RoundTicks(100), (std::vector<int64_t>{0, 20, 40, 60, 80, 100}));
  EXPECT_EQ(RoundTicks(101), (std::vector<int64_t>{0, 50, 100, 150}));
  const std::vector<int64_t> top = RoundTicks(INT64_MAX);
  EXPECT_EQ(top.back(), INT64_MAX);
  EXPECT_EQ(top[1], 2000000000000000000);
}

TEST(ChartToSvg, EscapesWhatTheFilesHold) {
  EXPECT_EQ(EscapeXmlText("10x15 <A&B> \"q\" 'a'"), "10x15 &lt;A&amp;B&gt; &quot;q&quot; &apos;a&apos;");
  // A control character, a C1 control and a stray byte become U+FFFD; a
  // line break stays a line break, as a reference.
  EXPECT_EQ(EscapeXmlText(std::string("a\x01") + "\xC2\x85" + "b\xFF" + "\n"),
            "a\xEF\xBF\xBD\xEF\xBF\xBD" "b\xEF\xBF\xBD&#10;");
  EXPECT_EQ(EscapeXmlText("Fotobuch \xC3\xA9t\xC3\xA9"), "Fotobuch \xC3\xA9t\xC3\xA9");
  const HistoryTable table = Table({Period("2024-03-01", {{"<b>&", 3, 3}})});
  const std::string svg = ChartToSvg(LayOutHistoryChart(table, HistoryGrouping::kDay, kWidth, kHeight), "t<");
  EXPECT_NE(svg.find(">&lt;b&gt;&amp;</text>"), std::string::npos);
  EXPECT_EQ(svg.find("<b>"), std::string::npos);
  EXPECT_NE(svg.find("<title>t&lt;</title>"), std::string::npos);
}

}  // namespace
}  // namespace tovane
