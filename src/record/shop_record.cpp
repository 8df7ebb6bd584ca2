/*
 * Stores and reads back what the monitor learns about the shop: built days with their formats,
 * paper use and growth of the print log, printer states and alerts, all in one SQLite file. The
 * constructor prepares the connection and migrates the schema before any other method can run. The
 * recording methods each work in one transaction that takes effect only at Commit, so an error on
 * the way leaves the record as it was. Print log growth and printer states are first compared with
 * the newest stored row, and only a difference adds a row. Free functions build the day and state
 * values from the orders table and the printer panel.
 */
#include "record/shop_record.h"

#include <charconv>
#include <chrono>
#include <ctime>

#include "common/numbers.h"
#include "common/paths.h"
#include "record/record_schema.h"

namespace tovane {

namespace {

// "YYYY-MM-DD" back to a day; the record writes no other form.
CalendarDate DayOfIso(const std::string& text) {
  // The length is checked first because substr throws when it starts beyond the end of the text.
  // Any other length gives the default date.
  if (text.size() != 10) return CalendarDate{};
  // The dashes at positions 4 and 7 are stepped over: "2024-03-09" gives 2024, 3 and 9.
  return CalendarDate{static_cast<int>(DecimalIntOr(std::string_view(text).substr(0, 4), 0)),
                      static_cast<int>(DecimalIntOr(std::string_view(text).substr(5, 2), 0)),
                      static_cast<int>(DecimalIntOr(std::string_view(text).substr(8, 2), 0))};
}

}  // namespace

int64_t RecordClockNow() {
  // Fractions of a second are cut off, not rounded.
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Keeps the panel's texts as shown and adds the remaining length as a number where the text is
// one.
StateReading StateReadingOfPanel(const std::string& machine, const PrinterStatePanel& panel,
                                 int64_t seen_at) {
  StateReading reading;
  reading.seen_at = seen_at;
  reading.machine = machine;
  reading.channel = panel.paper_channel;
  reading.remaining = panel.remain_length;
  reading.roll_width = panel.width_roll;
  reading.emulsion = panel.emulse_number;
  reading.surface = panel.surface;
  std::string number = panel.remain_length;
  // The panel writes the length with the locale's separator, while from_chars knows only the
  // point: "12,34" is read as 12.34.
  for (char& c : number) {
    if (c == ',') c = '.';
  }
  // from_chars, not strtod: the window's process runs in the user's locale,
  // whose decimal separator strtod would expect.
  double metres = 0;
  const char* end = number.data() + number.size();
  const auto [stop, error] = std::from_chars(number.data(), end, metres, std::chars_format::fixed);
  // The whole text must be used up. The "-" of a cleared panel fails to parse, and "1E15" stops at
  // the E because the fixed format takes no exponent; both leave remaining_m unset.
  if (!number.empty() && error == std::errc() && stop == end) reading.remaining_m = metres;
  return reading;
}

// Makes a day's record from the counted orders table. The fingerprint and the place are not set
// here.
RecordedDay RecordedDayOfTable(const CalendarDate& day, const OrdersTable& table, int64_t total,
                               std::string total_text, std::string built_by) {
  RecordedDay recorded;
  recorded.figures = FiguresOfTable(day, table, total);
  int64_t orders = 0;
  // Row 0 is left out. A row adds one when its sort cell is an integer of 1 or more; an empty or
  // textual cell reads as -1 and adds nothing, so cells "12", "" and "7" make 2 orders.
  for (int row = 1; row < table.RowCount(); ++row) orders += DecimalIntOr(table.Cell(kColSort, row), -1) >= 1;
  recorded.orders = orders;
  recorded.total_text = std::move(total_text);
  recorded.built_at = RecordClockNow();
  recorded.built_by = std::move(built_by);
  return recorded;
}

std::string ShopRecord::PathIn(const std::string& app_dir) {
  return ToSystemPath(app_dir + kShopRecordFileName);
}

ShopRecord::ShopRecord(const std::string& path, SqliteDb::Mode mode, int busy_timeout_ms)
    : db_(path, mode, busy_timeout_ms) {
  // A read-only connection stops after one query, since setting WAL mode and migrating would both
  // write to the file.
  if (mode == SqliteDb::Mode::kReadOnly) {
    // The first read tells a file that is no database.
    SchemaVersion();
    return;
  }
  // WAL: readers (the history window, a command) never wait for the writer,
  // and a process killed mid-write leaves the last commit intact. The mode
  // is kept in the file; setting it needs no other connection to be open in
  // another mode, which the busy timeout waits out.
  if (db_.QueryText("PRAGMA journal_mode = WAL") != "wal")
    throw SqliteError(1, "the record cannot be put in WAL mode");
  // FULL: a commit reaches the disk before the call returns. Writes are few
  // (one per rebuild or state change), and the shop must not lose one to a
  // power cut.
  db_.Execute("PRAGMA synchronous = FULL");
  // SQLite keeps this setting per connection, and the cascade from days to day_formats needs it.
  // It has no effect inside a transaction, so it must come before any is begun.
  db_.Execute("PRAGMA foreign_keys = ON");
  MigrateRecord(db_);
}

// --- Days ----------------------------------------------------------------------

void ShopRecord::RecordDays(const std::vector<RecordedDay>& days) {
  // An empty batch takes no write lock.
  if (days.empty()) return;
  SqliteTransaction transaction(db_);
  SqliteStatement drop_formats(db_, "DELETE FROM day_formats WHERE day = ?1");
  // The parameter numbers follow this column list, not the order of the table's columns:
  // `reprinted` is ?10 here.
  SqliteStatement put_day(
      db_,
      "INSERT OR REPLACE INTO days(day, printed, ordered, orders, total_text, built_at, "
      "built_by, fingerprint, place, reprinted) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)");
  SqliteStatement put_format(db_,
                             "INSERT INTO day_formats(day, position, format, printed, ordered, reprinted) "
                             "VALUES(?1, ?2, ?3, ?4, ?5, ?6)");
  // A day that occurs twice in the batch ends up as its last entry, since each pass replaces the
  // day whole.
  for (const RecordedDay& day : days) {
    const std::string iso = IsoTextOf(day.figures.day);
    // Clears the day's old formats before positions are given out again from 0. A day rebuilt with
    // three formats in place of five ends with positions 0 to 2.
    drop_formats.Bind(1, iso).Run();
    // SQLite refuses new bindings on a statement that has run until it is reset, so every Run in
    // this loop is followed by a Reset.
    drop_formats.Reset();
    // The days row has to be there before its formats are inserted, because their `day` column
    // refers to it.
    put_day.Bind(1, iso)
        .Bind(2, day.figures.printed)
        .Bind(3, day.figures.ordered)
        .Bind(4, day.orders)
        .Bind(5, day.total_text)
        .Bind(6, day.built_at)
        .Bind(7, day.built_by)
        .Bind(8, day.fingerprint)
        .Bind(9, day.place)
        .Bind(10, day.figures.reprinted)
        .Run();
    put_day.Reset();
    int64_t position = 0;
    for (const FormatFigures& format : day.figures.formats) {
      put_format.Bind(1, iso)
          .Bind(2, position++)
          .Bind(3, format.name)
          .Bind(4, format.printed)
          .Bind(5, format.ordered);
      put_format.Bind(6, format.reprinted);
      put_format.Run();
      put_format.Reset();
    }
  }
  transaction.Commit();
}

std::map<CalendarDate, RecordedDay> ShopRecord::Days(const CalendarDate& from, const CalendarDate& to) {
  std::map<CalendarDate, RecordedDay> days;
  // One read transaction: the days and their formats are of one commit.
  db_.Execute("BEGIN");
  // The statements live inside this block, so they are destroyed before COMMIT or ROLLBACK runs.
  try {
    SqliteStatement read_days(
        db_,
        "SELECT day, printed, ordered, orders, total_text, built_at, built_by, fingerprint, place, "
        "reprinted "
        "FROM days WHERE day BETWEEN ?1 AND ?2 ORDER BY day");
    // BETWEEN includes both ends; a `from` later than `to` selects nothing.
    read_days.Bind(1, IsoTextOf(from)).Bind(2, IsoTextOf(to));
    while (read_days.Step()) {
      RecordedDay day;
      day.figures.day = DayOfIso(read_days.Text(0));
      day.figures.source = DaySource::kBuilt;
      day.figures.printed = read_days.Int(1);
      day.figures.ordered = read_days.OptionalInt(2);
      day.orders = read_days.OptionalInt(3);
      day.total_text = read_days.Text(4);
      day.built_at = read_days.Int(5);
      day.built_by = read_days.Text(6);
      day.fingerprint = read_days.OptionalText(7);
      day.place = read_days.Text(8);
      day.figures.reprinted = read_days.Int(9);
      days.emplace(day.figures.day, std::move(day));
    }
    SqliteStatement read_formats(db_,
                                 "SELECT day, format, printed, ordered, reprinted FROM day_formats "
                                 "WHERE day BETWEEN ?1 AND ?2 ORDER BY day, position");
    read_formats.Bind(1, IsoTextOf(from)).Bind(2, IsoTextOf(to));
    while (read_formats.Step()) {
      // Rows come sorted by position, so appending them restores the order in which the formats
      // were recorded.
      const auto found = days.find(DayOfIso(read_formats.Text(0)));
      if (found == days.end()) continue;
      found->second.figures.formats.push_back(FormatFigures{
          read_formats.Text(1), read_formats.Int(2), read_formats.OptionalInt(3), read_formats.Int(4)});
    }
  } catch (...) {
    // Without the rollback the connection would stay in the transaction and the next BEGIN would
    // fail. An error of the rollback itself is dropped so that the caller gets the first one.
    try {
      db_.Execute("ROLLBACK");
    } catch (...) {
    }
    throw;
  }
  db_.Execute("COMMIT");
  return days;
}

std::optional<RecordedDay> ShopRecord::Day(const CalendarDate& day) {
  // The range includes both ends, so the same day twice selects just that day.
  std::map<CalendarDate, RecordedDay> days = Days(day, day);
  if (days.empty()) return std::nullopt;
  return std::move(days.begin()->second);
}

// --- The print log ---------------------------------------------------------------

bool ShopRecord::RecordPrintLog(const CalendarDate& day, const std::vector<PaperUse>& use, int64_t size,
                                int64_t records, int64_t seen_at) {
  const std::string iso = IsoTextOf(day);
  SqliteTransaction transaction(db_);
  // The day's paper use is replaced whole: a format no longer in `use` leaves no row behind, and
  // an empty `use` clears the day.
  SqliteStatement drop(db_, "DELETE FROM paper_use WHERE day = ?1");
  drop.Bind(1, iso).Run();
  SqliteStatement put(db_,
                      "INSERT INTO paper_use(day, format, copies, reprints, records, read_at) "
                      "VALUES(?1, ?2, ?3, ?4, ?5, ?6)");
  // Day and format are the primary key, so `use` must name each format once; a repeated name fails
  // the insert and undoes the whole call. PaperUseOfLog delivers its formats already merged.
  for (const PaperUse& format : use) {
    put.Bind(1, iso)
        .Bind(2, format.format)
        .Bind(3, format.copies)
        .Bind(4, format.reprints)
        .Bind(5, format.records);
    put.Bind(6, seen_at).Run();
    put.Reset();
  }
  // Against the record rather than memory: a restart, or a second monitor,
  // does not count the same size as growth again.
  SqliteStatement newest(db_, "SELECT size FROM print_log_growth WHERE day = ?1 ORDER BY id DESC LIMIT 1");
  newest.Bind(1, iso);
  // The first reading of a day finds no row and counts as growth. After that any other size does,
  // a smaller one included: 4000 followed by 3500 adds a row, 4000 followed by 4000 does not.
  const bool grew = !newest.Step() || newest.Int(0) != size;
  if (grew) {
    SqliteStatement put_growth(
        db_, "INSERT INTO print_log_growth(day, seen_at, size, records) VALUES(?1, ?2, ?3, ?4)");
    put_growth.Bind(1, iso).Bind(2, seen_at).Bind(3, size).Bind(4, records).Run();
  }
  transaction.Commit();
  return grew;
}

std::vector<PaperUse> ShopRecord::PaperUseOf(const CalendarDate& day) {
  std::vector<PaperUse> use;
  // The table stores no position, so the formats come back in name order rather than in the order
  // the log first used them.
  SqliteStatement read(
      db_, "SELECT format, copies, reprints, records FROM paper_use WHERE day = ?1 ORDER BY format");
  read.Bind(1, IsoTextOf(day));
  while (read.Step()) use.push_back(PaperUse{read.Text(0), read.Int(1), read.Int(2), read.Int(3)});
  return use;
}

std::vector<PrintLogGrowth> ShopRecord::PrintLogGrowthOf(const CalendarDate& day) {
  std::vector<PrintLogGrowth> growth;
  // The id settles the order of rows seen in the same second.
  SqliteStatement read(
      db_, "SELECT seen_at, size, records FROM print_log_growth WHERE day = ?1 ORDER BY seen_at, id");
  read.Bind(1, IsoTextOf(day));
  while (read.Step()) growth.push_back(PrintLogGrowth{day, read.Int(0), read.Int(1), read.Int(2)});
  return growth;
}

// --- The printer's state -------------------------------------------------------------

bool ShopRecord::RecordStateReading(const StateReading& reading) {
  SqliteTransaction transaction(db_);
  // Compared with the newest in the record rather than one kept in memory:
  // two monitors on one working folder then record a change once each at
  // most, and a restart does not record the unchanged state again.
  SqliteStatement last(db_,
                       "SELECT channel, remaining, roll_width, emulsion, surface FROM state_readings "
                       "WHERE machine = ?1 ORDER BY id DESC LIMIT 1");
  // Each machine is compared with its own newest row, so readings of several machines may
  // alternate without looking like changes.
  last.Bind(1, reading.machine);
  if (last.Step()) {
    // Only the machine and the five texts are filled in for the comparison; the time and the
    // length in metres stay at their defaults.
    StateReading newest;
    newest.machine = reading.machine;
    newest.channel = last.Text(0);
    newest.remaining = last.Text(1);
    newest.roll_width = last.Text(2);
    newest.emulsion = last.Text(3);
    newest.surface = last.Text(4);
    // Leaving without Commit is fine here, as nothing has been written.
    if (newest.SameState(reading)) return false;
  }
  SqliteStatement put(
      db_,
      "INSERT INTO state_readings(seen_at, machine, channel, remaining, remaining_m, roll_width, "
      "emulsion, surface) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
  put.Bind(1, reading.seen_at).Bind(2, reading.machine).Bind(3, reading.channel).Bind(4, reading.remaining);
  // A length that is no number is stored as NULL, while its text still goes into `remaining`.
  if (reading.remaining_m) {
    put.Bind(5, *reading.remaining_m);
  } else {
    put.BindNull(5);
  }
  put.Bind(6, reading.roll_width).Bind(7, reading.emulsion).Bind(8, reading.surface).Run();
  transaction.Commit();
  return true;
}

// Updates the alert with the same time, kind and subject, or inserts it when there is none.
// Recording an alert again with cleared_at set therefore closes its existing row. The table has no
// unique key for these three columns, so this method alone keeps them from repeating.
void ShopRecord::RecordAlert(const RecordedAlert& alert) {
  SqliteTransaction transaction(db_);
  SqliteStatement update(db_,
                         "UPDATE alerts SET message = ?4, cleared_at = ?5 "
                         "WHERE raised_at = ?1 AND kind = ?2 AND subject = ?3");
  update.Bind(1, alert.raised_at).Bind(2, alert.kind).Bind(3, alert.subject).Bind(4, alert.message);
  update.Bind(5, alert.cleared_at).Run();
  // changes() speaks of the connection's latest completed insert, update or delete, so no other
  // write may come between. SQLite counts matched rows even when their values stay the same, so an
  // identical repeat does not insert.
  if (db_.QueryInt("SELECT changes()") == 0) {
    SqliteStatement put(db_,
                        "INSERT INTO alerts(raised_at, kind, subject, message, cleared_at) "
                        "VALUES(?1, ?2, ?3, ?4, ?5)");
    put.Bind(1, alert.raised_at).Bind(2, alert.kind).Bind(3, alert.subject).Bind(4, alert.message);
    put.Bind(5, alert.cleared_at).Run();
  }
  transaction.Commit();
}

std::vector<RecordedAlert> ShopRecord::AlertsOf(const CalendarDate& day) {
  // The local day's bounds: a shop's day is its own clock's.
  const auto local_midnight = [](const CalendarDate& d) {
    std::tm tm{};
    // struct tm counts years from 1900 and months from 0: 2024-03-09 becomes 124, 2 and 9.
    tm.tm_year = d.year - 1900;
    tm.tm_mon = d.month - 1;
    tm.tm_mday = d.day;
    // A negative value lets mktime work out whether daylight saving time applies on that date.
    tm.tm_isdst = -1;
    return static_cast<int64_t>(std::mktime(&tm));
  };
  // The end is the next calendar day's midnight rather than 86400 seconds later, because a day on
  // which the clocks change has 23 or 25 hours in many places.
  std::tm next{};
  next.tm_year = day.year - 1900;
  next.tm_mon = day.month - 1;
  next.tm_mday = day.day + 1;  // mktime carries into the next month
  next.tm_isdst = -1;
  const int64_t from = local_midnight(day);
  const int64_t to = static_cast<int64_t>(std::mktime(&next));
  std::vector<RecordedAlert> alerts;
  SqliteStatement read(db_,
                       "SELECT raised_at, kind, subject, message, cleared_at FROM alerts "
                       "WHERE raised_at >= ?1 AND raised_at < ?2 ORDER BY raised_at, id");
  // The end is excluded: an alert raised exactly at the next midnight belongs to the next day.
  read.Bind(1, from).Bind(2, to);
  while (read.Step()) {
    alerts.push_back(
        RecordedAlert{read.Int(0), read.Text(1), read.Text(2), read.Text(3), read.OptionalInt(4)});
  }
  return alerts;
}

std::vector<StateReading> ShopRecord::StateReadings(int64_t from, int64_t to) {
  std::vector<StateReading> readings;
  SqliteStatement read(
      db_,
      "SELECT seen_at, machine, channel, remaining, remaining_m, roll_width, emulsion, surface "
      "FROM state_readings WHERE seen_at BETWEEN ?1 AND ?2 ORDER BY seen_at, id");
  // Both ends are included, unlike in AlertsOf, so two ranges that share a bound both return a
  // reading made at that second.
  read.Bind(1, from).Bind(2, to);
  while (read.Step()) {
    StateReading reading;
    reading.seen_at = read.Int(0);
    reading.machine = read.Text(1);
    reading.channel = read.Text(2);
    reading.remaining = read.Text(3);
    // NULL has to be tested for, since SQLite would hand it out as 0.0, a roll that has run out.
    if (!read.IsNull(4)) reading.remaining_m = read.Real(4);
    reading.roll_width = read.Text(5);
    reading.emulsion = read.Text(6);
    reading.surface = read.Text(7);
    readings.push_back(std::move(reading));
  }
  return readings;
}

// --- The file ---------------------------------------------------------------------------

std::vector<std::string> ShopRecord::IntegrityCheck() {
  std::vector<std::string> found;
  // SQLite answers with the single row "ok" when it finds no fault, so a sound file gives one
  // entry, not an empty list.
  SqliteStatement check(db_, "PRAGMA integrity_check");
  while (check.Step()) found.push_back(check.Text(0));
  return found;
}

// A database on which no migration has run gives 0.
int64_t ShopRecord::SchemaVersion() { return db_.QueryInt("PRAGMA user_version"); }

int64_t ShopRecord::DayCount() { return db_.QueryInt("SELECT count(*) FROM days"); }

// Returns normally when the record can be written and throws the database's error when it cannot.
void ShopRecord::CheckWritable() {
  // BEGIN IMMEDIATE asks for the lock without writing; a read-only file
  // only refuses at the first change, so one is made and rolled back.
  SqliteTransaction transaction(db_);
  // There is no Commit after this on purpose: the transaction ends with the method and takes the
  // change back.
  db_.Execute("CREATE TABLE check_writable(x); DROP TABLE check_writable");
}

}  // namespace tovane
