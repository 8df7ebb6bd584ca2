#include "controller/alerts_controller.h"

#include <ctime>

#include "design/window_design.h"

namespace tovane {

namespace {

struct LocalTime {
  CalendarDate day;
  std::string clock;  // HH:MM:SS
};

LocalTime LocalTimeOf(AttentionTime ms) {
  // Floor division: a time before 1970 still falls in its own second.
  const std::time_t t = static_cast<std::time_t>(ms >= 0 ? ms / 1000 : (ms - 999) / 1000);
  std::tm local{};
#if defined(_WIN32)
  localtime_s(&local, &t);
#else
  localtime_r(&t, &local);
#endif
  char text[16];
  std::strftime(text, sizeof text, "%H:%M:%S", &local);
  return LocalTime{CalendarDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday}, text};
}

// The time as the table shows it: the clock alone for today, with its date
// for another day.
std::string CellOf(const LocalTime& time, const CalendarDate& today) {
  return time.day == today ? time.clock : IsoTextOf(time.day) + " " + time.clock;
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
    const LocalTime start = LocalTimeOf(alert.start);
    const std::optional<LocalTime> end = alert.end ? std::optional(LocalTimeOf(*alert.end)) : std::nullopt;
    if (start.day != today && end && end->day != today) continue;
    rows.push_back({CellOf(start, today), end ? CellOf(*end, today) : std::string(),
                    AlertKindName(alert.kind), OneLine(alert.text)});
  }
  return rows;
}

std::string TAlertsController::CountOf(const std::vector<std::vector<std::string>>& rows) {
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
