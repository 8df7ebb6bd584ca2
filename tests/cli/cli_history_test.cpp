// tovane history: a simulated week against `table` and the simulator's own
// counts, the TSV and CSV rows, the report standing in for purged folders, a
// day that cannot be read, the chart file, and the usage errors.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "cli_runner.h"
#include "support/child_process.h"
#include "cli_world.h"

namespace tovane::test {
namespace {

namespace fs = std::filesystem;

// What a shell command printed on standard output, and its exit status.
std::string Capture(const std::string& command, int* status) {
  // Only standard output comes back. A command whose error text matters has to add 2>&1 itself, as
  // the SVG parser call does.
  const testing::RunResult run = testing::RunToEnd({.argv = {"/bin/sh", "-c", command}, .env = {}});
  *status = run.end.exit_status;
  return run.out;
}


// Five days laid out by the simulator: each day's history total is the total
// `table` prints for it and the copies the simulator says it printed.
TEST(CliHistoryTest, ASimulatedWeekIsWhatTableAndTheSimulatorCount) {
  // The process id keeps test processes running side by side out of each other's folder, and the
  // removal below clears what an earlier process with the same id may have left.
  const fs::path world = fs::temp_directory_path() / ("tovane-history-sim-" + std::to_string(::getpid()));
  fs::remove_all(world);
  int status = 0;
  const std::string init = Capture(std::string(TOVANE_SIM_EXE) + " init " + world.string() +
                                       " --date 2016-03-05 --days 5 --orders 30 --seed 7",
                                   &status);
  ASSERT_EQ(status, 0) << init;
  // "2016-03-01: 30 orders, 123 copies printed" for the days before.
  std::map<std::string, std::string> simulated;
  for (const std::string& line : Lines(init)) {
    if (line.size() > 12 && line[10] == ':' && line.find(" copies printed") != std::string::npos) {
      const size_t comma = line.find(", ");
      // In "2016-03-01: 30 orders, 123 copies printed" the comma is at 21, so the number starts at
      // 23 and the next space is at 26: 26 - 21 - 2 = 3 characters, "123". The count stays text,
      // since it is compared with printed text below.
      simulated[line.substr(0, 10)] = line.substr(comma + 2, line.find(' ', comma + 2) - comma - 2);
    }
  }
  // The last day has no such line in the output of init, so its count is asked for separately.
  // Five entries then prove that every day was parsed.
  simulated["2016-03-05"] = Lines(Capture(std::string(TOVANE_SIM_EXE) + " total " + world.string(), &status))[0];
  ASSERT_EQ(simulated.size(), 5u) << init;

  const CliRun history = RunTovaneCli({"history", "--from", "2016-03-01", "--to", "2016-03-05"}, world.string());
  ASSERT_EQ(history.status, 0) << history.err;
  EXPECT_EQ(history.err, "");
  const std::map<std::string, std::string> totals = HistoryTotals(history.out);
  ASSERT_EQ(totals.size(), 5u) << history.out;
  int64_t week = 0;
  for (const auto& [day, copies] : simulated) {
    SCOPED_TRACE(day);
    // HistoryTotals gives the rest of the Total row after its label, and the part before the first
    // TAB is the printed column.
    const std::string printed = totals.at(day).substr(0, totals.at(day).find('\t'));
    EXPECT_EQ(printed, copies);
    const CliRun table = RunTovaneCli({"table", "--date", day}, world.string());
    ASSERT_EQ(table.status, 0) << table.err;
    EXPECT_EQ(Lines(table.out).back(), "TOTAL\t " + copies + " ");
    week += std::stoll(copies);
  }
  // Without this, days that were all empty would agree with each other and the test would pass on
  // nothing.
  EXPECT_GT(week, 0);
  // 1 to 5 March 2016 lie in ISO week 9 (29 February to 6 March).
  const CliRun weekly = RunTovaneCli({"history", "--from", "2016-03-01", "--to", "2016-03-05", "--by", "week"},
                                     world.string());
  ASSERT_EQ(weekly.status, 0) << weekly.err;
  const std::map<std::string, std::string> weeks = HistoryTotals(weekly.out);
  ASSERT_EQ(weeks.size(), 1u);
  EXPECT_EQ(weeks.at("2016-W09").substr(0, weeks.at("2016-W09").find('\t')), std::to_string(week));
  fs::remove_all(world);
}

// Two days: a format with a TAB, one with a comma and quotes, and 10x15 in
// two spellings; the second day's folders purged after its report was
// written.
void BuildTwoDays(const TestShop& shop) {
  // Day one orders 3 of 10x15 over both spellings, 1 with the TAB and 3 with the quotes, 7 in all;
  // its log prints 2 + 1 = 3. Day two orders and prints 4 of A4. The tests below expect these
  // sums.
  shop.AddOrder("20160301", 1, 2, {{"10x15", 2}, {"Tab\there", 1}});
  shop.AddOrder("20160301", 2, 2, {{"Book \"A4\", matt", 3}, {"10X15", 1}});
  shop.WritePrintLog("20160301", {TestShop::LogRecord("1", "F", "10x15", "2"),
                                  TestShop::LogRecord("2", "F", "10X15", "1")});
  shop.AddOrder("20160302", 1, 2, {{"A4", 4}});
  shop.WritePrintLog("20160302", {TestShop::LogRecord("1", "F", "A4", "4")});
}

TEST(CliHistoryTest, PrintsEscapedTabRowsAndQuotedCsv) {
  TestShop shop;
  BuildTwoDays(shop);
  // The report has to be written while the order folder is still there, because afterwards it is
  // what the history reads for this day. The print log stays in place.
  const CliRun report = RunTovaneCli({"report", "--date", "2016-03-02"}, shop.work_dir());
  ASSERT_EQ(report.status, 0) << report.err;
  fs::remove_all(shop.OrderFolder("20160302", 1));

  // The range runs one day past the data, so that a day with neither folders nor report is covered
  // too: it counts as 0 with the source "none".
  const std::vector<std::string> args = {"history", "--from", "2016-03-01", "--to", "2016-03-03"};
  const CliRun tsv = RunTovaneCli(args, shop.work_dir());
  ASSERT_EQ(tsv.status, 0) << tsv.err;
  const std::vector<std::string> rows = {
      "2016-03-01\t10x15\t3\t3\t0\ttable",
      "2016-03-01\tTab\\there\t0\t1\t0\ttable",
      "2016-03-01\tBook \"A4\", matt\t0\t3\t0\ttable",
      "2016-03-01\tTotal\t3\t7\t0\ttable",
      "2016-03-02\tA4\t4\t-\t0\treport",  // from the day's report: ordered unknown
      "2016-03-02\tTotal\t4\t-\t0\treport",
      "2016-03-03\tTotal\t0\t0\t0\tnone",
  };
  EXPECT_EQ(Lines(tsv.out), rows);

  std::vector<std::string> csv_args = args;
  csv_args.push_back("--csv");
  const CliRun csv = RunTovaneCli(csv_args, shop.work_dir());
  ASSERT_EQ(csv.status, 0) << csv.err;
  // Compared as one string so that the byte-order mark and the CRLF line ends are checked as well.
  // Only the field with a comma and quotes is quoted, its quotes doubled, and the TAB stands as it
  // is where the other output writes \t.
  EXPECT_EQ(csv.out,
            "\xEF\xBB\xBF"
            "period,format,printed,ordered,reprinted,source\r\n"
            "2016-03-01,10x15,3,3,0,table\r\n"
            "2016-03-01,Tab\there,0,1,0,table\r\n"
            "2016-03-01,\"Book \"\"A4\"\", matt\",0,3,0,table\r\n"
            "2016-03-01,Total,3,7,0,table\r\n"
            "2016-03-02,A4,4,-,0,report\r\n"
            "2016-03-02,Total,4,-,0,report\r\n"
            "2016-03-03,Total,0,0,0,none\r\n");

  // By month, the default range is the month of --date.
  const CliRun month = RunTovaneCli({"history", "--date", "2016-03-17", "--by", "month"}, shop.work_dir());
  ASSERT_EQ(month.status, 0) << month.err;
  // Printed is 3 + 4 = 7. Ordered is 7 for the first day but unknown for the second, and one
  // unknown day makes the month's sum unknown, so it shows "-" and not 7. Both sources are named.
  EXPECT_EQ(Lines(month.out).back(), "2016-03\tTotal\t7\t-\t0\ttable+report");
}

// Days after today hold nothing that can be known yet: "-", not 0.
TEST(CliHistoryTest, DaysAfterTodayAreUnknownNotZero) {
  TestShop shop;
  BuildTwoDays(shop);
  const std::vector<std::string> args = {"history", "--from", "2999-01-01", "--to", "2999-01-02"};
  const CliRun tsv = RunTovaneCli(args, shop.work_dir());
  ASSERT_EQ(tsv.status, 0) << tsv.err;
  EXPECT_EQ(Lines(tsv.out), (std::vector<std::string>{"2999-01-01\tTotal\t-\t-\t-\tfuture", "2999-01-02\tTotal\t-\t-\t-\tfuture"}));
  std::vector<std::string> csv_args = args;
  csv_args.push_back("--csv");
  const CliRun csv = RunTovaneCli(csv_args, shop.work_dir());
  ASSERT_EQ(csv.status, 0) << csv.err;
  EXPECT_EQ(csv.out, "\xEF\xBB\xBFperiod,format,printed,ordered,reprinted,source\r\n"
                     "2999-01-01,Total,-,-,-,future\r\n2999-01-02,Total,-,-,-,future\r\n");
}

TEST(CliHistoryTest, ADayThatCannotBeReadFailsTheCommandUnlessKeepGoing) {
  TestShop shop;
  BuildTwoDays(shop);
  // The log exists but no one, root included, can open it: a bound socket.
  const std::string log = shop.order_dir() + "/20160302.csv";
  // bind creates the socket file itself and fails if the name is taken, so the real log has to go
  // first. Closing the descriptor later leaves the file on disk, and opening it as a file fails.
  fs::remove(log);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // Strictly less, because the copy below takes the closing zero along and it must fit in sun_path
  // too.
  ASSERT_LT(log.size(), sizeof addr.sun_path);
  std::memcpy(addr.sun_path, log.c_str(), log.size() + 1);
  ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
  ::close(fd);
  const std::vector<std::string> args = {"history", "--from", "2016-03-01", "--to", "2016-03-02"};
  const CliRun failed = RunTovaneCli(args, shop.work_dir());
  EXPECT_EQ(failed.status, 1);
  // Day one could be read, yet nothing of it is printed: without --keep-going the output is
  // complete or empty.
  EXPECT_EQ(failed.out, "");
  EXPECT_NE(failed.err.find("2016-03-02"), std::string::npos) << failed.err;
  EXPECT_NE(failed.err.find("20160302.csv"), std::string::npos) << failed.err;

  std::vector<std::string> keep = args;
  keep.push_back("--keep-going");
  const CliRun kept = RunTovaneCli(keep, shop.work_dir());
  // Going on does not turn the run into a success. The readable day is printed, the other is named
  // on standard error, and the status still tells a script that something is missing.
  EXPECT_EQ(kept.status, 1);
  EXPECT_EQ(HistoryTotals(kept.out), (std::map<std::string, std::string>{{"2016-03-01", "3\t7\t0\ttable"}}));
  EXPECT_NE(kept.err.find("2016-03-02 left out"), std::string::npos) << kept.err;
}

TEST(CliHistoryTest, WritesTheChartAsWellFormedSvg) {
  TestShop shop;
  BuildTwoDays(shop);
  const std::string svg = shop.root() + "/chart.svg";
  const CliRun run =
      RunTovaneCli({"history", "--from", "2016-03-01", "--to", "2016-03-02", "--svg", svg}, shop.work_dir());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(HistoryTotals(run.out).size(), 2u);
  const std::string text = shop.ReadFile(svg);
  // rfind with position 0 can match only at the very start, so this asks whether the text begins
  // with the XML declaration.
  EXPECT_EQ(text.rfind("<?xml", 0), 0u);
  EXPECT_NE(text.find("Book &quot;A4&quot;, matt"), std::string::npos);
  // A real XML parser's verdict, where the machine has one.
  int status = 0;
  Capture("command -v python3 >/dev/null 2>&1", &status);
  // Skipping comes after the plain text checks, so those have run even on a machine without the
  // parser.
  if (status != 0) GTEST_SKIP() << "no python3 here to parse the SVG with";
  const std::string verdict =
      Capture("python3 -c 'import sys, xml.dom.minidom as m; d = m.parse(sys.argv[1]); "
              "print(d.documentElement.tagName, len(d.getElementsByTagName(\"rect\")) > 0)' " + svg + " 2>&1",
              &status);
  EXPECT_EQ(status, 0) << verdict;
  // A malformed file makes the parser raise an error, which shows up as a non-zero status and a
  // trace in verdict. Beyond that, the root has to be svg and at least one rect must have been
  // drawn.
  EXPECT_EQ(verdict, "svg True\n");
}

TEST(CliHistoryTest, UsageErrorsNameTheOption) {
  TestShop shop;
  struct Case {
    std::vector<std::string> args;
    std::string names;
  };
  // With only --date and --to given, the range starts on the first of the month of --date: 2 March
  // gives 1 March, which lies after 29 February. The message names that derived start although the
  // user never typed it.
  const Case cases[] = {
      {{"history", "--from", "2016-02-30"}, "--from"},
      {{"history", "--to", "5"}, "--to"},
      {{"history", "--from", "2016-03-02", "--to", "2016-03-01"}, "--from 2016-03-02 is after --to 2016-03-01"},
      {{"history", "--date", "2016-03-02", "--to", "2016-02-29"}, "--from 2016-03-01 is after --to 2016-02-29"},
      {{"history", "--by", "year"}, "--by"},
      {{"history", "--csv=yes"}, "--csv takes no value"},
      {{"table", "--keep-going"}, "table takes no --keep-going"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.names);
    const CliRun run = RunTovaneCli(c.args, shop.work_dir());
    // Wrong usage ends with 2, apart from the 1 for a day that cannot be read, and leaves standard
    // output empty.
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(c.names), std::string::npos) << run.err;
  }
}

TEST(CliHistoryTest, ShowsProgressOnlyOnATerminal) {
  TestShop shop;
  BuildTwoDays(shop);
  const CliRun piped = RunTovaneCli({"history", "--date", "2016-03-01"}, shop.work_dir());
  EXPECT_EQ(piped.status, 0);
  EXPECT_EQ(piped.err, "");
  // script(1) gives the tool a terminal; what it shows there is the proof.
  int status = 0;
  Capture("command -v script >/dev/null 2>&1", &status);
  if (status != 0) GTEST_SKIP() << "no script(1) here to give the tool a terminal";
  // Standard output goes to /dev/null inside the terminal session, so whatever is captured came
  // through standard error. The -e option hands on the tool's exit status, and the last argument
  // throws away the transcript file.
  const std::string screen = Capture("cd " + shop.work_dir() + " && script -qec '" + TOVANE_CLI_EXE +
                                         " history --date 2016-03-01 >/dev/null' /dev/null",
                                     &status);
  EXPECT_EQ(status, 0) << screen;
  // One date stands for its whole month, so the count runs to the 31 days of March.
  EXPECT_NE(screen.find("reading days: 31 of 31"), std::string::npos) << screen;
}

}  // namespace
}  // namespace tovane::test
