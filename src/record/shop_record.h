#pragma once
// ShopRecord: the shop's record, one SQLite file in the working folder beside
// Config.ini (never on the printer's shares: a database over a network share
// cannot lock reliably). It keeps what the monitor saw and built (schema in
// record_schema.h). It is a record of what was seen, never a second truth:
// the folders decide, the record stands in only for what they lost or for a
// day whose files have not changed since it was recorded.
//
// Contract: every method throws SqliteError when the database cannot be
// opened, read or written (locked past the busy timeout, read-only, a full
// disk, not a database, corrupt); each write is one transaction, so a failed
// write leaves what was committed before it as it was. The file is opened in
// WAL mode with a busy timeout: readers never wait for a writer, and writers
// (two monitors, a command beside the window) wait their turn rather than
// fail.
//
// Threads: one thread at a time; each thread or process that needs the
// record at once opens its own ShopRecord.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/calendar_date.h"
#include "orders/day_figures.h"
#include "printer_state/printer_state_panel.h"
#include "record/sqlite_db.h"

namespace tovane {

// The record's file name, in the working folder.
inline constexpr const char* kShopRecordFileName = "Tovane.db";

// One built day as recorded.
struct RecordedDay {
  DayFigures figures;                      // source kBuilt: as the table counted them
  std::optional<int64_t> orders;           // the number of orders; nullopt: unknown
  std::string total_text;                  // the total label's text
  int64_t built_at = 0;                    // Unix seconds, UTC
  std::string built_by;                    // "window", "history", "command"
  std::optional<std::string> fingerprint;  // nullopt: the day may still change
  std::string place;                       // RecordPlaceOf the folders it was built from
  bool operator==(const RecordedDay&) const = default;
};

// One format's paper in a day's print log.
struct PaperUse {
  std::string format;
  int64_t copies = 0;    // over all records
  int64_t reprints = 0;  // copies beyond the first record of an order and format
  int64_t records = 0;
  bool operator==(const PaperUse&) const = default;
};

// The print log seen grown.
struct PrintLogGrowth {
  CalendarDate day;
  int64_t seen_at = 0;
  int64_t size = 0;
  int64_t records = 0;
  bool operator==(const PrintLogGrowth&) const = default;
};

// One reading of the printer's state, as the panel shows it.
struct StateReading {
  int64_t seen_at = 0;
  std::string machine;
  std::string channel;
  std::string remaining;               // as shown ("123,45")
  std::optional<double> remaining_m;   // the same in metres, when it is a number
  std::string roll_width;
  std::string emulsion;
  std::string surface;
  // The same printer state (the time aside).
  bool SameState(const StateReading& other) const {
    return machine == other.machine && channel == other.channel && remaining == other.remaining &&
           roll_width == other.roll_width && emulsion == other.emulsion && surface == other.surface;
  }
};

// One alert of the attention unit as the record keeps it: raised, and
// cleared once its condition ended.
struct RecordedAlert {
  int64_t raised_at = 0;              // Unix seconds, UTC
  std::string kind;                   // "paper", "idle", "trouble", "report", "record"
  std::string subject;                // the channel, the lamp, or empty
  std::string message;                // the sentence the operator was given
  std::optional<int64_t> cleared_at;  // nullopt while it lasts
  bool operator==(const RecordedAlert&) const = default;
};

class ShopRecord {
 public:
  static constexpr int kBusyTimeoutMs = 5000;

  // The record of the working folder `app_dir` (a stored path ending in a
  // separator), as a path of the system.
  static std::string PathIn(const std::string& app_dir);

  // Opens the record at `path` (a path of the system), creating it and
  // bringing its schema to the newest version. kReadOnly neither creates nor
  // migrates (`tovane record --check`).
  // `busy_timeout_ms`: how long a statement waits for another connection's
  // lock before it fails with "database is locked".
  explicit ShopRecord(const std::string& path, SqliteDb::Mode mode = SqliteDb::Mode::kReadWrite,
                      int busy_timeout_ms = kBusyTimeoutMs);

  // --- Days -------------------------------------------------------------------
  // Replaces the given days whole, in one transaction.
  void RecordDays(const std::vector<RecordedDay>& days);
  // The recorded days from `from` to `to` (both included), by day.
  std::map<CalendarDate, RecordedDay> Days(const CalendarDate& from, const CalendarDate& to);
  std::optional<RecordedDay> Day(const CalendarDate& day);

  // --- The print log ------------------------------------------------------------
  // The day's paper use replaced by `use`, read from a log of `size` bytes
  // and `records` records at `seen_at`, in one transaction; a size other than
  // the newest recorded for the day is recorded as the log's growth. True
  // when it was.
  bool RecordPrintLog(const CalendarDate& day, const std::vector<PaperUse>& use, int64_t size, int64_t records,
                      int64_t seen_at);
  std::vector<PaperUse> PaperUseOf(const CalendarDate& day);
  std::vector<PrintLogGrowth> PrintLogGrowthOf(const CalendarDate& day);

  // --- The printer's state ------------------------------------------------------
  // Records `reading` when it differs from the newest one recorded for its
  // machine (the state as it changes, not every look at it). True when it
  // was recorded.
  bool RecordStateReading(const StateReading& reading);
  // The readings seen from `from` to `to` (Unix seconds, both included), oldest first.
  std::vector<StateReading> StateReadings(int64_t from, int64_t to);

  // --- Alerts ---------------------------------------------------------------------
  // Records `alert`: a new one, or the one raised at the same time of the
  // same kind and subject brought up to date (its message, its clearing).
  void RecordAlert(const RecordedAlert& alert);
  // The alerts raised on `day` (local time), in the order they were raised.
  std::vector<RecordedAlert> AlertsOf(const CalendarDate& day);

  // --- The file ------------------------------------------------------------------
  // SQLite's integrity check: {"ok"} or the problems it found.
  std::vector<std::string> IntegrityCheck();
  int64_t SchemaVersion();
  int64_t DayCount();
  // Takes the write lock and gives it back at once, writing nothing: throws
  // as a write would (read-only, locked past the busy timeout).
  void CheckWritable();

 private:
  SqliteDb db_;
};

// The time now in Unix seconds, as the record stores times.
int64_t RecordClockNow();

// A table built for `day` as the record keeps it: its figures
// (FiguresOfTable), its order rows counted, the total label's text, built
// now by `built_by`, no fingerprint.
// The panel's values as a reading of `machine`'s state seen at `seen_at`;
// the remaining length in metres when the text is a number (with either
// decimal separator).
StateReading StateReadingOfPanel(const std::string& machine, const PrinterStatePanel& panel, int64_t seen_at);

RecordedDay RecordedDayOfTable(const CalendarDate& day, const OrdersTable& table, int64_t total,
                               std::string total_text, std::string built_by);

}  // namespace tovane
