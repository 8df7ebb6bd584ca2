// The day's report against what goes wrong under a running window: a share
// unmounted and mounted again, a print log replaced on the share, the storage
// folder renamed away while days are picked, the day's order folders purged,
// quick picks before a close, and a watch limit too low for the tree. The
// controller runs with a fake view and fake timers, but real folders, the
// real latency file system for the share, real watcher threads (the backend
// each picks by itself) and the real worker. Each case asserts that the
// report is byte for byte what it was after the fault, or that it holds the
// right figures once the share is back: the figures a fresh full rebuild of
// the printer's own folders gives.
#ifndef _WIN32

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "controller/fake_ui.h"
#include "controller/monitor_controller.h"
#include "orders/daily_report.h"
#include "orders/order_world.h"
#include "orders/storage_update.h"
#include "support/child_test.h"
#ifdef TOVANE_HAVE_LATENCY_FS
#include "latency_fs/latency_fs.h"
#endif

namespace tovane::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr CalendarDate kToday{2024, 1, 15};
constexpr CalendarDate kYesterday{2024, 1, 14};

// An order of another day than the world's, laid out as OrderWorld lays one out.
void AddOrderOn(const OrderWorld& world, const std::string& date_text, int sort, const std::string& format,
                uint16_t copies) {
  const std::string name = "01" + date_text + IntToStrPadded(sort, 4);
  const fs::path folder = world.Storage() / name;
  WriteBytes(folder / (name + ".ord"), OrdBytes(2));
  WriteBytes(folder / "P01.ppc", PpcBytes(format));
  WriteBytes(folder / "IMG001.src", SrcBytes("IMG001.jpg"));
  WriteBytes(folder / "IMG001.out", OutBytes(copies, 1));
}

std::string LogText(const std::vector<std::string>& records) {
  std::string text = "Printer log\r\nJob,a,b,c\r\n";
  for (const std::string& line : records) text += line + "\r\n";
  return text;
}

// The printer's world, the window's Config.ini pointing at it (through
// shares where a case wants them), and the window.
class Scene {
 public:
  struct Shares {
    bool storage = false;  // the storage folder is the mount point of a share
    bool orders = false;   // the print log's folder is the mount point of a share
    // The share's round trip: long enough, a rebuild outlasts the second that
    // a close waits for one in flight.
    std::chrono::microseconds round_trip{200};
  };

  explicit Scene(Shares shares) : shares_(shares) {
    for (int sort = 1; sort <= 3; ++sort) world.AddOrder(sort, 2, {"A4", "10x15"}, {{1, 2}, {2, 3}});
    records_ = {LogRecord("1", "M", "A4", "2"), LogRecord("1", "M", "10x15", "3"), LogRecord("2", "F", "A4", "4")};
    world.WriteLog(records_);
    AddOrderOn(world, "20240114", 1, "13x18", 5);
    fs::create_directories(world.dir() / "app");
    fs::create_directories(world.dir() / "net" / "LAB" / "QDWatch");
    storage_path_ = world.ctx().StoragePath;
    order_path_ = world.ctx().OrderPath;
    if (shares_.storage) storage_path_ = MountPoint("storage") + "/";
    if (shares_.orders) order_path_ = MountPoint("orders") + "/";
    WriteBytes(world.dir() / "app" / "Config.ini",
               "[Path]\r\nOrder=" + order_path_ + "\r\nStorage=" + storage_path_ +
                   "\r\nMachineNetworkName=LAB\r\nNetworkRoot=" + world.dir().str() + "net/\r\n");
  }

  ~Scene() {
    if (controller) controller->Shutdown(false);
    controller.reset();
  }

  // Mounts the shares; false (with `why`) when no share can be mounted here.
  bool MountShares(std::string* why) {
#ifdef TOVANE_HAVE_LATENCY_FS
    try {
      if (shares_.storage) MountStorage();
      if (shares_.orders) {
        latency_fs::Options options;
        options.round_trip = shares_.round_trip;
        orders_share_ = latency_fs::Share::Mount(world.dir().str() + "Log", MountPoint("orders"), options);
      }
    } catch (const latency_fs::Unavailable& e) {
      *why = e.what();
      return false;
    }
    return true;
#else
    *why = "the latency file system was not built";
    return !shares_.storage && !shares_.orders;
#endif
  }

#ifdef TOVANE_HAVE_LATENCY_FS
  void MountStorage() {
    latency_fs::Options options;
    options.round_trip = shares_.round_trip;
    storage_share_ = latency_fs::Share::Mount(world.Storage().string(), MountPoint("storage"), options);
  }
  void UnmountStorage() { storage_share_.reset(); }
  void MountOrders() {
    latency_fs::Options options;
    options.round_trip = shares_.round_trip;
    orders_share_ = latency_fs::Share::Mount(world.dir().str() + "Log", MountPoint("orders"), options);
  }
  void UnmountOrders() { orders_share_.reset(); }
#endif

  void StartWindow() {
    ui.today = kToday;
    ControllerOptions options;
    options.app_dir = world.dir().str() + "app/";
    controller = std::make_unique<TMonitorController>(view, ui, options);
    controller->Start();
  }

  // Runs the window as its timers and threads would: both timers fire, then
  // what the watchers and the worker sent is applied; until `done` or the limit.
  bool RunUntil(const std::function<bool()>& done, Clock::duration limit = 20s) {
    const auto deadline = Clock::now() + limit;
    while (!done()) {
      if (Clock::now() > deadline) return false;
      Step();
    }
    return true;
  }
  void RunFor(Clock::duration span) {
    const auto until = Clock::now() + span;
    while (Clock::now() < until) Step();
  }

  void Pick(CalendarDate day) {
    view.picked = day;
    controller->dtOrdersCommitted();
  }

  void Close() {
    if (!controller) return;
    controller->Shutdown(false);
    controller.reset();
  }

  fs::path ReportOf(CalendarDate d) const {
    return ReportFilePath(world.dir().str() + "app/", d);
  }
  std::string ReportBytes(CalendarDate d = kToday) const {
    return fs::exists(ReportOf(d)) ? ReadBytes(ReportOf(d)) : std::string("(no report)");
  }

  // The day's figures from a full rebuild of the printer's own folders (not
  // through any share): the format keys and the total.
  std::map<std::string, std::string> RightFigures() const {
    const StorageUpdateResult built = StorageUpdate(world.ctx(), StartupOrdersTable());
    EXPECT_EQ(built.outcome, StorageUpdateOutcome::kSuccess) << built.error_cause;
    std::map<std::string, std::string> figures;
    for (const auto& [key, value] : ReportEntries(built.table)) figures[key] = value;
    figures["Total"] = built.total_text.value_or("");
    return figures;
  }
  // The same keys as the report holds them now.
  // Read as plain text, values exactly as written (the total keeps its blanks).
  std::map<std::string, std::string> ReportedFigures(const std::map<std::string, std::string>& keys) const {
    std::map<std::string, std::string> written;
    std::istringstream in(ReportBytes());
    bool printed = false;
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!line.empty() && line.front() == '[') printed = line == "[Printed]";
      const size_t eq = line.find('=');
      if (printed && eq != std::string::npos) written[line.substr(0, eq)] = line.substr(eq + 1);
    }
    std::map<std::string, std::string> figures;
    for (const auto& [key, value] : keys) figures[key] = written.count(key) ? written[key] : "(missing)";
    return figures;
  }
  bool ReportHoldsTheRightFigures() const {
    const auto right = RightFigures();
    return fs::exists(ReportOf(kToday)) && ReportedFigures(right) == right;
  }

  // The printer prints: a new order and its copies in the log.
  void PrintNewOrder(int sort) {
    world.AddOrder(sort, 6, {"13x18"}, {{1, 7}});
    records_.push_back(LogRecord(std::to_string(sort), "M", "13x18", "7"));
    world.WriteLog(records_);
  }
  // The printer's software saves the log as it does on the controller PC: a
  // new file renamed over the old one.
  void ReplaceLogByRename(const std::string& record) {
    records_.push_back(record);
    // Written beside the watched folder, so that no pass can see it half way.
    WriteBytes(world.dir() / "20240115.tmp", LogText(records_));
    fs::rename(world.dir() / "20240115.tmp", world.dir() / "Log" / "20240115.csv");
  }

  uint8_t StorageLamp() const { return view.lamps[static_cast<int>(MonitorKind::kStorage)]; }
  uint8_t OrdersLamp() const { return view.lamps[static_cast<int>(MonitorKind::kOrders)]; }
  // The day's log as the printer last wrote it.
  void RestoreLog() { world.WriteLog(records_); }

  OrderWorld world;
  FakeView view;
  FakeUiServices ui;
  std::unique_ptr<TMonitorController> controller;

 private:
  void Step() {
    ui.Timer(TMonitorController::kUpdateIntervalMs)->Fire();
    ui.Timer(TMonitorController::kReportIntervalMs)->Fire();
    ui.dispatcher->RunPending();
    ui.WaitAndRunPosted(50ms);
  }
  std::string MountPoint(const std::string& name) const { return (world.dir() / ("share-" + name)).string(); }

  Shares shares_;
  std::vector<std::string> records_;
  std::string storage_path_, order_path_;
#ifdef TOVANE_HAVE_LATENCY_FS
  std::unique_ptr<latency_fs::Share> storage_share_, orders_share_;
#endif
};

struct FaultCase {
  const char* name;
  Scene::Shares shares;
  // The fault, with the window running: after it, and after the window is
  // closed, the report must be byte for byte what it was before.
  std::function<void(Scene&)> fault;
  // What puts the world right again (nothing: the case ends with the fault);
  // after it the report must come to the right figures.
  std::function<void(Scene&)> recover;
  // The fault removes the report itself and closes the window; it checks the
  // report on its own.
  bool removes_report = false;
};

TEST(DayRecordFaults, TheReportKeepsTheDayOrComesToTheRightFigures) {
  const FaultCase cases[] = {
#ifdef TOVANE_HAVE_LATENCY_FS
      {"the storage share is unmounted under the window and mounted again",
       {.storage = true},
       [](Scene& s) {
         s.UnmountStorage();  // the empty mount point shows through
         ASSERT_TRUE(s.RunUntil([&] { return s.StorageLamp() == kMonFailed; }))
             << "the storage lamp stayed " << int(s.StorageLamp());
         // The restart cycle runs, and each new watcher fails while the share is away.
         s.RunFor(4s);
         EXPECT_NE(s.StorageLamp(), kMonWatching);
         // The watcher the rebuild stopped ends without a reason of its own;
         // a watcher of the restart cycle fails and says why.
         std::string why;
         EXPECT_TRUE(s.RunUntil([&] {
           const TMonDirThread* watcher = s.controller->Monitor(MonitorKind::kStorage);
           if (watcher && watcher->Finished()) why = watcher->FailureText();
           return !why.empty();
         })) << "no restarted storage watcher failed";
         EXPECT_NE(why.find("where it held the day's orders"), std::string::npos) << why;
         EXPECT_GT(s.view.table.RowCount(), 2) << "the table of the day stays in view";
       },
       [](Scene& s) {
         s.PrintNewOrder(4);  // printed while the share was away
         s.MountStorage();
       }},
      {"the print log share is unmounted under the window and mounted again",
       {.orders = true},
       [](Scene& s) {
         s.UnmountOrders();  // the empty mount point shows through: no log in it
         ASSERT_TRUE(s.RunUntil([&] { return s.OrdersLamp() == kMonFailed; }))
             << "the orders lamp stayed " << int(s.OrdersLamp());
         s.RunFor(1s);
         EXPECT_GT(s.view.table.RowCount(), 2) << "the table of the day stays in view";
         // A change of day empties the grid; the rebuilds of the days fail.
         s.Pick(kYesterday);
         ASSERT_TRUE(s.RunUntil([&] { return s.view.picker_enabled; }));
         s.Pick(kToday);
         ASSERT_TRUE(s.RunUntil([&] { return s.view.picker_enabled; }));
         s.RunFor(4s);
         EXPECT_NE(s.OrdersLamp(), kMonWatching);
         EXPECT_FALSE(fs::exists(s.ReportOf(kYesterday))) << s.ReportBytes(kYesterday);
       },
       [](Scene& s) { s.MountOrders(); }},
      {"the print log is replaced by rename on the share",
       {.orders = true},
       [](Scene&) {},
       [](Scene& s) { s.ReplaceLogByRename(LogRecord("3", "M", "A4", "6")); }},
#endif
      {"the storage folder is renamed away and days are picked",
       {},
       [](Scene& s) {
         fs::rename(s.world.Storage(), s.world.dir() / "Storage.away");
         s.Pick(kYesterday);
         ASSERT_TRUE(s.RunUntil([&] { return s.view.picker_enabled; }));
         s.Pick(kToday);
         ASSERT_TRUE(s.RunUntil([&] { return s.view.picker_enabled; }));
         s.RunFor(1s);
         EXPECT_FALSE(fs::exists(s.ReportOf(kYesterday))) << s.ReportBytes(kYesterday);
       },
       [](Scene& s) { fs::rename(s.world.dir() / "Storage.away", s.world.Storage()); }},
      {"the print log folder is renamed away and days are picked",
       {},
       [](Scene& s) {
         fs::rename(s.world.dir() / "Log", s.world.dir() / "Log.away");
         s.Pick(kYesterday);
         ASSERT_TRUE(s.RunUntil([&] { return s.view.picker_enabled; }));
         s.Pick(kToday);
         ASSERT_TRUE(s.RunUntil([&] { return s.view.picker_enabled; }));
         s.RunFor(2s);
         EXPECT_FALSE(fs::exists(s.ReportOf(kYesterday))) << s.ReportBytes(kYesterday);
       },
       [](Scene& s) { fs::rename(s.world.dir() / "Log.away", s.world.dir() / "Log"); }},
      {"the day's print log is removed from its folder",
       {},
       [](Scene& s) {
         fs::remove(s.world.dir() / "Log" / "20240115.csv");
         s.Pick(kYesterday);
         ASSERT_TRUE(s.RunUntil([&] { return s.view.picker_enabled; }));
         s.Pick(kToday);
         ASSERT_TRUE(s.RunUntil([&] { return s.view.picker_enabled; }));
         s.RunFor(4s);
       },
       [](Scene& s) { s.RestoreLog(); }},
      {"the day's order folders are purged",
       {},
       [](Scene& s) {
         for (int sort = 1; sort <= 3; ++sort) fs::remove_all(s.world.Folder(sort));
         // Viewed again: another day, then the purged one, built without orders.
         s.Pick(kYesterday);
         ASSERT_TRUE(s.RunUntil([&] { return s.view.picker_enabled; }));
         s.Pick(kToday);
         ASSERT_TRUE(s.RunUntil([&] { return s.view.picker_enabled; }));
         EXPECT_EQ(s.controller->BuiltDay(), "20240115");
         EXPECT_EQ(s.view.labels["lbTotalCount"], " 0 ");
         s.RunFor(2s);
       },
       nullptr},
#ifdef TOVANE_HAVE_LATENCY_FS
      {"a day, another and the first again within a second, then a close",
       {.storage = true, .round_trip = 60ms},
       [](Scene& s) {
         // No report yet on disk (the first write of the day is due): the
         // close must not write one from the emptied grid.
         fs::remove(s.ReportOf(kToday));
         s.Pick(kYesterday);
         s.Pick(kToday);
         s.Close();
         EXPECT_TRUE(!fs::exists(s.ReportOf(kToday)) || s.ReportHoldsTheRightFigures())
             << "written from a table that was not built for the day:\n"
             << s.ReportBytes();
       },
       nullptr,
       /*removes_report=*/true},
#endif
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.name);
    Scene scene(c.shares);
    std::string why;
    if (!scene.MountShares(&why)) {
      ADD_FAILURE() << "cannot mount the share for this case: " << why;
      continue;
    }
    scene.StartWindow();
    ASSERT_TRUE(scene.RunUntil([&] { return scene.ReportHoldsTheRightFigures(); }, 40s))
        << "the report before the fault:\n"
        << scene.ReportBytes();
    const std::string before = scene.ReportBytes();

    c.fault(scene);
    if (c.removes_report) continue;
    EXPECT_EQ(scene.ReportBytes(), before) << "after the fault, the window running";
    if (!c.recover) {
      scene.Close();
      EXPECT_EQ(scene.ReportBytes(), before) << "after the window closed";
      continue;
    }
    c.recover(scene);
    EXPECT_TRUE(scene.RunUntil([&] { return scene.ReportHoldsTheRightFigures(); }))
        << "the report after the recovery:\n"
        << scene.ReportBytes();
    scene.Close();
    EXPECT_TRUE(scene.ReportHoldsTheRightFigures()) << "after the window closed:\n" << scene.ReportBytes();
  }
}

// The user's inotify watches run out: the window polls what it cannot watch,
// keeps its lamps green and its report follows the printer. Run in a user
// namespace whose own watch limit is lower than the window's trees need.
TEST(DayRecordFaults, AWatchLimitTooLowForTheTreesFallsBackToPolling) {
  const CommandResult probe =
      RunCommand("unshare --user --map-root-user sh -c 'echo 3 > /proc/sys/user/max_inotify_watches'");
  if (probe.status != 0) GTEST_SKIP() << "no user namespace with its own inotify limit here: " << probe.output;
  ExpectChildPasses("unshare --user --map-root-user", "DayRecordFaultsChild.DISABLED_WatchLimitTooLow");
}

TEST(DayRecordFaultsChild, DISABLED_WatchLimitTooLow) {
  {
    // Orders (1 folder), storage (the root and today's 3 folders) and state
    // (1) need 6 watches.
    std::ofstream limit("/proc/sys/user/max_inotify_watches");
    limit << 3;
    limit.flush();
    ASSERT_TRUE(limit) << "cannot set the namespace's inotify watch limit";
  }
  Scene scene({});
  scene.StartWindow();
  ASSERT_TRUE(scene.RunUntil([&] { return scene.ReportHoldsTheRightFigures(); })) << scene.ReportBytes();
  EXPECT_TRUE(scene.controller->TestOnline()) << "every lamp green";
  int polled = 0;
  for (MonitorKind m : {MonitorKind::kOrders, MonitorKind::kStorage, MonitorKind::kState}) {
    ASSERT_NE(scene.controller->Monitor(m), nullptr);
    if (scene.controller->Monitor(m)->BackendName() == "polling") ++polled;
  }
  EXPECT_GE(polled, 1) << "some tree must be polled: six watches needed, three allowed";

  scene.PrintNewOrder(4);
  EXPECT_TRUE(scene.RunUntil([&] { return scene.ReportHoldsTheRightFigures(); })) << scene.ReportBytes();
  EXPECT_TRUE(scene.controller->TestOnline());
  scene.Close();
  EXPECT_TRUE(scene.ReportHoldsTheRightFigures()) << scene.ReportBytes();
}

}  // namespace
}  // namespace tovane::testing

#endif  // _WIN32
