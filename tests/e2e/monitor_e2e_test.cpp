// The monitor window end to end: the real tovane-monitor executable on Qt's
// offscreen platform, started in a printer world that tovane-sim lays out,
// and watched only from outside, through the files it writes: the daily
// report while it runs and Config.ini when it closes. What the window reports
// is held against the simulator's own count and against the headless tool,
// which builds the same table from the same files.
//
// Every wait is a poll with a deadline. The window needs one scheduler tick
// (3 s) to create its folder watchers and one more to build the table, so the
// deadlines leave room for a slow, busy machine without making a healthy run
// wait longer than it must.
#include <gtest/gtest.h>
#include <signal.h>
#include <time.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/child_process.h"
#include "support/temp_dir.h"
#ifdef TOVANE_HAVE_LATENCY_FS
#include "latency_fs/latency_fs.h"
#endif

namespace tovane::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::ChildEnd;
using testing::ChildProcess;
using testing::ChildLaunch;
using testing::Clock;
using testing::PollUntil;
using testing::ReadBytes;
using testing::RunResult;
using testing::RunToEnd;

constexpr auto kToolLimit = 20s;    // one run of tovane-sim or tovane
constexpr auto kReportLimit = 30s;  // from a change to the report that shows it
constexpr auto kCloseLimit = 15s;   // from a closing signal to the end of the process

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string Trim(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

// An INI file as this test reads it, independent of the program's own INI
// code: section names lower-cased, keys in file order with their spelling,
// values exactly as written after the first '=' (blanks kept, which the
// report's "Total" needs). Lines may end in CR LF or LF.
using IniSection = std::vector<std::pair<std::string, std::string>>;
using IniSeen = std::map<std::string, IniSection>;

IniSeen ParseIni(const std::string& text) {
  IniSeen ini;
  IniSection* section = nullptr;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string trimmed = Trim(line);
    if (trimmed.empty() || trimmed[0] == ';') continue;
    if (trimmed.front() == '[' && trimmed.back() == ']') {
      section = &ini[Lower(trimmed.substr(1, trimmed.size() - 2))];
      continue;
    }
    const auto eq = line.find('=');
    if (section == nullptr || eq == std::string::npos) continue;
    section->emplace_back(Trim(line.substr(0, eq)), line.substr(eq + 1));
  }
  return ini;
}

// The value of a key (names without regard to case), or nullptr.
const std::string* Find(const IniSeen& ini, const std::string& section, const std::string& key) {
  const auto s = ini.find(Lower(section));
  if (s == ini.end()) return nullptr;
  for (const auto& [k, v] : s->second)
    if (Lower(k) == Lower(key)) return &v;
  return nullptr;
}

// Section "Printed" of a report as key -> value, keys as spelled.
std::map<std::string, std::string> PrintedKeys(const IniSeen& report) {
  std::map<std::string, std::string> keys;
  const auto s = report.find("printed");
  if (s != report.end())
    for (const auto& [k, v] : s->second) keys[k] = v;
  return keys;
}

std::string Describe(const std::map<std::string, std::string>& keys) {
  std::string text;
  for (const auto& [k, v] : keys) text += "  [" + k + "]=[" + v + "]\n";
  return text.empty() ? "  (no keys)\n" : text;
}

bool IsInteger(const std::string& text) {
  const std::string t = Trim(text);
  std::size_t i = (!t.empty() && t[0] == '-') ? 1 : 0;
  if (i == t.size()) return false;
  for (; i < t.size(); ++i)
    if (!std::isdigit(static_cast<unsigned char>(t[i]))) return false;
  return true;
}

// The window's watchers share the user's inotify instances with everything
// else the user runs (other test binaries, benchmarks); when none is left its
// lamps stay red and the table is never built. Said on failure, so that such
// a run is told apart from a fault of the window.
std::string InotifyUse() {
  int open_instances = 0;
  std::error_code ec;
  for (const auto& proc : fs::directory_iterator("/proc", ec)) {
    std::error_code fd_ec;
    for (const auto& fd : fs::directory_iterator(proc.path() / "fd", fd_ec)) {
      std::error_code link_ec;
      if (fs::read_symlink(fd.path(), link_ec).string() == "anon_inode:inotify") ++open_instances;
    }
  }
  return "inotify instances open: " + std::to_string(open_instances) + " (limit per user " +
         Trim(ReadBytes("/proc/sys/fs/inotify/max_user_instances")) + ")\n";
}

// Today as YYYY-MM-DD: the day the window starts on, as the tools take it and
// as the report is named.
std::string LocalToday() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buf[16];
  std::strftime(buf, sizeof buf, "%Y-%m-%d", &local);
  return buf;
}

class MonitorEndToEnd : public ::testing::Test {
 protected:
  // The world: tovane-sim's folders and Config.ini, and the window's working
  // directory.
  fs::path World() const { return scratch_.path() / "world"; }
  // A second working directory with a copy of the world's Config.ini, where
  // the headless tool writes its report without touching the window's.
  fs::path ToolDir() const { return scratch_.path() / "tool"; }
  fs::path Report() const { return World() / (today_ + ".QRNLog"); }

  RunResult Sim(std::vector<std::string> args) {
    args.insert(args.begin(), TOVANE_SIM_EXE);
    RunResult r = RunToEnd({.argv = args, .cwd = scratch_.path()}, kToolLimit);
    EXPECT_EQ(r.end.exit_status, 0) << "tovane-sim failed: " << r.err;
    return r;
  }

  // The simulator's own count of the day's printed copies.
  long long SimTotal() {
    const RunResult r = Sim({"total", World().string()});
    return std::stoll(r.out);
  }

  // The report the headless tool writes for the world as it is now.
  std::map<std::string, std::string> ToolReport() {
    const fs::path report = ToolDir() / (today_ + ".QRNLog");
    fs::remove(report);
    const RunResult r = RunToEnd(
        {.argv = {TOVANE_CLI_EXE, "report", "--dir", ToolDir().string(), "--date", today_}, .cwd = ToolDir()},
        kToolLimit);
    EXPECT_EQ(r.end.exit_status, 0) << "tovane report failed: " << r.err;
    return PrintedKeys(ParseIni(ReadBytes(report)));
  }

  // Lays out the world for today and gives the tool its copy of Config.ini.
  void MakeWorld() {
    Sim({"init", World().string(), "--date", today_, "--orders", "20", "--seed", "3"});
    fs::create_directory(ToolDir());
    fs::copy_file(World() / "Config.ini", ToolDir() / "Config.ini");
  }

  // The window, started in `dir` (the world unless said otherwise).
  std::unique_ptr<ChildProcess> StartMonitor(const fs::path& dir = {}) {
    return std::make_unique<ChildProcess>(ChildLaunch{.argv = {TOVANE_MONITOR_EXE},
                                                    .cwd = dir.empty() ? World() : dir,
                                                    .env = {"QT_QPA_PLATFORM=offscreen"},
                                                    .out_file = scratch_.path() / "monitor.out",
                                                    .err_file = MonitorErr()});
  }

  // Polls the window's report until its section "Printed" is `expected`;
  // if it does not come to that in time, says what it saw last.
  ::testing::AssertionResult ReportBecomes(const std::map<std::string, std::string>& expected) {
    std::map<std::string, std::string> seen;
    const bool agreed = PollUntil(Clock::now() + kReportLimit, [&] {
      seen = PrintedKeys(ParseIni(ReadBytes(Report())));
      return seen == expected;
    });
    if (agreed) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the window's report " << Report() << " did not come to\n"
                                         << Describe(expected) << "last seen:\n"
                                         << Describe(seen) << InotifyUse() << "window's stderr:\n"
                                         << ReadBytes(MonitorErr());
  }

  // Sends the signal and waits for the window to end by itself with status 0.
  ::testing::AssertionResult ClosesOn(ChildProcess& monitor, int signal_number) {
    monitor.Signal(signal_number);
    const std::optional<ChildEnd> end = monitor.WaitUntil(Clock::now() + kCloseLimit);
    if (!end) return ::testing::AssertionFailure() << "the window was still running after the limit";
    if (end->signal != 0 || end->exit_status != 0) {
      return ::testing::AssertionFailure() << "the window ended with status " << end->exit_status
                                           << ", signal " << end->signal << "; stderr:\n"
                                           << ReadBytes(MonitorErr());
    }
    return ::testing::AssertionSuccess();
  }

  fs::path MonitorErr() const { return scratch_.path() / "monitor.err"; }

  testing::TempDir scratch_;
  std::string today_ = LocalToday();
};

TEST_F(MonitorEndToEnd, ReportFollowsThePrinterAndClosingSavesEveryKey) {
  MakeWorld();
  const IniSeen config_before = ParseIni(ReadBytes(World() / "Config.ini"));
  ASSERT_FALSE(fs::exists(Report()));

  const long long total_at_start = SimTotal();
  ASSERT_GT(total_at_start, 0) << "the world should hold printed copies from the start";
  const std::map<std::string, std::string> tool_at_start = ToolReport();
  ASSERT_EQ(tool_at_start.at("Total"), " " + std::to_string(total_at_start) + " ")
      << "the headless tool and the simulator disagree before the window is involved";
  ASSERT_GE(tool_at_start.size(), 3u) << "the world should print more than one format";

  const std::unique_ptr<ChildProcess> monitor = StartMonitor();

  // After start: the watchers come up, the table is built and the report
  // shows the day's formats and total, as the tool computes them.
  ASSERT_TRUE(ReportBecomes(tool_at_start)) << "after start";
  ASSERT_FALSE(monitor->Poll().has_value()) << "the window ended on its own";

  // The printer goes on with the day; the window follows its folders.
  Sim({"run", World().string(), "--interval-ms", "200", "--steps", "6"});
  const long long total_after_run = SimTotal();
  ASSERT_GT(total_after_run, total_at_start) << "the simulator's steps should have printed copies";
  const std::map<std::string, std::string> tool_after_run = ToolReport();
  ASSERT_EQ(tool_after_run.at("Total"), " " + std::to_string(total_after_run) + " ");
  ASSERT_TRUE(ReportBecomes(tool_after_run)) << "after tovane-sim run";

  // Closed from outside: the window closes as if the operator had closed it.
  ASSERT_TRUE(ClosesOn(*monitor, SIGTERM));

  // The report written on closing still holds the day as the window last saw it.
  EXPECT_EQ(PrintedKeys(ParseIni(ReadBytes(Report()))), tool_after_run);

  // Config.ini now holds every key; what was loaded and not changed in the
  // window is written back as it was.
  const IniSeen config = ParseIni(ReadBytes(World() / "Config.ini"));
  struct Key {
    const char* section;
    const char* key;
    bool integer;
  };
  static constexpr Key kKeys[] = {
      {"Window", "Left", true},        {"Window", "Top", true},
      {"Window", "Width", true},       {"Window", "Height", true},
      {"Window", "Splitter", true},    {"Path", "Order", false},
      {"Path", "Storage", false},      {"Path", "MachineNetworkName", false},
      {"Path", "NetworkRoot", false},  {"ColWidth", "Col0", true},
      {"ColWidth", "Col1", true},      {"ColWidth", "Col2", true},
      {"ColWidth", "Col3", true},      {"ColWidth", "Col4", true},
      {"TotalColWidth", "Col0", true}, {"TotalColWidth", "Col1", true},
      {"TotalColWidth", "Col2", true},
  };
  for (const Key& k : kKeys) {
    SCOPED_TRACE(std::string(k.section) + "/" + k.key);
    const std::string* value = Find(config, k.section, k.key);
    ASSERT_NE(value, nullptr) << "missing in Config.ini:\n" << ReadBytes(World() / "Config.ini");
    if (k.integer) {
      EXPECT_TRUE(IsInteger(*value)) << "[" << *value << "]";
    }
    if (const std::string* before = Find(config_before, k.section, k.key)) {
      EXPECT_EQ(*value, *before);
    }
  }
  // The simulator leaves out the window's size; the window writes the size it has.
  EXPECT_EQ(Find(config_before, "Window", "Width"), nullptr);
  EXPECT_GT(std::stoi(*Find(config, "Window", "Width")), 0);
  EXPECT_GT(std::stoi(*Find(config, "Window", "Height")), 0);
}

// Ctrl-C in the terminal the window was started from, or closing that
// terminal, closes it the same way: the report and Config.ini are written on
// the way out.
TEST_F(MonitorEndToEnd, InterruptOrHangupClosesTheWindowNormally) {
  MakeWorld();
  const std::map<std::string, std::string> tool_at_start = ToolReport();
  for (const int signal_number : {SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal_number));
    fs::remove(World() / "Config.ini");
    fs::copy_file(ToolDir() / "Config.ini", World() / "Config.ini");
    fs::remove(Report());  // the last round's, which would pass for this window's
    const std::unique_ptr<ChildProcess> monitor = StartMonitor();
    ASSERT_TRUE(ReportBecomes(tool_at_start));
    fs::remove(Report());

    ASSERT_TRUE(ClosesOn(*monitor, signal_number));
    EXPECT_EQ(PrintedKeys(ParseIni(ReadBytes(Report()))), tool_at_start) << "no report written on closing";
    const IniSeen config = ParseIni(ReadBytes(World() / "Config.ini"));
    EXPECT_NE(Find(config, "Window", "Width"), nullptr) << "Config.ini not saved on closing";
  }
}

// The same day over a network share: the printer's folders reach the window
// through the latency file system (each request answered after a 1 ms round
// trip, attributes cached for a second, as a cifs mount does), while the
// simulator writes on the "server" side, where the window's inotify could
// never hear of it. The window must choose polling there and still follow
// the printer.
TEST_F(MonitorEndToEnd, ReportFollowsThePrinterOverANetworkShare) {
#ifndef TOVANE_HAVE_LATENCY_FS
  GTEST_SKIP() << "the latency file system was not built (libfuse3 missing at build time)";
#else
  MakeWorld();
  const fs::path mount = scratch_.path() / "share";
  std::unique_ptr<latency_fs::Share> share;
  try {
    share = latency_fs::Share::Mount(World().string(), mount.string());
  } catch (const latency_fs::Unavailable& e) {
    GTEST_SKIP() << "no FUSE here: " << e.what();
  }
  // The window's Config.ini names the folders through the share.
  std::string config = ReadBytes(World() / "Config.ini");
  for (size_t at = 0; (at = config.find(World().string(), at)) != std::string::npos;) {
    config.replace(at, World().string().size(), mount.string());
    at += mount.string().size();
  }
  ASSERT_NE(config.find("Storage=" + (mount / "storage").string()), std::string::npos) << config;
  {
    std::ofstream out(World() / "Config.ini", std::ios::binary | std::ios::trunc);
    out << config;
    ASSERT_TRUE(out.good());
  }

  const std::map<std::string, std::string> tool_at_start = ToolReport();
  {
    const std::unique_ptr<ChildProcess> monitor = StartMonitor(mount);
    ASSERT_TRUE(ReportBecomes(tool_at_start)) << "after start, over the share";

    Sim({"run", World().string(), "--interval-ms", "200", "--steps", "6"});
    const std::map<std::string, std::string> tool_after_run = ToolReport();
    ASSERT_NE(tool_after_run, tool_at_start) << "the simulator's steps should have printed copies";
    ASSERT_TRUE(ReportBecomes(tool_after_run)) << "after tovane-sim run, over the share";
    ASSERT_TRUE(ClosesOn(*monitor, SIGTERM));
  }
  EXPECT_GT(share->Requests()[latency_fs::Op::kReaddir], 0u) << "the window read nothing through the share";
  share.reset();
#endif
}

// The storage share drops under the window: its mount point shows through as
// an empty folder. The day's report must keep what it records, byte for byte,
// for as long as the share is away, and follow the printer again once it is
// back, including what was printed meanwhile.
TEST_F(MonitorEndToEnd, ReportSurvivesTheStorageShareDroppingUnderTheWindow) {
#ifndef TOVANE_HAVE_LATENCY_FS
  GTEST_SKIP() << "the latency file system was not built (libfuse3 missing at build time)";
#else
  MakeWorld();
  const fs::path mount = scratch_.path() / "storage-share";
  const auto mount_share = [&] { return latency_fs::Share::Mount((World() / "storage").string(), mount.string()); };
  std::unique_ptr<latency_fs::Share> share;
  try {
    share = mount_share();
  } catch (const latency_fs::Unavailable& e) {
    GTEST_SKIP() << "no FUSE here: " << e.what();
  }
  // Only the storage folder is the share, mounted right at the folder.
  std::string config = ReadBytes(World() / "Config.ini");
  const std::string storage_line = "Storage=" + (World() / "storage").string() + "/";
  const size_t at = config.find(storage_line);
  ASSERT_NE(at, std::string::npos) << config;
  config.replace(at, storage_line.size(), "Storage=" + mount.string() + "/");
  {
    std::ofstream out(World() / "Config.ini", std::ios::binary | std::ios::trunc);
    out << config;
    ASSERT_TRUE(out.good());
  }

  const std::map<std::string, std::string> tool_at_start = ToolReport();
  const std::unique_ptr<ChildProcess> monitor = StartMonitor();
  ASSERT_TRUE(ReportBecomes(tool_at_start)) << "after start, over the share";
  const std::string recorded = ReadBytes(Report());

  share.reset();  // unmounted: the empty mount point shows through
  // Long enough for several polling passes, rebuilds and report timer runs.
  std::this_thread::sleep_for(12s);
  EXPECT_EQ(ReadBytes(Report()), recorded) << "while the share was away";

  // The printer went on meanwhile, on the server's disk.
  Sim({"run", World().string(), "--interval-ms", "100", "--steps", "4"});
  const std::map<std::string, std::string> tool_after_run = ToolReport();
  ASSERT_NE(tool_after_run, tool_at_start) << "the simulator's steps should have printed copies";
  EXPECT_EQ(ReadBytes(Report()), recorded) << "while the share was away and the printer went on";

  share = mount_share();
  EXPECT_TRUE(ReportBecomes(tool_after_run)) << "after the share came back";
  ASSERT_TRUE(ClosesOn(*monitor, SIGTERM));
  EXPECT_EQ(PrintedKeys(ParseIni(ReadBytes(Report()))), tool_after_run) << "after closing";
  share.reset();
#endif
}

}  // namespace
}  // namespace tovane::test
