/*
 * Carries the history's day figures to and from the shop's record through a RecordKeeper. When the
 * record cannot be used, reading gives an empty map and writing stores nothing; neither throws for
 * it, and Reason() tells why.
 */
#include "record/history_record.h"

namespace tovane {

std::map<CalendarDate, RecordedFigures> HistoryRecord::RecordedDays(const CalendarDate& from,
                                                                    const CalendarDate& to) {
  std::map<CalendarDate, RecordedFigures> days;
  keeper_.Use([&](ShopRecord& record) {
    for (auto& [date, day] : record.Days(from, to))
      days.emplace(date, RecordedFigures{day.figures, day.fingerprint, day.place});
  });
  return days;
}

void HistoryRecord::RecordBuiltDays(const std::vector<RecordedFigures>& days) {
  if (days.empty()) return;
  std::vector<RecordedDay> recorded;
  // Read once, so that all days of one batch carry the same build time.
  const int64_t now = RecordClockNow();
  for (const RecordedFigures& day : days) {
    RecordedDay entry;
    entry.figures = day.figures;
    // The text has one space on either side: 120 printed copies give " 120 ".
    entry.total_text = " " + std::to_string(day.figures.printed) + " ";
    entry.built_at = now;
    entry.built_by = built_by_;
    entry.fingerprint = day.fingerprint;
    entry.place = day.place;
    recorded.push_back(std::move(entry));
  }
  keeper_.Use([&](ShopRecord& record) { record.RecordDays(recorded); });
}

}  // namespace tovane
