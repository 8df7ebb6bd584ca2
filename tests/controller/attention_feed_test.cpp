// The controller feeding attention: real files read by the real worker, a
// fake view that records what it is told, and a clock the test steps.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "controller/fake_ui.h"
#include "controller/monitor_controller.h"
#include "orders/order_world.h"

namespace tovane::testing {
namespace {

using namespace std::chrono_literals;

class AttentionShop {
 public:
  AttentionShop() {
    app_dir = world.WriteAppConfig();
    std::filesystem::create_directories(StateFolder(world));
    ui.today = CalendarDate{2024, 1, 15};
    ControllerOptions options;
    options.app_dir = app_dir;
    options.clock_ms = [this] { return now; };
    controller = std::make_unique<TMonitorController>(view, ui, options);
  }
  ~AttentionShop() { controller.reset(); }

  // The printer's state file as the state read finds it: channel 1 and its
  // remaining length in millimetres (the other status files are missing:
  // the read stops after the length, which is all attention reads). On
  // Linux \\LAB\ is NetworkRoot's folder LAB; under Wine scripts/cross-test
  // links it to the folder LAB under TOVANE_TEST_UNC_ROOT.
  static std::filesystem::path StateFolder(const OrderWorld& w) {
#if defined(_WIN32)
    const char* unc_root = std::getenv("TOVANE_TEST_UNC_ROOT");
    if (unc_root) return std::filesystem::u8path(unc_root) / "LAB" / "QDWatch";
#endif
    return w.dir() / "net" / "LAB" / "QDWatch";
  }
  void WriteLength(int mm) {
    WriteBytes(StateFolder(world) / "RDStatus.sts",
               "[RDSTATUS]\r\nVER 1\r\n\"Pch_A\",1\r\n\"Remain_A\"," + std::to_string(mm) + "\r\n");
  }
  // One tick with its file work applied.
  void Tick() {
    ui.Timer(TMonitorController::kUpdateIntervalMs)->Fire();
    ASSERT_TRUE(controller->WaitForWorkerIdle(5000));
  }
  void Green() {
    for (uint8_t s : {0, 1}) {
      controller->cnOrderMonitorState(s);
      controller->cnStorageMonitorState(s);
      controller->cnStateMonitorState(s);
    }
  }
  std::vector<Alert> AlertsOf(AlertKind kind) const {
    std::vector<Alert> of;
    for (const Alert& a : view.alerts)
      if (a.kind == kind) of.push_back(a);
    return of;
  }

  int64_t now = 1'705'300'000'000;
  OrderWorld world;
  std::string app_dir;
  FakeView view;
  FakeUiServices ui;
  std::unique_ptr<TMonitorController> controller;
};

TEST(AttentionFeed, PaperIdleAndTheReportFromWhatTheControllerReads) {
#if defined(_WIN32)
  if (!std::getenv("TOVANE_TEST_UNC_ROOT"))
    GTEST_SKIP()
        << "the state read needs the share \\\\LAB\\QDWatch\\, which scripts/cross-test maps under Wine";
#endif
  AttentionShop shop;
  shop.world.AddOrder(1, 2, {"10x15"}, {{1, 3}});
  shop.world.AddOrder(2, 6, {"13x18"}, {{1, 2}});
  shop.world.WriteLog({LogRecord("1", "F", "10x15", "3")});
  // The report cannot be written: a folder stands where it goes.
  std::filesystem::create_directories(shop.world.dir() / "app" / "2024-01-15.QRNLog");
  shop.WriteLength(9000);
  shop.controller->Start();
  shop.Tick();  // the watchers (their reports are not pumped here) and the state read
  shop.Green();
  shop.Tick();  // the table, and its report
  ASSERT_EQ(shop.controller->BuiltDay(), "20240115");
  const std::vector<Alert> report = shop.AlertsOf(AlertKind::kReport);
  ASSERT_EQ(report.size(), 1u);
  EXPECT_NE(report[0].text.find("The daily report was not written"), std::string::npos) << report[0].text;
  EXPECT_NE(report[0].text.find("2024-01-15.QRNLog"), std::string::npos) << report[0].text;

  // The printer prints half a metre a minute: under 15 minutes at 7 m.
  for (int mm : {8500, 8000, 7500, 7000, 6500}) {
    shop.now += 60000;
    shop.WriteLength(mm);
    shop.controller->cnStateMonitorChange();
    shop.Tick();
  }
  const std::vector<Alert> paper = shop.AlertsOf(AlertKind::kPaper);
  ASSERT_EQ(paper.size(), 1u) << "once per roll";
  EXPECT_EQ(paper[0].text, "Channel 1: 7 m, about 14 min at the present rate.");
  EXPECT_EQ(shop.view.attention.paper, "6.5 m, about 13 min at the present rate");
  EXPECT_NE(shop.view.attention.text.find("2 copies waiting"), std::string::npos) << shop.view.attention.text;

  // The log has not grown since the table was first built (5 minutes ago):
  // 10 minutes make the printer idle with 2 copies waiting.
  EXPECT_TRUE(shop.AlertsOf(AlertKind::kIdle).empty());
  shop.now += 5 * 60000;
  shop.Tick();
  shop.Tick();
  const std::vector<Alert> idle = shop.AlertsOf(AlertKind::kIdle);
  ASSERT_EQ(idle.size(), 1u);
  EXPECT_EQ(idle[0].text,
            "Nothing printed since the monitor started 10 min ago, while 2 copies of today's orders wait.");
  EXPECT_EQ(shop.view.attention.worst, AttentionLevel::kWarning);

  // Printing resumes: the log grows, the idle alert ends.
  shop.world.WriteLog({LogRecord("1", "F", "10x15", "3"), LogRecord("2", "M", "13x18", "2")});
  shop.controller->CreateUpdateOrders();
  shop.Tick();
  EXPECT_EQ(shop.controller->AttentionNow().Book().ActiveOf(AlertKind::kIdle, ""), nullptr);
  EXPECT_NE(shop.view.attention.text.find("Last print less than a minute ago"), std::string::npos)
      << shop.view.attention.text;
}

TEST(AttentionFeed, ALampRedForThirtySecondsCarriesTheDiagnosis) {
  AttentionShop shop;
  shop.WriteLength(90000);
  shop.controller->Start();
  shop.Tick();
  shop.Green();
  std::filesystem::remove_all(shop.world.Storage());
  shop.controller->cnStorageMonitorState(3);
  ASSERT_TRUE(shop.controller->WaitForWorkerIdle(5000));  // the diagnosis
  const std::string hint = shop.view.lamp_hints[1];
  ASSERT_NE(hint.find('\n'), std::string::npos) << "no diagnosis in the lamp's tooltip: " << hint;
  shop.now += 29000;
  shop.Tick();
  EXPECT_TRUE(shop.AlertsOf(AlertKind::kTrouble).empty());
  shop.now += 1000;
  shop.Tick();
  std::vector<Alert> trouble = shop.AlertsOf(AlertKind::kTrouble);
  ASSERT_EQ(trouble.size(), 1u);
  EXPECT_EQ(trouble[0].text, hint);
  EXPECT_EQ(trouble[0].title, "Storage lamp red");
  EXPECT_EQ(shop.view.attention.worst, AttentionLevel::kAlarm);
  shop.now += 60000;
  shop.Tick();
  EXPECT_EQ(shop.AlertsOf(AlertKind::kTrouble).size(), 1u) << "one alert per red spell";
  shop.controller->cnStorageMonitorState(1);
  EXPECT_EQ(shop.view.attention.worst, AttentionLevel::kQuiet);
}

// The settings window's OK reaches attention without a restart: a longer
// idle threshold holds the alert back until it is reached; switched off, the
// tray says so and a new spell of idleness starts no alert; switched on
// again, it does.
TEST(AttentionFeed, TheSettingsWindowsWarningsTakeEffectWithoutARestart) {
  AttentionShop shop;
  shop.world.AddOrder(1, 2, {"10x15"}, {{1, 3}});
  shop.world.AddOrder(2, 6, {"13x18"}, {{1, 2}});
  shop.world.WriteLog({LogRecord("1", "F", "10x15", "3")});
  shop.controller->Start();
  shop.Tick();
  shop.Green();
  shop.Tick();
  ASSERT_EQ(shop.controller->BuiltDay(), "20240115");
  const auto apply = [&shop](const std::function<void(Settings::Attention&)>& change) {
    Settings s = shop.controller->SettingsInUse();
    change(s.attention);
    shop.controller->ApplySettings(s);
    // OK restarts the monitors with the paths, as it always has.
    shop.Tick();
    shop.Green();
    shop.Tick();
    ASSERT_EQ(shop.controller->BuiltDay(), "20240115");
  };

  apply([](Settings::Attention& a) { a.idle_minutes = 20; });
  EXPECT_EQ(shop.controller->SettingsInUse().attention.idle_minutes, 20);
  shop.now += 12 * 60000;
  shop.Tick();
  EXPECT_TRUE(shop.AlertsOf(AlertKind::kIdle).empty()) << "the old threshold of 10 minutes still counted";
  shop.now += 9 * 60000;
  shop.Tick();
  ASSERT_EQ(shop.AlertsOf(AlertKind::kIdle).size(), 1u);

  // A reprint: the log grows, the spell ends; order 2's copies still wait.
  shop.world.WriteLog({LogRecord("1", "F", "10x15", "3"), LogRecord("1", "F", "10x15", "1")});
  shop.controller->CreateUpdateOrders();
  shop.Tick();
  ASSERT_EQ(shop.controller->AttentionNow().Book().ActiveOf(AlertKind::kIdle, ""), nullptr);

  apply([](Settings::Attention& a) { a.enabled = false; });
  EXPECT_NE(shop.view.attention.text.find("Warnings are off"), std::string::npos) << shop.view.attention.text;
  EXPECT_EQ(shop.view.attention.worst, AttentionLevel::kQuiet);
  shop.now += 30 * 60000;
  shop.Tick();
  shop.Tick();
  EXPECT_EQ(shop.AlertsOf(AlertKind::kIdle).size(), 1u) << "an alert while the warnings were off";
  EXPECT_EQ(shop.view.attention.worst, AttentionLevel::kQuiet);

  apply([](Settings::Attention& a) { a.enabled = true; });
  shop.Tick();
  EXPECT_EQ(shop.AlertsOf(AlertKind::kIdle).size(), 2u);
  EXPECT_EQ(shop.view.attention.text.find("Warnings are off"), std::string::npos) << shop.view.attention.text;
}

}  // namespace
}  // namespace tovane::testing
