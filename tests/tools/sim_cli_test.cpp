// tovane-sim's command line: bad arguments and file problems each give one
// clear line on standard error and their own exit code.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "sim_support.h"

namespace tovane::test {
namespace {

void ExpectOneErrorLine(const SimResult& r) {
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  EXPECT_EQ(r.err.rfind("tovane-sim: ", 0), 0u) << r.err;
  EXPECT_EQ(r.out, "");
}

TEST(SimCli, BadArgumentsExitTwoWithOneLine) {
  TempFolder tmp;
  const std::string dir = (tmp.path() / "world").string();
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"paint", dir},
      {"init"},
      {"init", dir, "--date", "2023-02-29"},
      {"init", dir, "--date", "15.05.2024"},
      {"init", dir, "--date", "2024-5-15"},
      {"init", dir, "--orders", "many"},
      {"init", dir, "--orders", "-1"},
      {"init", dir, "--orders", "1001"},
      {"init", dir, "--seed"},
      {"init", dir, "--seed", "12x"},
      {"init", dir, "--host", "bad\\name"},
      {"init", dir, "--colour", "red"},
      {"init", dir, dir + "2"},
      {"init", dir, "--orders", "3", "--orders", "4"},
      {"init", dir, "--force=yes"},
      {"run", dir, "--steps", "ten"},
      {"run", dir, "--interval-ms", "-5"},
      {"run", dir, "--orders", "3"},
      {"run"},
      {"total"},
      {"stop"},
      {"stop", dir, "--steps", "1"},
      // Linux reaches the controller's folders through NetworkRoot already.
      {"init", dir, "--no-share"},
  };
  for (const auto& args : cases) {
    std::string shown;
    for (const std::string& a : args) shown += " " + a;
    SCOPED_TRACE("tovane-sim" + shown);
    const SimResult r = RunSim(args);
    EXPECT_EQ(r.exit_code, 2);
    ExpectOneErrorLine(r);
    EXPECT_FALSE(fs::exists(dir)) << "nothing is written after a usage error";
  }
}

TEST(SimCli, FileProblemsExitOneWithOneLine) {
  struct Case {
    const char* name;
    std::function<std::vector<std::string>(const fs::path&)> setup;  // returns the arguments
  };
  const std::vector<Case> cases = {
      {"world folder below a plain file",
       [](const fs::path& t) {
         std::ofstream(t / "plain") << "x";
         return std::vector<std::string>{"init", (t / "plain" / "world").string()};
       }},
      {"world folder is a plain file",
       [](const fs::path& t) {
         std::ofstream(t / "plain") << "x";
         return std::vector<std::string>{"init", (t / "plain").string()};
       }},
      {"folder with other things in it",
       [](const fs::path& t) {
         std::ofstream(t / "notes.txt") << "keep me";
         return std::vector<std::string>{"init", t.string(), "--force"};
       }},
      {"run without a world", [](const fs::path& t) { return std::vector<std::string>{"run", t.string()}; }},
      {"total of a missing folder",
       [](const fs::path& t) { return std::vector<std::string>{"total", (t / "missing").string()}; }},
      {"damaged state",
       [](const fs::path& t) {
         std::ofstream(t / "sim-state.ini") << "[Day]\nDate=2024\n";
         return std::vector<std::string>{"run", t.string(), "--steps", "1"};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder tmp;
    const SimResult r = RunSim(c.setup(tmp.path()));
    EXPECT_EQ(r.exit_code, 1);
    ExpectOneErrorLine(r);
  }
  TempFolder tmp;
  std::ofstream(tmp.path() / "notes.txt") << "keep me";
  RunSim({"init", tmp.path().string(), "--force"});
  EXPECT_EQ(ReadBytes(tmp.path() / "notes.txt"), "keep me") << "a folder that is no world is never cleared";
}

TEST(SimCli, UnwritableWorldStopsTheRunWithOneLine) {
  TempFolder tmp;
  const fs::path dir = tmp.path() / "world";
  ASSERT_EQ(RunSim({"init", dir.string(), "--date", "2024-05-15", "--orders", "2"}).exit_code, 0);
  // The storage root and the log folder vanish under the simulator, as when a
  // share drops away; permissions would not do here, tests may run as root.
  fs::remove_all(dir / "order");
  fs::remove_all(dir / "storage");
  std::ofstream(dir / "order") << "not a folder";
  std::ofstream(dir / "storage") << "not a folder";
  const SimResult r = RunSim({"run", dir.string(), "--interval-ms", "0", "--steps", "3"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

TEST(SimCli, OneRunPerWorld) {
  TempFolder tmp;
  const fs::path dir = tmp.path() / "world";
  ASSERT_EQ(RunSim({"init", dir.string(), "--date", "2024-05-15", "--orders", "2"}).exit_code, 0);
  const int fd = ::open((dir / ".sim-tmp" / "run.lock").c_str(), O_RDWR | O_CREAT, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);
  const SimResult r = RunSim({"run", dir.string(), "--steps", "1"});
  ::close(fd);
  EXPECT_EQ(r.exit_code, 1);
  ExpectOneErrorLine(r);
  EXPECT_NE(r.err.find("already running"), std::string::npos) << r.err;
}

// A second demo started while the first one's simulator still prints (what
// demo.cmd and scripts/demo do: init --force on the same world) is refused
// before anything is removed: the running simulator and the monitor on it
// keep their world, byte for byte.
TEST(SimCli, InitForceRefusesWhileASimulatorRunsOnTheWorld) {
  TempFolder tmp;
  const fs::path dir = tmp.path() / "world";
  ASSERT_EQ(RunSim({"init", dir.string(), "--date", "2024-05-15", "--orders", "3"}).exit_code, 0);
  const fs::path out_file = tmp.path() / "out", err_file = tmp.path() / "err";
  // One step at once, then a long pause: the world stays still while the
  // second init tries.
  const auto sim = StartSim({"run", dir.string(), "--interval-ms", "600000"}, out_file, err_file);
  for (int i = 0; i < 500 && Lines(ReadBytes(out_file)).empty(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_FALSE(Lines(ReadBytes(out_file)).empty()) << ReadBytes(err_file);
  const auto before = AllFiles(dir);

  const SimResult again = RunSim({"init", dir.string(), "--date", "2024-05-16", "--orders", "2", "--force"});
  EXPECT_EQ(again.exit_code, 1);
  ExpectOneErrorLine(again);
  EXPECT_NE(again.err.find("a simulator is running"), std::string::npos) << again.err;
  EXPECT_EQ(AllFiles(dir), before);

  EXPECT_EQ(RunSim({"stop", dir.string()}).exit_code, 0);
  EXPECT_EQ(WaitSim(*sim), 0) << ReadBytes(err_file);
  // With the simulator stopped, the same init replaces the world.
  const SimResult after = RunSim({"init", dir.string(), "--date", "2024-05-16", "--orders", "2", "--force"});
  EXPECT_EQ(after.exit_code, 0) << after.err;
}

TEST(SimCli, HelpNamesEveryCommand) {
  const SimResult r = RunSim({"--help"});
  EXPECT_EQ(r.exit_code, 0);
  for (const char* word : {"init DIR", "run DIR", "stop DIR", "total DIR", "pause DIR", "resume DIR", "--date", "--orders",
                           "--seed", "--interval-ms", "--steps", "--pause-after"})
    EXPECT_NE(r.out.find(word), std::string::npos) << word;
}

TEST(SimCli, VersionIsTheProjectVersion) {
  const SimResult r = RunSim({"--version"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "tovane-sim " TOVANE_VERSION "\n");
}

}  // namespace
}  // namespace tovane::test
