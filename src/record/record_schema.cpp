/*
 * Holds the SQL that builds the record's tables and brings a database up to the newest schema. The
 * position of a script in the list is the version it starts from, and the length of the list is
 * the newest version, which SQLite keeps in the file as user_version. MigrateRecord compares the
 * two and runs the scripts in between.
 */
#include "record/record_schema.h"

#include <sqlite3.h>

#include <array>
#include <string>

namespace tovane {

namespace {

// Days are text in YYYY-MM-DD form, whose alphabetical order is date order; range queries on `day`
// rest on that. paper_use has no reference to days, so a log can be recorded for a day that has no
// row there.
constexpr std::string_view kVersion1 = R"sql(
CREATE TABLE days(
  day TEXT PRIMARY KEY,            -- YYYY-MM-DD
  printed INTEGER NOT NULL,
  ordered INTEGER,                 -- NULL: unknown
  orders INTEGER,                  -- NULL: unknown
  reprinted INTEGER NOT NULL,      -- the log's copies beyond the first record
  total_text TEXT NOT NULL,
  built_at INTEGER NOT NULL,       -- Unix seconds, UTC
  built_by TEXT NOT NULL,          -- window, history, command
  fingerprint TEXT,                -- NULL: the day may still change
  place TEXT NOT NULL              -- the folders it was built from
) WITHOUT ROWID;
CREATE TABLE day_formats(
  day TEXT NOT NULL REFERENCES days(day) ON DELETE CASCADE,
  position INTEGER NOT NULL,
  format TEXT NOT NULL,
  printed INTEGER NOT NULL,
  ordered INTEGER,
  reprinted INTEGER NOT NULL,
  PRIMARY KEY(day, position)
) WITHOUT ROWID;
CREATE TABLE paper_use(
  day TEXT NOT NULL,
  format TEXT NOT NULL,
  copies INTEGER NOT NULL,
  reprints INTEGER NOT NULL,
  records INTEGER NOT NULL,
  read_at INTEGER NOT NULL,
  PRIMARY KEY(day, format)
) WITHOUT ROWID;
CREATE TABLE print_log_growth(
  id INTEGER PRIMARY KEY,
  day TEXT NOT NULL,
  seen_at INTEGER NOT NULL,
  size INTEGER NOT NULL,
  records INTEGER NOT NULL
);
CREATE INDEX print_log_growth_day ON print_log_growth(day, seen_at);
CREATE TABLE state_readings(
  id INTEGER PRIMARY KEY,
  seen_at INTEGER NOT NULL,
  machine TEXT NOT NULL,
  channel TEXT NOT NULL,
  remaining TEXT NOT NULL,
  remaining_m REAL,                -- NULL: not a number
  roll_width TEXT NOT NULL,
  emulsion TEXT NOT NULL,
  surface TEXT NOT NULL
);
CREATE TABLE alerts(
  id INTEGER PRIMARY KEY,
  raised_at INTEGER NOT NULL,
  kind TEXT NOT NULL,
  subject TEXT NOT NULL,
  message TEXT NOT NULL,
  cleared_at INTEGER
);
)sql";

// A new migration goes at the end, and the array's size must grow with it.
constexpr std::array<std::string_view, 1> kMigrations{kVersion1};

}  // namespace

std::span<const std::string_view> RecordMigrations() { return kMigrations; }

void MigrateRecord(SqliteDb& db) {
  const int64_t newest = static_cast<int64_t>(kMigrations.size());
  // Read outside a transaction first: a record already current (every open
  // after the first) takes no write lock at all.
  if (db.QueryInt("PRAGMA user_version") == newest) return;
  SqliteTransaction transaction(db);
  // Read again inside the transaction, because another program may have migrated the file since
  // the first read. The version then equals `newest` and the loop below has nothing to do.
  const int64_t version = db.QueryInt("PRAGMA user_version");
  if (version > newest) {
    throw SqliteError(SQLITE_MISMATCH, "the record was made by a newer version of the monitor (schema " +
                                           std::to_string(version) + ", this one knows " +
                                           std::to_string(newest) + ")");
  }
  // A new file is at version 0 and runs every script; a file at version 1 would start with the
  // second one.
  for (int64_t step = version; step < newest; ++step) db.Execute(kMigrations[static_cast<size_t>(step)]);
  // A pragma takes no bound parameter; the number is our own constant.
  db.Execute("PRAGMA user_version = " + std::to_string(newest));
  // The tables and the new version number are committed together, so the number never promises
  // tables that are not there.
  transaction.Commit();
}

}  // namespace tovane
