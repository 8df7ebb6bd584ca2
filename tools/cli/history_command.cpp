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

HistoryGrouping GroupingOf(const std::optional<std::string>& by) {
  if (by == "week") return HistoryGrouping::kWeek;
  if (by == "month") return HistoryGrouping::kMonth;
  return HistoryGrouping::kDay;
}

void WriteRow(std::ostream& out, const std::string& period, const std::string& format, int64_t printed,
              const std::optional<int64_t>& ordered, const std::string* source) {
  out << period << '\t' << EscapeCell(format) << '\t' << printed << '\t' << OrderedText(ordered);
  if (source) out << '\t' << *source;
  out << '\n';
}

// Per period label, where its days took their figures from: the names of
// their sources in the order first met, joined by "+" (failed days aside).
std::map<std::string, std::string> PeriodSources(const std::vector<DayFigures>& days, HistoryGrouping grouping) {
  std::map<std::string, std::string> sources;
  for (const DayFigures& day : days) {
    if (day.source == DaySource::kFailed) continue;
    std::string& text = sources[PeriodLabel(day.day, grouping)];
    const std::string name = DaySourceName(day.source);
    if (("+" + text + "+").find("+" + name + "+") != std::string::npos) continue;
    text += (text.empty() ? "" : "+") + name;
  }
  return sources;
}

}  // namespace

int RunHistory(const CliWorld& world, const CliOptions& options, std::ostream& out, std::ostream& err) {
  const CalendarDate from = options.from_day.value_or(CalendarDate{world.day.year, world.day.month, 1});
  const CalendarDate to = options.to_day.value_or(
      CalendarDate{world.day.year, world.day.month, DaysInMonth(world.day.year, world.day.month)});
  if (to < from) throw UsageError("--from " + IsoTextOf(from) + " is after --to " + IsoTextOf(to));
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
      reader.Read(HistoryPlace{OrdersContextOf(world), world.app_dir, std::nullopt}, from, to, world.today, kDefaultDaysInFlight,
                  progress);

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
    try {
      WriteWholeFile(*options.svg, ChartToSvg(LayOutHistoryChart(history, grouping, kSvgWidth, kSvgHeight), title));
    } catch (const FileError& e) {
      err << "tovane: cannot write the chart: " << e.what() << '\n';
      return kExitFailed;
    }
  }

  if (options.csv) {
    out << HistoryCsv(history);
    return failed.empty() ? kExitOk : kExitFailed;
  }
  const std::map<std::string, std::string> sources = PeriodSources(days, grouping);
  for (const PeriodFigures& period : history.periods) {
    if (period.failed_days == period.days) continue;  // nothing of it could be read
    const std::string* source = options.source ? &sources.at(period.label) : nullptr;
    for (const FormatFigures& format : period.formats)
      WriteRow(out, period.label, format.name, format.printed, format.ordered, source);
    WriteRow(out, period.label, "Total", period.printed, period.ordered, source);
  }
  return failed.empty() ? kExitOk : kExitFailed;
}

}  // namespace tovane::cli
