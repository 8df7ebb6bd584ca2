/*
 * Checks how the orders table becomes the day's report file and when that file must be left alone.
 * ReportEntries adds up the printed cells per format, and CreateReportFile puts those entries and
 * the given total text into the [Printed] section of a file named after the date. Before that,
 * WhyReportIsKept weighs the table against the print log and the existing report, and a reason to
 * keep the report makes the write throw. ReportTimer sits in front and writes only when the total
 * text differs from the last one it saw. The file tests work on real bytes in a temporary folder
 * of their own.
 */
#include "orders/daily_report.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "common/file_access.h"
#include "orders/table_rows.h"
#include "support/temp_dir.h"

namespace tovane {
namespace {
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

using Entries = std::vector<std::pair<std::string, std::string>>;

// A day's print log that exists and records nothing.
const LogPrints kLog = [] {
  LogPrints log;
  // A default LogPrints means the day has no log, and then a report that already records prints is
  // not replaced. With found set, the tests below can rewrite such a report as long as their table
  // has orders.
  log.found = true;
  return log;
}();

TEST(ReportEntries, Rules) {
  // A format seen once keeps its cell text, so a lone blank stays a blank. A second row turns the
  // value into a sum in which a blank counts as 0. Merged formats keep the place of their first
  // row: 10x15 gets 3 + 4 = 7 and stays ahead of A4.
  struct Case {
    const char* name;
    OrdersTable table;
    Entries want;
  } cases[] = {
      {"one blank printed cell is written as a blank", Table({{"1", "F", "A4", " ", "2"}, kBlank}), {{"A4", " "}}},
      {"the same format twice, both blank, is 0",
       Table({{"1", "F", "A4", " ", "2"}, {"2", "F", "A4", " ", "1"}, kBlank}),
       {{"A4", "0"}}},
      {"blank then 5 is 5", Table({{"1", "F", "A4", " ", "2"}, {"2", "F", "A4", "5", "1"}, kBlank}), {{"A4", "5"}}},
      {"10x15 and 10X15 merge under the first spelling",
       Table({{"1", "F", "10x15", "3", "2"}, {"2", "F", "A4", "1", "1"}, {"3", "F", "10X15", "4", "4"}, kBlank}),
       {{"10x15", "7"}, {"A4", "1"}}},
      {"splitter rows and rows without a format add nothing",
       Table({{"*S", " ", " ", " ", " "}, {"1", "F", "", "9", "9"}, {"2", "F", "B5", "2", "2"}, kBlank}),
       {{"B5", "2"}}},
      {"the last row is never read, even with text", Table({{"1", "F", "A4", "1", "1"}, {"x", "x", "B5", "9", "9"}}),
       {{"A4", "1"}}},
      {"no order rows", Table({kBlank}), {}},
      {"a table of two rows or fewer reads nothing", Table({{"1", "F", "A4", "1", "1"}}), {}},
      {"sums are not cut at 32 bits",
       Table({{"1", "F", "A4", "2147483647", "1"}, {"2", "F", "A4", "2147483647", "1"}, {"3", "F", "A4", "2", "1"}, kBlank}),
       {{"A4", "4294967296"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReportEntries(c.table), c.want);
  }
}

TEST(ReportFilePath, FollowsThePickersDate) {
  // The folder is joined as it stands, so it must already end in a separator. Month and day are
  // padded to two digits.
  EXPECT_EQ(ReportFilePath("C:\\Tovane\\", CalendarDate{2016, 3, 5}), "C:\\Tovane\\2016-03-05.QRNLog");
  EXPECT_EQ(ReportFilePath("/app/", CalendarDate{2016, 1, 1}), "/app/2016-01-01.QRNLog");
}

TEST(CreateReportFile, NewFileFormatsThenTotal) {
  TempDir dir;
  // The row with blank first cells continues an order and counts like the others. The total is not
  // worked out from the rows: they add up to 7, yet " 12 " is written as passed, blanks included.
  const OrdersTable t = Table({{"1", "F", "10x15", "3", "2"}, {" ", " ", "A4", " ", "1"}, {"2", "F", "10X15", "4", "4"}, kBlank});
  const std::string path = CreateReportFile(t, " 12 ", CalendarDate{2016, 3, 5}, dir.str(), kLog);
  EXPECT_EQ(path, dir.str() + "2016-03-05.QRNLog");
  EXPECT_EQ(ReadBytes(dir / "2016-03-05.QRNLog"), "[Printed]\r\n10x15=7\r\nA4= \r\nTotal= 12 \r\n");
}

TEST(CreateReportFile, RewritesKeyByKeyAndKeepsTheRest) {
  TempDir dir;
  // Keys match without regard to case, so a4 keeps its spelling and takes the new value. Gone has
  // no row in the table and still stays. B5 is new and goes to the end of its own section, after
  // Total and before [Notes].
  WriteBytes(dir / "2016-03-05.QRNLog", "[Printed]\r\nGone=9\r\na4=1\r\nTotal= 1 \r\n[Notes]\r\nx=y\r\n");
  CreateReportFile(Table({{"1", "F", "A4", "6", "2"}, {"2", "F", "B5", "2", "2"}, kBlank}), " 8 ", CalendarDate{2016, 3, 5},
                   dir.str(), kLog);
  EXPECT_EQ(ReadBytes(dir / "2016-03-05.QRNLog"),
            "[Printed]\r\nGone=9\r\na4=6\r\nTotal= 8 \r\nB5=2\r\n[Notes]\r\nx=y\r\n");
}

TEST(CreateReportFile, AFormatSpelledInAnotherCaseKeepsItsKey) {
  TempDir dir;
  // The day's first write saw "Été"; the operator renamed the paper "été".
  CreateReportFile(Table({{"1", "F", "\xC3\x89t\xC3\xA9", "3", "2"}, kBlank}), " 3 ", CalendarDate{2016, 3, 5}, dir.str(),
                   kLog);
  // The table holds UTF-8 and the file single-byte ANSI, so the match has to convert the text and
  // fold accented letters too. Matching only A to Z would add a second key after Total.
  CreateReportFile(Table({{"1", "F", "\xC3\xA9t\xC3\xA9", "5", "2"}, kBlank}), " 5 ", CalendarDate{2016, 3, 5}, dir.str(),
                   kLog);
  // One key in the file's first spelling (ANSI bytes), Total still last.
  EXPECT_EQ(ReadBytes(dir / "2016-03-05.QRNLog"), "[Printed]\r\n\xC9t\xE9=5\r\nTotal= 5 \r\n");
}

TEST(CreateReportFile, OnlyTotalForAnEmptyTable) {
  TempDir dir;
  CreateReportFile(StartupOrdersTable(), " 00000 ", CalendarDate{2024, 1, 15}, dir.str(), kLog);
  EXPECT_EQ(ReadBytes(dir / "2024-01-15.QRNLog"), "[Printed]\r\nTotal= 00000 \r\n");
}

TEST(CreateReportFile, AnUnwritableFolderFailsNamingTheFile) {
  TempDir dir;
  try {
    // The missing folder is not created. The error must carry the full path of the report, which
    // is why the exception is caught and inspected here.
    CreateReportFile(StartupOrdersTable(), " 0 ", CalendarDate{2024, 1, 15}, dir.str() + "missing/", kLog);
    ADD_FAILURE() << "no error";
  } catch (const FileError& e) {
    EXPECT_EQ(e.path(), dir.str() + "missing/2024-01-15.QRNLog");
  }
}

#if !defined(_WIN32)
// A day's report that is a symbolic link is refused: the report never
// rewrites the file the link leads to, nor lands outside the working folder.
TEST(CreateReportFile, AReportThatIsALinkIsRefused) {
  for (const bool dangling : {false, true}) {
    SCOPED_TRACE(dangling ? "a link to nothing yet" : "a link to a file outside");
    TempDir dir;
    std::filesystem::create_directories(dir / "work");
    WriteBytes(dir / "outside" / "victim.ini", "[Printed]\r\nTotal= 119 \r\nkept=me\r\n");
    // The dangling case matters because a check that follows the link finds no file there, and
    // opening it for writing would create the target outside the folder.
    const std::filesystem::path target = dir / "outside" / (dangling ? "planted.ini" : "victim.ini");
    std::filesystem::create_symlink(target, dir / "work" / "2024-01-15.QRNLog");
    try {
      // With no orders and no log, the outside file's Total of 119 would be reason enough to keep
      // the report. Checking the message shows that the link is what gets reported.
      CreateReportFile(StartupOrdersTable(), " 0 ", CalendarDate{2024, 1, 15}, dir.str() + "work/", LogPrints{});
      ADD_FAILURE() << "the report was written through the link";
    } catch (const FileError& e) {
      EXPECT_NE(std::string(e.what()).find("refusing to write: the file is a symbolic link"), std::string::npos)
          << e.what();
    }
    EXPECT_EQ(ReadBytes(dir / "outside" / "victim.ini"), "[Printed]\r\nTotal= 119 \r\nkept=me\r\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "outside" / "planted.ini"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "work" / "2024-01-15.QRNLog"));
  }
}
#endif

TEST(ReportTimer, WritesWhenTheTotalTextChanged) {
  TempDir dir;
  const auto file = dir / "2024-01-15.QRNLog";
  ReportTimer timer;
  const OrdersTable first = Table({{"1", "F", "A4", "3", "3"}, kBlank});
  // The total text is a separate argument, so the table can gain a B5 row while the text stays " 3
  // ". That shows the timer compares the text alone.
  const OrdersTable changed = Table({{"1", "F", "A4", "3", "3"}, {"2", "F", "B5", "9", "9"}, kBlank});

  EXPECT_TRUE(timer.Timer1Timer(first, " 3 ", CalendarDate{2024, 1, 15}, dir.str(), kLog));  // LastTotalText starts empty
  EXPECT_EQ(timer.LastTotalText(), " 3 ");
  const std::string written = ReadBytes(file);

  // Same total text: nothing is written, even though the formats changed.
  EXPECT_FALSE(timer.Timer1Timer(changed, " 3 ", CalendarDate{2024, 1, 15}, dir.str(), kLog));
  EXPECT_EQ(ReadBytes(file), written);

  EXPECT_TRUE(timer.Timer1Timer(changed, "3", CalendarDate{2024, 1, 15}, dir.str(), kLog));  // blanks count
  EXPECT_NE(ReadBytes(file), written);
}

TEST(ReportTimer, AFailedWriteIsNotRetriedUntilTheTextChanges) {
  TempDir dir;
  ReportTimer timer;
  const std::string missing = dir.str() + "missing/";
  // The text is remembered even though the write throws. The next call with " 1 " therefore
  // returns false without trying the folder again, and the same error is not raised on each tick.
  EXPECT_THROW(timer.Timer1Timer(StartupOrdersTable(), " 1 ", CalendarDate{2024, 1, 15}, missing, kLog), FileError);
  EXPECT_EQ(timer.LastTotalText(), " 1 ");
  EXPECT_FALSE(timer.Timer1Timer(StartupOrdersTable(), " 1 ", CalendarDate{2024, 1, 15}, missing, kLog));
}

// The report is the shop's record of the day: what a table may not replace.
TEST(WhyReportIsKept, TablesThatWouldLoseTheDaysRecord) {
  const OrdersTable with_orders = Table({{"1", "F", "A4", " ", "2"}, kBlank});
  const OrdersTable without_orders = Table({kBlank});
  LogPrints no_log;    // the day has no print log
  LogPrints printing;  // the log records 104 copies of order 7 (and a reprint)
  // The first two entries give 100 + 4 = 104. The third repeats order 7 in A4, so its 3 copies are
  // a reprint and stay out of printed.
  printing = SumLogPrints({{7, "F", "A4", 100}, {7, "F", "B5", 4}, {7, "F", "A4", 3}});
  ASSERT_EQ(printing.printed, 104);
  // Without orders, prints recorded in either the log or the report are enough to keep the report.
  // With orders, it is kept only when there is no log and the report records prints.
  struct Case {
    const char* name;
    const OrdersTable& table;
    const LogPrints& log;
    const char* report;  // the report's content, or nullptr for none
    const char* kept;    // a piece of the reason, or nullptr when written
  } cases[] = {
      {"orders and a log: written", with_orders, printing, "[Printed]\r\nTotal= 119 \r\n", nullptr},
      {"no orders, the log records prints, no report", without_orders, printing, nullptr,
       "print log records 104 printed copies"},
      {"no orders, the log records prints, a report of 0", without_orders, printing,
       "[Printed]\r\nTotal= 0 \r\n", "print log records 104 printed copies"},
      {"no orders, the log and the report record prints", without_orders, printing,
       "[Printed]\r\nTotal= 119 \r\n", "report keeps them"},
      {"no orders, no log, the report records prints", without_orders, no_log, "[Printed]\r\nTotal= 119 \r\n",
       "records 119 printed copies"},
      {"no orders, no log, no report: written", without_orders, no_log, nullptr, nullptr},
      {"no orders, a log without prints, no report: written", without_orders, kLog, nullptr, nullptr},
      {"orders without any log while the report records prints", with_orders, no_log,
       "[Printed]\r\nA4=119\r\nTotal= 119 \r\n", "has no print log while its report"},
      {"orders without any log, a report of 0: written", with_orders, no_log, "[Printed]\r\nTotal= 0 \r\n",
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const auto file = dir / "2024-01-15.QRNLog";
    if (c.report) WriteBytes(file, c.report);
    const std::optional<std::string> why = WhyReportIsKept(c.table, file.string(), c.log);
    if (!c.kept) {
      // The streamed *why is evaluated only if the expectation fails, which means why holds a
      // value, so an empty optional is not dereferenced.
      EXPECT_FALSE(why) << *why;
      EXPECT_NO_THROW(CreateReportFile(c.table, " 0 ", CalendarDate{2024, 1, 15}, dir.str(), c.log));
      continue;
    }
    ASSERT_TRUE(why);
    EXPECT_NE(why->find(c.kept), std::string::npos) << *why;
    // The write refuses and touches nothing, not even a missing file.
    EXPECT_THROW(CreateReportFile(c.table, " 0 ", CalendarDate{2024, 1, 15}, dir.str(), c.log), ReportKeptError);
    EXPECT_EQ(std::filesystem::exists(file), c.report != nullptr);
    if (c.report) {
      EXPECT_EQ(ReadBytes(file), c.report);
    }
  }
}

// A Total no day can reach is no figure to add up (ten of them overflowed a
// month's sum).
TEST(ReadReportedPrints, ATotalBeyondAnyDaysPrintsIsRefused) {
  TempDir dir;
  const auto file = dir / "2024-01-15.QRNLog";
  // The limit of 1000000000000 is itself accepted, and one more is refused. Digits that do not fit
  // in 64 bits get the same refusal, while leading zeros do not count against 119. A4=7 disagrees
  // with each of these totals, and that alone is no reason to refuse.
  struct Case {
    const char* total;
    bool read;
  } cases[] = {{"999999999999999999", false},
               {"1000000000001", false},
               {"99999999999999999999999", false},
               {"1000000000000", true},
               {"000000000000000000000119", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.total);
    WriteBytes(file, std::string("[Printed]\r\nA4=7\r\nTotal=") + c.total + "\r\n");
    if (c.read) {
      EXPECT_NO_THROW(ReadReportedPrints(file.string()));
    } else {
      try {
        ReadReportedPrints(file.string());
        ADD_FAILURE() << "read";
      } catch (const FileError& e) {
        EXPECT_NE(std::string(e.what()).find("not a real figure"), std::string::npos) << e.what();
      }
    }
  }
}

}  // namespace
}  // namespace tovane
