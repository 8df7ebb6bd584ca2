// tovane-sim run: the day goes on, every file stays complete, and every step
// is marked in a way the monitor's folder watchers notice.
#include <signal.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "sim_support.h"

namespace tovane::test {
namespace {

constexpr const char* kDay = "2024-05-15";
constexpr const char* kDate = "20240515";

int CountPrefix(const std::vector<std::string>& lines, const std::string& needle) {
  int n = 0;
  for (const std::string& l : lines) n += l.find(needle) != std::string::npos;
  return n;
}

// The staging area holds nothing but the run lock between runs: no half
// files or folders left behind.
void ExpectNoLeftovers(const fs::path& dir) {
  for (const auto& entry : fs::directory_iterator(dir / ".sim-tmp"))
    EXPECT_EQ(entry.path().filename(), "run.lock") << "left in the staging area";
}

TEST(SimRun, StepsAddRecordsAndOrdersAndLeaveCompleteFiles) {
  TempFolder tmp;
  const fs::path dir = tmp.path() / "world";
  ASSERT_EQ(RunSim({"init", dir.string(), "--date", kDay, "--seed", "3", "--orders", "6"}).exit_code, 0);
  const WorldSeen before = ReadWorld(dir, kDate);

  const SimResult r = RunSim({"run", dir.string(), "--interval-ms", "0", "--steps", "12"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const std::vector<std::string> out = Lines(r.out);
  ASSERT_EQ(out.size(), 13u) << r.out;
  for (int i = 0; i < 12; ++i) EXPECT_EQ(out[i].rfind("step " + std::to_string(i + 1) + ": ", 0), 0u) << out[i];

  const WorldSeen after = ReadWorld(dir, kDate);
  ASSERT_FALSE(::testing::Test::HasFailure());
  const int new_orders = CountPrefix(out, ": new order ");
  const int print_steps = CountPrefix(out, ": printed order ");
  EXPECT_GT(new_orders, 0);
  EXPECT_GT(print_steps, 0);
  EXPECT_EQ(new_orders + print_steps, 12);
  EXPECT_EQ(after.orders.size(), before.orders.size() + static_cast<std::size_t>(new_orders));
  EXPECT_GE(after.log.size(), before.log.size() + static_cast<std::size_t>(print_steps));
  // The old records are untouched: the log only grows at its end.
  for (std::size_t i = 0; i < before.log.size(); ++i) {
    EXPECT_EQ(after.log[i].sort, before.log[i].sort);
    EXPECT_EQ(after.log[i].format, before.log[i].format);
    EXPECT_EQ(after.log[i].copies, before.log[i].copies);
  }

  const std::string total = std::to_string(MonitorTotal(after));
  EXPECT_GT(MonitorTotal(after), MonitorTotal(before));
  EXPECT_EQ(out.back(), "total printed copies of 2024-05-15: " + total);
  EXPECT_EQ(RunSim({"total", dir.string()}).out, total + "\n");
  ExpectNoLeftovers(dir);
}

TEST(SimRun, ADayRunInPiecesEqualsOneRun) {
  TempFolder tmp;
  const fs::path a = tmp.path() / "a", b = tmp.path() / "b";
  for (const fs::path& dir : {a, b})
    ASSERT_EQ(RunSim({"init", dir.string(), "--date", kDay, "--seed", "11", "--orders", "5"}).exit_code, 0);
  const SimResult whole = RunSim({"run", a.string(), "--interval-ms", "0", "--steps", "9"});
  const SimResult first = RunSim({"run", b.string(), "--interval-ms", "0", "--steps", "4"});
  const SimResult rest = RunSim({"run", b.string(), "--interval-ms", "0", "--steps", "5"});
  ASSERT_EQ(whole.exit_code, 0) << whole.err;
  ASSERT_EQ(first.exit_code, 0) << first.err;
  ASSERT_EQ(rest.exit_code, 0) << rest.err;

  std::vector<std::string> pieces = Lines(first.out);
  pieces.pop_back();  // the total after the first piece
  for (const std::string& l : Lines(rest.out)) pieces.push_back(l);
  EXPECT_EQ(Lines(whole.out), pieces);
  EXPECT_EQ(Normalised(a), Normalised(b));
}

struct WatchEvent {
  int wd;
  std::uint32_t mask;
  std::string name;
};

std::vector<WatchEvent> DrainEvents(int fd) {
  std::vector<WatchEvent> events;
  alignas(inotify_event) char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) break;
    for (char* p = buf; p < buf + n;) {
      const auto* e = reinterpret_cast<const inotify_event*>(p);
      events.push_back({e->wd, e->mask, e->len ? std::string(e->name) : std::string()});
      p += sizeof(inotify_event) + e->len;
    }
  }
  return events;
}

// The watchers hear only of creations and attribute or last-access changes,
// not of content writes or renames. Every step must raise such a change in the
// tree it changed: the log folder after printing, the QDWatch folder after a
// new printer status, the storage root after a new order.
TEST(SimRun, EveryStepIsMarkedForTheWatchers) {
  TempFolder tmp;
  const fs::path dir = tmp.path() / "world";
  ASSERT_EQ(RunSim({"init", dir.string(), "--date", kDay, "--seed", "3", "--orders", "6"}).exit_code, 0);
  const WorldSeen world = ReadWorld(dir, kDate);
  const fs::path qdwatch = world.network_root / world.host / "QDWatch";

  const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(fd, 0);
  const std::uint32_t mask = IN_CREATE | IN_ATTRIB;
  const int wd_order = inotify_add_watch(fd, world.order_dir.c_str(), mask);
  const int wd_storage = inotify_add_watch(fd, world.storage_dir.c_str(), mask);
  const int wd_state = inotify_add_watch(fd, qdwatch.c_str(), mask);
  ASSERT_TRUE(wd_order >= 0 && wd_storage >= 0 && wd_state >= 0);

  const SimResult r = RunSim({"run", dir.string(), "--interval-ms", "0", "--steps", "10"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::vector<WatchEvent> events = DrainEvents(fd);
  ::close(fd);

  const std::vector<std::string> out = Lines(r.out);
  int log_marks = 0, state_marks = 0;
  std::vector<std::string> new_folders;
  for (const WatchEvent& e : events) {
    if (e.wd == wd_order && e.name == std::string(kDate) + ".csv") ++log_marks;
    if (e.wd == wd_state && e.name == "RDStatus.sts") ++state_marks;
    if (e.wd == wd_storage) new_folders.push_back(e.name);
  }
  const int print_steps = CountPrefix(out, ": printed order ");
  ASSERT_GT(print_steps, 0);
  EXPECT_EQ(log_marks, print_steps);
  EXPECT_EQ(state_marks, print_steps);

  std::vector<std::string> expected_folders;
  for (const std::string& line : out) {
    const std::size_t at = line.find(": new order ");
    if (at == std::string::npos) continue;
    const int sort = std::stoi(line.substr(at + 12));
    char name[32];
    std::snprintf(name, sizeof name, "01%s%04d", kDate, sort);
    expected_folders.push_back(name);
  }
  ASSERT_FALSE(expected_folders.empty());
  EXPECT_EQ(new_folders, expected_folders);
}

class SimRunSignal : public ::testing::TestWithParam<int> {};

// Ctrl-C (or a TERM from the demo script) ends the run between steps, with
// every file complete and the state saved.
TEST_P(SimRunSignal, StopsBetweenStepsWithCompleteFiles) {
  TempFolder tmp;
  const fs::path dir = tmp.path() / "world";
  ASSERT_EQ(RunSim({"init", dir.string(), "--date", kDay, "--seed", "9", "--orders", "4"}).exit_code, 0);
  const fs::path out_file = tmp.path() / "out", err_file = tmp.path() / "err";
  const auto sim = StartSim({"run", dir.string(), "--interval-ms", "20"}, out_file, err_file);

  // Wait (up to a generous limit) until a few steps are done.
  auto lines_out = [&] { return Lines(ReadBytes(out_file)).size(); };
  for (int i = 0; i < 500 && lines_out() < 4; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  sim->Signal(GetParam());
  EXPECT_EQ(WaitSim(*sim), 0) << ReadBytes(err_file);

  const std::vector<std::string> out = Lines(ReadBytes(out_file));
  ASSERT_GE(out.size(), 5u);
  const WorldSeen world = ReadWorld(dir, kDate);
  const std::string total = std::to_string(MonitorTotal(world));
  EXPECT_EQ(out.back(), "total printed copies of 2024-05-15: " + total);
  EXPECT_EQ(RunSim({"total", dir.string()}).out, total + "\n");
  ExpectNoLeftovers(dir);
}

// 'tovane-sim stop DIR' (how demo.cmd ends the printer on Windows, where
// there is no signal to send) ends the run between steps like Ctrl-C, and
// waits for it; with no run it says so and changes nothing.
TEST(SimRun, StopCommandEndsTheRunBetweenStepsWithCompleteFiles) {
  TempFolder tmp;
  const fs::path dir = tmp.path() / "world";
  ASSERT_EQ(RunSim({"init", dir.string(), "--date", kDay, "--seed", "9", "--orders", "4"}).exit_code, 0);
  const SimResult idle = RunSim({"stop", dir.string()});
  EXPECT_EQ(idle.exit_code, 0) << idle.err;
  EXPECT_EQ(idle.out, "no simulator is running on " + dir.string() + "\n");

  const fs::path out_file = tmp.path() / "out", err_file = tmp.path() / "err";
  const auto sim = StartSim({"run", dir.string(), "--interval-ms", "20"}, out_file, err_file);
  auto lines_out = [&] { return Lines(ReadBytes(out_file)).size(); };
  for (int i = 0; i < 500 && lines_out() < 4; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const SimResult stop = RunSim({"stop", dir.string()});
  EXPECT_EQ(stop.exit_code, 0) << stop.err;
  EXPECT_EQ(stop.out, "stopped the simulator on " + dir.string() + "\n");
  // stop returned after the run ended: the run's last line is already there.
  const std::vector<std::string> out = Lines(ReadBytes(out_file));
  ASSERT_GE(out.size(), 5u);
  EXPECT_EQ(WaitSim(*sim), 0) << ReadBytes(err_file);
  const std::string total = std::to_string(MonitorTotal(ReadWorld(dir, kDate)));
  EXPECT_EQ(out.back(), "total printed copies of 2024-05-15: " + total);
  ExpectNoLeftovers(dir);
}

INSTANTIATE_TEST_SUITE_P(Signals, SimRunSignal, ::testing::Values(SIGINT, SIGTERM),
                         [](const ::testing::TestParamInfo<int>& param) {
                           return param.param == SIGINT ? "Interrupt" : "Terminate";
                         });

}  // namespace
}  // namespace tovane::test

namespace tovane::test {
namespace {

TEST(SimRun, APausedPrinterPrintsNothingWhileOrdersWaitAndResumes) {
  TempFolder tmp;
  const fs::path dir = tmp.path() / "world";
  ASSERT_EQ(RunSim({"init", dir.string(), "--date", kDay, "--seed", "3", "--orders", "6"}).exit_code, 0);
  const std::string status_before = ReadBytes(dir / "net" / "MINILAB-PC" / "QDWatch" / "RDStatus.sts");

  // Paused from the first step: the log, the printer's state and the day's
  // total stay as they were; only new orders come in.
  const WorldSeen before = ReadWorld(dir, kDate);
  SimResult r = RunSim({"run", dir.string(), "--interval-ms", "0", "--steps", "12", "--pause-after", "0"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::vector<std::string> out = Lines(r.out);
  EXPECT_EQ(out.front(), "paused the printer after 0 steps");
  EXPECT_EQ(CountPrefix(out, ": printed order "), 0) << r.out;
  EXPECT_GT(CountPrefix(out, ": paused: "), 0) << r.out;
  const WorldSeen paused = ReadWorld(dir, kDate);
  EXPECT_EQ(paused.log.size(), before.log.size());
  EXPECT_EQ(MonitorTotal(paused), MonitorTotal(before));
  EXPECT_EQ(paused.orders.size(),
            before.orders.size() + static_cast<size_t>(CountPrefix(out, ": new order ")));
  EXPECT_EQ(ReadBytes(dir / "net" / "MINILAB-PC" / "QDWatch" / "RDStatus.sts"), status_before);

  // Still paused in the next run, until resumed.
  r = RunSim({"run", dir.string(), "--interval-ms", "0", "--steps", "3"});
  EXPECT_EQ(CountPrefix(Lines(r.out), ": printed order "), 0) << r.out;
  ASSERT_EQ(RunSim({"resume", dir.string()}).exit_code, 0);
  r = RunSim({"run", dir.string(), "--interval-ms", "0", "--steps", "12"});
  out = Lines(r.out);
  EXPECT_GT(CountPrefix(out, ": printed order "), 0) << r.out;
  EXPECT_GT(ReadWorld(dir, kDate).log.size(), paused.log.size());
  ASSERT_EQ(RunSim({"pause", dir.string()}).exit_code, 0);
  EXPECT_TRUE(fs::exists(dir / ".sim-tmp" / "pause"));
}

}  // namespace
}  // namespace tovane::test
