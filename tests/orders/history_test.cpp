// The history's days: each day's figures against the table builder over a
// world of several days, the report standing in for purged folders, days that
// cannot be read, reading days in parallel, and keeping past days.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/calendar_date.h"
#include "orders/daily_report.h"
#include "orders/day_figures.h"
#include "orders/history_reader.h"
#include "orders/order_world.h"
#include "orders/print_log_folder_check.h"
#include "orders/shop_days.h"
#include "orders/storage_root_check.h"
#include "orders/storage_update.h"

#ifdef TOVANE_HAVE_LATENCY_FS
#include "latency_fs/latency_fs.h"
#endif

namespace tovane::testing {
namespace {

namespace fs = std::filesystem;

constexpr CalendarDate kMon{2024, 1, 15};
constexpr CalendarDate kTue{2024, 1, 16};
constexpr CalendarDate kWed{2024, 1, 17};
constexpr CalendarDate kThu{2024, 1, 18};

// Monday: 10x15 in two spellings over two orders, 13x18 ordered but not
// printed; a log record of an order's second format; a record for a sort
// without a folder (never counts). Tuesday: one order of A4 with a reprint
// record (only the first counts). Wednesday: nothing at all.
void WriteWeek(const ShopDays& shop) {
  shop.AddOrder(kMon, 1, {"10x15", "13x18"}, {{1, 2}, {2, 3}, {1, 1}});
  shop.AddOrder(kMon, 2, {"10X15"}, {{1, 5}});
  shop.WriteLog(kMon, {LogRecord("1", "F", "10x15", "3"), LogRecord("2", "F", "10X15", "4"),
                       LogRecord("9", "F", "A4", "7")});
  shop.AddOrder(kTue, 1, {"A4"}, {{1, 2}});
  shop.WriteLog(kTue, {LogRecord("1", "F", "A4", "2"), LogRecord("1", "F", "A4", "2")});
}

TEST(DayFigures, AreTheTablesFiguresMergedAsTheReportMergesThem) {
  ShopDays shop;
  WriteWeek(shop);
  const DayFigures monday = ReadDayFigures(shop.place(), kMon);
  EXPECT_EQ(monday.source, DaySource::kBuilt);
  EXPECT_EQ(monday.printed, 7);
  EXPECT_EQ(monday.ordered, 11);
  const std::vector<FormatFigures> expected = {{"10x15", 7, 8}, {"13x18", 0, 3}};
  EXPECT_EQ(monday.formats, expected);

  const DayFigures tuesday = ReadDayFigures(shop.place(), kTue);
  // Tuesday's second A4 record of order 1 is a reprint: not printed, reprinted.
  EXPECT_EQ(tuesday.formats, (std::vector<FormatFigures>{{"A4", 2, 2, 2}}));
  EXPECT_EQ(tuesday.printed, 2);
  EXPECT_EQ(tuesday.reprinted, 2);
  const DayFigures wednesday = ReadDayFigures(shop.place(), kWed);
  EXPECT_EQ(wednesday.source, DaySource::kNone);
  EXPECT_EQ(wednesday.printed, 0);
  EXPECT_TRUE(wednesday.formats.empty());
}

// Every day of a generated fortnight: the history's total is the rebuild's,
// the formats' printed copies add up to it, and reading the days in parallel
// gives what reading them one by one gives.
TEST(HistoryReader, EachDayIsTheRebuildsDayInParallelOrNot) {
  ShopDays shop;
  const CalendarDate first{2023, 12, 25};
  const std::vector<std::string> names = {"10x15", "13x18", "A4", "9x13", "15X21", "10X15"};
  for (int d = 0; d < 14; ++d) {
    const CalendarDate day = AddDays(first, d);
    std::vector<std::string> records;
    const int orders = d % 5 == 4 ? 0 : 3 + d % 4;
    for (int sort = 1; sort <= orders; ++sort) {
      const std::string a = names[static_cast<size_t>((d + sort) % 6)];
      const std::string b = names[static_cast<size_t>((d * 3 + sort) % 6)];
      const uint16_t copies = static_cast<uint16_t>(1 + (d + sort) % 4);
      shop.AddOrder(day, sort, {a, b}, {{1, copies}, {2, 2}});
      if ((d + sort) % 3 != 0) records.push_back(LogRecord(std::to_string(sort), "F", a, std::to_string(copies)));
      if (sort % 2 == 0) records.push_back(LogRecord(std::to_string(sort), "F", b, "1"));
    }
    shop.WriteLog(day, records);
  }
  const CalendarDate last = AddDays(first, 13);

  HistoryReader one_by_one;
  HistoryReader parallel;
  // Today is the last day: days after it are not read (nothing is known of them).
  const std::vector<DayFigures> alone = one_by_one.Read(shop.place(), first, last, last, 1);
  const std::vector<DayFigures> together = parallel.Read(shop.place(), first, last, last, 4);
  ASSERT_EQ(alone.size(), 14u);
  EXPECT_EQ(alone, together);
  for (const DayFigures& day : together) {
    SCOPED_TRACE(IsoTextOf(day.day));
    const StorageUpdateResult built = shop.Build(day.day);
    ASSERT_EQ(built.outcome, StorageUpdateOutcome::kSuccess);
    EXPECT_EQ(day.printed, built.total);
    int64_t printed = 0;
    for (const FormatFigures& format : day.formats) printed += format.printed;
    EXPECT_EQ(printed, built.total);
    EXPECT_EQ(day.source, TableHasOrders(built.table) ? DaySource::kBuilt : DaySource::kNone);
  }
}

TEST(DayFigures, PurgedFoldersFallBackOnTheDaysReport) {
  ShopDays shop;
  WriteWeek(shop);
  // The window wrote Monday's report while the folders were there.
  const StorageUpdateResult built = shop.Build(kMon);
  CreateReportFile(built.table, *built.total_text, kMon, shop.place().app_dir,
                   built.log);
  fs::remove_all(shop.Folder(kMon, 1));
  fs::remove_all(shop.Folder(kMon, 2));

  const DayFigures monday = ReadDayFigures(shop.place(), kMon);
  EXPECT_EQ(monday.source, DaySource::kReport);
  EXPECT_EQ(monday.printed, 7);
  EXPECT_EQ(monday.ordered, std::nullopt);
  const std::vector<FormatFigures> expected = {{"10x15", 7, std::nullopt}, {"13x18", 0, std::nullopt}};
  EXPECT_EQ(monday.formats, expected);
}

// Monday's folders purged: the day's printed copies come from its report
// when that records prints (the window's record of what its table showed),
// else from the print log by the table's rule (the first record of an order
// and format; later ones are reprints), ordered unknown either way.
TEST(DayFigures, PurgedFoldersTakeTheReportOrElseThePrintLog) {
  struct Case {
    const char* name;
    const char* report;  // nullptr: none
    DaySource source;
    int64_t printed;
    std::vector<FormatFigures> formats;
  } cases[] = {
      {"no report: the log",
       nullptr,
       DaySource::kLog,
       14,
       {{"10x15", 7, std::nullopt, 5}, {"A4", 7, std::nullopt, 0}}},
      {"a report of 0 (written from the empty table): the log",
       "[Printed]\r\nTotal= 0 \r\n",
       DaySource::kLog,
       14,
       {{"10x15", 7, std::nullopt, 5}, {"A4", 7, std::nullopt, 0}}},
      {"a report of prints: the report, reprints from the log",
       "[Printed]\r\n10x15=7\r\nTotal= 7 \r\n",
       DaySource::kReport,
       7,
       {{"10x15", 7, std::nullopt, 5}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShopDays shop;
    WriteWeek(shop);
    // Order 1 reprinted: a second record of its 10x15; order 9 has no folder
    // (the log still counts it once the folders are gone: the table's rule
    // cannot tell), a record of sort 0 counts for no order.
    shop.WriteLog(kMon, {LogRecord("1", "F", "10x15", "3"), LogRecord("2", "F", "10X15", "4"),
                         LogRecord("9", "F", "A4", "7"), LogRecord("1", "F", "10x15", "5"),
                         LogRecord("0", "F", "A4", "50")});
    fs::remove_all(shop.Folder(kMon, 1));
    fs::remove_all(shop.Folder(kMon, 2));
    if (c.report) WriteBytes(shop.dir() / "Work" / "2024-01-15.QRNLog", c.report);
    const DayFigures monday = ReadDayFigures(shop.place(), kMon);
    EXPECT_EQ(monday.source, c.source) << monday.error_cause;
    EXPECT_EQ(monday.printed, c.printed);
    EXPECT_EQ(monday.ordered, std::nullopt);
    EXPECT_EQ(monday.reprinted, 5);
    EXPECT_EQ(monday.formats, c.formats);
  }
}

// With its folders there, a day's printed copies are the table's and its
// reprints the log's records beyond the first of an order and format, from
// the same read; a format only reprinted shows with nothing printed.
TEST(DayFigures, ReprintsAreTheLogsRecordsBeyondTheFirst) {
  ShopDays shop;
  WriteWeek(shop);
  shop.WriteLog(kMon, {LogRecord("1", "F", "10x15", "3"), LogRecord("2", "F", "10X15", "4"),
                       LogRecord("1", "F", "10x15", "2"), LogRecord("2", "F", "10X15", "1"),
                       LogRecord("2", "F", "10X15", "1"), LogRecord("9", "F", "A4", "7"),
                       LogRecord("9", "F", "A4", "6")});
  const StorageUpdateResult built = shop.Build(kMon);
  ASSERT_EQ(built.outcome, StorageUpdateOutcome::kSuccess);
  EXPECT_EQ(built.log.reprinted, 10);
  const DayFigures monday = ReadDayFigures(shop.place(), kMon);
  EXPECT_EQ(monday.source, DaySource::kBuilt);
  EXPECT_EQ(monday.printed, built.total);
  EXPECT_EQ(monday.printed, 7);
  EXPECT_EQ(monday.reprinted, 10);
  EXPECT_EQ(monday.formats,
            (std::vector<FormatFigures>{{"10x15", 7, 8, 4}, {"13x18", 0, 3, 0}, {"A4", 0, 0, 6}}));
}

TEST(DayFigures, AReportOfNoPrintsOrADayWithOrdersKeepsTheTable) {
  ShopDays shop;
  WriteWeek(shop);
  // Wednesday's report records a total of 0: the day is empty.
  WriteBytes(shop.dir() / "Work" / "2024-01-17.QRNLog", "[Printed]\r\nTotal= 0 \r\n");
  EXPECT_EQ(ReadDayFigures(shop.place(), kWed).source, DaySource::kNone);
  // Tuesday has orders: its table counts, whatever its report says.
  WriteBytes(shop.dir() / "Work" / "2024-01-16.QRNLog", "[Printed]\r\nA4=99\r\nTotal= 99 \r\n");
  const DayFigures tuesday = ReadDayFigures(shop.place(), kTue);
  EXPECT_EQ(tuesday.source, DaySource::kBuilt);
  EXPECT_EQ(tuesday.printed, 2);
}

// A day that cannot be read is an error of that day, never an empty day; the
// other days of the range are read as ever.
TEST(HistoryReader, ADayThatCannotBeReadFailsAloneAndNamesTheFile) {
  struct Case {
    const char* what;
    void (*spoil)(const ShopDays&);
    CalendarDate day;
    const char* file_part;
  };
  const Case cases[] = {
      {"print log unopenable", [](const ShopDays& s) { fs::remove(s.Log(kTue)); MakeUnopenableFile(s.Log(kTue)); },
       kTue, "20240116.csv"},
      {"order file missing", [](const ShopDays& s) { fs::remove(s.Folder(kMon, 2) / "01202401150002.ord"); },
       kMon, "01202401150002"},
      {"report unreadable on a day without orders",
       [](const ShopDays& s) { MakeUnopenableFile(s.dir() / "Work" / "2024-01-17.QRNLog"); }, kWed,
       "2024-01-17.QRNLog"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ShopDays shop;
    WriteWeek(shop);
    c.spoil(shop);
    HistoryReader reader;
    const std::vector<DayFigures> days = reader.Read(shop.place(), kMon, kThu, kThu);
    ASSERT_EQ(days.size(), 4u);
    for (const DayFigures& day : days) {
      if (day.day == c.day) {
        EXPECT_EQ(day.source, DaySource::kFailed);
        EXPECT_NE((day.error_cause + day.error_file).find(c.file_part), std::string::npos)
            << day.error_cause << " / " << day.error_file;
      } else {
        EXPECT_NE(day.source, DaySource::kFailed) << IsoTextOf(day.day) << ": " << day.error_cause;
      }
    }
  }
}

TEST(HistoryReader, AStorageFolderThatIsNotThereFailsEveryDay) {
  ShopDays shop;
  WriteWeek(shop);
  fs::remove_all(shop.dir() / "Storage");
  HistoryReader reader;
  int calls = 0;
  const std::vector<DayFigures> days =
      reader.Read(shop.place(), kMon, kWed, kThu, 2, [&](int done, int total) {
        ++calls;
        EXPECT_EQ(done, calls);
        EXPECT_EQ(total, 3);
      });
  EXPECT_EQ(calls, 3);
  for (const DayFigures& day : days) {
    EXPECT_EQ(day.source, DaySource::kFailed);
    EXPECT_NE(day.error_file.find("Storage"), std::string::npos);
  }
}

// A folder of the read that cannot be listed or is gone fails every day of
// the range, days whose folders were purged and days kept from an earlier
// read included; once the folder is back the days read as before.
TEST(HistoryReader, AFolderThatCannotBeReadFailsEveryDayAndReusesNothing) {
  struct Case {
    const char* what;
    const char* folder;    // under the shop's folder
    bool loop;             // replaced by a link to itself; else moved away
    const char* in_error;  // a piece of the days' error
  } cases[] = {
      {"print log folder gone", "Log", false, "print log folder"},
#if !defined(_WIN32)
      // (Wine implements no symbolic links to folders.)
      {"storage folder a link loop", "Storage", true, "cannot list the storage folder"},
      {"print log folder a link loop", "Log", true, "print log folder"},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ShopDays shop;
    WriteWeek(shop);
    // Tuesday purged (its report recorded it), Wednesday without anything.
    const StorageUpdateResult tuesday = shop.Build(kTue);
    CreateReportFile(tuesday.table, *tuesday.total_text, kTue,
                     shop.place().app_dir, tuesday.log);
    fs::remove_all(shop.Folder(kTue, 1));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    shop.AddOrder(kThu, 1, {"A4"}, {{1, 1}});
    HistoryReader reader(std::chrono::milliseconds(20));
    const std::vector<DayFigures> before = reader.Read(shop.place(), kMon, kThu, kThu);
    ASSERT_EQ(reader.LastStats().days_kept, 3u);
    ASSERT_EQ(before[1].source, DaySource::kReport);

    const fs::path folder = shop.dir() / c.folder;
    const fs::path away = shop.dir() / (std::string(c.folder) + ".away");
    fs::rename(folder, away);
    if (c.loop) fs::create_directory_symlink(folder.filename(), folder);
    const std::vector<DayFigures> broken = reader.Read(shop.place(), kMon, kThu, kThu);
    ASSERT_EQ(broken.size(), 4u);
    for (const DayFigures& day : broken) {
      SCOPED_TRACE(IsoTextOf(day.day));
      EXPECT_EQ(day.source, DaySource::kFailed);
      EXPECT_NE(day.error_cause.find(c.in_error), std::string::npos) << day.error_cause;
    }
    EXPECT_EQ(reader.LastStats().days_reused, 0u);

    if (c.loop) fs::remove(folder);
    fs::rename(away, folder);
    EXPECT_EQ(reader.Read(shop.place(), kMon, kThu, kThu), before);
  }
}

#ifdef TOVANE_HAVE_LATENCY_FS
// The print log folder is the mount point of a share. Once it is gone the
// empty folder underneath shows through: every order would read as printing
// nothing, so every day fails, with a reader that found logs there before and
// a fresh one told where they were; with the share back the days read right.
TEST(HistoryReader, AShareGoneFromUnderTheLogFolderFailsEveryDay) {
  ShopDays shop;
  WriteWeek(shop);
  const fs::path mount = shop.dir() / "logshare";
  fs::create_directories(mount);
  HistoryPlace place = shop.place();
  place.orders.OrderPath = mount.string() + "/";
  latency_fs::Options options;
  options.round_trip = std::chrono::microseconds(0);
  std::unique_ptr<latency_fs::Share> share;
  try {
    share = latency_fs::Share::Mount((shop.dir() / "Log").string(), mount.string(), options);
  } catch (const latency_fs::Unavailable& e) {
    GTEST_SKIP() << e.what();
  }
  HistoryReader reader(std::chrono::milliseconds(0));
  const std::vector<DayFigures> good = reader.Read(place, kMon, kWed, kThu);
  EXPECT_EQ(good[0].printed, 7);
  HistoryPlace known = place;
  known.log_fs = PrintLogFolderIdentity(place.orders);
  ASSERT_TRUE(known.log_fs);

  share.reset();
  HistoryReader fresh(std::chrono::milliseconds(0));
  for (HistoryReader* r : {&reader, &fresh}) {
    for (const DayFigures& day : r->Read(known, kMon, kWed, kThu)) {
      SCOPED_TRACE(IsoTextOf(day.day));
      EXPECT_EQ(day.source, DaySource::kFailed);
      EXPECT_NE(day.error_cause.find("print log folder"), std::string::npos) << day.error_cause;
    }
    EXPECT_EQ(r->LastStats().days_reused, 0u);
    EXPECT_EQ(r->LastStats().days_read, 0u);
  }

  share = latency_fs::Share::Mount((shop.dir() / "Log").string(), mount.string(), options);
  EXPECT_EQ(reader.Read(place, kMon, kWed, kThu), good);
}

// The share drops while the days are read: which days read the empty folder
// underneath cannot be told, so every day read fails and none is kept, and
// once the share is back the days read right (never the zeros kept).
TEST(HistoryReader, AShareDroppedDuringTheReadFailsTheDaysReadAndKeepsNone) {
  ShopDays shop;
  WriteWeek(shop);
  const fs::path mount = shop.dir() / "logshare";
  fs::create_directories(mount);
  HistoryPlace place = shop.place();
  place.orders.OrderPath = mount.string() + "/";
  latency_fs::Options options;
  options.round_trip = std::chrono::microseconds(0);
  std::unique_ptr<latency_fs::Share> share;
  try {
    share = latency_fs::Share::Mount((shop.dir() / "Log").string(), mount.string(), options);
  } catch (const latency_fs::Unavailable& e) {
    GTEST_SKIP() << e.what();
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  shop.AddOrder(kThu, 1, {"A4"}, {{1, 1}});
  HistoryReader reader(std::chrono::milliseconds(20));
  const std::vector<DayFigures> dropped = reader.Read(place, kMon, kThu, kThu, 1, [&](int done, int) {
    if (done == 1) share.reset();
  });
  for (const DayFigures& day : dropped) {
    SCOPED_TRACE(IsoTextOf(day.day));
    EXPECT_EQ(day.source, DaySource::kFailed);
  }
  EXPECT_EQ(reader.LastStats().days_kept, 0u);

  share = latency_fs::Share::Mount((shop.dir() / "Log").string(), mount.string(), options);
  const std::vector<DayFigures> back = reader.Read(place, kMon, kThu, kThu);
  EXPECT_EQ(back[0].printed, 7);
  EXPECT_EQ(back[1].printed, 2);
  EXPECT_EQ(back[1].reprinted, 2);
  EXPECT_EQ(reader.LastStats().days_reused, 0u);
}

// The storage folder is the mount point of a share. Once the share is gone
// the empty folder underneath shows through: every day fails, none passes
// for a day without orders; with the share back the days are read again.
TEST(HistoryReader, AShareGoneFromUnderTheStorageFolderFailsEveryDay) {
  ShopDays shop;
  WriteWeek(shop);
  const fs::path mount = shop.dir() / "share";
  fs::create_directories(mount);
  HistoryPlace place = shop.place();
  place.orders.StoragePath = mount.string() + "/";
  latency_fs::Options options;
  options.round_trip = std::chrono::microseconds(0);
  std::unique_ptr<latency_fs::Share> share;
  try {
    share = latency_fs::Share::Mount((shop.dir() / "Storage").string(), mount.string(), options);
  } catch (const latency_fs::Unavailable& e) {
    GTEST_SKIP() << e.what();
  }
  HistoryReader reader(std::chrono::milliseconds(0));
  EXPECT_EQ(reader.Read(place, kMon, kWed, kThu)[0].printed, 7);

  // A reader that found no orders yet (a window opened after the share
  // went) expects the file system the place names.
  HistoryPlace known = place;
  known.storage_fs = StorageRootIdentity(place.orders);
  ASSERT_TRUE(known.storage_fs);

  share.reset();
  HistoryReader fresh(std::chrono::milliseconds(0));
  for (HistoryReader* r : {&reader, &fresh}) {
    for (const DayFigures& day : r->Read(known, kMon, kWed, kThu)) {
      SCOPED_TRACE(IsoTextOf(day.day));
      EXPECT_EQ(day.source, DaySource::kFailed);
      EXPECT_NE(day.error_cause, "");
    }
  }

  share = latency_fs::Share::Mount((shop.dir() / "Storage").string(), mount.string(), options);
  const std::vector<DayFigures> back = reader.Read(place, kMon, kWed, kThu);
  EXPECT_EQ(back[0].source, DaySource::kBuilt);
  EXPECT_EQ(back[0].printed, 7);
}
#endif

// Days after today hold nothing that can be known yet, even where folders
// for them lie about (a clock set wrong): they are not read, and say so.
TEST(HistoryReader, DaysAfterTodayAreNotReadButFuture) {
  ShopDays shop;
  WriteWeek(shop);
  HistoryReader reader;
  const std::vector<DayFigures> days = reader.Read(shop.place(), kMon, kThu, kTue);
  ASSERT_EQ(days.size(), 4u);
  EXPECT_EQ(days[1].source, DaySource::kBuilt);
  EXPECT_EQ(days[2].source, DaySource::kFuture);
  EXPECT_EQ(days[3].source, DaySource::kFuture);
  EXPECT_EQ(days[3].printed, 0);
  EXPECT_EQ(reader.LastStats().days_read, 2u);
  EXPECT_EQ(reader.LastStats().days_reused, 0u);
}

// Past days are kept while the entries that locate them keep their stamps:
// a new order folder or a rewritten print log reads the day again, today is
// read every time.
TEST(HistoryReader, KeepsPastDaysUntilTheirEntriesChange) {
  ShopDays shop;
  WriteWeek(shop);
  // Something newer than the week, so that its stamps lie in the settled past
  // of the share's "now" (the newest stamp of the listings).
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  shop.AddOrder(kThu, 1, {"A4"}, {{1, 1}});
  HistoryReader reader(std::chrono::milliseconds(20));
  const std::vector<DayFigures> first = reader.Read(shop.place(), kMon, kThu, kThu);
  EXPECT_EQ(reader.LastStats().days_read, 4u);
  EXPECT_EQ(reader.LastStats().days_kept, 3u);  // Thursday is today

  const std::vector<DayFigures> again = reader.Read(shop.place(), kMon, kThu, kThu);
  EXPECT_EQ(again, first);
  EXPECT_EQ(reader.LastStats().days_reused, 3u);
  EXPECT_EQ(reader.LastStats().days_read, 1u);

  // Tuesday gets an order, Monday's log a record for order 1's 13x18.
  shop.AddOrder(kTue, 2, {"A4"}, {{1, 3}});
  shop.WriteLog(kTue, {LogRecord("1", "F", "A4", "2"), LogRecord("2", "F", "A4", "3")});
  shop.WriteLog(kMon, {LogRecord("1", "F", "10x15", "3"), LogRecord("2", "F", "10X15", "4"),
                       LogRecord("1", "F", "13x18", "3")});
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  shop.AddOrder(kThu, 2, {"A4"}, {{1, 1}});
  const std::vector<DayFigures> changed = reader.Read(shop.place(), kMon, kThu, kThu);
  EXPECT_EQ(reader.LastStats().days_read, 3u);  // Monday, Tuesday, today
  EXPECT_EQ(reader.LastStats().days_reused, 1u);
  EXPECT_EQ(changed[0].printed, 10);
  EXPECT_EQ(changed[1].printed, 5);
  EXPECT_EQ(changed[0], ReadDayFigures(shop.place(), kMon));
  EXPECT_EQ(changed[1], ReadDayFigures(shop.place(), kTue));
}

// A read cancelled (the window moved on to another month) ends with every
// unfinished day failed as cancelled and keeps none of them.
TEST(HistoryReader, ACancelledReadKeepsNothingItDidNotFinish) {
  ShopDays shop;
  WriteWeek(shop);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  shop.AddOrder(kThu, 1, {"A4"}, {{1, 1}});
  HistoryReader reader(std::chrono::milliseconds(20));
  const std::vector<DayFigures> days =
      reader.Read(shop.place(), kMon, kWed, kThu, 2, {}, [] { return true; });
  ASSERT_EQ(days.size(), 3u);
  for (const DayFigures& day : days) {
    EXPECT_EQ(day.source, DaySource::kFailed);
    EXPECT_EQ(day.error_cause, "cancelled");
  }
  EXPECT_EQ(reader.LastStats().days_kept, 0u);
  // The next read is a whole one.
  const std::vector<DayFigures> again = reader.Read(shop.place(), kMon, kWed, kThu);
  EXPECT_EQ(again[0].printed, 7);
  EXPECT_EQ(reader.LastStats().days_read, 3u);
}

TEST(HistoryReader, DaysChangedWithinTheSettleWindowAreNotKept) {
  ShopDays shop;
  WriteWeek(shop);
  HistoryReader reader;  // the default window: everything here is seconds old at most
  reader.Read(shop.place(), kMon, kWed, kThu);
  // Only Wednesday, which has no entry at all (one appearing would change
  // that), is kept.
  EXPECT_EQ(reader.LastStats().days_kept, 1u);
  reader.Read(shop.place(), kMon, kWed, kThu);
  EXPECT_EQ(reader.LastStats().days_read, 2u);
  EXPECT_EQ(reader.LastStats().days_reused, 1u);
}

}  // namespace
}  // namespace tovane::testing
