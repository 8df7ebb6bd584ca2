// tovane record: the shop's record (Tovane.db in the working directory).
// --from/--to fill it from the folders, as a shop does once when it starts
// using the monitor with months of order folders on disk; --check asks
// SQLite whether the file is whole.
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "cli_run.h"
#include "common/file_access.h"
#include "controller/diagnosis.h"
#include "orders/history_reader.h"
#include "record/history_record.h"
#include "record/record_keeper.h"
#include "record/shop_record.h"

namespace tovane::cli {

namespace {

// Succeeds only when the integrity check passes. A missing record is reported on `err`, while
// damage and SQLite errors go to `out`, followed by the advice at the end.
int CheckRecord(const CliWorld& world, std::ostream& out, std::ostream& err) {
  const std::string path = ShopRecord::PathIn(world.app_dir);
  // Tested before opening, so a missing file gets its own message and not the advice to move a
  // damaged one away.
  if (!FileExists(world.app_dir + kShopRecordFileName)) {
    err << "tovane: no record at " << path << '\n';
    return kExitFailed;
  }
  try {
    // Read-only: a check changes nothing, not even the schema's version.
    ShopRecord record(path, SqliteDb::Mode::kReadOnly);
    const std::vector<std::string> found = record.IntegrityCheck();
    // SQLite answers a passed check with the single row "ok"; an empty answer or further rows
    // count as damage.
    if (found == std::vector<std::string>{"ok"}) {
      const int64_t days = record.DayCount();
      out << path << ": ok, " << days << (days == 1 ? " day" : " days") << " recorded (schema "
          << record.SchemaVersion() << ", SQLite " << SqliteLibraryVersion() << ")\n";
      return kExitOk;
    }
    out << path << ": damaged; SQLite's integrity check found:\n";
    for (const std::string& line : found) out << "  " << line << '\n';
  } catch (const SqliteError& e) {
    out << path << ": cannot be checked: " << e.what() << '\n';
  }
  out << "The monitor works without it. Keep the file for whoever can mend it, and let the monitor "
         "start a new record: close it, move "
      << kShopRecordFileName << " away, start it again.\n";
  return kExitFailed;
}

}  // namespace

// Each missing bound defaults on its own to the first or last day of the month of `world.day`.
// With a day in March 2024 and no options, that is 2024-03-01 to 2024-03-31; with only `--to
// 2024-02-10`, the start stays 2024-03-01 and the call throws UsageError.
int RunRecord(const CliWorld& world, const CliOptions& options, std::ostream& out, std::ostream& err) {
  if (options.check) return CheckRecord(world, out, err);
  const CalendarDate from = options.from_day.value_or(CalendarDate{world.day.year, world.day.month, 1});
  const CalendarDate to = options.to_day.value_or(
      CalendarDate{world.day.year, world.day.month, DaysInMonth(world.day.year, world.day.month)});
  if (to < from) throw UsageError("--from " + IsoTextOf(from) + " is after --to " + IsoTextOf(to));

  auto record = std::make_shared<HistoryRecord>(ShopRecord::PathIn(world.app_dir), "command");
  HistoryReader reader;
  reader.UseRecord(record);
  HistoryReader::Progress progress;
  // Off a terminal the callback stays empty, which keeps carriage returns and escape codes out of
  // redirected logs. On the last day the progress line is erased, so later messages start on a
  // clean line.
  if (world.err_is_terminal) {
    progress = [&err](int done, int total) {
      err << "\rrecording days: " << done << " of " << total << std::flush;
      if (done == total) err << "\r\x1b[K" << std::flush;
    };
  }
  const std::vector<DayFigures> days =
      reader.Read(HistoryPlace{OrdersContextOf(world), world.app_dir, std::nullopt, std::nullopt}, from, to,
                  world.today, kDefaultDaysInFlight, progress);
  // A reason left by the record fails the whole command before the counts, so no summary claims
  // days as recorded.
  if (!record->Reason().empty()) {
    err << "tovane: " << record->Reason() << '\n';
    return kExitFailed;
  }
  const HistoryReader::Stats& stats = reader.LastStats();
  int failed = 0;
  // Failed days are named one by one and the summary is still printed, but a single failure among
  // 31 days makes the exit status kExitFailed.
  for (const DayFigures& day : days) {
    if (day.source != DaySource::kFailed) continue;
    ++failed;
    err << "tovane: " << IsoTextOf(day.day)
        << " not recorded: " << BuildErrorText(day.error_cause, day.error_file) << '\n';
  }
  out << stats.days_recorded << " days recorded from the folders, " << stats.days_from_record
      << " already recorded and unchanged, " << failed << " could not be read\n";
  return failed == 0 ? kExitOk : kExitFailed;
}

}  // namespace tovane::cli
