#pragma once
// One day's figures for the shop's history: per format the copies printed and
// ordered, and the day's printed total, taken from the orders table that the
// window's rebuild builds for that day (StorageUpdate), so that a day's total
// here is the total label the window shows for it and the one `tovane table`
// prints. Where the day's order folders are gone, its daily report, or else
// its print log, gives the printed copies (ordered unknown).
//
// Which record stands in. The report is the window's own record of what the
// table showed while the folders were there: the log's first records count
// formats the orders never had, and a log alone cannot tell. So a report that
// records prints comes first, and the log (by the table's own rule: the
// first record of an order and format) serves a day that has none.
//
// Reprints: the copies the print log records beyond the first record of an
// order and format, which the table never counts but the printer printed,
// are the day's `reprinted`, whatever the source of its printed copies.
//
// Contract: ReadDayFigures never throws and never turns a day it could not
// read into an empty one. It ends in one of five ways (DaySource):
//  - kBuilt: the table holds orders; figures from the table;
//  - kReport: the table holds no orders (or the day has no print log at all,
//    which cannot have been so when the report was written) and the day's
//    report records printed copies; printed figures from the report,
//    ordered unknown;
//  - kLog: the table holds no orders, no report records prints, and the
//    day's print log records prints of orders; printed figures from the log,
//    ordered unknown;
//  - kNone: no orders and no record of prints: an empty day;
//  - kFailed: the print log or its folder, the storage folder, an order
//    folder or the report could not be read (or the day has a folder without
//    a sort number, or a report whose Total is no real figure);
//    `error_cause` and `error_file` say why, as the rebuild does.
// Two more are no read of the folders at all: kRecorded, which the history
// gives to a day whose orders are gone when the shop's record holds the day
// as it was built (see history_reader.h), and kFuture, which it gives to the
// days after today, of which nothing can be known yet (not a day without
// work).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/calendar_date.h"
#include "common/dir_listing.h"
#include "common/file_system_identity.h"
#include "common/task_pool.h"
#include "orders/log_prints.h"
#include "orders/orders_context.h"
#include "orders/orders_table.h"

namespace tovane {

enum class DaySource { kBuilt, kReport, kLog, kNone, kFailed, kFuture, kRecorded };

// "table", "report", "log", "none", "failed", "future", "record": the
// source as the CSV and TAB lines and `tovane history --source` name it.
const char* DaySourceName(DaySource source);

// One format's figures. Formats merge without regard to case under their
// first spelling, as the daily report merges them.
struct FormatFigures {
  std::string name;
  int64_t printed = 0;
  std::optional<int64_t> ordered;  // nullopt: unknown (figures from a report or the log)
  int64_t reprinted = 0;           // the log's copies beyond the first record of an order
  // In a period's figures (history_periods.h): SourceBit of each source of
  // the days that gave these figures. A day's figures leave it 0: the day
  // has one source.
  unsigned from = 0;
  bool operator==(const FormatFigures&) const = default;
};

struct DayFigures {
  CalendarDate day;
  DaySource source = DaySource::kNone;
  std::vector<FormatFigures> formats;  // in order of first appearance in the table (or report)
  int64_t printed = 0;                 // the day's total, as the window's total label shows it
  std::optional<int64_t> ordered = 0;  // nullopt: unknown
  int64_t reprinted = 0;               // the log's copies beyond the first record of an order
  std::string error_cause;             // kFailed only
  std::string error_file;              // the file or folder concerned, as stored, when known
  bool operator==(const DayFigures&) const = default;
};

// Where the days' files are: the orders paths (the context's DateText is
// not used; each day sets its own) and the working folder that holds the
// daily reports (AppDir, with its trailing separator).
struct HistoryPlace {
  OrdersContext orders;
  std::string app_dir;
  // The file system the storage folder lay on when a table with orders was
  // last built from it (the window's rebuild knows it), or nullopt. A reader
  // that has found no orders yet itself expects the folder there: a share
  // already gone from under it fails the days instead of showing the empty
  // folder underneath as days without orders. Not part of the place's
  // identity (==).
  std::optional<FileSystemIdentity> storage_fs;
  // The same for the print log folder: the file system it lay on when a
  // day's log was last found in it (the log folder may be the mount point of
  // a share of its own).
  std::optional<FileSystemIdentity> log_fs;
  bool operator==(const HistoryPlace& other) const {
    return orders.StoragePath == other.orders.StoragePath &&
           orders.StorageDirPrefix == other.orders.StorageDirPrefix &&
           orders.OrderPath == other.orders.OrderPath && app_dir == other.app_dir;
  }
};

// The figures of a built table: per format (rows 1 to RowCount - 2, the
// rows the report reads; a blank format is no format, as in the report) the
// printed and the ordered copies (a cell that is no number counts 0), and
// `total` as the day's printed total.
DayFigures FiguresOfTable(const CalendarDate& day, const OrdersTable& table, int64_t total);

// `figures` with the reprints `log` records added, per format (a format the
// figures do not have yet is added with nothing printed) and in all.
void AddReprints(DayFigures& figures, const LogPrints& log);

// The day's figures, read now. `cancelled`: see StorageUpdate; a cancelled
// read gives kFailed with the cause "cancelled". `search_folder`: the storage
// root's listing when the caller took one for several days
// (StorageUpdateOverListing); nullptr: the day's build lists it.
DayFigures ReadDayFigures(const HistoryPlace& place, const CalendarDate& day,
                          const CancelCheck& cancelled = {}, const FolderListing* search_folder = nullptr);

}  // namespace tovane
