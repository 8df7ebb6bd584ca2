// tovane record and the shop's record behind tovane history and check: a day
// recorded and then purged keeps its figures, the record's check, a record
// that cannot be kept, and the window writing the record while the command
// fills it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>

#include "cli_runner.h"
#include "cli_world.h"
#include "shop_window.h"
#include "record/shop_record.h"

namespace tovane::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;


// Two days: 2016-03-01 with two orders, 2016-03-02 with one; each day's log
// prints what its table counts, order 1 of the first day twice (a reprint).
void BuildTwoDays(const TestShop& shop) {
  shop.AddOrder("20160301", 1, 2, {{"10x15", 2}, {"A4", 1}});
  shop.AddOrder("20160301", 2, 2, {{"10x15", 3}});
  shop.WritePrintLog(
      "20160301", {TestShop::LogRecord("1", "M", "10x15", "2"), TestShop::LogRecord("1", "M", "A4", "1"),
                   TestShop::LogRecord("2", "M", "10x15", "3"), TestShop::LogRecord("1", "M", "10x15", "2")});
  shop.AddOrder("20160302", 1, 2, {{"13x18", 4}});
  shop.WritePrintLog("20160302", {TestShop::LogRecord("1", "M", "13x18", "4")});
}

const std::vector<std::string> kTwoDays = {"history", "--from", "2016-03-01", "--to", "2016-03-02"};

TEST(CliRecordTest, ADayRecordedThenPurgedKeepsItsPrintedAndOrderedCopies) {
  TestShop shop;
  BuildTwoDays(shop);
  std::vector<std::string> args = kTwoDays;
  args.push_back("--source");
  const CliRun built = RunTovaneCli(args, shop.work_dir());
  ASSERT_EQ(built.status, 0) << built.err;
  EXPECT_EQ(HistoryTotals(built.out), (std::map<std::string, std::string>{{"2016-03-01", "6\t6\t2\ttable"},
                                                                   {"2016-03-02", "4\t4\t0\ttable"}}));

  const CliRun recorded =
      RunTovaneCli({"record", "--from", "2016-03-01", "--to", "2016-03-02"}, shop.work_dir());
  ASSERT_EQ(recorded.status, 0) << recorded.err;
  EXPECT_EQ(recorded.out,
            "2 days recorded from the folders, 0 already recorded and unchanged, 0 could not be read\n");
  EXPECT_TRUE(fs::exists(shop.work_dir() + "/Tovane.db"));

  // The shop purges the first day's order folders.
  fs::remove_all(shop.OrderFolder("20160301", 1));
  fs::remove_all(shop.OrderFolder("20160301", 2));
  const CliRun purged = RunTovaneCli(args, shop.work_dir());
  ASSERT_EQ(purged.status, 0) << purged.err;
  EXPECT_EQ(HistoryTotals(purged.out), (std::map<std::string, std::string>{{"2016-03-01", "6\t6\t2\trecord"},
                                                                    {"2016-03-02", "4\t4\t0\ttable"}}));
  // Its formats too, as the table counted them.
  EXPECT_EQ(Lines(purged.out)[0], "2016-03-01\t10x15\t5\t5\t2\trecord");
  // --source only names the field every line has.
  const CliRun plain = RunTovaneCli(kTwoDays, shop.work_dir());
  EXPECT_EQ(plain.out, purged.out);

  // Without the record only the print log is left: its printed copies, the
  // ordered ones unknown. The record kept them.
  fs::rename(shop.work_dir() + "/Tovane.db", shop.work_dir() + "/elsewhere.db");
  const CliRun without = RunTovaneCli(kTwoDays, shop.work_dir());
  ASSERT_EQ(without.status, 0) << without.err;
  EXPECT_EQ(HistoryTotals(without.out).at("2016-03-01"), "6\t-\t2\tlog");
}

TEST(CliRecordTest, CheckSaysWhetherTheRecordIsWhole) {
  TestShop shop;
  BuildTwoDays(shop);
  const CliRun none = RunTovaneCli({"record", "--check"}, shop.work_dir());
  EXPECT_EQ(none.status, 1);
  EXPECT_NE(none.err.find("no record at"), std::string::npos) << none.err;

  ASSERT_EQ(RunTovaneCli({"record", "--from", "2016-03-01", "--to", "2016-03-02"}, shop.work_dir()).status,
            0);
  const CliRun ok = RunTovaneCli({"record", "--check"}, shop.work_dir());
  EXPECT_EQ(ok.status, 0) << ok.err;
  EXPECT_NE(ok.out.find("Tovane.db: ok, 2 days recorded"), std::string::npos) << ok.out;
  const CliRun check = RunTovaneCli({"check"}, shop.work_dir());
  EXPECT_NE(check.out.find("2 days recorded"), std::string::npos) << check.out;

  // A page in the middle of the file overwritten: SQLite's check finds it,
  // or the file does not even open as a database.
  const std::string db = shop.work_dir() + "/Tovane.db";
  std::string bytes = shop.ReadFile(db);
  ASSERT_GT(bytes.size(), 8192u);
  for (size_t i = 4096; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  shop.WriteFile(db, bytes);
  fs::remove(db + "-wal");
  fs::remove(db + "-shm");
  const CliRun damaged = RunTovaneCli({"record", "--check"}, shop.work_dir());
  EXPECT_EQ(damaged.status, 1);
  EXPECT_NE(damaged.out.find("The monitor works without it"), std::string::npos) << damaged.out;
  EXPECT_EQ(shop.ReadFile(db), bytes) << "the check changed the file";

  // The commands go on from the folders, and say why nothing is kept.
  const CliRun history = RunTovaneCli(kTwoDays, shop.work_dir());
  EXPECT_EQ(history.status, 0) << history.err;
  EXPECT_EQ(HistoryTotals(history.out).size(), 2u);
  const CliRun problem = RunTovaneCli({"check"}, shop.work_dir());
  EXPECT_NE(problem.out.find("PROBLEM: The shop's record"), std::string::npos) << problem.out;
  EXPECT_NE(problem.out.find("is not kept"), std::string::npos) << problem.out;
}

TEST(CliRecordTest, RangeErrorsAreErrorsOfUse) {
  TestShop shop;
  EXPECT_EQ(RunTovaneCli({"record", "--from", "2016-03-05", "--to", "2016-03-01"}, shop.work_dir()).status,
            2);
  EXPECT_EQ(RunTovaneCli({"record", "--check", "--from", "2016-03-05"}, shop.work_dir()).status, 2);
  EXPECT_EQ(RunTovaneCli({"record", "--csv"}, shop.work_dir()).status, 2);
}

// The window writes the record after every rebuild while `tovane record`
// fills it from the folders, again and again: neither may fail with
// "database is locked".
TEST(CliRecordTest, TheWindowAndTheCommandWriteTheRecordAtOnce) {
  TestShop shop;
  BuildTwoDays(shop);
  for (int d = 3; d <= 20; ++d) {
    const std::string date = "201603" + std::string(d < 10 ? "0" : "") + std::to_string(d);
    shop.AddOrder(date, 1, 2, {{"10x15", static_cast<uint16_t>(d)}});
    shop.WritePrintLog(date, {TestShop::LogRecord("1", "M", "10x15", std::to_string(d))});
  }
  shop.WriteHealthyStatus();
  ShopWindow window(shop);
  TMonitorController& controller = *window.controller;
  tovane::testing::FakeUiServices& ui = window.ui;

  std::atomic<int> runs{0};
  std::atomic<int> failures{0};
  std::string failure;
  std::thread command([&] {
    for (int i = 0; i < 6; ++i) {
      const CliRun run =
          RunTovaneCli({"record", "--from", "2016-03-01", "--to", "2016-03-20"}, shop.work_dir());
      ++runs;
      if (run.status != 0) {
        ++failures;
        failure = run.err;
      }
    }
  });
  int rebuilds = 0;
  while (runs.load() < 6) {
    ui.Timer(TMonitorController::kUpdateIntervalMs)->Fire();
    ui.dispatcher->RunPending();
    ui.WaitAndRunPosted(20ms);
    if (controller.TestOnline() && !controller.RebuildInFlight()) {
      controller.btRefreshClick();
      ++rebuilds;
    }
    EXPECT_EQ(controller.RecordReason(), "");
  }
  command.join();
  controller.WaitForWorkerIdle(20000);
  controller.WaitForRecordIdle(20000);
  EXPECT_EQ(failures.load(), 0) << failure;
  EXPECT_EQ(controller.RecordReason(), "");
  EXPECT_GT(rebuilds, 3);
  ShopRecord record(shop.work_dir() + "/Tovane.db");
  EXPECT_EQ(record.IntegrityCheck(), std::vector<std::string>{"ok"});
  EXPECT_EQ(record.Days({2016, 3, 1}, {2016, 3, 20}).size(), 20u);
  controller.Shutdown(false);
}

}  // namespace
}  // namespace tovane::test
