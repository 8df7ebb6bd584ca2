/*
 * Shows the monitor's alert book as a table and a count line. Open and each notice from the
 * monitor run the same Refresh, which builds all rows anew, so no rows are kept between calls.
 * CountOf reads the rows just shown, so the count agrees with the table.
 */
#include "controller/alerts_controller.h"

#include "common/calendar_date.h"
#include "design/window_design.h"

namespace tovane {

namespace {

// For -1 ms this gives (-1 - 999) / 1000 = -1, where plain division would round up to 0.
LocalClock LocalTimeOf(AttentionTime ms) {
  // Floor division: a time before 1970 still falls in its own second.
  return LocalClockOf(ms >= 0 ? ms / 1000 : (ms - 999) / 1000);
}

// The time as the table shows it: the clock alone for today, with its date
// for another day.
std::string CellOf(const LocalClock& time, const CalendarDate& today) {
  return time.day == today ? time.time : IsoTextOf(time.day) + " " + time.time;
}

// A lamp's sentence spans lines in its tooltip; a cell holds one.
std::string OneLine(const std::string& text) {
  std::string line;
  for (char c : text) {
    if (c == '\n') {
      line += " / ";
    } else if (c != '\r') {
      line += c;
    }
  }
  return line;
}

}  // namespace

TAlertsController::TAlertsController(IAlertsView& view, TMonitorController& monitor)
    : view_(view), monitor_(monitor) {
  listener_ = monitor_.AddAlertsListener([this] { Refresh(); });
}

// The listener holds this object's address, so it must be removed here; the monitor must therefore
// outlive the controller.
TAlertsController::~TAlertsController() { monitor_.RemoveAlertsListener(listener_); }

void TAlertsController::Open() { Refresh(); }

void TAlertsController::Refresh() {
  const std::vector<std::vector<std::string>> rows =
      RowsOf(monitor_.AttentionNow().Book().All(), monitor_.Today());
  view_.ShowAlerts(rows);
  view_.ShowCount(CountOf(rows));
}

std::vector<std::vector<std::string>> TAlertsController::RowsOf(const std::vector<Alert>& alerts,
                                                                const CalendarDate& today) {
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> header;
  for (const ColumnDesign& column : kAlertsColumnDesigns) header.emplace_back(column.header);
  rows.push_back(std::move(header));
  for (const Alert& alert : alerts) {
    const LocalClock start = LocalTimeOf(alert.start);
    const std::optional<LocalClock> end = alert.end ? std::optional(LocalTimeOf(*alert.end)) : std::nullopt;
    // On 5 March an alert from 3 to 4 March is skipped, and one from 4 to 5 March stays. Without
    // an end it is never skipped.
    if (start.day != today && end && end->day != today) continue;
    // The empty second cell marks an alert that still lasts; CountOf relies on it.
    rows.push_back({CellOf(start, today), end ? CellOf(*end, today) : std::string(),
                    AlertKindName(alert.kind), OneLine(alert.text)});
  }
  return rows;
}

std::string TAlertsController::CountOf(const std::vector<std::vector<std::string>>& rows) {
  // Checking for no rows first keeps the unsigned subtraction from wrapping.
  const size_t alerts = rows.empty() ? 0 : rows.size() - 1;
  if (alerts == 0) return kNoAlertsText;
  size_t active = 0;
  for (size_t r = 1; r < rows.size(); ++r) {
    if (rows[r][1].empty()) ++active;
  }
  return std::to_string(alerts) + (alerts == 1 ? " alert" : " alerts") + " today, " + std::to_string(active) +
         " active";
}

}  // namespace tovane
