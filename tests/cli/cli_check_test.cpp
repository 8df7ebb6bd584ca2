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
  const CliRun run = RunTovaneCli({"check", "--date", "2016-03-05"}, shop.work_dir());
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_TRUE(Says(run, "All is well.")) << run.out;
  EXPECT_TRUE(Says(run, "Day: 20160305"));
  EXPECT_TRUE(Says(run, shop.root() + "/net/LAB/QDWatch/RDStatus.sts")) << run.out;
  EXPECT_TRUE(Says(run, "RDStatus.sts: readable, 5 lines (channel 3)")) << run.out;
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
    c.spoil(shop);
    const CliRun run = RunTovaneCli({"check"}, shop.work_dir());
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
