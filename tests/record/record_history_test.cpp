// The history over the shop's record: past days unchanged since they were
// recorded come from the record without a read, changed days are built and
// recorded again, purged days keep what was recorded, today is always built,
// and a record that cannot be used changes nothing of what the history shows.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "orders/day_figures.h"
#include "orders/history_reader.h"
#include "orders/order_world.h"
#include "orders/shop_days.h"
#include "record/history_record.h"
#include "record/shop_record.h"

namespace tovane::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr CalendarDate kMon{2024, 1, 15};
constexpr CalendarDate kTue{2024, 1, 16};
constexpr CalendarDate kWed{2024, 1, 17};
constexpr CalendarDate kThu{2024, 1, 18};

// Monday: two orders, one of them printed again; Tuesday: one order;
// Wednesday: nothing; Thursday (today): one order, written last so that the
// others' stamps lie in the settled past.
void WriteWeek(const ShopDays& shop) {
  shop.AddOrder(kMon, 1, {"10x15", "13x18"}, {{1, 2}, {2, 3}});
  shop.AddOrder(kMon, 2, {"10x15"}, {{1, 5}});
  shop.WriteLog(kMon, {LogRecord("1", "F", "10x15", "2"), LogRecord("2", "F", "10x15", "5"),
                       LogRecord("1", "F", "13x18", "3"), LogRecord("1", "F", "10x15", "2")});
  shop.AddOrder(kTue, 1, {"A4"}, {{1, 2}});
  shop.WriteLog(kTue, {LogRecord("1", "F", "A4", "2")});
  std::this_thread::sleep_for(50ms);
  shop.AddOrder(kThu, 1, {"A4"}, {{1, 1}});
  shop.WriteLog(kThu, {LogRecord("1", "F", "A4", "1")});
}

class RecordedHistory : public ::testing::Test {
 protected:
  std::string RecordPath() const { return (shop_.dir() / "Work" / "Tovane.db").string(); }
  // A reader as a new window or command has one: nothing in memory.
  std::vector<DayFigures> ReadWeek(HistoryReader::Stats* stats = nullptr, const std::string& path = {}) {
    HistoryReader reader(20ms);
    auto record = std::make_shared<HistoryRecord>(path.empty() ? RecordPath() : path, "history", 200);
    reader.UseRecord(record);
    std::vector<DayFigures> days = reader.Read(shop_.place(), kMon, kThu, kThu);
    if (stats) *stats = reader.LastStats();
    reason_ = record->Reason();
    return days;
  }
  std::vector<DayFigures> ReadWeekWithoutRecord() {
    HistoryReader reader(20ms);
    return reader.Read(shop_.place(), kMon, kThu, kThu);
  }

  ShopDays shop_;
  std::string reason_;
};

TEST_F(RecordedHistory, UnchangedPastDaysComeFromTheRecordAndChangedOnesAreBuiltAgain) {
  WriteWeek(shop_);
  HistoryReader::Stats stats;
  const std::vector<DayFigures> first = ReadWeek(&stats);
  EXPECT_EQ(first, ReadWeekWithoutRecord());
  EXPECT_EQ(stats.days_read, 4u);
  EXPECT_EQ(stats.days_from_record, 0u);
  EXPECT_EQ(stats.days_recorded, 3u) << "the days with orders, today among them";
  EXPECT_EQ(reason_, "");
  {
    ShopRecord record(RecordPath());
    ASSERT_TRUE(record.Day(kMon));
    EXPECT_TRUE(record.Day(kMon)->fingerprint) << "a settled past day is recorded with its fingerprint";
    ASSERT_TRUE(record.Day(kThu));
    EXPECT_FALSE(record.Day(kThu)->fingerprint) << "today may still change";
    EXPECT_EQ(record.Day(kMon)->figures, first[0]);
  }

  // A new reader: Monday and Tuesday from the record, no file of theirs
  // read; Wednesday (nothing to record) and today from the folders.
  const std::vector<DayFigures> second = ReadWeek(&stats);
  EXPECT_EQ(second, first);
  EXPECT_EQ(stats.days_from_record, 2u);
  EXPECT_EQ(stats.days_read, 2u);

  // Tuesday gets an order: built again and recorded again.
  shop_.AddOrder(kTue, 2, {"A4"}, {{1, 3}});
  shop_.WriteLog(kTue, {LogRecord("1", "F", "A4", "2"), LogRecord("2", "F", "A4", "3")});
  std::this_thread::sleep_for(50ms);
  shop_.AddOrder(kThu, 2, {"A4"}, {{1, 1}});
  const std::vector<DayFigures> third = ReadWeek(&stats);
  EXPECT_EQ(stats.days_from_record, 1u);
  EXPECT_EQ(third, ReadWeekWithoutRecord());
  EXPECT_EQ(third[1].printed, 5);
  ShopRecord record(RecordPath());
  EXPECT_EQ(record.Day(kTue)->figures, third[1]);
}

TEST_F(RecordedHistory, APurgedDayKeepsItsRecordedPrintedAndOrderedCopies) {
  WriteWeek(shop_);
  const std::vector<DayFigures> first = ReadWeek();
  ASSERT_EQ(first[0].source, DaySource::kBuilt);
  ASSERT_TRUE(first[0].ordered);

  fs::remove_all(shop_.Folder(kMon, 1));
  fs::remove_all(shop_.Folder(kMon, 2));
  const std::vector<DayFigures> purged = ReadWeek();
  DayFigures expected = first[0];
  expected.source = DaySource::kRecorded;
  EXPECT_EQ(purged[0], expected);
  EXPECT_EQ(purged[1], first[1]);
  // Without the record only the print log is left: its printed copies,
  // the ordered ones unknown.
  const std::vector<DayFigures> without = ReadWeekWithoutRecord();
  EXPECT_EQ(without[0].source, DaySource::kLog);
  EXPECT_EQ(without[0].printed, first[0].printed);
  EXPECT_FALSE(without[0].ordered);
  // The record still holds the day as built: a purge is no new build.
  ShopRecord record(RecordPath());
  EXPECT_EQ(record.Day(kMon)->figures, first[0]);
}

TEST_F(RecordedHistory, ARecordThatCannotBeUsedChangesNothingButSaysWhy) {
  WriteWeek(shop_);
  const std::vector<DayFigures> plain = ReadWeekWithoutRecord();
  struct Case {
    const char* name;
    const char* says;
    std::string path;
    void (*spoil)(const std::string& path);
  };
  const Case cases[] = {
      {"not a database", "file is not a database", (shop_.dir() / "garbage.db").string(),
       [](const std::string& path) { WriteBytes(path, std::string(8192, 'g')); }},
      {"a folder of its name", "unable to open", (shop_.dir() / "folder.db").string(),
       [](const std::string& path) { fs::create_directory(path); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.spoil(c.path);
    HistoryReader::Stats stats;
    EXPECT_EQ(ReadWeek(&stats, c.path), plain);
    EXPECT_EQ(stats.days_recorded, 0u);
    EXPECT_NE(reason_.find(c.says), std::string::npos) << reason_;
  }
}

}  // namespace
}  // namespace tovane::testing
