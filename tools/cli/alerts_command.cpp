// tovane alerts: the day's alerts as the window raised them, from the shop's
// record (Tovane.db in the working directory), one TSV line each.
#include <ostream>
#include <string>
#include <vector>

#include "cli_run.h"
#include "common/calendar_date.h"
#include "common/file_access.h"
#include "record/shop_record.h"

namespace tovane::cli {

namespace {

// Local time as the shop reads it: YYYY-MM-DD HH:MM:SS.
std::string LocalTime(int64_t seconds) {
  const LocalClock clock = LocalClockOf(seconds);
  return IsoTextOf(clock.day) + " " + clock.time;
}

}  // namespace

int RunAlerts(const CliWorld& world, std::ostream& out, std::ostream& err) {
  const std::string path = ShopRecord::PathIn(world.app_dir);
  if (!FileExists(world.app_dir + kShopRecordFileName)) {
    err << "tovane: no record at " << path << '\n';
    return kExitFailed;
  }
  std::vector<RecordedAlert> alerts;
  try {
    // Read-only: listing changes nothing, not even the schema's version.
    ShopRecord record(path, SqliteDb::Mode::kReadOnly);
    alerts = record.AlertsOf(world.day);
  } catch (const SqliteError& e) {
    err << "tovane: the record " << path << " cannot be read: " << e.what() << '\n';
    return kExitFailed;
  }
  for (const RecordedAlert& a : alerts) {
    out << LocalTime(a.raised_at) << '\t' << (a.cleared_at ? LocalTime(*a.cleared_at) : std::string("-"))
        << '\t' << a.kind << '\t' << EscapeCell(a.subject) << '\t' << EscapeCell(a.message) << '\n';
  }
  return kExitOk;
}

}  // namespace tovane::cli
