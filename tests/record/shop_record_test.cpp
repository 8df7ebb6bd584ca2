/*
 * Checks the SQLite record of a shop at two levels. ShopRecord stores days, printer states and
 * print log figures, and throws SqliteError when it cannot open a file. RecordKeeper wraps it: Use
 * opens the record, runs a callback on it and turns a failure into false plus a Reason. The tests
 * work on real files in a TempDir, and several close the record and open it again, so that what
 * they compare has come from disk and not from memory.
 */
#include "record/shop_record.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "record/paper_use.h"
#include "record/record_keeper.h"
#include "record/record_schema.h"
#include "record/sqlite_db.h"
#include "support/temp_dir.h"

namespace tovane {
namespace {

using testing::TempDir;
using testing::WriteBytes;

// Fills the optional fields too, so that a test can clear just the ones it is about. The
// fingerprint contains the date, so two days whose rows got mixed up would not compare equal.
RecordedDay BuiltDay(CalendarDate day, int64_t printed, int64_t ordered, std::vector<FormatFigures> formats) {
  RecordedDay recorded;
  recorded.figures.day = day;
  recorded.figures.source = DaySource::kBuilt;
  recorded.figures.printed = printed;
  recorded.figures.ordered = ordered;
  recorded.figures.formats = std::move(formats);
  recorded.orders = 3;
  recorded.total_text = " " + std::to_string(printed) + " ";
  recorded.built_at = 1'700'000'000;
  recorded.built_by = "window";
  recorded.fingerprint = "fp-" + IsoTextOf(day);
  return recorded;
}

TEST(ShopRecord, KeepsDaysWholeAcrossReopeningAndReplacesThemWhole) {
  TempDir dir;
  const std::string path = (dir / "Tovane.db").string();
  const RecordedDay first = BuiltDay({2026, 3, 1}, 12, 14, {{"10x15", 10, 12}, {"A4", 2, 2}});
  RecordedDay second = BuiltDay({2026, 3, 2}, 7, 7, {{"13x18", 7, 7}});
  // Cleared optionals must come back empty, not as an empty text or a 0.
  second.fingerprint.reset();
  second.orders.reset();
  {
    ShopRecord record(path);
    record.RecordDays({first, second});
  }
  ShopRecord record(path);
  // The schema version is the number of migrations applied, so adding a migration needs no change
  // here.
  EXPECT_EQ(record.SchemaVersion(), static_cast<int64_t>(RecordMigrations().size()));
  std::map<CalendarDate, RecordedDay> days = record.Days({2026, 3, 1}, {2026, 3, 31});
  ASSERT_EQ(days.size(), 2u);
  EXPECT_EQ(days.at({2026, 3, 1}), first);
  EXPECT_EQ(days.at({2026, 3, 2}), second);

  // A day built again is replaced whole: a format it no longer has is gone,
  // and the order of the table is kept.
  RecordedDay again = BuiltDay({2026, 3, 1}, 5, 6, {{"A4", 2, 2}, {"9x13", 3, 4}});
  // Unknown ordered copies are kept apart from 0, both for the whole day and for a single format
  // within it.
  again.figures.ordered = std::nullopt;
  again.figures.formats[1].ordered = std::nullopt;
  record.RecordDays({again});
  EXPECT_EQ(record.Day({2026, 3, 1}), again);
  EXPECT_FALSE(record.Day({2026, 3, 3}));
  // Both ends of the range are included: a range from a day to itself finds that day.
  EXPECT_EQ(record.Days({2026, 3, 2}, {2026, 3, 2}).size(), 1u);
}

TEST(ShopRecord, RecordsTheStateOnlyWhenItChanges) {
  TempDir dir;
  const std::string path = (dir / "Tovane.db").string();
  StateReading reading{100, "LAB", "1", "120,50", 120.5, "254", "6500", "GLOSSY"};
  {
    ShopRecord record(path);
    EXPECT_TRUE(record.RecordStateReading(reading));
    reading.seen_at = 103;
    // Only seen_at differs from the stored reading, and a later time alone does not make a new
    // state.
    EXPECT_FALSE(record.RecordStateReading(reading));
  }
  // Reopened (a restart, or a second monitor): the same state is not new.
  ShopRecord record(path);
  reading.seen_at = 106;
  EXPECT_FALSE(record.RecordStateReading(reading));
  // A new roll: the remaining length rises.
  StateReading new_roll{109, "LAB", "1", "175,00", 175.0, "254", "6511", "GLOSSY"};
  EXPECT_TRUE(record.RecordStateReading(new_roll));
  StateReading blank{112, "LAB", "-", "-", std::nullopt, "-", "-", "----"};
  EXPECT_TRUE(record.RecordStateReading(blank));

  const std::vector<StateReading> seen = record.StateReadings(0, 1000);
  ASSERT_EQ(seen.size(), 3u);
  // The stored time is the first sighting; the repeats at 103 and 106 did not move it.
  EXPECT_EQ(seen[0].seen_at, 100);
  EXPECT_EQ(seen[0].remaining_m, 120.5);
  EXPECT_EQ(seen[1].seen_at, 109);
  EXPECT_GT(*seen[1].remaining_m, *seen[0].remaining_m);
  EXPECT_EQ(seen[2].remaining_m, std::nullopt);
  EXPECT_EQ(seen[2].surface, "----");
  // The range covers the repeat at 106, so an empty result shows that the refused readings left no
  // row behind.
  EXPECT_EQ(record.StateReadings(101, 108).size(), 0u);
}

TEST(PaperUse, CountsEveryRecordAndTellsReprintsFromTheFirstRecordOfAnOrderAndFormat) {
  const std::vector<TSortFormatCopies> log{
      {1, "G", "10x15", 4}, {1, "G", "13x18", 1}, {2, "G", "10X15", 6},
      {1, "G", "10x15", 4},  // order 1 printed again
      {2, "G", "10x15", 2},  // another spelling: a first record by the table's rule
      {3, "M", "A4", 0},    {3, "M", "A4", 5},
  };
  // Each result holds the format, all copies, the reprinted copies and the number of records. For
  // 10x15 that is 4 + 6 + 4 + 2 = 16 copies in 4 records. Totals ignore case, but the test for a
  // first record does not: order 2 has one first record as 10X15 and another as 10x15, so only
  // order 1's second 4 is a reprint. For A4 the record of 0 copies already counts as the first,
  // which makes the following 5 a reprint.
  const std::vector<PaperUse> use = PaperUseOfLog(log);
  ASSERT_EQ(use.size(), 3u);
  EXPECT_EQ(use[0], (PaperUse{"10x15", 16, 4, 4}));
  EXPECT_EQ(use[1], (PaperUse{"13x18", 1, 0, 1}));
  EXPECT_EQ(use[2], (PaperUse{"A4", 5, 5, 2}));
  EXPECT_TRUE(PaperUseOfLog({}).empty());
}

TEST(ShopRecord, ReplacesADaysPaperUseAndRecordsTheLogsGrowthOnce) {
  TempDir dir;
  ShopRecord record((dir / "Tovane.db").string());
  const CalendarDate day{2026, 4, 9};
  EXPECT_TRUE(record.RecordPrintLog(day, {{"10x15", 4, 0, 1}}, 300, 1, 1000));
  EXPECT_FALSE(record.RecordPrintLog(day, {{"10x15", 4, 0, 1}}, 300, 1, 1003));  // unchanged
  EXPECT_TRUE(record.RecordPrintLog(day, {{"10x15", 8, 4, 2}, {"A4", 1, 0, 1}}, 420, 3, 1006));
  // The second use replaces the first, so 10x15 stands at 8 and not at 4 + 8 = 12. The growth list
  // keeps both steps, without one for the unchanged call at 1003.
  EXPECT_EQ(record.PaperUseOf(day), (std::vector<PaperUse>{{"10x15", 8, 4, 2}, {"A4", 1, 0, 1}}));
  EXPECT_EQ(record.PrintLogGrowthOf(day),
            (std::vector<PrintLogGrowth>{{day, 1000, 300, 1}, {day, 1006, 420, 3}}));
  EXPECT_TRUE(record.PaperUseOf({2026, 4, 10}).empty());
}

TEST(ShopRecord, RefusesARecordOfANewerSchemaAndLeavesItAsItIs) {
  TempDir dir;
  const std::string path = (dir / "Tovane.db").string();
  {
    ShopRecord record(path);
    record.RecordDays({BuiltDay({2026, 1, 5}, 1, 1, {{"A4", 1, 1}})});
  }
  {
    // Opened as a plain database, because the version has to be changed behind ShopRecord's back.
    SqliteDb db(path, SqliteDb::Mode::kReadWrite, 1000);
    db.Execute("PRAGMA user_version = 99");
  }
  try {
    ShopRecord record(path);
    FAIL() << "a newer schema was opened";
  } catch (const SqliteError& e) {
    EXPECT_NE(std::string(e.what()).find("newer version"), std::string::npos) << e.what();
  }
  // Read-only, so that this look at the file cannot itself change what the refused opening left.
  SqliteDb db(path, SqliteDb::Mode::kReadOnly, 1000);
  EXPECT_EQ(db.QueryInt("PRAGMA user_version"), 99);
  EXPECT_EQ(db.QueryInt("SELECT count(*) FROM days"), 1);
}

TEST(ShopRecord, ValuesAreBoundNeverPastedIntoTheStatement) {
  TempDir dir;
  ShopRecord record((dir / "Tovane.db").string());
  // Pasted into a quoted literal, the quote and bracket would end the statement and start a second
  // one that drops the table. Bound as a value, it is just an odd format name and reads back
  // unchanged.
  const std::string hostile = "x'); DROP TABLE days; --";
  record.RecordDays({BuiltDay({2026, 2, 1}, 1, 1, {{hostile, 1, 1}})});
  ASSERT_TRUE(record.Day({2026, 2, 1}));
  EXPECT_EQ(record.Day({2026, 2, 1})->figures.formats[0].name, hostile);
}

// The faults a record meets on a shop's PC, each leaving the keeper with a
// reason and the caller with false, never an exception; and each mended by
// the next use once the cause is gone.
TEST(RecordKeeper, SaysWhyTheRecordIsNotKeptAndRecoversWhenTheCauseIsGone) {
  // One fault: spoil puts it in place before the keeper first opens the file, mend takes it away,
  // and says is the part of SQLite's message that Reason must pass on.
  struct Case {
    const char* name;
    const char* says;
    void (*spoil)(const std::filesystem::path& file);
    void (*mend)(const std::filesystem::path& file);
  };
  const Case cases[] = {
      {"not a database", "file is not a database",
       [](const std::filesystem::path& file) { WriteBytes(file, std::string(8192, 'x')); },
       [](const std::filesystem::path& file) { std::filesystem::remove(file); }},
      {"a folder of its name", "unable to open",
       [](const std::filesystem::path& file) { std::filesystem::create_directory(file); },
       [](const std::filesystem::path& file) { std::filesystem::remove(file); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::filesystem::path file = dir / "Tovane.db";
    c.spoil(file);
    RecordKeeper keeper(file.string(), 200);
    bool ran = false;
    EXPECT_FALSE(keeper.Use([&](ShopRecord& record) {
      record.RecordDays({BuiltDay({2026, 5, 1}, 1, 1, {})});
      // Set after the write, so it stays false whether the callback is not called at all or
      // RecordDays throws.
      ran = true;
    }));
    EXPECT_FALSE(ran);
    EXPECT_NE(keeper.Reason().find("is not kept"), std::string::npos) << keeper.Reason();
    EXPECT_NE(keeper.Reason().find(c.says), std::string::npos) << keeper.Reason();
    c.mend(file);
    // The same keeper object is used again, so an earlier failure must not stick: it has to try
    // the file afresh and clear its reason.
    EXPECT_TRUE(keeper.Use([&](ShopRecord& record) { record.RecordDays({BuiltDay({2026, 5, 1}, 1, 1, {})}); }));
    EXPECT_EQ(keeper.Reason(), "");
  }
}

TEST(RecordKeeper, WaitsForAnotherWriterAndSaysSoOnlyWhenItHoldsOnTooLong) {
  TempDir dir;
  const std::string path = (dir / "Tovane.db").string();
  { ShopRecord record(path); }
  // Another program holds the write lock for longer than our timeout.
  SqliteDb other(path, SqliteDb::Mode::kReadWrite, 100);
  // Held by pointer so that the lock can be released in the middle of the test, while the
  // connection stays open for the second half.
  auto holding = std::make_unique<SqliteTransaction>(other);
  RecordKeeper keeper(path, 100);
  EXPECT_FALSE(keeper.Use([](ShopRecord& record) { record.RecordDays({BuiltDay({2026, 5, 2}, 1, 1, {})}); }));
  EXPECT_NE(keeper.Reason().find("database is locked"), std::string::npos) << keeper.Reason();
  holding->Commit();
  holding.reset();
  EXPECT_TRUE(keeper.Use([](ShopRecord& record) { record.RecordDays({BuiltDay({2026, 5, 2}, 1, 1, {})}); }));
  // A reader meanwhile: in WAL mode it never stops the writer.
  SqliteTransaction reading(other);
  RecordKeeper second(path, 100);
  // The callback only reads, so the open transaction does not hold it up, and it sees the day
  // committed above. The inner check is needed because Use returning true says only that the
  // callback ran through.
  EXPECT_TRUE(second.Use([](ShopRecord& record) { EXPECT_TRUE(record.Day({2026, 5, 2})); }));
}

TEST(ShopRecord, IntegrityCheckOfAHealthyRecordIsOk) {
  TempDir dir;
  ShopRecord record((dir / "Tovane.db").string());
  record.RecordDays({BuiltDay({2026, 6, 1}, 3, 3, {{"A4", 3, 3}})});
  EXPECT_EQ(record.IntegrityCheck(), std::vector<std::string>{"ok"});
}

}  // namespace
}  // namespace tovane
