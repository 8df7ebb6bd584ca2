// The controller without any toolkit: a fake view and fake timers, but real
// files, real watcher threads and the controller's real worker thread.
#include "controller/monitor_controller.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "common/ini_file.h"
#include "common/paths.h"
#include "controller/fake_ui.h"
#include "orders/order_world.h"
#ifdef TOVANE_HAVE_LATENCY_FS
#include "latency_fs/latency_fs.h"
#endif

namespace tovane::testing {
namespace {

using namespace std::chrono_literals;

// The printer controller's share \\LAB\QDWatch\ is a folder under NetworkRoot
// on Linux; on Windows it must be a real share, which a test cannot make.
// Under Wine scripts/cross-test links \\LAB\ to the folder LAB under
// TOVANE_TEST_UNC_ROOT, where the shop makes QDWatch.
#if defined(_WIN32)
#define SKIP_WITHOUT_SHARE()                                               \
  if (!std::getenv("TOVANE_TEST_UNC_ROOT"))                                \
  GTEST_SKIP() << "the state watcher needs the share \\\\LAB\\QDWatch\\, " \
                  "which scripts/cross-test maps under Wine"
#else
#define SKIP_WITHOUT_SHARE() (void)0
#endif

// A shop: the day 2024-01-15 in an OrderWorld, a Config.ini in an app folder
// pointing at it, and the controller over a fake view.
class Shop {
 public:
  Shop() {
    app_dir = world.WriteAppConfig();
    std::filesystem::create_directories(world.dir() / "net" / "LAB" / "QDWatch");
#if defined(_WIN32)
    if (const char* unc_root = std::getenv("TOVANE_TEST_UNC_ROOT"))
      std::filesystem::create_directories(std::filesystem::u8path(unc_root) / "LAB" / "QDWatch");
#endif
    ui.today = CalendarDate{2024, 1, 15};
    ControllerOptions options;
    options.app_dir = app_dir;
    controller = std::make_unique<TMonitorController>(view, ui, options);
  }
  ~Shop() { controller.reset(); }

  FakeTimer& Tick() { return *ui.Timer(TMonitorController::kUpdateIntervalMs); }
  FakeTimer& Report() { return *ui.Timer(TMonitorController::kReportIntervalMs); }

  // Runs the UI thread's share until `done` holds or two seconds passed.
  template <class Pred>
  bool PumpUntil(Pred done) {
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      ui.dispatcher->RunPending();
      ui.WaitAndRunPosted(20ms);
    }
    return true;
  }
  // The lamps as the watchers report them, so that TestOnline holds.
  void AllGreen() {
    for (uint8_t s : {0, 1}) {
      controller->cnOrderMonitorState(s);
      controller->cnStorageMonitorState(s);
      controller->cnStateMonitorState(s);
    }
  }
  void WaitApplied() { ASSERT_TRUE(controller->WaitForWorkerIdle(5000)); }
  std::filesystem::path ReportPath() const { return world.dir() / "app" / "2024-01-15.QRNLog"; }

  OrderWorld world;
  std::string app_dir;
  FakeView view;
  FakeUiServices ui;
  std::unique_ptr<TMonitorController> controller;
};

TEST(MonitorController, StartShowsTheEmptyWindowAndAsksForWatchersAndTheState) {
  Shop shop;
  shop.controller->Start();
  EXPECT_EQ(shop.view.panel, PrinterStatePanel{});
  EXPECT_EQ(shop.view.table.rows, StartupOrdersTable().rows);
  ASSERT_EQ(shop.view.totals.rows.size(), 1u);
  EXPECT_EQ(shop.view.totals.rows[0], TotalsRow{});
  EXPECT_EQ(shop.view.picked, (CalendarDate{2024, 1, 15}));
  EXPECT_EQ(shop.controller->Context().DateText, "20240115");
  EXPECT_EQ(shop.controller->Context().StorageDirPrefix, "01");
  EXPECT_EQ(shop.controller->Context().StoragePath, shop.world.ctx().StoragePath);
  EXPECT_TRUE(shop.controller->OrderMonitorRestartPending);
  EXPECT_TRUE(shop.controller->StorageMonitorRestartPending);
  EXPECT_TRUE(shop.controller->StateMonitorRestartPending);
  EXPECT_TRUE(shop.controller->StateUpdatePending);
  EXPECT_FALSE(shop.controller->OrdersUpdatePending);
  EXPECT_TRUE(shop.Tick().Active());
  EXPECT_TRUE(shop.Report().Active());
  EXPECT_EQ(shop.view.layout_applied.splitter, 235);
}

TEST(MonitorController, FirstTicksCreateTheWatchersAndThenBuildTheTableAndTheReport) {
  SKIP_WITHOUT_SHARE();
  Shop shop;
  shop.world.AddOrder(1, 2, {"10x15"}, {{1, 3}});
  shop.world.AddOrder(2, 6, {"13x18"}, {{1, 2}});
  shop.world.WriteLog({LogRecord("1", "F", "10x15", "3")});
  shop.controller->Start();
  shop.Tick().Fire();
  EXPECT_TRUE(shop.Tick().Active()) << "the tick restarts its timer";
  ASSERT_NE(shop.controller->Monitor(MonitorKind::kStorage), nullptr);
  // The real watchers report 0 and 1 through the dispatcher the test pumps.
  ASSERT_TRUE(shop.PumpUntil([&] { return shop.controller->TestOnline(); }));
  EXPECT_EQ(shop.view.lamps[0], 1);
  EXPECT_TRUE(shop.controller->OrdersUpdatePending) << "the third green lamp asks for the first rebuild";
  shop.Tick().Fire();
  EXPECT_TRUE(shop.controller->RebuildInFlight());
  EXPECT_EQ(shop.view.table.rows, StartupOrdersTable().rows) << "the table changes only when applied";
  ASSERT_TRUE(shop.PumpUntil([&] { return !shop.controller->RebuildInFlight(); }));
  ASSERT_EQ(shop.view.table.RowCount(), 4);
  EXPECT_EQ(shop.view.table.rows[1], (OrdersRow{"1", "F", "10x15", "3", "3"}));
  EXPECT_EQ(shop.view.table.rows[2], (OrdersRow{"2", "M", "13x18", " ", "2"}));
  EXPECT_EQ(shop.view.labels["lbTotalCount"], " 3 ");
  EXPECT_EQ(shop.controller->BuiltDay(), "20240115");
  const IniFile report(shop.ReportPath().string());
  EXPECT_NE(ReadBytes(shop.ReportPath()).find("Total= 3 \r\n"), std::string::npos) << "verbatim, blanks kept";
  EXPECT_EQ(report.ReadString("Printed", "10x15", "?"), "3");
}

TEST(MonitorController, ARequestDuringARebuildGivesExactlyOneMoreRebuild) {
  Shop shop;
  shop.world.AddOrder(1, 2, {"A4"}, {{1, 1}});
  shop.controller->Start();
  shop.AllGreen();
  shop.Tick().Fire();
  EXPECT_EQ(shop.controller->StorageUpdateRuns(), 1);
  // Three changes while the first rebuild is not yet applied.
  for (int i = 0; i < 3; ++i) shop.controller->cnStorageMonitorChange();
  shop.Tick().Fire();
  shop.Tick().Fire();
  EXPECT_EQ(shop.controller->StorageUpdateRuns(), 1) << "one rebuild at a time";
  EXPECT_TRUE(shop.controller->OrdersUpdatePending);
  shop.WaitApplied();
  shop.Tick().Fire();
  shop.WaitApplied();
  shop.Tick().Fire();
  EXPECT_EQ(shop.controller->StorageUpdateRuns(), 2);
  EXPECT_EQ(shop.controller->AppliedRebuilds(), 2);
}

TEST(MonitorController, ADayPickedDuringARebuildDropsTheStaleResult) {
  Shop shop;
  shop.world.AddOrder(1, 2, {"A4"}, {{1, 1}});
  const std::string other_day = shop.world.ctx().StoragePath + "01202401140007/";
  WriteBytes(std::filesystem::path(other_day) / "012024011400070.ord", "");
  shop.controller->Start();
  shop.AllGreen();
  shop.Tick().Fire();  // a rebuild of the 15th is in flight, not applied
  shop.view.picked = CalendarDate{2024, 1, 14};
  shop.controller->dtOrdersCommitted();
  EXPECT_FALSE(shop.view.picker_enabled) << "disabled until the new day's table arrives";
  EXPECT_EQ(shop.view.table.RowCount(), 2) << "the grid is emptied at once";
  EXPECT_GE(shop.view.repaints_now, 1);
  shop.WaitApplied();
  EXPECT_TRUE(shop.view.picker_enabled);
  EXPECT_EQ(shop.controller->AppliedRebuilds(), 1) << "the 15th's result was dropped";
  EXPECT_EQ(shop.controller->Context().DateText, "20240114");
}

// REFRESH clicked again and again, then a change of day: each makes the
// rebuild before it stale, which stops reading or never starts; the window
// gets one table per click burst, not one rebuild per click.
TEST(MonitorController, StaleRebuildsStopReading) {
  Shop shop;
  constexpr int kOrders = 250;
  for (int sort = 1; sort <= kOrders; ++sort) shop.world.AddOrder(sort, 2, {"A4"}, {{1, 1}, {1, 2}});
  shop.controller->Start();
  shop.AllGreen();
  shop.Tick().Fire();  // a tick's rebuild is reading
  for (int i = 0; i < 20; ++i) shop.controller->btRefreshClick();
  shop.WaitApplied();
  EXPECT_EQ(shop.controller->StorageUpdateRuns(), 21);
  EXPECT_EQ(shop.controller->AppliedRebuilds(), 1);
  // The last click's rebuild, and at most one that ended before the next
  // click came.
  EXPECT_LE(shop.controller->CompletedRebuilds(), 2);
  EXPECT_EQ(shop.view.table.RowCount(), kOrders + 2);

  const int completed = shop.controller->CompletedRebuilds();
  shop.controller->btRefreshClick();
  shop.view.picked = CalendarDate{2024, 1, 14};
  shop.controller->dtOrdersCommitted();
  shop.WaitApplied();
  EXPECT_EQ(shop.controller->AppliedRebuilds(), 2);
  EXPECT_LE(shop.controller->CompletedRebuilds(), completed + 2);
  EXPECT_EQ(shop.view.table.RowCount(), 2) << "the 14th has no orders";
}

TEST(MonitorController, AFailedRebuildKeepsTableSelectionAndWritesNoReport) {
  Shop shop;
  shop.world.AddOrder(1, 2, {"A4"}, {{1, 1}});
  shop.world.AddOrder(2, 2, {"A5"}, {{1, 1}});
  shop.world.AddOrder(3, 2, {"A6"}, {{1, 1}});
  shop.controller->Start();
  shop.AllGreen();
  shop.controller->btRefreshClick();
  shop.WaitApplied();
  ASSERT_EQ(shop.view.table.RowCount(), 5);
  std::filesystem::remove(shop.ReportPath());
  const OrdersTable before = shop.view.table;
  shop.view.SetSelection(3, 1, 3);
  // Order 2 loses its .ord file: the build fails.
  std::filesystem::remove(shop.world.Folder(2) / (shop.world.FolderName(2) + ".ord"));
  shop.world.AddOrder(4, 2, {"A3"}, {{1, 1}});
  shop.controller->CreateUpdateOrders();
  shop.Tick().Fire();
  shop.WaitApplied();
  EXPECT_EQ(shop.view.table.rows, before.rows);
  EXPECT_EQ(shop.view.current, 3);
  EXPECT_EQ(shop.view.top, 1);
  EXPECT_EQ(shop.view.bottom, 3);
  EXPECT_FALSE(std::filesystem::exists(shop.ReportPath())) << "a failed build is no record of the day";
  shop.Report().Fire();
  shop.controller->Shutdown(false);
  EXPECT_FALSE(std::filesystem::exists(shop.ReportPath()));
}

// A rebuild keeps the index of the current row, lowered into a shorter table,
// and reduces the selection to it; SPLIT then acts on that row.
TEST(MonitorController, ARebuildKeepsTheCurrentRowAndReducesTheSelectionToIt) {
  Shop shop;
  for (uint16_t sort = 1; sort <= 5; ++sort) shop.world.AddOrder(sort, 2, {"A4"}, {{1, 1}});
  shop.controller->Start();
  shop.AllGreen();
  shop.controller->btRefreshClick();
  shop.WaitApplied();
  ASSERT_EQ(shop.view.table.RowCount(), 7);  // header, five orders, the empty row

  struct Case {
    const char* what;
    uint16_t added_or_removed;  // a new order folder, or (removed) an old one
    bool remove;
    int current, top, bottom;  // what the operator selected
    int kept;                  // the current row after the rebuild
  };
  for (const Case& c :
       {Case{"a new order", 6, false, 4, 2, 4, 4}, Case{"the last order gone", 6, true, 6, 5, 7, 6},
        Case{"an order gone below the current row", 5, true, 6, 6, 6, 5}}) {
    if (c.remove) {
      std::filesystem::remove_all(shop.world.Folder(c.added_or_removed));
    } else {
      shop.world.AddOrder(c.added_or_removed, 2, {"A4"}, {{1, 1}});
    }
    shop.view.SetSelection(c.current, c.top, c.bottom);
    shop.controller->TestAndSelected();
    shop.controller->CreateUpdateOrders();
    shop.Tick().Fire();
    shop.WaitApplied();
    EXPECT_EQ(shop.view.CurrentRow(), c.kept) << c.what;
    EXPECT_EQ(shop.view.Selection().top, c.kept) << c.what;
    EXPECT_EQ(shop.view.Selection().bottom, c.kept) << c.what;
    EXPECT_EQ(shop.view.count.sort_label,
              UpdateSelectedCount(shop.view.table, c.kept, shop.view.Selection()).sort_label)
        << c.what;
  }

  // SPLIT right after a rebuild writes into the order of the kept row.
  shop.view.SetSelection(3, 3, 3);
  shop.controller->TestAndSelected();
  shop.world.AddOrder(6, 2, {"A4"}, {{1, 1}});
  shop.controller->CreateUpdateOrders();
  shop.Tick().Fire();
  shop.WaitApplied();
  shop.view.break_name = "Noon";
  shop.controller->btCreateBreakClick();
  EXPECT_TRUE(std::filesystem::exists(shop.world.Folder(3) / "Break.txt"));
  EXPECT_FALSE(std::filesystem::exists(shop.world.Folder(1) / "Break.txt"));
}

// A rebuild that brings new rows scrolls to the new end only when the end
// (the closing empty row) was in view before it: an operator following the
// day sees the new orders come in, one who scrolled up to aim at an order
// keeps his rows where they were. The row he left current is clamped into
// the new table, never onto the header.
TEST(MonitorController, ARebuildFollowsTheEndOnlyWhenItWasInView) {
  struct Case {
    const char* what;
    int visible_rows;
    int top;      // the first row shown when the rebuild arrives
    int current;  // the operator's row then
    int orders;   // orders of the day after the change (4 before: 10 rows)
    int kept_top;
    int kept;
  };
  // Each order has two formats: 1 header + 2 rows per order + the closing row.
  const Case cases[] = {
      {"the end in view: the view follows it", 3, 7, 8, 5, 9, 8},
      {"scrolled up: the top row stays", 3, 2, 3, 5, 2, 3},
      {"the end one row below the view: the top row stays", 3, 6, 6, 5, 6, 6},
      {"the whole table fits", 20, 1, 4, 5, 1, 4},
      {"the current row past the new end: the closing row", 3, 7, 9, 3, 5, 7},
      {"a shorter table under a kept top row: its last rows", 3, 4, 4, 2, 3, 4},
      {"the header is never current", 9, 1, 0, 5, 3, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Shop shop;
    for (uint16_t sort = 1; sort <= 4; ++sort) shop.world.AddOrder(sort, 2, {"A4", "B5"}, {{1, 1}, {2, 1}});
    shop.controller->Start();
    shop.AllGreen();
    shop.controller->btRefreshClick();
    shop.WaitApplied();
    ASSERT_EQ(shop.view.table.RowCount(), 10);
    shop.view.visible_rows = c.visible_rows;
    shop.view.top_row = c.top;
    shop.view.current = c.current;
    for (uint16_t sort = 5; sort <= c.orders; ++sort)
      shop.world.AddOrder(sort, 2, {"A4", "B5"}, {{1, 1}, {2, 1}});
    for (uint16_t sort = static_cast<uint16_t>(c.orders + 1); sort <= 4; ++sort)
      std::filesystem::remove_all(shop.world.Folder(sort));
    shop.controller->CreateUpdateOrders();
    shop.Tick().Fire();
    shop.WaitApplied();
    ASSERT_EQ(shop.view.table.RowCount(), 2 + 2 * c.orders);
    EXPECT_EQ(shop.view.top_row, c.kept_top);
    EXPECT_EQ(shop.view.CurrentRow(), c.kept);
  }
}

// A rebuild that finds what the grid shows changes nothing on the screen: no
// table shown again, no scroll, no current row set, no labels or group
// totals pushed again, whichever way it was asked for.
TEST(MonitorController, ARebuildOfTheTableShownChangesNothingOnTheScreen) {
  Shop shop;
  for (uint16_t sort = 1; sort <= 6; ++sort) shop.world.AddOrder(sort, 2, {"A4"}, {{1, 1}});
  shop.world.WriteLog({LogRecord("2", "F", "A4", "1")});
  shop.controller->Start();
  shop.AllGreen();
  shop.controller->btRefreshClick();
  shop.WaitApplied();
  shop.view.visible_rows = 3;
  shop.view.top_row = 2;
  shop.view.SetSelection(4, 3, 4);
  shop.controller->TestAndSelected();
  const FakeView before = shop.view;
  for (const char* way : {"a tick", "REFRESH"}) {
    SCOPED_TRACE(way);
    const int applied = shop.controller->AppliedRebuilds();
    if (way == std::string("a tick")) {
      shop.controller->cnStorageMonitorChange();
      shop.Tick().Fire();
    } else {
      shop.controller->btRefreshClick();
    }
    shop.WaitApplied();
    EXPECT_EQ(shop.controller->AppliedRebuilds(), applied + 1);
    EXPECT_EQ(shop.view.tables_shown, before.tables_shown);
    EXPECT_EQ(shop.view.scrolls, before.scrolls);
    EXPECT_EQ(shop.view.current_rows_set, before.current_rows_set);
    EXPECT_EQ(shop.view.counts_shown, before.counts_shown);
    EXPECT_EQ(shop.view.totals_shown, before.totals_shown);
    EXPECT_EQ(shop.view.top_row, 2);
    EXPECT_EQ(shop.view.Selection().top, 3);
    EXPECT_EQ(shop.view.Selection().bottom, 4);
    EXPECT_EQ(shop.view.CurrentRow(), 4);
  }
  // Built all the same: the day's report is written from it.
  std::filesystem::remove(shop.ReportPath());
  shop.controller->cnStorageMonitorChange();
  shop.Tick().Fire();
  shop.WaitApplied();
  EXPECT_NE(ReadBytes(shop.ReportPath()).find("Total= 1 \r\n"), std::string::npos);
}

TEST(MonitorController, NoReportBeforeTheDayWasBuilt) {
  Shop shop;
  shop.controller->Start();
  shop.Report().Fire();
  shop.controller->Shutdown(false);
  EXPECT_FALSE(std::filesystem::exists(shop.ReportPath()));
  // Config.ini is still written with every key.
  const IniFile config(shop.app_dir + "Config.ini");
  EXPECT_EQ(config.ReadString("Path", "MachineNetworkName", "?"), "LAB");
  EXPECT_EQ(config.ReadString("Window", "Splitter", "?"), std::to_string(shop.view.layout_now.splitter));
  EXPECT_EQ(config.ReadString("TotalColWidth", "Col2", "?"), "33");
}

TEST(MonitorController, AnEndingSessionGetsTheReportAndConfigWithoutAClose) {
  Shop shop;
  shop.world.AddOrder(1, 2, {"A4"}, {{1, 1}});
  shop.world.WriteLog({LogRecord("1", "F", "A4", "1")});
  shop.controller->Start();
  shop.AllGreen();
  shop.controller->CreateUpdateOrders();
  shop.Tick().Fire();
  shop.WaitApplied();
  std::filesystem::remove(shop.ReportPath());
  std::filesystem::remove(shop.world.dir() / "app" / "Config.ini");
  shop.controller->SaveSession();
  EXPECT_NE(ReadBytes(shop.ReportPath()).find("Total= 1 \r\n"), std::string::npos);
  EXPECT_EQ(IniFile(shop.app_dir + "Config.ini").ReadString("Path", "Storage", "?"),
            shop.world.ctx().StoragePath);
  EXPECT_TRUE(shop.Tick().Active()) << "the window goes on";
}

TEST(MonitorController, AMoveOfTheCurrentRowAloneRecomputesTheLabels) {
  Shop shop;
  shop.world.AddOrder(1, 2, {"A4"}, {{1, 1}});
  shop.world.AddOrder(2, 2, {"A5"}, {{1, 1}});
  shop.world.AddSplitter(2, "Evening");
  shop.controller->Start();
  shop.AllGreen();
  shop.controller->btRefreshClick();
  shop.WaitApplied();
  // Rows: 1 order 1, 2 *Evening, 3 order 2, 4 empty.
  shop.view.SetSelection(1, 1, 2);
  shop.controller->TestAndSelected();
  EXPECT_EQ(shop.view.count.sort_label, " s1 ");
  // The grid moved its current row to the other end of the same range.
  shop.view.current = 2;
  shop.controller->TestAndSelected();
  EXPECT_EQ(shop.view.count.sort_label, " s2 ");
  EXPECT_TRUE(shop.view.count.delete_enabled);
  EXPECT_EQ(shop.view.totals.group_name, "Evening");
}

TEST(MonitorController, SplitAndDelActOnTheCurrentRowAndAskForARebuild) {
  Shop shop;
  shop.world.AddOrder(1, 2, {"A4"}, {{1, 1}});
  shop.world.AddOrder(2, 2, {"A5"}, {{1, 1}});
  shop.controller->Start();
  shop.AllGreen();
  shop.controller->btRefreshClick();
  shop.WaitApplied();
  shop.view.SetCurrentRow(2);
  shop.view.break_name = "Evening";
  shop.controller->edBreakNameKeyPress(TMonitorController::kKeyEnter);
  EXPECT_TRUE(shop.controller->OrdersUpdatePending);
  EXPECT_EQ(IniFile((shop.world.Folder(2) / "Break.txt").string()).ReadString("Main", "Name", "?"),
            "Evening");
  shop.controller->OrdersUpdatePending = false;
  shop.Tick().Fire();
  shop.controller->CreateUpdateOrders();
  shop.Tick().Fire();
  shop.WaitApplied();
  ASSERT_EQ(shop.view.table.Cell(0, 2), "*Evening");
  shop.view.SetCurrentRow(2);
  shop.controller->btDeleteBreakClick();
  EXPECT_FALSE(std::filesystem::exists(shop.world.Folder(2) / "Break.txt"));
  shop.controller->edBreakNameKeyPress(TMonitorController::kKeyEscape);
  EXPECT_EQ(shop.view.break_name, "");
}

TEST(MonitorController, ADoubleClickOpensTheClickedRowsOrder) {
  Shop shop;
  shop.world.AddOrder(1, 2, {"A4", "A5"}, {{1, 1}, {2, 1}});
  shop.world.AddOrder(2, 2, {"A5"}, {{1, 1}});
  shop.controller->Start();
  shop.AllGreen();
  shop.controller->btRefreshClick();
  shop.WaitApplied();
  shop.controller->sgOrdersDblClick(2);  // the continuation row of order 1
  EXPECT_EQ(shop.view.current, 2);
  ASSERT_EQ(shop.view.opened, std::vector<int>{1});
  shop.controller->sgOrdersDblClick(4);  // the empty last row: the last order
  EXPECT_EQ(shop.view.opened, (std::vector<int>{1, 2}));
}

TEST(MonitorController, TheDatePickerCountsADayOnlyOnceItIsPicked) {
  Shop shop;
  shop.controller->Start();
  FakeTimer& settle = *shop.ui.Timer(700);
  // Typing "14" over the day: the picker passes through the 1st on the way.
  shop.view.picked = CalendarDate{2024, 1, 1};
  shop.controller->dtOrdersEdited();
  shop.view.picked = CalendarDate{2024, 1, 14};
  shop.controller->dtOrdersEdited();
  EXPECT_EQ(shop.controller->Context().DateText, "20240115") << "nothing happens while typing";
  EXPECT_TRUE(settle.Active());
  settle.Fire();
  EXPECT_EQ(shop.controller->Context().DateText, "20240114");
  shop.WaitApplied();
  EXPECT_EQ(shop.controller->StorageUpdateRuns(), 1);
  // Enter or the calendar counts at once; the same day again does nothing.
  shop.view.picked = CalendarDate{2024, 1, 14};
  shop.controller->dtOrdersCommitted();
  EXPECT_EQ(shop.controller->StorageUpdateRuns(), 1);
}

// The storage watcher watches the picked day's folders from the pick on,
// before the rebuild reads them; the orders watcher stays.
TEST(MonitorController, TheStorageWatcherFollowsThePickedDay) {
  Shop shop;
  shop.controller->Start();
  shop.Tick().Fire();
  const TMonDirThread* storage = shop.controller->Monitor(MonitorKind::kStorage);
  const TMonDirThread* orders = shop.controller->Monitor(MonitorKind::kOrders);
  ASSERT_NE(storage, nullptr);
  shop.view.picked = CalendarDate{2024, 1, 14};
  shop.controller->dtOrdersCommitted();
  EXPECT_NE(shop.controller->Monitor(MonitorKind::kStorage), storage);
  EXPECT_FALSE(shop.controller->StorageMonitorRestartPending);
  EXPECT_EQ(shop.controller->Monitor(MonitorKind::kOrders), orders);
  shop.WaitApplied();
}

// A day picked while the lamps are green gives one rebuild: the storage
// watcher that follows the day reports starting and watching again, and
// neither asks for another one (which came seconds later and scrolled the
// grid under the operator). A folder change after that is heard as ever.
TEST(MonitorController, ADayChangeGivesOneRebuild) {
  SKIP_WITHOUT_SHARE();
  Shop shop;
  shop.world.AddOrder(1, 2, {"A4"}, {{1, 1}});
  const std::filesystem::path other_day = shop.world.Storage() / "01202401140007";
  WriteBytes(other_day / "01202401140007.ord", OrdBytes(2));
  WriteBytes(other_day / "P01.ppc", PpcBytes("A4"));
  WriteBytes(other_day / "IMG001.src", SrcBytes("IMG001.jpg"));
  WriteBytes(other_day / "IMG001.out", OutBytes(1, 1));
  shop.controller->Start();
  shop.Tick().Fire();
  ASSERT_TRUE(shop.PumpUntil([&] { return shop.controller->TestOnline(); }));
  shop.Tick().Fire();
  shop.WaitApplied();
  const int runs = shop.controller->StorageUpdateRuns();
  const TMonDirThread* storage = shop.controller->Monitor(MonitorKind::kStorage);

  const std::vector<uint8_t>& storage_lamp = shop.view.lamp_log[static_cast<int>(MonitorKind::kStorage)];
  const size_t shown_before_pick = storage_lamp.size();

  shop.view.picked = CalendarDate{2024, 1, 14};
  shop.controller->dtOrdersCommitted();
  shop.WaitApplied();
  // The new watcher's reports arrive (its "watching" comes once its first
  // look at the day's folders is taken), the ticks come and go.
  for (int tick = 0; tick < 3; ++tick) {
    ASSERT_TRUE(shop.PumpUntil([&] {
      return shop.controller->Monitor(MonitorKind::kStorage) != storage && shop.controller->TestOnline() &&
             std::find(storage_lamp.begin() + static_cast<std::ptrdiff_t>(shown_before_pick), storage_lamp.end(),
                       kMonWatching) != storage_lamp.end();
    }));
    shop.ui.dispatcher->RunPending();
    shop.Tick().Fire();
    shop.WaitApplied();
  }
  EXPECT_EQ(shop.controller->StorageUpdateRuns(), runs + 1);
  EXPECT_FALSE(shop.controller->OrdersUpdatePending);
  ASSERT_EQ(shop.view.table.RowCount(), 3);
  EXPECT_EQ(shop.view.table.rows[1][0], "7");

  // A new order of the picked day: the new watcher hears it.
  std::filesystem::create_directories(shop.world.Storage() / "01202401140008");
  ASSERT_TRUE(shop.PumpUntil([&] { return shop.controller->OrdersUpdatePending; }));
}

TEST(MonitorController, APickerThatCommitsAgainWhenDisabledGivesOneRebuild) {
  Shop shop;
  shop.controller->Start();
  shop.view.on_picker_enabled = [&](bool enabled) {
    if (!enabled) shop.controller->dtOrdersCommitted();
  };
  shop.view.picked = CalendarDate{2024, 1, 14};
  shop.controller->dtOrdersCommitted();
  shop.WaitApplied();
  EXPECT_EQ(shop.controller->StorageUpdateRuns(), 1);
  EXPECT_EQ(shop.controller->Context().DateText, "20240114");
  EXPECT_TRUE(shop.view.picker_enabled);
}

TEST(MonitorController, AWindowLeftOpenOvernightMovesToTheNewDay) {
  Shop shop;
  shop.controller->Start();
  shop.ui.today = CalendarDate{2024, 1, 16};
  shop.Tick().Fire();
  EXPECT_EQ(shop.view.picked, (CalendarDate{2024, 1, 16}));
  EXPECT_EQ(shop.controller->Context().DateText, "20240116");
  shop.WaitApplied();
  // A day the operator picked stays picked.
  shop.view.picked = CalendarDate{2024, 1, 10};
  shop.controller->dtOrdersCommitted();
  shop.WaitApplied();
  shop.ui.today = CalendarDate{2024, 1, 17};
  shop.Tick().Fire();
  EXPECT_EQ(shop.view.picked, (CalendarDate{2024, 1, 10}));
  EXPECT_EQ(shop.controller->Context().DateText, "20240110");
}

TEST(MonitorController, ShutdownDetachesTheWatchersAndWritesTheReportOfABuiltDay) {
  SKIP_WITHOUT_SHARE();
  Shop shop;
  shop.world.AddOrder(1, 2, {"A4"}, {{1, 1}});
  shop.world.WriteLog({LogRecord("1", "F", "A4", "1")});
  shop.controller->Start();
  shop.Tick().Fire();
  ASSERT_TRUE(shop.PumpUntil([&] { return shop.controller->TestOnline(); }));
  shop.Tick().Fire();
  shop.WaitApplied();
  std::filesystem::remove(shop.ReportPath());
  shop.controller->Shutdown(false);
  EXPECT_EQ(shop.controller->Monitor(MonitorKind::kOrders), nullptr);
  EXPECT_NE(ReadBytes(shop.ReportPath()).find("Total= 1 \r\n"), std::string::npos);
  EXPECT_FALSE(shop.Tick().Active());
}

#ifdef TOVANE_HAVE_LATENCY_FS
// The window closed while a rebuild reads a slow share: once the second the
// close gives it has passed, the rebuild stops reading; it never reads the
// day to its end (reading it whole takes several seconds here).
TEST(MonitorController, AClosedWindowStopsTheRebuildReadingTheShare) {
  // The mount point outside the world, so that removing the world never
  // walks through the share; the share outlives the window.
  TempDir mount_point;
  std::unique_ptr<latency_fs::Share> share;
  Shop shop;
  for (int sort = 1; sort <= 120; ++sort) shop.world.AddOrder(sort, 2, {"A4"}, {{1, 1}, {1, 2}});
  latency_fs::Options options;
  options.round_trip = 40ms;
  try {
    share = latency_fs::Share::Mount(shop.world.Storage().string(), mount_point.str() + "share", options);
  } catch (const latency_fs::Unavailable& e) {
    GTEST_SKIP() << "no share can be mounted here: " << e.what();
  }
  WriteBytes(shop.world.dir() / "app" / "Config.ini",
             "[Path]\r\nOrder=" + shop.world.ctx().OrderPath + "\r\nStorage=" + share->MountPoint() +
                 "/\r\nMachineNetworkName=LAB\r\nNetworkRoot=" + shop.world.dir().str() + "net/\r\n");
  shop.controller->Start();
  shop.AllGreen();
  shop.controller->btRefreshClick();
  ASSERT_TRUE(shop.controller->RebuildInFlight());
  shop.controller->Shutdown(false);
  ASSERT_TRUE(shop.controller->WaitForWorkerIdle(20000));
  EXPECT_EQ(shop.controller->StorageUpdateRuns(), 1);
  EXPECT_EQ(shop.controller->CompletedRebuilds(), 0) << "the rebuild read the day to its end after the close";
  EXPECT_EQ(shop.controller->AppliedRebuilds(), 0);
}
#endif

TEST(MonitorController, ErrorsOfHandlersAreDroppedAndTheWindowRepaints) {
  Shop shop;
  shop.controller->Start();
  shop.AllGreen();
  shop.controller->btRefreshClick();
  shop.WaitApplied();
  // A storage path that cannot take Break.txt: SPLIT's write fails.
  std::filesystem::create_directories(shop.world.Folder(1));
  shop.world.AddOrder(1, 2, {"A4"}, {{1, 1}});
  shop.controller->btRefreshClick();
  shop.WaitApplied();
  std::filesystem::create_directories(shop.world.Folder(1) / "Break.txt");  // a folder in its place
  shop.view.SetCurrentRow(1);
  shop.controller->OrdersUpdatePending = false;
  EXPECT_THROW(shop.controller->btCreateBreakClick(), std::exception);
  EXPECT_FALSE(shop.controller->OrdersUpdatePending) << "a failed write asks for no rebuild";
  shop.controller->AEException();
  EXPECT_EQ(shop.controller->DroppedErrors(), 1);
  EXPECT_EQ(shop.view.repaints_all, 1);
}

}  // namespace
}  // namespace tovane::testing

namespace tovane::testing {
namespace {

// The settings window's OK: new folders take effect at once, without a new
// start; a red lamp says why in its tooltip, and a click on it asks for the
// settings.
TEST(MonitorController, NewPathsRestartTheMonitorsAndARedLampExplainsItself) {
  SKIP_WITHOUT_SHARE();
  Shop shop;
  shop.world.AddOrder(1, 2, {"10x15"}, {{1, 3}});
  shop.controller->Start();
  Settings paths = shop.controller->Paths();
  const Settings good = paths;
  paths.storage_path = shop.world.dir().str() + "nowhere/";
  shop.controller->ApplyPaths(paths);
  const int storage = static_cast<int>(MonitorKind::kStorage);
  ASSERT_TRUE(shop.PumpUntil([&] {
    return shop.view.lamp_hints[storage].find("does not exist") != std::string::npos;
  })) << shop.view.lamp_hints[storage];
  EXPECT_EQ(shop.view.lamp_hints[storage].rfind("Storage: " + paths.storage_path + "\n", 0), 0u)
      << shop.view.lamp_hints[storage];
  EXPECT_TRUE(shop.view.lamps[storage] == kMonFailed || shop.view.lamps[storage] == kMonStopped);
  EXPECT_FALSE(shop.controller->TestOnline());
  shop.controller->LampClicked(MonitorKind::kOrders);
  EXPECT_EQ(shop.view.settings_opened, 0) << "a lamp that is not red opens nothing";
  shop.controller->LampClicked(MonitorKind::kStorage);
  EXPECT_EQ(shop.view.settings_opened, 1);

  shop.controller->ApplyPaths(good);
  EXPECT_EQ(shop.view.lamp_hints[storage], "Storage: " + good.storage_path);
  ASSERT_TRUE(shop.PumpUntil([&] { return shop.controller->TestOnline(); }));
  shop.Tick().Fire();
  ASSERT_TRUE(shop.PumpUntil([&] { return shop.view.table.RowCount() == 3; }));
  EXPECT_EQ(shop.view.table.rows[1], (OrdersRow{"1", "F", "10x15", " ", "3"}));
  EXPECT_EQ(shop.view.lamp_hints[storage], "Storage: " + good.storage_path) << "green: the folder alone";
}

// Paths the operator never confirmed are not written at the close, so the
// settings open by themselves again at the next start until he confirms them
// with OK; the window's placement and widths are kept all the same.
TEST(MonitorController, UnconfirmedPathsAreNotWrittenAndTheSettingsAskAgain) {
  Shop shop;
  const std::string config = shop.app_dir + "Config.ini";
  std::filesystem::remove(config);
  shop.view.layout_now.splitter = 190;
  for (int start = 1; start <= 2; ++start) {
    SCOPED_TRACE("start " + std::to_string(start));
    TMonitorController controller(shop.view, shop.ui, ControllerOptions{shop.app_dir});
    shop.view.settings_opened = 0;
    controller.Start();
    ASSERT_TRUE(controller.WaitForWorkerIdle(5000));
    EXPECT_TRUE(controller.FirstStart());
    EXPECT_EQ(shop.view.settings_opened, 1) << "asked again";
    EXPECT_EQ(shop.view.settings_focus, SettingsField::kOrder);
    controller.Shutdown(false);  // the settings were cancelled
    const IniFile ini(config);
    for (const char* key : {"Order", "Storage", "MachineNetworkName", "NetworkRoot"})
      EXPECT_FALSE(ini.KeyExists("Path", key)) << key;
    EXPECT_EQ(ini.ReadInteger("Window", "Splitter", -1), 190);
  }
  // Confirmed with OK: written, and asked no more.
  {
    TMonitorController controller(shop.view, shop.ui, ControllerOptions{shop.app_dir});
    controller.Start();
    Settings paths = controller.Paths();
    paths.machine_network_name = "LAB2";
    controller.ApplyPaths(paths);
    controller.Shutdown(false);
  }
  EXPECT_EQ(IniFile(config).ReadString("Path", "MachineNetworkName", "?"), "LAB2");
  shop.view.settings_opened = 0;
  TMonitorController controller(shop.view, shop.ui, ControllerOptions{shop.app_dir});
  controller.Start();
  ASSERT_TRUE(controller.WaitForWorkerIdle(5000));
  EXPECT_FALSE(controller.FirstStart());
  EXPECT_EQ(shop.view.settings_opened, 0);
  controller.Shutdown(false);
}

// A red lamp opens the settings with the keyboard in its own folder's field.
TEST(MonitorController, ARedLampOpensTheSettingsAtItsField) {
  const struct {
    MonitorKind lamp;
    SettingsField field;
  } cases[] = {{MonitorKind::kOrders, SettingsField::kOrder},
               {MonitorKind::kStorage, SettingsField::kStorage},
               {MonitorKind::kState, SettingsField::kMachineNetworkName}};
  Shop shop;
  shop.controller->Start();
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.lamp));
    const int opened = shop.view.settings_opened;
    shop.controller->LampClicked(c.lamp);
    EXPECT_EQ(shop.view.settings_opened, opened) << "not red: nothing opens";
    if (c.lamp == MonitorKind::kOrders) shop.controller->cnOrderMonitorState(kMonFailed);
    if (c.lamp == MonitorKind::kStorage) shop.controller->cnStorageMonitorState(kMonFailed);
    if (c.lamp == MonitorKind::kState) shop.controller->cnStateMonitorState(kMonFailed);
    shop.controller->LampClicked(c.lamp);
    EXPECT_EQ(shop.view.settings_opened, opened + 1);
    EXPECT_EQ(shop.view.settings_focus, c.field);
  }
  shop.WaitApplied();
}

// "Open the working folder" where no file manager can be started says so,
// by the window's own quiet means, instead of doing nothing visible.
TEST(MonitorController, AWorkingFolderThatCannotBeShownIsSaidSo) {
  Shop shop;
  shop.controller->Start();
  for (const bool opens : {true, false}) {
    SCOPED_TRACE(opens ? "a file manager" : "none");
    shop.view.folder_opens = opens;
    shop.view.notices.clear();
    shop.controller->OpenWorkingFolder();
    ASSERT_FALSE(shop.view.folders_opened.empty());
    EXPECT_EQ(shop.view.folders_opened.back(), ToSystemPath(shop.app_dir));
    if (opens) {
      EXPECT_TRUE(shop.view.notices.empty());
    } else {
      ASSERT_EQ(shop.view.notices.size(), 1u);
      EXPECT_NE(shop.view.notices[0].find(ToSystemPath(shop.app_dir)), std::string::npos) << shop.view.notices[0];
      EXPECT_NE(shop.view.notices[0].find("could not be shown"), std::string::npos) << shop.view.notices[0];
    }
  }
}

TEST(MonitorController, OnlyAFirstStartOpensTheSettingsByItself) {
  for (const bool with_config : {true, false}) {
    SCOPED_TRACE(with_config ? "with Config.ini" : "without");
    Shop shop;
    if (!with_config) std::filesystem::remove(shop.world.dir() / "app" / "Config.ini");
    shop.controller->Start();
    EXPECT_EQ(shop.view.settings_opened, 0) << "not before the main window is up";
    // What Start posted has run once the worker is idle.
    ASSERT_TRUE(shop.controller->WaitForWorkerIdle(5000));
    EXPECT_EQ(shop.view.settings_opened, with_config ? 0 : 1);
    EXPECT_EQ(shop.controller->FirstStart(), !with_config);
  }
}

}  // namespace
}  // namespace tovane::testing
