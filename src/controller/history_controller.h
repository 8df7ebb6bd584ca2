#pragma once
// THistoryController: the history window's behaviour without a toolkit. It
// shows one month at a time (the month of the day the main window showed
// when it was opened), read off the UI thread by a HistoryReader of its own,
// which keeps past days so that going back to a month already seen costs
// only the listings. The switch regroups the days already read (no read);
// the chart is laid out again at the chart area's size whenever the area or
// the figures change. A newer request (another month, new paths) makes a
// read in flight stale: it stops, and its result is dropped. When the main
// window built a day of the shown month again, that day's figures are taken
// from its table, even while the month is being read (they are newer than
// what the read found: they replace the read's day when it arrives); a table
// that gives no figures has that one day read again, never the month. While
// the printer works the main window rebuilds every few seconds, and a month's
// read over a share takes longer than that: reading the month again for each
// rebuild would never end. Today follows the clock whichever day the main
// window shows: a rebuild of another day has today read again, alone. Until
// a read's result arrives the window keeps showing the chart it had, so
// nothing flickers.
//
// Threads: every public method runs on the UI thread; the reader lives on
// the controller's worker thread only.
#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/calendar_date.h"
#include "controller/history_view.h"
#include "controller/monitor_controller.h"
#include "controller/posting_worker.h"
#include "controller/ui_services.h"
#include "orders/day_figures.h"
#include "orders/history_periods.h"

namespace tovane {

class HistoryReader;
class HistoryRecord;

class THistoryController {
 public:
  // `day`: its month is shown first; `place`: where the days' files are.
  THistoryController(IHistoryView& view, IUiServices& ui, HistoryPlace place, const CalendarDate& day);
  // The history of the main window's controller: its place, and every table
  // it builds followed (DayTableBuilt with its figures) for as long as this
  // controller lives, which must end before `monitor`'s.
  THistoryController(IHistoryView& view, IUiServices& ui, TMonitorController& monitor, const CalendarDate& day);
  ~THistoryController();  // the read in flight is cancelled, the tables no longer followed
  THistoryController(const THistoryController&) = delete;
  THistoryController& operator=(const THistoryController&) = delete;

  // Shows the month and the switch, and starts the month's read.
  void Open();
  void PreviousMonthClick();
  void NextMonthClick();
  void GroupingClick(HistoryGrouping grouping);
  // The chart area changed its size: the chart is laid out again.
  void ChartResized();
  // The main window built `day`'s table anew from `place`: new paths read
  // everything again. `figures` (the table's own,
  // TMonitorController::BuiltFigures) replace a day of the shown month with
  // no read at all (over a share, a day's read is thousands of requests, and
  // the window rebuilds today's table every few seconds while the printer
  // works); during a month's read they are kept and laid over its result.
  // The days of the month that could not be read are read again, each alone
  // (what failed them, a share gone, may have passed). Without figures (a
  // table without orders, whose day may take them from its report) that day
  // alone is read.
  // A day other than today has today read too: its figures move while the
  // main window looks at another day. The month after the shown one becomes
  // open to look at once the clock has reached it.
  void DayTableBuilt(const HistoryPlace& place, const CalendarDate& day,
                     const std::optional<DayFigures>& figures = std::nullopt);

  // Writes the shown figures as CSV (the bytes of `tovane history --csv`
  // for the month) to `path`, replacing the file whole. Returns the reason
  // when it could not (also shown on the status line), "" when it did. A
  // month still being read, or one whose every day failed, is refused:
  // there is nothing to save that would be the month's figures.
  std::string SaveCsv(const std::string& path);
  // The file name "Save as CSV…" proposes: history-YYYY-MM.csv.
  std::string SuggestedCsvName() const;

  // Read access (views, tests).
  int Year() const { return year_; }
  int Month() const { return month_; }
  HistoryGrouping Grouping() const { return grouping_; }
  // Whether the month is being read; whether single days are (see
  // DayTableBuilt).
  bool Reading() const { return reading_; }
  bool ReadingDays() const { return day_read_in_flight_ || !days_to_read_.empty(); }
  // The figures shown; empty until the first read of the month ended.
  const HistoryTable& Shown() const { return shown_; }
  const std::vector<DayFigures>& Days() const { return days_; }
  // Reads started, and results applied (tests).
  int ReadsStarted() const { return reads_started_; }
  int ReadsApplied() const { return reads_applied_; }
  // Reads of single days started (tests).
  int DayReadsStarted() const { return day_reads_started_; }

 private:
  void StartRead();
  void ApplyRead(uint64_t generation, std::vector<DayFigures> days, std::string record_reason);
  // Puts `day` (of the shown month) among the days to read alone, and reads
  // them once no read runs.
  void QueueDayRead(const CalendarDate& day);
  void StartDayRead();
  void ApplyDayRead(uint64_t generation, std::vector<DayFigures> days);
  // Replaces a day of days_ (the shown month's) by `figures`; false when
  // `figures` are not a day of it.
  bool ReplaceDay(const DayFigures& figures);
  void ShowMonth();
  void Regroup();
  void LayOutChart();
  // Whether days_ are the shown month's (they are the last read's).
  bool ShownMonthRead() const { return !days_.empty() && days_.front().day == First(); }
  void ShowStatus();
  CalendarDate First() const { return CalendarDate{year_, month_, 1}; }
  CalendarDate Last() const { return CalendarDate{year_, month_, DaysInMonth(year_, month_)}; }

  IHistoryView& view_;
  IUiServices& ui_;
  TMonitorController* monitor_ = nullptr;  // whose tables are followed, if any
  int listener_ = 0;
  HistoryPlace place_;
  int year_;
  int month_;
  HistoryGrouping grouping_ = HistoryGrouping::kDay;
  std::vector<DayFigures> days_;  // the shown month's days, as last read
  HistoryTable shown_;
  std::string save_status_;            // what the last save said, until the next read
  bool saved_ = false;                 // whether that save succeeded

  // The reader is used on the worker's thread only; jobs hold it so that it
  // outlives a controller closed while a read runs.
  std::shared_ptr<HistoryReader> reader_;
  // The shop's record the reader reads first and fills (worker thread only),
  // and why it is not kept, as the last read found ("" while it is).
  std::shared_ptr<HistoryRecord> record_;
  std::string record_reason_;
  struct Shared {
    std::atomic<uint64_t> newest{0};
  };
  std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
  uint64_t generation_ = 0;
  bool reading_ = false;
  // Figures the main window built while the month was read, by day number:
  // newer than the read's, they replace its days when it arrives.
  std::map<int, DayFigures> built_during_read_;
  // Days to read alone (by day number), the read of such days in flight, and
  // the days the main window built while it ran (their figures stand).
  std::set<int> days_to_read_;
  bool day_read_in_flight_ = false;
  std::set<int> built_during_day_read_;
  int progress_done_ = 0;
  int progress_total_ = 0;
  int reads_started_ = 0;
  int reads_applied_ = 0;
  int day_reads_started_ = 0;
  PostingWorker worker_;
};

// "December 2026".
std::string MonthCaption(int year, int month);

}  // namespace tovane
