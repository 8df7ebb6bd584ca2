#pragma once
// The alerts window's behaviour: today's alerts as attention raised them in
// this run (its alert book), oldest first, each with its start and end in
// the shop's local time, and a line that counts them. It follows the
// monitor: an alert that starts, changes or ends shows at once. An alert
// that began on an earlier day is listed while it lasts or when it ended
// today. (Alerts of an earlier run of the day are in the shop's record,
// which `tovane alerts` lists.)
//
// Threads: the UI thread only, as the monitor's controller.
#include <string>
#include <vector>

#include "attention/alert.h"
#include "common/calendar_date.h"
#include "controller/alerts_view.h"
#include "controller/monitor_controller.h"

namespace tovane {

class TAlertsController {
 public:
  // Follows `monitor`'s alerts until it is destroyed (the window closing).
  TAlertsController(IAlertsView& view, TMonitorController& monitor);
  ~TAlertsController();
  TAlertsController(const TAlertsController&) = delete;
  TAlertsController& operator=(const TAlertsController&) = delete;

  // The window opened: the table and the count as they are now.
  void Open();

  // The table's rows for `alerts` on `today`, the header row first.
  static std::vector<std::vector<std::string>> RowsOf(const std::vector<Alert>& alerts,
                                                      const CalendarDate& today);
  // The count line for those rows (the header row included).
  static std::string CountOf(const std::vector<std::vector<std::string>>& rows);

 private:
  void Refresh();

  IAlertsView& view_;
  TMonitorController& monitor_;
  int listener_ = 0;
};

}  // namespace tovane
