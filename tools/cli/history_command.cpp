// tovane history: the shop's printed and ordered copies over a range of days,
// by day, ISO week or month, as TAB-separated lines or CSV, and the chart as
// SVG; each day's figures built as the window's rebuild builds that day.
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "cli_run.h"
#include "common/file_access.h"
#include "common/paths.h"
#include "controller/chart_svg.h"
#include "controller/diagnosis.h"
#include "controller/history_chart.h"
#include "orders/history_periods.h"
#include "orders/history_reader.h"
#include "orders/history_rows.h"
#include "record/history_record.h"
#include "record/shop_record.h"

namespace tovane::cli {

namespace {

// The SVG chart's canvas, in design pixels.
constexpr int kSvgWidth = 760;
constexpr int kSvgHeight = 420;

// The longest range read: ten years and their leap days, with room to spare.
constexpr int kMaxHistoryDays = 3660;

HistoryGrouping GroupingOf(const std::optional<std::string>& by) {
  if (by == "week") return HistoryGrouping::kWeek;
  if (by == "month") return HistoryGrouping::kMonth;
  return HistoryGrouping::kDay;
}

void WriteRow(std::ostream& out, const std::string& period, const std::string& format, const std::string& printed,
              const std::string& ordered, const std::string& reprinted, const std::string& source) {
  out << period << '\t' << EscapeCell(format) << '\t' << printed << '\t' << ordered << '\t' << reprinted << '\t'
      << source << '\n';
}

}  // namespace

int RunHistory(const CliWorld& world, const CliOptions& options, std::ostream& out, std::ostream& err) {
  const CalendarDate from = options.from_day.value_or(CalendarDate{world.day.year, world.day.month, 1});
  const CalendarDate to = options.to_day.value_or(
      CalendarDate{world.day.year, world.day.month, DaysInMonth(world.day.year, world.day.month)});
  if (to < from) throw UsageError("--from " + IsoTextOf(from) + " is after --to " + IsoTextOf(to));
  // Every day of the range is read from the files: a range of centuries
  // would read for hours and hold every day's figures. Ten years is more
  // than any shop keeps; a longer one is refused before anything is read.
  if (AddDays(from, kMaxHistoryDays - 1) < to) {
    throw UsageError("the range " + IsoTextOf(from) + " to " + IsoTextOf(to) + " is longer than " +
                     std::to_string(kMaxHistoryDays) + " days (ten years); ask for a shorter one");
  }
  const bool svg_to_output = options.svg && IsStandardOutput(*options.svg);
  if (svg_to_output && options.csv) {
    throw UsageError("--svg " + *options.svg + " and --csv both want standard output; give the chart a file");
  }
  const HistoryGrouping grouping = GroupingOf(options.by);

  HistoryReader::Progress progress;
  if (world.err_is_terminal) {
    progress = [&err](int done, int total) {
      err << "\rreading days: " << done << " of " << total << std::flush;
      if (done == total) err << "\r\x1b[K" << std::flush;
    };
  }
  // The shop's record first: unchanged past days without a read, purged
  // days as recorded; what is built is recorded. A record that cannot be
  // kept costs only itself, said on standard error.
  auto record = std::make_shared<HistoryRecord>(ShopRecord::PathIn(world.app_dir), "command");
  HistoryReader reader;
  reader.UseRecord(record);
  const std::vector<DayFigures> days =
      reader.Read(HistoryPlace{OrdersContextOf(world), world.app_dir, std::nullopt, std::nullopt}, from, to,
                  world.today, kDefaultDaysInFlight, progress);

  if (!record->Reason().empty()) err << "tovane: " << record->Reason() << '\n';
  std::vector<const DayFigures*> failed;
  for (const DayFigures& day : days) {
    if (day.source == DaySource::kFailed) failed.push_back(&day);
  }
  if (!failed.empty() && !options.keep_going) {
    err << "tovane: " << IsoTextOf(failed.front()->day) << ": "
        << BuildErrorText(failed.front()->error_cause, failed.front()->error_file);
    if (failed.size() > 1) err << " (and " << failed.size() - 1 << " more days that could not be read)";
    err << '\n';
    return kExitFailed;
  }
  for (const DayFigures* day : failed) {
    err << "tovane: " << IsoTextOf(day->day) << " left out: " << BuildErrorText(day->error_cause, day->error_file)
        << '\n';
  }

  const HistoryTable history = GroupHistory(days, grouping);
  if (options.svg) {
    const std::string title = "Printed copies " + IsoTextOf(from) + " to " + IsoTextOf(to);
    const std::string svg = ChartToSvg(LayOutHistoryChart(history, grouping, kSvgWidth, kSvgHeight), title);
    // The chart on standard output is the output: rows beside it would make
    // neither readable.
    if (svg_to_output) {
      out << svg;
      return failed.empty() ? kExitOk : kExitFailed;
    }
    try {
      WriteWholeFile(*options.svg, svg);
    } catch (const FileError& e) {
      err << "tovane: cannot write the chart: " << e.what() << '\n';
      return kExitFailed;
    }
  }

  if (options.csv) {
    out << HistoryCsv(history);
    return failed.empty() ? kExitOk : kExitFailed;
  }
  for (const PeriodFigures& period : history.periods) {
    if (period.failed_days == period.days) continue;  // nothing of it could be read
    for (const FormatFigures& format : period.formats)
      WriteRow(out, period.label, format.name, std::to_string(format.printed), OrderedText(format.ordered),
               std::to_string(format.reprinted), SourcesText(format.from));
    WriteRow(out, period.label, "Total", PeriodPrintedText(period), PeriodOrderedText(period),
             PeriodReprintedText(period), PeriodSourceText(period));
  }
  return failed.empty() ? kExitOk : kExitFailed;
}

}  // namespace tovane::cli
