// The main window keeps the shop's record: each table built and each state
// reading are written to Tovane.db in the working folder, and a record that
// cannot be kept (locked, read-only, not a database) costs nothing but
// itself: the window builds, shows and reports as it does without one, and
// says why. Real folders, the real worker and writer threads, a real
// database; the view and the timers are fakes.
#ifndef _WIN32

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "controller/fake_ui.h"
#include "controller/monitor_controller.h"
#include "orders/daily_report.h"
#include "orders/order_world.h"
#include "record/shop_record.h"
#include "support/child_test.h"

namespace tovane::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr CalendarDate kToday{2024, 1, 15};

class RecordScene {
 public:
  RecordScene() {
    world.AddOrder(1, 2, {"A4", "10x15"}, {{1, 2}, {2, 3}});
    world.AddOrder(2, 2, {"A4"}, {{1, 4}});
    world.WriteLog({LogRecord("1", "M", "A4", "2"), LogRecord("1", "M", "10x15", "3"),
                    LogRecord("2", "M", "A4", "4"), LogRecord("1", "M", "A4", "2")});
    fs::create_directories(world.dir() / "app");
    fs::permissions(world.dir() / "app", fs::perms::all);
    const fs::path net = world.dir() / "net" / "LAB";
    // Status files: two head lines, then the records.
    const std::string head = "[Status]\r\nVersion,1\r\n";
    WriteBytes(net / "QDWatch" / "RDStatus.sts", head + "\"Pch_A\",3\r\n\"Remain_A\",10006\r\n\"MgzSize_A\",152\r\n");
    WriteBytes(net / "RDIF" / "Read" / "chan" / "p-table.usr", head + "\"PCH\",3,a,b,E123,c,d,17\r\n");
    WriteBytes(net / "RDIF" / "Read" / "chan" / "p-ch.usr", head + "\"EST\",11,12,13,x,y,z,P3:rest\r\n");
    WriteBytes(net / "RDIF" / "Read" / "chan" / "M-ch.usr", head + "\"EST\",21,22,23,x,y,z,M0:rest\r\n");
    WriteBytes(world.dir() / "app" / "Config.ini",
               "[Path]\r\nOrder=" + world.ctx().OrderPath + "\r\nStorage=" + world.ctx().StoragePath +
                   "\r\nMachineNetworkName=LAB\r\nNetworkRoot=" + world.dir().str() + "net/\r\n");
  }
  ~RecordScene() {
    if (controller) controller->Shutdown(false);
  }

  std::string AppDir() const { return world.dir().str() + "app/"; }
  fs::path RecordFile() const { return world.dir() / "app" / "Tovane.db"; }

  void StartWindow(int busy_timeout_ms = 300) {
    ui.today = kToday;
    ControllerOptions options;
    options.app_dir = AppDir();
    options.record_busy_timeout_ms = busy_timeout_ms;
    controller = std::make_unique<TMonitorController>(view, ui, options);
    controller->Start();
  }

  // Until today's table was built and its report written, the record's
  // writes done.
  bool RunUntilBuilt() {
    const auto deadline = Clock::now() + 30s;
    while (controller->BuiltDay() != DateTextOf(kToday) ||
           !fs::exists(ReportFilePath(AppDir(), kToday))) {
      if (Clock::now() > deadline) return false;
      Step();
    }
    // The state read and the record's writes after the build.
    for (int i = 0; i < 3; ++i) Step();
    return controller->WaitForRecordIdle(20000);
  }

  void Step() {
    ui.Timer(TMonitorController::kUpdateIntervalMs)->Fire();
    ui.Timer(TMonitorController::kReportIntervalMs)->Fire();
    ui.dispatcher->RunPending();
    ui.WaitAndRunPosted(50ms);
  }

  OrderWorld world;
  FakeView view;
  FakeUiServices ui;
  std::unique_ptr<TMonitorController> controller;
};

TEST(RecordWrites, TheBuiltDayItsPaperAndThePrintersStateAreRecorded) {
  RecordScene scene;
  scene.StartWindow();
  ASSERT_TRUE(scene.RunUntilBuilt());
  EXPECT_EQ(scene.controller->RecordReason(), "");

  ShopRecord record(scene.RecordFile().string());
  const std::optional<RecordedDay> day = record.Day(kToday);
  ASSERT_TRUE(day) << "the built day is not in the record";
  ASSERT_TRUE(scene.controller->BuiltFigures());
  EXPECT_EQ(day->figures, *scene.controller->BuiltFigures());
  EXPECT_EQ(day->figures.printed, 9);
  EXPECT_EQ(day->orders, 2);
  EXPECT_EQ(day->total_text, scene.controller->TotalText());
  EXPECT_EQ(day->built_by, "window");
  // Today may still change: no fingerprint to trust.
  EXPECT_FALSE(day->fingerprint);
  // The log's four records: order 1's A4 printed twice.
  EXPECT_EQ(record.PaperUseOf(kToday),
            (std::vector<PaperUse>{{"10x15", 3, 0, 1}, {"A4", 8, 2, 3}}));
  EXPECT_EQ(record.PrintLogGrowthOf(kToday).size(), 1u);
  const std::vector<StateReading> states = record.StateReadings(0, RecordClockNow() + 10);
  ASSERT_EQ(states.size(), 1u) << "the same state is recorded once";
  EXPECT_EQ(states[0].machine, "LAB");
  EXPECT_EQ(states[0].roll_width, scene.view.panel.width_roll);
  EXPECT_TRUE(states[0].remaining_m);
}

// Each fault: how it is made, and what the window must say about it.
struct RecordFault {
  const char* name;
  const char* says;
  void (*spoil)(RecordScene& scene);
};

void ExpectWindowWorksWithout(RecordScene& scene, const RecordFault& fault) {
  scene.StartWindow();
  ASSERT_TRUE(scene.RunUntilBuilt()) << "the window did not build its table";
  // The table and its report as without a record.
  const StorageUpdateResult right = StorageUpdate(scene.world.ctx(), StartupOrdersTable());
  EXPECT_EQ(scene.controller->Table().rows, right.table.rows);
  EXPECT_EQ(scene.controller->TotalText(), right.total_text.value_or(""));
  EXPECT_EQ(scene.view.panel.width_roll, "152");
  const std::string reason = scene.controller->RecordReason();
  EXPECT_NE(reason.find("is not kept"), std::string::npos) << reason;
  EXPECT_NE(reason.find(fault.says), std::string::npos) << reason;
  EXPECT_NE(scene.controller->AboutText("1").find(reason), std::string::npos);
  // And the operator hears of it once, with the reason.
  std::vector<const Alert*> told;
  for (const Alert& alert : scene.view.alerts) {
    if (alert.kind == AlertKind::kRecord) told.push_back(&alert);
  }
  ASSERT_EQ(told.size(), 1u);
  EXPECT_NE(told[0]->text.find(fault.says), std::string::npos) << told[0]->text;
}

const RecordFault kFaults[] = {
    {"not a database", "file is not a database",
     [](RecordScene& scene) { WriteBytes(scene.RecordFile(), std::string(4096, 'z')); }},
    {"locked by another program", "database is locked", nullptr},
};

TEST(RecordWrites, ARecordThatCannotBeKeptLeavesTheWindowWorkingAndSaysWhy) {
  for (const RecordFault& fault : kFaults) {
    SCOPED_TRACE(fault.name);
    RecordScene scene;
    std::unique_ptr<SqliteDb> other;
    std::unique_ptr<SqliteTransaction> holding;
    if (fault.spoil) {
      fault.spoil(scene);
    } else {
      { ShopRecord made(scene.RecordFile().string()); }
      other = std::make_unique<SqliteDb>(scene.RecordFile().string(), SqliteDb::Mode::kReadWrite, 100);
      holding = std::make_unique<SqliteTransaction>(*other);
    }
    ExpectWindowWorksWithout(scene, fault);
    if (holding) {
      // The lock released: the next write is kept and the reason goes.
      holding->Commit();
      scene.world.AddOrder(3, 2, {"A4"}, {{1, 1}});
      scene.controller->btRefreshClick();
      const auto deadline = Clock::now() + 20s;
      while (Clock::now() < deadline && (!scene.controller->RecordReason().empty() ||
                                         ShopRecord(scene.RecordFile().string()).Day(kToday) == std::nullopt)) {
        scene.Step();
        scene.controller->WaitForRecordIdle(5000);
      }
      EXPECT_EQ(scene.controller->RecordReason(), "");
      EXPECT_EQ(ShopRecord(scene.RecordFile().string()).Day(kToday)->orders, 3);
    }
  }
}

// Read-only needs a user the file's mode applies to: root writes anyway. The
// child runs as an unprivileged user with a scene of its own.
TEST(RecordWrites, AReadOnlyRecordLeavesTheWindowWorkingAndSaysWhy) {
  std::string why;
  if (!WrapperWorks("unshare --user", &why)) GTEST_SKIP() << why;
  ExpectChildPasses("unshare --user", "RecordWritesChild.DISABLED_ReadOnlyRecord");
}

TEST(RecordWritesChild, DISABLED_ReadOnlyRecord) {
  RecordScene scene;
  { ShopRecord made(scene.RecordFile().string()); }
  fs::permissions(scene.RecordFile(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  ASSERT_NE(access(scene.RecordFile().c_str(), W_OK), 0) << "the child can write the file";
  ExpectWindowWorksWithout(scene, RecordFault{"read-only", "readonly", nullptr});
}

}  // namespace
}  // namespace tovane::testing

#endif  // _WIN32
