// table, group, split, unsplit and report, run in a shop with the orders of
// 5 March 2016 (and one of the day before, which must never show).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "cli_runner.h"
#include "cli_world.h"

namespace tovane::test {
namespace {

namespace fs = std::filesystem;

const std::string kDay = "20160305";
const std::string kDate = "2016-03-05";

// Order 1: 10x15 (3 copies ordered, 2 printed) and 13x18 (3, none printed).
// Order 2 with splitter "Evening": 10x15 (5 ordered, 5 printed), on M.
// Order 3: 10X15 (1 ordered, 1 printed) and A4 (2 ordered, 0 printed).
void BuildDay(const TestShop& shop) {
  shop.AddOrder(kDay, 1, 2, {{"10x15", 2}, {"13x18", 3}, {"10x15", 1}});
  shop.AddOrder(kDay, 2, 6, {{"10x15", 5}});
  shop.AddSplitter(kDay, 2, "Evening");
  shop.AddOrder(kDay, 3, 9, {{"10X15", 1}, {"A4", 2}});
  shop.AddOrder("20160304", 7, 2, {{"10x15", 1}});
  shop.WritePrintLog(
      kDay, {TestShop::LogRecord("1", "F", "10x15", "2"), TestShop::LogRecord("2", "\" \"", "10x15", "5"),
             TestShop::LogRecord("2", "X", "10x15", "9"),  // a later duplicate: never counts
             TestShop::LogRecord("3", "F", "10X15", "1"), TestShop::LogRecord("3", "F", "A4", "0"),
             TestShop::LogRecord("9", "F", "A4", "4")});
}

const std::vector<std::string> kDayTable = {
    "1\tF\t10x15\t2\t3",     // row 1
    " \t \t13x18\t \t3",     // row 2
    "*Evening\t \t \t \t ",  // row 3
    "2\tF\t10x15\t5\t5",     // row 4: media carried from the line before
    "3\tF\t10X15\t1\t1",     // row 5
    " \t \tA4\t0\t2",        // row 6
    " \t \t \t \t ",         // row 7, the empty last row
    "TOTAL\t 8 ",
};

CliRun RunOnDay(const TestShop& shop, std::vector<std::string> args) {
  args.push_back("--date");
  args.push_back(kDate);
  return RunTovaneCli(args, shop.work_dir());
}

TEST(CliTableTest, PrintsTheDaysTableCellsAsStored) {
  TestShop shop;
  BuildDay(shop);
  const CliRun run = RunOnDay(shop, {"table"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(Lines(run.out), kDayTable);
}

TEST(CliTableTest, ADayWithoutOrdersIsTheEmptyTable) {
  TestShop shop;
  const CliRun run = RunOnDay(shop, {"table"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, " \t \t \t \t \nTOTAL\t 0 \n");
}

TEST(CliTableTest, AFailedBuildPrintsNothingAndNamesTheCause) {
  const struct {
    const char* name;
    void (*spoil)(const TestShop&);
    std::string names;  // a piece of the one line on standard error
  } cases[] = {
      {"print log line with five fields", [](const TestShop& s) { s.WritePrintLog(kDay, {"a,b,c,d,e"}); },
       "20160305.csv"},
      {"empty line among the records",
       [](const TestShop& s) {
         s.WritePrintLog(kDay, {TestShop::LogRecord("1", "F", "10x15", "2"), ""});
       },
       "20160305.csv"},
      {".ord file missing",
       [](const TestShop& s) { fs::remove(s.OrderFolder(kDay, 2) + "/01201603050002.ord"); },
       "01201603050002.ord"},
      {".ord file short",
       [](const TestShop& s) { s.WriteFile(s.OrderFolder(kDay, 3) + "/01201603050003.ord", "short"); },
       "01201603050003.ord"},
      {"folder without a sort number",
       [](const TestShop& s) { fs::create_directories(s.OrderFolder(kDay, 0)); }, "01201603050000"},
      {"folder ending in letters",
       [](const TestShop& s) { fs::create_directories(s.storage_dir() + "/0120160305abcd"); },
       "0120160305abcd"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestShop shop;
    BuildDay(shop);
    c.spoil(shop);
    for (const char* command : {"table", "report"}) {
      SCOPED_TRACE(command);
      const CliRun run = RunOnDay(shop, {command});
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.out, "");
      ASSERT_EQ(Lines(run.err).size(), 1u) << run.err;
      EXPECT_NE(run.err.find(c.names), std::string::npos) << run.err;
    }
    EXPECT_FALSE(fs::exists(shop.work_dir() + "/2016-03-05.QRNLog"));
  }
}

TEST(CliGroupTest, SelectionLabelsButtonsAndGroupTotals) {
  TestShop shop;
  BuildDay(shop);
  const struct {
    std::vector<std::string> rows;
    std::vector<std::string> lines;
  } cases[] = {
      {{"--row", "1"},
       {"sort\t s1 ", "count\t 2/3 ", "split\tenabled", "del\tdisabled", "group\t", "totals\t10x15\t2\t3",
        "totals\t13x18\t \t3"}},
      {{"--row", "2", "--to", "1"},
       {"sort\t s1 ", "count\t 2/6 ", "split\tenabled", "del\tdisabled", "group\t", "totals\t10x15\t2\t3",
        "totals\t13x18\t \t3"}},
      {{"--row", "3"},
       {"sort\t s2 ", "count\t 0/0 ", "split\tenabled", "del\tenabled", "group\tEvening",
        "totals\t10x15\t6\t6", "totals\tA4\t0\t2"}},
      {{"--row", "6", "--to", "1"},
       {"sort\t s3 ", "count\t 8/14 ", "split\tenabled", "del\tdisabled", "group\tEvening",
        "totals\t10x15\t6\t6", "totals\tA4\t0\t2"}},
      {{"--row", "7"},
       {"sort\t s3 ", "count\t 0/0 ", "split\tenabled", "del\tdisabled", "group\tEvening",
        "totals\t10x15\t6\t6", "totals\tA4\t0\t2"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rows[1]);
    std::vector<std::string> args{"group"};
    args.insert(args.end(), c.rows.begin(), c.rows.end());
    const CliRun run = RunOnDay(shop, args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Lines(run.out), c.lines);
  }
}

TEST(CliGroupTest, AnEmptyDayHasNoSortAndOneEmptyTotalsRow) {
  TestShop shop;
  const CliRun run = RunOnDay(shop, {"group", "--row", "1"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Lines(run.out), (std::vector<std::string>{"sort\t s ", "count\t 0/0 ", "split\tdisabled",
                                                      "del\tdisabled", "group\t", "totals\t\t\t"}));
}

TEST(CliGroupTest, RowsOutsideTheTableAreErrorsOfUse) {
  TestShop shop;
  BuildDay(shop);
  for (const std::vector<std::string>& args : {std::vector<std::string>{"group", "--row", "0"},
                                               {"group", "--row", "8"},
                                               {"group", "--row", "-1"},
                                               {"group", "--row", "1", "--to", "8"},
                                               {"split", "--row", "8"},
                                               {"unsplit", "--row", "0"}}) {
    SCOPED_TRACE(args[0] + " " + args[2] + (args.size() > 3 ? " to " + args[4] : ""));
    const CliRun run = RunOnDay(shop, args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(Lines(run.err).size(), 1u) << run.err;
  }
}

TEST(CliSplitTest, SplitWritesTheSplitterOfTheCurrentOrder) {
  const struct {
    std::vector<std::string> args;
    int order;         // whose Break.txt is written
    const char* name;  // the name it then holds
  } cases[] = {
      {{"split", "--row", "1", "--name", "Morning"}, 1, "Morning"},
      {{"split", "--row", "2"}, 1, "Untitled"},                // continuation row: its order
      {{"split", "--row", "3", "--name", "Late"}, 2, "Late"},  // splitter row: a rename
      {{"split", "--row", "4", "--name", "Late"}, 2, "Late"},  // order row carrying one: a rename
      {{"split", "--row", "7", "--name", "Last"}, 3, "Last"},  // empty last row: the last order
      {{"split", "--row", "6", "--name", ""}, 3, ""},          // an empty name
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[2]);
    TestShop shop;
    BuildDay(shop);
    const CliRun run = RunOnDay(shop, c.args);
    const std::string path = shop.OrderFolder(kDay, c.order) + "/Break.txt";
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, path + "\n");
    EXPECT_NE(shop.ReadFile(path).find(std::string("Name=") + c.name + "\r\n"), std::string::npos)
        << shop.ReadFile(path);
    // The rebuilt table shows it above its order.
    const std::vector<std::string> table = Lines(RunOnDay(shop, {"table"}).out);
    const std::string order_row = std::to_string(c.order) + "\t";
    const auto at = std::find_if(table.begin(), table.end(),
                                 [&](const std::string& l) { return l.starts_with(order_row); });
    ASSERT_NE(at, table.begin());
    EXPECT_EQ(*(at - 1), std::string("*") + c.name + "\t \t \t \t ");
  }
}

TEST(CliSplitTest, UnsplitDeletesOnlyFromASplitterRow) {
  TestShop shop;
  BuildDay(shop);
  const std::string path = shop.OrderFolder(kDay, 2) + "/Break.txt";

  for (const char* row : {"1", "2", "4", "7"}) {
    SCOPED_TRACE(row);
    const CliRun run = RunOnDay(shop, {"unsplit", "--row", row});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(fs::exists(path));
  }
  const CliRun run = RunOnDay(shop, {"unsplit", "--row", "3"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, path + "\n");
  EXPECT_FALSE(fs::exists(path));
  EXPECT_EQ(Lines(RunOnDay(shop, {"table"}).out).at(2), "2\tF\t10x15\t5\t5");
}

TEST(CliSplitTest, SplitOnAnEmptyDayDoesNothing) {
  TestShop shop;
  const CliRun run = RunOnDay(shop, {"split", "--row", "1"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
}

TEST(CliSplitTest, AnUnwritableSplitterFileFails) {
  TestShop shop;
  BuildDay(shop);
  // A folder where the file should go: the build ignores it (only a file is
  // a splitter), the write cannot replace it.
  fs::create_directories(shop.OrderFolder(kDay, 1) + "/Break.txt");
  const CliRun run = RunOnDay(shop, {"split", "--row", "1", "--name", "X"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  ASSERT_EQ(Lines(run.err).size(), 1u) << run.err;
  EXPECT_NE(run.err.find("Break.txt"), std::string::npos) << run.err;
}

TEST(CliReportTest, WritesTheDaysReportInTheWorkingDirectory) {
  TestShop shop;
  BuildDay(shop);
  const std::string path = shop.work_dir() + "/2016-03-05.QRNLog";
  // Run from elsewhere: --dir names the working directory.
  const CliRun run = RunTovaneCli({"report", "--date", kDate, "--dir", shop.work_dir()}, shop.root());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, path + "\n");
  // 10x15 and 10X15 merge under the first spelling; 13x18's only printed cell
  // is a blank and stays one.
  const std::vector<std::string> lines = Lines(shop.ReadFile(path));
  std::vector<std::string> keys;
  for (const std::string& line : lines) keys.push_back(line.substr(0, line.find_last_not_of("\r") + 1));
  EXPECT_EQ(keys, (std::vector<std::string>{"[Printed]", "10x15=8", "13x18= ", "A4=0", "Total= 8 "}));
}

TEST(CliReportTest, AnUnwritableReportFails) {
  TestShop shop;
  BuildDay(shop);
  fs::create_directories(shop.work_dir() + "/2016-03-05.QRNLog");
  const CliRun run = RunOnDay(shop, {"report"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  ASSERT_EQ(Lines(run.err).size(), 1u) << run.err;
  EXPECT_NE(run.err.find("2016-03-05.QRNLog"), std::string::npos) << run.err;
}

// A format name is bytes from a .ppc file: a line break or TAB in it must not
// forge rows or columns.
TEST(CliTableTest, ControlCharactersInCellsAreEscaped) {
  TestShop shop;
  // 0x81 is undefined in Windows-1252 and reads as the C1 control U+0081.
  shop.AddOrder(kDay, 1, 2, {{"10x15\t9\t9\n2\tF\tA4\\x\x01\x7F\x81|\r", 1}});
  const CliRun run = RunOnDay(shop, {"table"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Lines(run.out), (std::vector<std::string>{
                                "1\tF\t10x15\\t9\\t9\\n2\\tF\\tA4\\\\x\\x01\\x7F\\u0081|\\r\t \t1",
                                " \t \t \t \t ",
                                "TOTAL\t 0 ",
                            }));
}

// Folders and files that exist but cannot be read fail the build: the table
// of a day is never built from what happened to be readable. The tool runs
// as an unprivileged user (a user namespace), for whom permissions count.
TEST(CliTableTest, UnreadableFoldersFailTheBuild) {
  const std::vector<std::string> as_user = {"/usr/bin/unshare", "--user"};
  std::string why;
  if (!WrapperWorks(as_user, &why)) GTEST_SKIP() << why;
  const struct {
    const char* name;
    std::string (*spoil)(const TestShop&);  // returns the path the error must name
    const char* reason;
  } cases[] = {
      {"storage folder unreadable",
       [](const TestShop& s) {
         fs::permissions(s.storage_dir(), fs::perms::none);
         return s.storage_dir();
       },
       "Permission denied"},
      {"an order folder unreadable",
       [](const TestShop& s) {
         fs::permissions(s.OrderFolder(kDay, 2), fs::perms::none);
         return s.OrderFolder(kDay, 2);
       },
       "Permission denied"},
      {"print log folder unsearchable",
       [](const TestShop& s) {
         fs::permissions(s.order_dir(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
         return s.order_dir() + "/20160305.csv";
       },
       "Permission denied"},
      {"print log folder searchable, not listable, the log in another spelling",
       [](const TestShop& s) {
         fs::rename(s.order_dir() + "/20160305.csv", s.order_dir() + "/20160305.CSV");
         fs::permissions(s.order_dir(), fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec);
         return s.order_dir() + "/20160305.csv";
       },
       "Permission denied"},
      {"print log a symbolic link loop",
       [](const TestShop& s) {
         fs::remove(s.order_dir() + "/20160305.csv");
         fs::create_symlink(s.order_dir() + "/20160305.csv", s.order_dir() + "/20160305.csv");
         return s.order_dir() + "/20160305.csv";
       },
       "symbolic links"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestShop shop;
    BuildDay(shop);
    const std::string report = shop.work_dir() + "/2016-03-05.QRNLog";
    shop.WriteFile(report, "[Printed]\r\n10x15=30\r\nTotal= 30 \r\n");
    const std::string names = c.spoil(shop);
    for (const char* command : {"table", "report"}) {
      SCOPED_TRACE(command);
      const CliRun run = RunTovaneCli({command, "--date", kDate}, shop.work_dir(), {"LC_ALL=C"}, as_user);
      EXPECT_EQ(run.status, 1) << run.out;
      EXPECT_EQ(run.out, "");
      ASSERT_EQ(Lines(run.err).size(), 1u) << run.err;
      EXPECT_NE(run.err.find(names), std::string::npos) << run.err;
      EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
    }
    EXPECT_EQ(shop.ReadFile(report), "[Printed]\r\n10x15=30\r\nTotal= 30 \r\n");
    fs::permissions(shop.storage_dir(), fs::perms::owner_all, fs::perm_options::add);
    fs::permissions(shop.OrderFolder(kDay, 2), fs::perms::owner_all, fs::perm_options::add);
    fs::permissions(shop.order_dir(), fs::perms::owner_all, fs::perm_options::add);
  }
}

// A share not mounted when a cron job runs: the day's report keeps what it
// holds instead of being rewritten with a total of 0.
TEST(CliReportTest, NoStorageFolderWritesNoReport) {
  TestShop shop;
  BuildDay(shop);
  const std::string report = shop.work_dir() + "/2016-03-05.QRNLog";
  shop.WriteFile(report, "[Printed]\r\n10x15=30\r\nTotal= 30 \r\n");
  fs::remove_all(shop.storage_dir());
  const CliRun run = RunOnDay(shop, {"report"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  ASSERT_EQ(Lines(run.err).size(), 1u) << run.err;
  EXPECT_NE(run.err.find(shop.storage_dir() + "/ does not exist"), std::string::npos) << run.err;
  EXPECT_EQ(shop.ReadFile(report), "[Printed]\r\n10x15=30\r\nTotal= 30 \r\n");
  // The table of such a day is the empty table, as the window shows it.
  EXPECT_EQ(RunOnDay(shop, {"table"}).status, 0);
}

// A past day whose order folders were purged builds a table without orders;
// the report written when the day was live keeps its figures, and check says
// why no report would be written.
TEST(CliReportTest, APurgedDayKeepsItsReport) {
  TestShop shop;
  BuildDay(shop);
  const std::string report = shop.work_dir() + "/2016-03-05.QRNLog";
  shop.WriteFile(report, "[Printed]\r\n10x15=30\r\nTotal= 30 \r\n");
  for (int sort = 1; sort <= 3; ++sort) fs::remove_all(shop.OrderFolder(kDay, sort));
  EXPECT_EQ(RunOnDay(shop, {"table"}).status, 0) << "the day itself builds, without orders";
  const CliRun run = RunOnDay(shop, {"report"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  ASSERT_EQ(Lines(run.err).size(), 1u) << run.err;
  EXPECT_NE(run.err.find("the table holds no orders while the day's report " + report + " records 30 printed copies"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("no report written"), std::string::npos) << run.err;
  EXPECT_EQ(shop.ReadFile(report), "[Printed]\r\n10x15=30\r\nTotal= 30 \r\n");
  const CliRun check = RunOnDay(shop, {"check"});
  EXPECT_NE(check.out.find("PROBLEM: the table holds no orders while the day's report " + report), std::string::npos)
      << check.out;

  // Nor may a report of 0 (the fault that wrote `Total= 0` over purged days)
  // while the day's print log records prints; the history takes the log's.
  shop.WriteFile(report, "[Printed]\r\nTotal= 0 \r\n");
  const CliRun by_log = RunOnDay(shop, {"report"});
  EXPECT_EQ(by_log.status, 1);
  EXPECT_NE(by_log.err.find("the table holds no orders while the day's print log records 12 printed copies"),
            std::string::npos)
      << by_log.err;
  EXPECT_EQ(shop.ReadFile(report), "[Printed]\r\nTotal= 0 \r\n");
  const CliRun history = RunOnDay(shop, {"history", "--from", kDate, "--to", kDate});
  EXPECT_EQ(history.status, 0) << history.err;
  // By the table's rule: the first record of an order and format (order 9's
  // A4 included: no folder tells it apart now), 10X15 under 10x15; order
  // 2's second 10x15 record is a reprint.
  EXPECT_EQ(Lines(history.out),
            (std::vector<std::string>{"2016-03-05\t10x15\t8\t-\t9\tlog", "2016-03-05\tA4\t4\t-\t0\tlog",
                                      "2016-03-05\tTotal\t12\t-\t9\tlog"}));

  // A day whose log records no prints either may take the empty day.
  fs::remove(shop.order_dir() + "/" + kDay + ".csv");
  EXPECT_EQ(RunOnDay(shop, {"report"}).status, 0);
}

// The print log's folder gone (moved away, a file in its place, a link loop):
// no order would show a printed copy, so `table` fails, `report` keeps the
// day's report and exits non-zero, `history` fails the day; with the folder
// back everything reads as before.
TEST(CliReportTest, APrintLogFolderThatIsGoneFailsTableReportAndHistory) {
  struct Case {
    const char* name;
    void (*spoil)(const std::string& folder);
    const char* reason;
  } cases[] = {
      {"moved away", [](const std::string&) {}, "does not exist"},
      {"a file in its place", [](const std::string& f) { std::ofstream(f) << "x"; }, "is a file"},
      {"a link loop", [](const std::string& f) { fs::create_directory_symlink(fs::path(f).filename(), f); },
       "print log"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestShop shop;
    BuildDay(shop);
    const std::string report = shop.work_dir() + "/2016-03-05.QRNLog";
    shop.WriteFile(report, "[Printed]\r\n10x15=8\r\nTotal= 8 \r\n");
    const std::string away = shop.order_dir() + ".away";
    fs::rename(shop.order_dir(), away);
    c.spoil(shop.order_dir());
    const CliRun rep = RunOnDay(shop, {"report"});
    EXPECT_EQ(rep.status, 1);
    EXPECT_EQ(rep.out, "");
    EXPECT_NE(rep.err.find(c.reason), std::string::npos) << rep.err;
    EXPECT_NE(rep.err.find("no report written"), std::string::npos) << rep.err;
    EXPECT_EQ(shop.ReadFile(report), "[Printed]\r\n10x15=8\r\nTotal= 8 \r\n");
    const CliRun table = RunOnDay(shop, {"table"});
    EXPECT_EQ(table.status, 1);
    EXPECT_NE(table.err.find("print log"), std::string::npos) << table.err;
    const CliRun history = RunOnDay(shop, {"history", "--from", "2016-03-04", "--to", kDate});
    EXPECT_EQ(history.status, 1);
    EXPECT_EQ(history.out, "");
    EXPECT_NE(history.err.find("print log folder"), std::string::npos) << history.err;

    fs::remove(shop.order_dir());
    fs::rename(away, shop.order_dir());
    EXPECT_EQ(Lines(RunOnDay(shop, {"table"}).out), kDayTable);
    EXPECT_EQ(RunOnDay(shop, {"report"}).status, 0);
  }
}

// Emptied: the log folder is there but the day's log is gone while its
// report records prints. Every order reads as printing nothing; the report
// keeps its figures and the history takes them.
TEST(CliReportTest, ADayWhoseLogIsGoneKeepsItsReport) {
  TestShop shop;
  BuildDay(shop);
  const std::string report = shop.work_dir() + "/2016-03-05.QRNLog";
  ASSERT_EQ(RunOnDay(shop, {"report"}).status, 0);
  fs::remove(shop.order_dir() + "/" + kDay + ".csv");
  const CliRun run = RunOnDay(shop, {"report"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("the day has no print log while its report"), std::string::npos) << run.err;
  EXPECT_EQ(Lines(shop.ReadFile(report)).back(), "Total= 8 \r");
  const CliRun history = RunOnDay(shop, {"history", "--from", kDate, "--to", kDate});
  EXPECT_EQ(history.status, 0) << history.err;
  EXPECT_EQ(Lines(history.out).back(), "2016-03-05\tTotal\t8\t-\t0\treport");
}

TEST(CliSplitTest, UnsplitThatCannotDeleteFailsWithTheReason) {
  const std::vector<std::string> as_user = {"/usr/bin/unshare", "--user"};
  std::string why;
  if (!WrapperWorks(as_user, &why)) GTEST_SKIP() << why;
  TestShop shop;
  BuildDay(shop);
  const std::string folder = shop.OrderFolder(kDay, 2);
  fs::permissions(folder, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  const CliRun run = RunTovaneCli({"unsplit", "--row", "3", "--date", kDate}, shop.work_dir(), {"LC_ALL=C"}, as_user);
  fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  ASSERT_EQ(Lines(run.err).size(), 1u) << run.err;
  EXPECT_NE(run.err.find(folder + "/Break.txt: Permission denied"), std::string::npos) << run.err;
  EXPECT_TRUE(fs::exists(folder + "/Break.txt"));
}

}  // namespace
}  // namespace tovane::test
