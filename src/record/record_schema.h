#pragma once
// The shop's record's schema, as a list of migrations: migration i takes a
// database from version i to i + 1 (SQLite's `PRAGMA user_version`; a new
// file is version 0). A release never edits a migration it shipped; a change
// of schema is a new one at the end of the list.
//
// Version 1, what each table answers:
//  - days: each day the monitor or a command built, as the table counted it:
//    printed and ordered copies (NULL: unknown), the number of orders, the
//    total label's text, when it was built (Unix seconds, UTC), who built it,
//    the folders it was built from (storage, prefix, print log folder),
//    and the fingerprint of the stamps of the files it was built from (NULL
//    while the day may still change: today, or files written moments ago);
//  - day_formats: the same day per format, in the table's order;
//  - paper_use: each day's print log as paper used, per format: copies over
//    all its records, and reprints (copies beyond the first record of an
//    order and format, which the table does not count), replaced whole each
//    time the log is read;
//  - print_log_growth: the times the monitor saw a day's print log grow (the
//    log itself carries no time the monitor may rely on), with its size and
//    number of records then;
//  - state_readings: the printer's state as it changed, with the time seen:
//    channel, remaining length (as shown, and in metres), roll width,
//    emulsion, surface. A roll change shows as a rise of the remaining length.
//    No index on the time: rows come in time order, so their ids are, and a
//    year's index would be a tenth of the file;
//  - alerts: room for the attention alerts (raised, cleared, what and why).
#include <span>
#include <string_view>

#include "record/sqlite_db.h"

namespace tovane {

std::span<const std::string_view> RecordMigrations();

// Brings `db` to the newest version in one transaction (nothing changes when
// a step fails). Throws SqliteError; a database of a newer version than this
// program knows is refused (SqliteError with SQLITE_MISMATCH's code) and left
// as it is.
void MigrateRecord(SqliteDb& db);

}  // namespace tovane
