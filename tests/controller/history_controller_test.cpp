// The history window's behaviour through a view that keeps plain values: the
// month's figures read off the UI thread from real files, the switch, the
// months before and after, following the main window's rebuilt days, stale
// reads dropped, and "Save as CSV…" writing the command's bytes or nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "common/file_access.h"
#include "controller/history_controller.h"
#include "controller/fake_ui.h"
#include "orders/history_rows.h"
#include "orders/shop_days.h"

namespace tovane::testing {
namespace {

namespace fs = std::filesystem;

class FakeHistoryView final : public IHistoryView {
 public:
  void ShowLabelText(std::string_view label, const std::string& text) override {
    labels[std::string(label)] = text;
  }
  void ShowStatusLine(const std::string& text, bool alarm) override {
    labels["lbHistoryStatus"] = text;
    status_alarm = alarm;
  }
  void SetButtonEnabled(std::string_view button, bool enabled) override { buttons[std::string(button)] = enabled; }
  void ShowGrouping(HistoryGrouping g) override { grouping = g; }
  void ShowChart(const HistoryChart& c) override {
    chart = c;
    ++charts_shown;
  }
  LayoutSize ChartSize() const override { return size; }
  void ShowFormats(const std::vector<std::vector<std::string>>& r) override { rows = r; }

  std::map<std::string, std::string> labels;
  std::map<std::string, bool> buttons;
  bool status_alarm = false;
  HistoryGrouping grouping = HistoryGrouping::kMonth;
  HistoryChart chart;
  int charts_shown = 0;
  LayoutSize size{620, 300};
  std::vector<std::vector<std::string>> rows;
};

constexpr CalendarDate kMon{2024, 1, 15};
constexpr CalendarDate kTue{2024, 1, 16};

// Monday: 10x15 printed 7 of 8, 13x18 ordered 3 and not printed; Tuesday:
// A4 printed 2 of 2; a December day with one order of 9x13.
void WriteShop(const ShopDays& shop) {
  shop.AddOrder(kMon, 1, {"10x15", "13x18"}, {{1, 2}, {2, 3}, {1, 1}});
  shop.AddOrder(kMon, 2, {"10X15"}, {{1, 5}});
  shop.WriteLog(kMon, {LogRecord("1", "F", "10x15", "3"), LogRecord("2", "F", "10X15", "4")});
  shop.AddOrder(kTue, 1, {"A4"}, {{1, 2}});
  shop.WriteLog(kTue, {LogRecord("1", "F", "A4", "2"), LogRecord("1", "F", "A4", "2")});  // and a reprint
  shop.AddOrder({2023, 12, 4}, 1, {"9x13"}, {{1, 4}});
  shop.WriteLog({2023, 12, 4}, {LogRecord("1", "F", "9x13", "4")});
}

class HistoryControllerTest : public ::testing::Test {
 protected:
  HistoryControllerTest() {
    WriteShop(shop_);
    ui_.today = {2024, 1, 20};
  }

  // Runs the UI thread's tasks until no read is in flight, of the month or
  // of single days.
  void WaitForRead(THistoryController& c) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    ui_.RunPosted();
    while ((c.Reading() || c.ReadingDays()) && std::chrono::steady_clock::now() < until)
      ui_.WaitAndRunPosted(std::chrono::milliseconds(50));
    ASSERT_FALSE(c.Reading() || c.ReadingDays()) << "the read did not end";
  }

  ShopDays shop_;
  FakeUiServices ui_;
  FakeHistoryView view_;
};

TEST_F(HistoryControllerTest, ShowsTheMonthOfTheDayAsTheTablesBuildIt) {
  THistoryController c(view_, ui_, shop_.place(), kTue);
  c.Open();
  EXPECT_EQ(view_.labels["lbMonth"], "January 2024");
  EXPECT_FALSE(view_.buttons["btNextMonth"]) << "no month after today's";
  EXPECT_EQ(view_.grouping, HistoryGrouping::kDay);
  EXPECT_NE(view_.labels["lbHistoryStatus"].find("Reading January 2024"), std::string::npos);
  WaitForRead(c);

  ASSERT_EQ(c.Days().size(), 31u);
  EXPECT_EQ(c.Days()[14].source, DaySource::kBuilt);
  ASSERT_EQ(view_.chart.bars.size(), 31u);
  EXPECT_EQ(view_.chart.bars[14].label, "2024-01-15");
  EXPECT_EQ(view_.chart.bars[14].total, 7);
  EXPECT_EQ(view_.chart.bars[15].total, 2);
  EXPECT_EQ(view_.chart.width, 620);
  // Tuesday's A4 was printed twice for one order: a reprint of 2.
  const std::vector<std::vector<std::string>> rows = {{"FORMAT", "Printed", "Ordered", "Reprinted", "From"},
                                                      {"10x15", "7", "8", "0", "table"},
                                                      {"13x18", "0", "3", "0", "table"},
                                                      {"A4", "2", "2", "2", "table"},
                                                      {"Total", "9", "13", "2", "table"}};
  EXPECT_EQ(view_.rows, rows);
  EXPECT_EQ(view_.labels["lbHistoryStatus"], "");
}

TEST_F(HistoryControllerTest, TheSwitchRegroupsWithoutReadingAgain) {
  THistoryController c(view_, ui_, shop_.place(), kMon);
  c.Open();
  WaitForRead(c);
  c.GroupingClick(HistoryGrouping::kWeek);
  EXPECT_EQ(view_.grouping, HistoryGrouping::kWeek);
  EXPECT_FALSE(c.Reading());
  EXPECT_EQ(c.ReadsStarted(), 1);
  // January 2024 touches ISO weeks 1 to 5.
  ASSERT_EQ(view_.chart.bars.size(), 5u);
  EXPECT_EQ(view_.chart.bars[2].total, 9);  // week 3: Monday the 15th and Tuesday
  c.GroupingClick(HistoryGrouping::kMonth);
  ASSERT_EQ(view_.chart.bars.size(), 1u);
  EXPECT_EQ(view_.chart.bars[0].total, 9);

  view_.size = {400, 200};
  c.ChartResized();
  EXPECT_EQ(view_.chart.width, 400);
  EXPECT_EQ(view_.chart.height, 200);
}

TEST_F(HistoryControllerTest, MonthsBeforeAndAfterAreReadAndTheNewestReadAloneIsShown) {
  THistoryController c(view_, ui_, shop_.place(), kMon);
  c.Open();
  WaitForRead(c);
  const int charts = view_.charts_shown;
  c.PreviousMonthClick();
  EXPECT_EQ(view_.labels["lbMonth"], "December 2023");
  EXPECT_TRUE(view_.buttons["btNextMonth"]);
  // Until December's figures arrive, January's chart stays (no empty frame).
  EXPECT_EQ(view_.charts_shown, charts);
  // Asked again before the first ended: only the newest is applied.
  c.PreviousMonthClick();
  c.NextMonthClick();
  EXPECT_EQ(view_.labels["lbMonth"], "December 2023");
  WaitForRead(c);
  EXPECT_EQ(c.ReadsStarted(), 4);
  EXPECT_EQ(c.ReadsApplied(), 2) << "the stale November read was dropped, or the first December one";
  ASSERT_EQ(view_.chart.bars.size(), 31u);
  EXPECT_EQ(view_.chart.bars[3].total, 4);
  EXPECT_EQ(view_.rows[1], (std::vector<std::string>{"9x13", "4", "4", "0", "table"}));

  c.NextMonthClick();
  c.NextMonthClick();  // not past today's month: the button is off, a click still moves
  WaitForRead(c);
  EXPECT_EQ(view_.labels["lbMonth"], "February 2024");
  EXPECT_EQ(view_.rows.back(), (std::vector<std::string>{"Total", "-", "-", "-", "-"}))
      << "every day is still to come";
}

TEST_F(HistoryControllerTest, FollowsTheDaysTheMainWindowBuilds) {
  THistoryController c(view_, ui_, shop_.place(), kMon);
  c.Open();
  WaitForRead(c);

  // A day of another month: nothing to do.
  c.DayTableBuilt(shop_.place(), {2023, 12, 4});
  EXPECT_FALSE(c.Reading());

  // A new order on Tuesday, and the main window built Tuesday again: its
  // table's figures replace the day at once, with nothing read.
  shop_.AddOrder(kTue, 2, {"A4"}, {{1, 3}});
  shop_.WriteLog(kTue, {LogRecord("1", "F", "A4", "2"), LogRecord("2", "F", "A4", "3")});
  const StorageUpdateResult tuesday = shop_.Build(kTue);
  c.DayTableBuilt(shop_.place(), kTue, FiguresOfTable(kTue, tuesday.table, tuesday.total));
  EXPECT_FALSE(c.Reading());
  EXPECT_EQ(c.ReadsStarted(), 1);
  EXPECT_EQ(view_.chart.bars[15].total, 5);
  EXPECT_EQ(view_.rows.back(), (std::vector<std::string>{"Total", "12", "16", "0", "table"}));

  // A table without orders says nothing of a report: that day alone is
  // read, never the month. Twice more while it reads: one more read of the
  // day after it, not two, and Monday's table's figures stand.
  const int day_reads = c.DayReadsStarted();
  c.DayTableBuilt(shop_.place(), kTue);
  EXPECT_FALSE(c.Reading());
  EXPECT_TRUE(c.ReadingDays());
  c.DayTableBuilt(shop_.place(), kTue);
  c.DayTableBuilt(shop_.place(), kTue);
  WaitForRead(c);
  EXPECT_EQ(c.ReadsStarted(), 1);
  EXPECT_LE(c.DayReadsStarted(), day_reads + 2);
  // The read's figures, the same as the table's.
  EXPECT_EQ(c.Days()[15], FiguresOfTable(kTue, tuesday.table, tuesday.total));
  EXPECT_EQ(view_.rows.back(), (std::vector<std::string>{"Total", "12", "16", "0", "table"}));

  // New paths: the month is read from them, whatever the day.
  ShopDays other;
  c.DayTableBuilt(other.place(), {2023, 12, 4});
  WaitForRead(c);
  EXPECT_EQ(view_.rows.back(), (std::vector<std::string>{"Total", "0", "0", "0", "none"}));
}

TEST_F(HistoryControllerTest, AFailedDayIsReadAgainAloneAndTheNextMonthFollowsTheClock) {
  const fs::path ord = shop_.Folder(kMon, 2) / (ShopDays::FolderName(kMon, 2) + ".ord");
  const std::string ord_bytes = ReadBytes(ord);
  fs::remove(ord);
  THistoryController c(view_, ui_, shop_.place(), kMon);
  c.Open();
  WaitForRead(c);
  EXPECT_EQ(c.Days()[14].source, DaySource::kFailed);

  // The fault has passed; the main window rebuilt Tuesday. Its figures alone
  // would leave Monday marked: Monday is read again, alone, not the month.
  WriteBytes(ord, ord_bytes);
  const StorageUpdateResult tuesday = shop_.Build(kTue);
  c.DayTableBuilt(shop_.place(), kTue, FiguresOfTable(kTue, tuesday.table, tuesday.total));
  EXPECT_FALSE(c.Reading());
  EXPECT_TRUE(c.ReadingDays());
  WaitForRead(c);
  EXPECT_EQ(c.ReadsStarted(), 1);
  EXPECT_EQ(c.Days()[14].source, DaySource::kBuilt);
  EXPECT_EQ(c.Days()[14].printed, 7);
  EXPECT_EQ(view_.labels["lbHistoryStatus"], "");

  // Midnight into February: the main window builds the new day, and the
  // month after January may be looked at.
  EXPECT_FALSE(view_.buttons["btNextMonth"]);
  ui_.today = {2024, 2, 1};
  c.DayTableBuilt(shop_.place(), ui_.today);
  EXPECT_TRUE(view_.buttons["btNextMonth"]);
  EXPECT_FALSE(c.Reading()) << "a day of another month reads nothing";
}

// While a big day prints the main window rebuilds every few seconds, and a
// month's read over a share takes longer: a rebuild landing during the read
// must not have the whole month read again. Its table's figures are laid
// over the read's result (they are newer), and the month is read once.
TEST_F(HistoryControllerTest, TablesBuiltDuringTheMonthsReadAreLaidOverItAndTheMonthIsReadOnce) {
  // The main window's tables, newer than the files the read finds: more on
  // Tuesday than the shop's folders hold.
  ShopDays newer;
  newer.AddOrder(kTue, 1, {"A4"}, {{1, 2}});
  newer.AddOrder(kTue, 2, {"A4"}, {{1, 30}});
  newer.WriteLog(kTue, {LogRecord("1", "F", "A4", "2"), LogRecord("2", "F", "A4", "30")});
  const StorageUpdateResult tuesday = newer.Build(kTue);
  const DayFigures built = FiguresOfTable(kTue, tuesday.table, tuesday.total);
  ASSERT_EQ(built.printed, 32);

  ui_.today = kTue;
  THistoryController c(view_, ui_, shop_.place(), kMon);
  c.Open();
  ASSERT_TRUE(c.Reading());
  for (int tick = 0; tick < 5; ++tick) c.DayTableBuilt(shop_.place(), kTue, built);
  WaitForRead(c);
  EXPECT_EQ(c.ReadsStarted(), 1) << "the month was read again";
  EXPECT_EQ(c.DayReadsStarted(), 0);
  EXPECT_EQ(c.Days()[15], built) << "the read's figures stood over the newer table's";
  EXPECT_EQ(view_.chart.bars[15].total, 32);
  EXPECT_EQ(view_.rows.back(), (std::vector<std::string>{"Total", "39", "43", "0", "table"}));
}

// The main window may show another day while today goes on printing: its
// rebuilds (of the day it shows) have today read again, alone, off the UI
// thread, so that today's bar never goes stale.
TEST_F(HistoryControllerTest, TodayFollowsTheClockWhileTheMainWindowShowsAnotherDay) {
  const CalendarDate today = ui_.today;
  shop_.AddOrder(today, 1, {"10x15"}, {{1, 4}});
  shop_.WriteLog(today, {LogRecord("1", "F", "10x15", "4")});
  THistoryController c(view_, ui_, shop_.place(), kMon);
  c.Open();
  WaitForRead(c);
  ASSERT_EQ(view_.chart.bars[19].total, 4);

  // Today prints more; the main window shows Monday and rebuilds it.
  shop_.AddOrder(today, 2, {"10x15"}, {{1, 6}});
  shop_.WriteLog(today, {LogRecord("1", "F", "10x15", "4"), LogRecord("2", "F", "10x15", "6")});
  const StorageUpdateResult monday = shop_.Build(kMon);
  for (int tick = 0; tick < 3; ++tick)
    c.DayTableBuilt(shop_.place(), kMon, FiguresOfTable(kMon, monday.table, monday.total));
  EXPECT_FALSE(c.Reading()) << "the month is not read for it";
  WaitForRead(c);
  EXPECT_EQ(c.ReadsStarted(), 1);
  EXPECT_GE(c.DayReadsStarted(), 1);
  EXPECT_LE(c.DayReadsStarted(), 2) << "rebuilds while today is read are one more read, not one each";
  EXPECT_EQ(view_.chart.bars[19].total, 10);
  EXPECT_EQ(c.Days()[14].printed, 7);

  // The main window back on today gives its table: nothing is read.
  const int day_reads = c.DayReadsStarted();
  const StorageUpdateResult built = shop_.Build(today);
  c.DayTableBuilt(shop_.place(), today, FiguresOfTable(today, built.table, built.total));
  EXPECT_FALSE(c.ReadingDays());
  EXPECT_EQ(c.DayReadsStarted(), day_reads);
}

// A month of which no day could be read, or no day is there yet, has no
// total: "-" in the table, no figure on any bar; not 0.
TEST_F(HistoryControllerTest, AMonthWithNoDayKnownHasNoTotal) {
  const struct {
    const char* what;
    CalendarDate day;
    bool storage_gone;
    bool alarm;
  } cases[] = {{"every day failed", kMon, true, true}, {"every day after today", {2024, 2, 10}, false, false}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    ShopDays shop;
    WriteShop(shop);
    if (k.storage_gone) fs::rename(shop.dir() / "Storage", shop.dir() / "Storage-gone");
    FakeHistoryView view;
    THistoryController c(view, ui_, shop.place(), k.day);
    c.Open();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while ((c.Reading() || c.ReadingDays()) && std::chrono::steady_clock::now() < until)
      ui_.WaitAndRunPosted(std::chrono::milliseconds(50));
    ASSERT_FALSE(c.Reading());
    EXPECT_EQ(view.rows.back(), (std::vector<std::string>{"Total", "-", "-", "-", "-"}));
    EXPECT_EQ(view.status_alarm, k.alarm) << view.labels["lbHistoryStatus"];
    ASSERT_FALSE(view.chart.bars.empty());
    for (const ChartBar& bar : view.chart.bars) EXPECT_FALSE(bar.known) << bar.label;
  }
}

TEST_F(HistoryControllerTest, SaveAsCsvWritesTheCommandsBytesOrNothing) {
  THistoryController c(view_, ui_, shop_.place(), kMon);
  EXPECT_EQ(c.SuggestedCsvName(), "history-2024-01.csv");
  const std::string path = (shop_.dir() / "Work" / "january.csv").string();
  c.Open();
  EXPECT_NE(c.SaveCsv(path), "") << "a month still being read is not saved";
  EXPECT_FALSE(fs::exists(path));
  WaitForRead(c);
  c.GroupingClick(HistoryGrouping::kWeek);
  EXPECT_EQ(c.SaveCsv(path), "");
  EXPECT_EQ(ReadWholeFile(path), HistoryCsv(GroupHistory(c.Days(), HistoryGrouping::kWeek)));
  EXPECT_EQ(ReadWholeFile(path).substr(0, 50),
            "\xEF\xBB\xBFperiod,format,printed,ordered,reprinted,source\r");
  EXPECT_EQ(view_.labels["lbHistoryStatus"], "Saved to " + path);
  EXPECT_FALSE(view_.status_alarm) << "a file saved is no failure";

  // Into a folder that is not there: the reason, on the status line too.
  const std::string reason = c.SaveCsv((shop_.dir() / "nowhere" / "x.csv").string());
  EXPECT_NE(reason, "");
  EXPECT_EQ(view_.labels["lbHistoryStatus"], reason);
  EXPECT_TRUE(view_.status_alarm);

  // A day that cannot be read: the month is not saved, and the old file stays.
  fs::remove(shop_.Folder(kMon, 2) / (ShopDays::FolderName(kMon, 2) + ".ord"));
  c.DayTableBuilt(shop_.place(), kMon);
  WaitForRead(c);
  EXPECT_NE(view_.labels["lbHistoryStatus"].find("1 day could not be read and count nothing: 2024-01-15: "),
            std::string::npos)
      << view_.labels["lbHistoryStatus"];
  const std::string before = ReadWholeFile(path);
  EXPECT_EQ(c.SaveCsv(path), "Not saved: 1 day of January 2024 could not be read.");
  EXPECT_EQ(ReadWholeFile(path), before);
}

}  // namespace
}  // namespace tovane::testing
