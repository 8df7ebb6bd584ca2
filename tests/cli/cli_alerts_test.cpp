// tovane alerts: the alerts the window raised, read back from the shop's
// record: a window (the controller over a fake view, with a clock the test
// steps) raises them into the record, the command lists the day's.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <string>

#include "cli_runner.h"
#include "cli_world.h"
#include "shop_window.h"

namespace tovane::test {
namespace {

using namespace std::chrono_literals;

std::string Local(int64_t seconds) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  localtime_r(&t, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm);
  return text;
}

TEST(CliAlertsTest, TheDaysAlertsAsTheWindowRaisedThemFromTheRecord) {
  TestShop shop;
  shop.AddOrder("20160301", 1, 2, {{"10x15", 2}});
  shop.WritePrintLog("20160301", {TestShop::LogRecord("1", "M", "10x15", "2")});
  shop.WriteHealthyStatus();
  // The daily report cannot be written: a folder stands where it goes.
  std::filesystem::create_directories(shop.work_dir() + "/2016-03-01.QRNLog");

  std::tm ten{};
  ten.tm_year = 116;
  ten.tm_mon = 2;
  ten.tm_mday = 1;
  ten.tm_hour = 10;
  ten.tm_isdst = -1;
  const int64_t start = static_cast<int64_t>(std::mktime(&ten));
  int64_t now_ms = start * 1000;
  ShopWindow window(shop, [&now_ms] { return now_ms; });
  TMonitorController& controller = *window.controller;
  const tovane::testing::FakeView& view = window.view;
  // The lamps are the test's to set: the watchers' own reports wait in the
  // dispatcher, which the test never runs.
  const auto tick = [&] {
    window.ui.Timer(TMonitorController::kUpdateIntervalMs)->Fire();
    ASSERT_TRUE(controller.WaitForWorkerIdle(10000));
  };
  tick();
  for (uint8_t s : {0, 1}) {
    controller.cnOrderMonitorState(s);
    controller.cnStorageMonitorState(s);
    controller.cnStateMonitorState(s);
  }
  tick();  // the table, and the report that fails
  ASSERT_EQ(controller.BuiltDay(), "20160301");
  // The storage lamp red for 40 s, then green.
  now_ms += 60000;
  controller.cnStorageMonitorState(3);
  ASSERT_TRUE(controller.WaitForWorkerIdle(10000));
  const std::string hint = view.lamp_hints[1];
  ASSERT_NE(hint.find('\n'), std::string::npos) << "the lamp's tooltip says why: " << hint;
  now_ms += 40000;
  tick();
  now_ms += 20000;
  controller.cnStorageMonitorState(1);
  ASSERT_TRUE(controller.WaitForWorkerIdle(10000));
  ASSERT_TRUE(controller.WaitForRecordIdle(10000));
  ASSERT_EQ(controller.RecordReason(), "");
  ASSERT_EQ(view.alerts.size(), 2u);

  const CliRun run = RunTovaneCli({"alerts", "--date", "2016-03-01"}, shop.work_dir());
  ASSERT_EQ(run.status, 0) << run.err;
  std::string escaped_hint;
  for (char c : hint) escaped_hint += c == '\n' ? std::string("\\n") : std::string(1, c);
  const std::string want = Local(start) + "\t-\treport\t\t" + view.alerts[0].text + "\n" +  //
                           Local(start + 100) + "\t" + Local(start + 120) + "\ttrouble\tStorage\t" +
                           escaped_hint + "\n";
  EXPECT_EQ(run.out, want);
  EXPECT_NE(view.alerts[0].text.find("2016-03-01.QRNLog"), std::string::npos) << view.alerts[0].text;

  // Another day has none; without a record the command fails.
  const CliRun other = RunTovaneCli({"alerts", "--date", "2016-03-02"}, shop.work_dir());
  EXPECT_EQ(other.status, 0) << other.err;
  EXPECT_EQ(other.out, "");
  controller.Shutdown(false);
  std::filesystem::remove(shop.work_dir() + "/Tovane.db");
  const CliRun none = RunTovaneCli({"alerts"}, shop.work_dir());
  EXPECT_EQ(none.status, 1);
  EXPECT_NE(none.err.find("no record at"), std::string::npos) << none.err;
}

}  // namespace
}  // namespace tovane::test
