#include <gtest/gtest.h>

#include <filesystem>

#include "cli_runner.h"
#include "cli_world.h"

namespace tovane::test {
namespace {

bool Says(const CliRun& run, const std::string& text) { return run.out.find(text) != std::string::npos; }

TEST(CliCheckTest, AHealthyShopIsWell) {
  TestShop shop;
  shop.WriteHealthyStatus();
  shop.AddOrder("20160305", 1, 2, {{"10x15", 2}});
  shop.AddOrder("20160305", 2, 2, {{"A4", 1}});
  shop.WritePrintLog("20160305", {TestShop::LogRecord("1", "F", "10x15", "2"), "a,b,c,d,e,f,g"});
  const CliRun run = RunTovaneCli({"check", "--date", "2016-03-05"}, shop.work_dir());
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_TRUE(Says(run, "All is well.")) << run.out;
  EXPECT_TRUE(Says(run, "Day: 20160305"));
  EXPECT_TRUE(Says(run, shop.root() + "/net/LAB/QDWatch/RDStatus.sts")) << run.out;
  EXPECT_TRUE(Says(run, "RDStatus.sts: readable, 5 lines (channel 3)")) << run.out;
  EXPECT_TRUE(Says(run, "storage  " + shop.storage_dir() + "/: exists, watcher backend inotify")) << run.out;
  EXPECT_TRUE(Says(run, "4 lines, 1 records")) << run.out;
  EXPECT_TRUE(Says(run, "1 line(s) of fewer than 16 fields left out, the first is line 3")) << run.out;
  EXPECT_TRUE(Says(run, "2 folder(s) " + shop.storage_dir() + "/0120160305*")) << run.out;
  EXPECT_TRUE(Says(run, "the table builds: 2 order and splitter row(s), total 2 ")) << run.out;
  // The test's Config.ini names only the paths; the rest is missing, which
  // is no problem (the window writes them at exit).
  EXPECT_TRUE(Says(run, "missing (defaults used): Window.Left")) << run.out;
}

TEST(CliCheckTest, EachProblemIsNamedAndFailsTheCheck) {
  const struct {
    const char* name;
    void (*spoil)(const TestShop&);
    const char* says;
  } cases[] = {
      {"storage folder missing", [](const TestShop& s) { std::filesystem::remove_all(s.storage_dir()); },
       "storage folder "},
      {"order folder missing", [](const TestShop& s) { std::filesystem::remove_all(s.order_dir()); },
       "orders folder "},
      {"status share missing", [](const TestShop& s) { std::filesystem::remove_all(s.root() + "/net"); },
       "state folder "},
      {"status file missing",
       [](const TestShop& s) { std::filesystem::remove(s.StatusPath(StatusFile::kPCh)); },
       "p-ch.usr unreadable"},
      {"print log malformed", [](const TestShop& s) { s.WritePrintLog("20160305", {"a,b,c"}); },
       "the print log is malformed (lines count from 0): "},
      {"folder of the day without a sort number",
       [](const TestShop& s) { std::filesystem::create_directories(s.OrderFolder("20160305", 0)); },
       "the table cannot be built (the window keeps its old table): a folder of the day"},
      {".ord missing",
       [](const TestShop& s) { std::filesystem::create_directories(s.OrderFolder("20160305", 4)); },
       "the table cannot be built (the window keeps its old table): the order file is missing"},
      {"width not a number",
       [](const TestShop& s) {
         s.WriteFile(s.work_dir() + "/Config.ini",
                     s.ReadFile(s.work_dir() + "/Config.ini") + "[ColWidth]\r\nCol2=wide\r\n");
       },
       "ColWidth.Col2 is not a number: 'wide'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestShop shop;
    shop.WriteHealthyStatus();
    shop.AddOrder("20160305", 1, 2, {{"10x15", 2}});
    c.spoil(shop);
    const CliRun run = RunTovaneCli({"check", "--date", "2016-03-05"}, shop.work_dir());
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_TRUE(Says(run, std::string("PROBLEM: ") + c.says)) << run.out;
    EXPECT_FALSE(Says(run, "All is well."));
  }
}

TEST(CliCheckTest, NoConfigMeansDefaults) {
  TestShop shop;
  std::filesystem::remove(shop.work_dir() + "/Config.ini");
  const CliRun run = RunTovaneCli({"check"}, shop.work_dir());
  EXPECT_TRUE(Says(run, "not found: every setting takes its default")) << run.out;
  EXPECT_TRUE(Says(run, "MachineNetworkName  MINILAB-PC")) << run.out;
  EXPECT_TRUE(Says(run, "D:\\Storage\\")) << run.out;
}

}  // namespace
}  // namespace tovane::test
