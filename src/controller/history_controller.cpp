#include "controller/history_controller.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "common/file_access.h"
#include "controller/diagnosis.h"
#include "controller/window_design.h"
#include "orders/history_reader.h"
#include "orders/history_rows.h"
#include "record/history_record.h"

namespace tovane {

namespace {

constexpr const char* kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                       "July",    "August",   "September", "October", "November", "December"};

std::string CountText(const std::optional<int64_t>& count) { return count ? std::to_string(*count) : "-"; }

std::string DaysText(int days) { return std::to_string(days) + (days == 1 ? " day" : " days"); }

}  // namespace

std::string MonthCaption(int year, int month) {
  return std::string(kMonthNames[(month - 1) % 12]) + " " + std::to_string(year);
}

THistoryController::THistoryController(IHistoryView& view, IUiServices& ui, HistoryPlace place,
                                       const CalendarDate& day)
    : view_(view),
      ui_(ui),
      place_(std::move(place)),
      year_(day.year),
      month_(day.month),
      reader_(std::make_shared<HistoryReader>()),
      record_(std::make_shared<HistoryRecord>(ShopRecord::PathIn(place_.app_dir), "history")),
      worker_(ui) {
  reader_->UseRecord(record_);
}

THistoryController::THistoryController(IHistoryView& view, IUiServices& ui, TMonitorController& monitor,
                                       const CalendarDate& day)
    : THistoryController(view, ui, monitor.HistoryPlaceNow(), day) {
  monitor_ = &monitor;
  listener_ = monitor.AddTableListener([this](const HistoryPlace& place, const CalendarDate& built) {
    DayTableBuilt(place, built, monitor_->BuiltFigures());
  });
}

THistoryController::~THistoryController() {
  if (monitor_) monitor_->RemoveTableListener(listener_);
  shared_->newest = 0;
  worker_.Close();
}

void THistoryController::Open() {
  view_.ShowGrouping(grouping_);
  ShowMonth();
  std::vector<std::vector<std::string>> header(1);
  for (const ColumnDesign& column : kHistoryColumnDesigns) header[0].emplace_back(column.header);
  view_.ShowFormats(header);
  StartRead();
}

void THistoryController::ShowMonth() {
  view_.ShowLabelText("lbMonth", MonthCaption(year_, month_));
  // Months after today's hold nothing yet.
  const CalendarDate today = ui_.Today();
  view_.SetButtonEnabled("btNextMonth", year_ * 12 + month_ < today.year * 12 + today.month);
}

void THistoryController::PreviousMonthClick() {
  if (--month_ == 0) {
    month_ = 12;
    --year_;
  }
  ShowMonth();
  StartRead();
}

void THistoryController::NextMonthClick() {
  if (++month_ == 13) {
    month_ = 1;
    ++year_;
  }
  ShowMonth();
  StartRead();
}

void THistoryController::GroupingClick(HistoryGrouping grouping) {
  if (grouping == grouping_) return;
  grouping_ = grouping;
  view_.ShowGrouping(grouping_);
  Regroup();
}

void THistoryController::ChartResized() {
  if (!days_.empty()) LayOutChart();
}

void THistoryController::LayOutChart() {
  const LayoutSize size = view_.ChartSize();
  view_.ShowChart(LayOutHistoryChart(shown_, grouping_, size.width, size.height));
}

void THistoryController::DayTableBuilt(const HistoryPlace& place, const CalendarDate& day,
                                       const std::optional<DayFigures>& figures) {
  // The main window follows the clock into a new day, and maybe a new
  // month: the month after the shown one may now have days.
  ShowMonth();
  if (!(place == place_)) {
    // Other folders: nothing read so far is theirs (the reader forgets what
    // it kept when it is given another place).
    if (place.app_dir != place_.app_dir) {
      // Another working folder, another record; swapped on the worker,
      // before the next read, since the reader lives there.
      record_ = std::make_shared<HistoryRecord>(ShopRecord::PathIn(place.app_dir), "history");
      worker_.Submit(
          [reader = reader_, record = record_](const PostingWorker::Link&) { reader->UseRecord(record); });
    }
    place_ = place;
    StartRead();
    return;
  }
  // Today goes on printing while the main window shows another day, and
  // that day's rebuilds are the ticks that say something may have changed.
  const CalendarDate today = ui_.Today();
  if (!(day == today) && First() <= today && today <= Last()) QueueDayRead(today);
  if (day < First() || Last() < day) return;
  if (!figures || !(figures->day == day)) {
    // No figures of a table: the day may take them from its report.
    QueueDayRead(day);
    return;
  }
  if (reading_) {
    built_during_read_[day.day] = *figures;
    return;
  }
  if (!ShownMonthRead()) return;
  // What failed other days, a share gone, may have passed: they are read
  // again, each alone (the days read well stand as they are).
  for (const DayFigures& d : days_) {
    if (d.source == DaySource::kFailed && !(d.day == day)) QueueDayRead(d.day);
  }
  days_to_read_.erase(day.day);
  if (day_read_in_flight_) built_during_day_read_.insert(day.day);
  if (!ReplaceDay(*figures)) return;
  save_status_.clear();
  Regroup();
  ShowStatus();
}

bool THistoryController::ReplaceDay(const DayFigures& figures) {
  // The days are the month's, in order: the day's place is its number.
  const size_t index = static_cast<size_t>(figures.day.day - 1);
  if (!ShownMonthRead() || index >= days_.size() || !(days_[index].day == figures.day)) return false;
  if (days_[index] == figures) return false;
  days_[index] = figures;
  return true;
}

void THistoryController::QueueDayRead(const CalendarDate& day) {
  // Before the month's first read there is nothing to mend: that read
  // reads the day.
  if (!reading_ && !ShownMonthRead()) return;
  built_during_read_.erase(day.day);
  days_to_read_.insert(day.day);
  if (!reading_ && !day_read_in_flight_) StartDayRead();
}

void THistoryController::StartRead() {
  const uint64_t generation = ++generation_;
  shared_->newest = generation;
  reading_ = true;
  // The month's read reads every day: what was waiting is in it.
  built_during_read_.clear();
  days_to_read_.clear();
  progress_done_ = 0;
  progress_total_ = DaysInMonth(year_, month_);
  save_status_.clear();
  ++reads_started_;
  ShowStatus();
  worker_.Submit([this, reader = reader_, record = record_, shared = shared_, generation, place = place_,
                  from = First(), to = Last(), today = ui_.Today()](const PostingWorker::Link& link) {
    const CancelCheck stale = [&link, &shared = *shared, generation] {
      return link.Cancelled() || shared.newest.load() != generation;
    };
    if (stale()) return;
    // `this` is used on the UI thread only, by results the worker runs while
    // the controller lives (Close drops the rest).
    const HistoryReader::Progress progress = [this, &link, generation](int done, int total) {
      link.Post([this, generation, done, total] {
        if (generation != generation_ || !reading_) return;
        progress_done_ = done;
        progress_total_ = total;
        ShowStatus();
      });
    };
    std::vector<DayFigures> days =
        reader->Read(place, from, to, today, kDefaultDaysInFlight, progress, stale);
    if (stale()) return;
    link.Post([this, generation, d = std::make_shared<std::vector<DayFigures>>(std::move(days)),
               reason = record->Reason()] { ApplyRead(generation, std::move(*d), reason); });
  });
}

void THistoryController::ApplyRead(uint64_t generation, std::vector<DayFigures> days,
                                   std::string record_reason) {
  if (generation != generation_) return;  // a newer read was asked for
  ++reads_applied_;
  record_reason_ = std::move(record_reason);
  reading_ = false;
  days_ = std::move(days);
  // What the main window built meanwhile is newer than what the read found.
  for (const auto& [number, figures] : built_during_read_) ReplaceDay(figures);
  built_during_read_.clear();
  Regroup();
  ShowStatus();
  if (!days_to_read_.empty() && !day_read_in_flight_) StartDayRead();
}

void THistoryController::StartDayRead() {
  std::vector<CalendarDate> days;
  for (const int number : days_to_read_) days.push_back(CalendarDate{year_, month_, number});
  days_to_read_.clear();
  built_during_day_read_.clear();
  if (days.empty()) return;
  day_read_in_flight_ = true;
  ++day_reads_started_;
  // A month's read started after this one makes it stale: it reads the days too.
  const uint64_t generation = generation_;
  worker_.Submit([this, reader = reader_, shared = shared_, generation, place = place_, days,
                  today = ui_.Today()](const PostingWorker::Link& link) {
    const CancelCheck stale = [&link, &shared = *shared, generation] {
      return link.Cancelled() || shared.newest.load() != generation;
    };
    auto figures = std::make_shared<std::vector<DayFigures>>();
    for (const CalendarDate& day : days) {
      if (stale()) break;
      std::vector<DayFigures> one = reader->Read(place, day, day, today, 1, {}, stale);
      if (!one.empty()) figures->push_back(std::move(one.front()));
    }
    if (stale()) figures->clear();
    link.Post([this, generation, figures] { ApplyDayRead(generation, std::move(*figures)); });
  });
}

void THistoryController::ApplyDayRead(uint64_t generation, std::vector<DayFigures> days) {
  day_read_in_flight_ = false;
  // A month's read started since reads them all: this result is dropped.
  if (generation == generation_) {
    bool changed = false;
    for (const DayFigures& figures : days) {
      // A table the main window built while this read ran is newer.
      if (built_during_day_read_.count(figures.day.day) == 0) changed = ReplaceDay(figures) || changed;
    }
    if (changed) {
      save_status_.clear();
      Regroup();
      ShowStatus();
    }
  }
  built_during_day_read_.clear();
  if (!days_to_read_.empty() && !reading_) StartDayRead();
}

void THistoryController::Regroup() {
  if (days_.empty()) return;
  shown_ = GroupHistory(days_, grouping_);
  LayOutChart();
  std::vector<std::vector<std::string>> rows(1);
  for (const ColumnDesign& column : kHistoryColumnDesigns) rows[0].emplace_back(column.header);
  for (const FormatSummary& format : SummariseFormats(shown_))
    rows.push_back({format.name, std::to_string(format.printed), CountText(format.ordered),
                    std::to_string(format.reprinted), format.from});
  // No day of the month read (all failed, or all still to come): its total
  // is not known, which is not 0.
  if (std::none_of(shown_.periods.begin(), shown_.periods.end(),
                   [](const PeriodFigures& p) { return p.Known(); }))
    rows.back() = {rows.back()[0], "-", "-", "-", "-"};
  view_.ShowFormats(rows);
}

void THistoryController::ShowStatus() {
  std::string text;
  bool alarm = false;
  if (!save_status_.empty()) {
    text = save_status_;
    alarm = !saved_;
  } else if (reading_) {
    text = "Reading " + MonthCaption(year_, month_) + ": " + std::to_string(progress_done_) + " of " +
           DaysText(progress_total_);
  } else {
    std::vector<const DayFigures*> failed;
    for (const DayFigures& day : days_) {
      if (day.source == DaySource::kFailed) failed.push_back(&day);
    }
    if (!failed.empty()) {
      // The first reason in full: the days of one month usually fail for
      // one cause (a share gone, a folder renamed).
      text = DaysText(static_cast<int>(failed.size())) +
             " could not be read and count nothing: " + IsoTextOf(failed.front()->day) + ": " +
             BuildErrorText(failed.front()->error_cause, failed.front()->error_file);
      for (size_t i = 1; i < failed.size() && i < 4; ++i) text += "; " + IsoTextOf(failed[i]->day);
      if (failed.size() > 4) text += "; ...";
      alarm = true;
    } else if (!record_reason_.empty()) {
      // The days are all there, from the folders: only the record's own
      // features are lost (purged days' figures, reading without the files).
      text = record_reason_;
      alarm = true;
    } else if (monitor_ && !monitor_->RecordReason().empty()) {
      text = monitor_->RecordReason();
      alarm = true;
    }
  }
  view_.ShowStatusLine(text, alarm);
}

std::string THistoryController::SaveCsv(const std::string& path) {
  std::string reason;
  int failed = 0;
  for (const DayFigures& day : days_) failed += day.source == DaySource::kFailed ? 1 : 0;
  if (!ShownMonthRead()) {
    reason = "Not saved: " + MonthCaption(year_, month_) + " is still being read.";
  } else if (failed > 0) {
    // A file without those days would pass for the month's figures.
    reason = "Not saved: " + DaysText(failed) + " of " + MonthCaption(year_, month_) + " could not be read.";
  } else {
    try {
      WriteWholeFile(path, HistoryCsv(shown_));
    } catch (const std::exception& e) {
      reason = std::string("Not saved: ") + e.what();
    }
  }
  save_status_ = reason.empty() ? "Saved to " + path : reason;
  saved_ = reason.empty();
  ShowStatus();
  return reason;
}

std::string THistoryController::SuggestedCsvName() const {
  return "history-" + IsoTextOf(First()).substr(0, 7) + ".csv";
}

}  // namespace tovane
