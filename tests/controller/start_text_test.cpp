// What START.txt (the Windows zip's first page) promises about the first
// seconds of the window, against what the controller does: the first tick,
// one interval after the window opens, creates the watchers and the lamps
// turn green; the table is built at the tick after that. Counted here with
// the real controller over real folders, the text must say the same.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "controller/fake_ui.h"
#include "controller/monitor_controller.h"
#include "orders/order_world.h"

namespace tovane::testing {
namespace {

using namespace std::chrono_literals;

#if !defined(_WIN32)
const char* NumberWord(int n) {
  static const char* const kWords[] = {"zero", "one",   "two",   "three", "four", "five",
                                       "six",  "seven", "eight", "nine",  "ten"};
  return n >= 0 && n <= 10 ? kWords[n] : "many";
}

TEST(StartText, SaysWhenTheLampsAndTheTableCome) {
  OrderWorld world;
  world.AddOrder(1, 2, {"10x15"}, {{1, 3}});
  world.WriteLog({LogRecord("1", "F", "10x15", "3")});
  std::filesystem::create_directories(world.dir() / "app");
  std::filesystem::create_directories(world.dir() / "net" / "LAB" / "QDWatch");
  WriteBytes(world.dir() / "app" / "Config.ini",
             "[Path]\r\nOrder=" + world.ctx().OrderPath + "\r\nStorage=" + world.ctx().StoragePath +
                 "\r\nMachineNetworkName=LAB\r\nNetworkRoot=" + world.dir().str() + "net/\r\n");
  FakeView view;
  FakeUiServices ui;
  ui.today = CalendarDate{2024, 1, 15};
  ControllerOptions options;
  options.app_dir = world.dir().str() + "app/";
  TMonitorController controller(view, ui, options);
  controller.Start();
  FakeTimer& tick = *ui.Timer(TMonitorController::kUpdateIntervalMs);

  // Tick by tick, each a full interval after the last, until the table holds
  // the order; the watchers' reports and the rebuild run between ticks.
  int ticks_to_green = 0;
  int ticks_to_table = 0;
  for (int ticks = 1; ticks <= 5 && ticks_to_table == 0; ++ticks) {
    tick.Fire();
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (std::chrono::steady_clock::now() < deadline) {
      ui.dispatcher->RunPending();
      ui.WaitAndRunPosted(20ms);
      if (ticks_to_green == 0 && controller.TestOnline()) ticks_to_green = ticks;
      if (controller.TestOnline() && !controller.RebuildInFlight()) break;
    }
    if (view.table.RowCount() > 2) ticks_to_table = ticks;
  }
  ASSERT_NE(ticks_to_green, 0);
  ASSERT_NE(ticks_to_table, 0);
  const int green_s = ticks_to_green * TMonitorController::kUpdateIntervalMs / 1000;
  const int table_s = ticks_to_table * TMonitorController::kUpdateIntervalMs / 1000;
  EXPECT_EQ(green_s, 3);
  EXPECT_EQ(table_s, 6);

  std::ifstream in(TOVANE_PACKAGING_DIR "/windows/START.txt", std::ios::binary);
  ASSERT_TRUE(in) << "START.txt not found";
  std::stringstream buffer;
  buffer << in.rdbuf();
  std::string text = buffer.str();
  // Sentences wrap at any blank: read them as one line.
  for (char& c : text) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  for (size_t at; (at = text.find("  ")) != std::string::npos;) text.erase(at, 1);
  const std::string lamps = std::string("after about ") + NumberWord(green_s) + " seconds the three lamps";
  const std::string table =
      std::string(NumberWord(table_s)) + " to " + NumberWord(table_s + 1) + " seconds after the window opens";
  EXPECT_NE(text.find(lamps), std::string::npos) << "START.txt should say: " << lamps;
  EXPECT_NE(text.find(table), std::string::npos) << "START.txt should say: " << table;
}
#endif

}  // namespace
}  // namespace tovane::testing
