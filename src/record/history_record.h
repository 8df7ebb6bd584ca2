#pragma once
// HistoryRecord: the shop's record as the history reads and fills it
// (IDayRecord over a RecordKeeper): the history window's reader and the
// `history` and `record` commands each hold one, on their own thread.
#include <string>

#include "orders/day_record.h"
#include "record/record_keeper.h"

namespace tovane {

class HistoryRecord final : public IDayRecord {
 public:
  // `path`: the record's file (ShopRecord::PathIn); `built_by` names the
  // builder in the days it records ("history", "command").
  HistoryRecord(std::string path, std::string built_by, int busy_timeout_ms = ShopRecord::kBusyTimeoutMs)
      : keeper_(std::move(path), busy_timeout_ms), built_by_(std::move(built_by)) {}

  std::map<CalendarDate, RecordedFigures> RecordedDays(const CalendarDate& from, const CalendarDate& to) override;
  void RecordBuiltDays(const std::vector<RecordedFigures>& days) override;
  std::string Reason() const override { return keeper_.Reason(); }

 private:
  RecordKeeper keeper_;
  std::string built_by_;
};

}  // namespace tovane
