// The alerts window's behaviour: the rows it lists for a day (a table of
// alerts against hand-written rows), and a real monitor controller whose
// lamp turns red and green again, followed live by a view that records what
// it is shown.
#include "controller/alerts_controller.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>

#include "controller/fake_ui.h"
#include "orders/order_world.h"

namespace tovane::testing {
namespace {

// Unix milliseconds of a local time, as the shop's clock gives it.
int64_t LocalMs(int year, int month, int day, int hour, int minute, int second = 0) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  t.tm_isdst = -1;
  return static_cast<int64_t>(std::mktime(&t)) * 1000;
}

Alert AlertOf(AlertKind kind, int64_t start, std::optional<int64_t> end, const std::string& text) {
  Alert a;
  a.kind = kind;
  a.text = text;
  a.start = start;
  a.end = end;
  return a;
}

using Rows = std::vector<std::vector<std::string>>;

TEST(AlertsController, ListsTheDaysAlertsWithTheirStartAndEnd) {
  const CalendarDate today{2024, 1, 15};
  const Rows header = {{"Start", "End", "Kind", "Alert"}};
  struct Case {
    const char* what;
    std::vector<Alert> alerts;
    Rows rows;  // after the header
    const char* count;
  };
  const Case cases[] = {
      {"no alert", {}, {}, "No alerts today"},
      {"one that lasts and one that ended",
       {AlertOf(AlertKind::kPaper, LocalMs(2024, 1, 15, 9, 5, 7), std::nullopt, "Channel 1: 7 m."),
        AlertOf(AlertKind::kIdle, LocalMs(2024, 1, 15, 10, 0), LocalMs(2024, 1, 15, 10, 12, 30), "Idle.")},
       {{"09:05:07", "", "paper", "Channel 1: 7 m."}, {"10:00:00", "10:12:30", "idle", "Idle."}},
       "2 alerts today, 1 active"},
      {"yesterday's: over yesterday, lasting, over today",
       {AlertOf(AlertKind::kIdle, LocalMs(2024, 1, 14, 18, 0), LocalMs(2024, 1, 14, 18, 30), "Gone."),
        AlertOf(AlertKind::kPaper, LocalMs(2024, 1, 14, 23, 50), std::nullopt, "Lasts."),
        AlertOf(AlertKind::kReport, LocalMs(2024, 1, 14, 23, 55), LocalMs(2024, 1, 15, 0, 5), "Over.")},
       {{"2024-01-14 23:50:00", "", "paper", "Lasts."},
        {"2024-01-14 23:55:00", "00:05:00", "report", "Over."}},
       "2 alerts today, 1 active"},
      {"a lamp's sentence on one line",
       {AlertOf(AlertKind::kTrouble, LocalMs(2024, 1, 15, 8, 0), std::nullopt,
                "Storage: D:\\Storage\\\r\nThe folder is missing.")},
       {{"08:00:00", "", "trouble", "Storage: D:\\Storage\\ / The folder is missing."}},
       "1 alert today, 1 active"},
  };
  for (const Case& c : cases) {
    Rows expected = header;
    expected.insert(expected.end(), c.rows.begin(), c.rows.end());
    const Rows rows = TAlertsController::RowsOf(c.alerts, today);
    EXPECT_EQ(rows, expected) << c.what;
    EXPECT_EQ(TAlertsController::CountOf(rows), c.count) << c.what;
  }
}

class AlertsView final : public IAlertsView {
 public:
  void ShowAlerts(const Rows& r) override {
    rows = r;
    ++shown;
  }
  void ShowCount(const std::string& text) override { count = text; }
  Rows rows;
  std::string count;
  int shown = 0;
};

TEST(AlertsController, FollowsAnAlertThatStartsAndEnds) {
  OrderWorld world;
  const std::string app_dir = world.dir().str() + "app/";
  std::filesystem::create_directories(world.dir() / "app");
  WriteBytes(world.dir() / "app" / "Config.ini",
             "[Path]\r\nOrder=" + world.ctx().OrderPath + "\r\nStorage=" + world.ctx().StoragePath + "\r\n");
  int64_t now = LocalMs(2024, 1, 15, 10, 0);
  FakeView view;
  FakeUiServices ui;
  ui.today = CalendarDate{2024, 1, 15};
  ControllerOptions options;
  options.app_dir = app_dir;
  options.clock_ms = [&now] { return now; };
  TMonitorController monitor(view, ui, options);
  monitor.Start();
  const auto tick = [&] {
    ui.Timer(TMonitorController::kUpdateIntervalMs)->Fire();
    ASSERT_TRUE(monitor.WaitForWorkerIdle(5000));
  };
  tick();

  auto alerts_view = std::make_unique<AlertsView>();
  auto alerts = std::make_unique<TAlertsController>(*alerts_view, monitor);
  alerts->Open();
  EXPECT_EQ(alerts_view->rows, (Rows{{"Start", "End", "Kind", "Alert"}}));
  EXPECT_EQ(alerts_view->count, "No alerts today");

  // The storage lamp red for half a minute: the trouble alert starts then,
  // and the open window lists it without being asked.
  monitor.cnStorageMonitorState(1);
  monitor.cnStorageMonitorState(3);
  ASSERT_TRUE(monitor.WaitForWorkerIdle(5000));
  now += 30000;
  tick();
  ASSERT_EQ(alerts_view->rows.size(), 2u) << alerts_view->count;
  EXPECT_EQ(alerts_view->rows[1][0], "10:00:30");
  EXPECT_EQ(alerts_view->rows[1][1], "");
  EXPECT_EQ(alerts_view->rows[1][2], "trouble");
  // The lamp's tooltip, its folder and what is wrong there, on one line.
  std::string hint = view.lamp_hints[1];
  ASSERT_NE(hint.find('\n'), std::string::npos) << hint;
  hint.replace(hint.find('\n'), 1, " / ");
  EXPECT_EQ(alerts_view->rows[1][3], hint);
  EXPECT_EQ(alerts_view->count, "1 alert today, 1 active");

  // Green again at 10:01: the alert ends, and the row shows when.
  now += 30000;
  monitor.cnStorageMonitorState(1);
  ASSERT_EQ(alerts_view->rows.size(), 2u);
  EXPECT_EQ(alerts_view->rows[1][1], "10:01:00");
  EXPECT_EQ(alerts_view->count, "1 alert today, 0 active");

  // Closed, the window hears of nothing more.
  const int shown = alerts_view->shown;
  alerts.reset();
  monitor.cnStorageMonitorState(3);
  now += 60000;
  tick();
  EXPECT_EQ(monitor.AttentionNow().Book().All().size(), 2u) << "a second red spell, a second alert";
  EXPECT_EQ(alerts_view->shown, shown);
}

}  // namespace
}  // namespace tovane::testing
