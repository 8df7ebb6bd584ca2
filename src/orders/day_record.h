#pragma once
// IDayRecord: what the history asks of a record of the days it built before
// (the shop's record implements it; the orders code knows only this). A day
// is recorded with the fingerprint of its stamped entries
// (stamp_fingerprint.h) when it was built, or none while it may still change.
//
// Contract: neither method throws. A record that cannot be read gives no
// days, one that cannot be written keeps nothing, and Reason() says why
// ("" while the record is kept); the history then reads from the folders
// alone, as it does without a record.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/calendar_date.h"
#include "orders/day_figures.h"
#include "orders/orders_context.h"

namespace tovane {

struct RecordedFigures {
  DayFigures figures;                      // source kBuilt
  std::optional<std::string> fingerprint;  // nullopt: the day may still change
  std::string place;                       // RecordPlaceOf the folders it was built from
};

// The folders a day is built from, as the record keeps them with the day: a
// recorded day stands in only for the same folders (new paths in the
// settings are another printer's days, not purged ones).
inline std::string RecordPlaceOf(const OrdersContext& ctx) {
  return ctx.StoragePath + "\n" + ctx.StorageDirPrefix + "\n" + ctx.OrderPath;
}

class IDayRecord {
 public:
  virtual ~IDayRecord() = default;
  virtual std::map<CalendarDate, RecordedFigures> RecordedDays(const CalendarDate& from, const CalendarDate& to) = 0;
  // Days just built, replacing what was recorded for them, in one write.
  virtual void RecordBuiltDays(const std::vector<RecordedFigures>& days) = 0;
  virtual std::string Reason() const = 0;
};

}  // namespace tovane
