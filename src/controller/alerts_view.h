#pragma once
// The alerts window as its controller sees it: a table of today's alerts and
// the line that counts them. Each platform's window implements it; the
// controller's tests implement it with plain values. Every call comes on the
// UI thread.
#include <string>
#include <vector>

namespace tovane {

class IAlertsView {
 public:
  virtual ~IAlertsView() = default;
  // The table's rows, the header row first, each with a cell per column of
  // the design's table (kAlertsColumnDesigns), replacing what it shows.
  virtual void ShowAlerts(const std::vector<std::vector<std::string>>& rows) = 0;
  // The line under the table.
  virtual void ShowCount(const std::string& text) = 0;
};

}  // namespace tovane
