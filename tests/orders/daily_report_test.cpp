#include "orders/daily_report.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "orders/table_rows.h"

#include "common/file_access.h"
#include "support/temp_dir.h"

namespace tovane {
namespace {
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

using Entries = std::vector<std::pair<std::string, std::string>>;


TEST(ReportEntries, Rules) {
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
  EXPECT_EQ(ReportFilePath("C:\\Tovane\\", 2016, 3, 5), "C:\\Tovane\\2016-03-05.QRNLog");
  EXPECT_EQ(ReportFilePath("/app/", 2016, 1, 1), "/app/2016-01-01.QRNLog");
}

TEST(CreateReportFile, NewFileFormatsThenTotal) {
  TempDir dir;
  const OrdersTable t = Table({{"1", "F", "10x15", "3", "2"}, {" ", " ", "A4", " ", "1"}, {"2", "F", "10X15", "4", "4"}, kBlank});
  const std::string path = CreateReportFile(t, " 12 ", 2016, 3, 5, dir.str());
  EXPECT_EQ(path, dir.str() + "2016-03-05.QRNLog");
  EXPECT_EQ(ReadBytes(dir / "2016-03-05.QRNLog"), "[Printed]\r\n10x15=7\r\nA4= \r\nTotal= 12 \r\n");
}

TEST(CreateReportFile, RewritesKeyByKeyAndKeepsTheRest) {
  TempDir dir;
  WriteBytes(dir / "2016-03-05.QRNLog", "[Printed]\r\nGone=9\r\na4=1\r\nTotal= 1 \r\n[Notes]\r\nx=y\r\n");
  CreateReportFile(Table({{"1", "F", "A4", "6", "2"}, {"2", "F", "B5", "2", "2"}, kBlank}), " 8 ", 2016, 3, 5,
                   dir.str());
  EXPECT_EQ(ReadBytes(dir / "2016-03-05.QRNLog"),
            "[Printed]\r\nGone=9\r\na4=6\r\nTotal= 8 \r\nB5=2\r\n[Notes]\r\nx=y\r\n");
}

TEST(CreateReportFile, AFormatSpelledInAnotherCaseKeepsItsKey) {
  TempDir dir;
  // The day's first write saw "Été"; the operator renamed the paper "été".
  CreateReportFile(Table({{"1", "F", "\xC3\x89t\xC3\xA9", "3", "2"}, kBlank}), " 3 ", 2016, 3, 5, dir.str());
  CreateReportFile(Table({{"1", "F", "\xC3\xA9t\xC3\xA9", "5", "2"}, kBlank}), " 5 ", 2016, 3, 5, dir.str());
  // One key in the file's first spelling (ANSI bytes), Total still last.
  EXPECT_EQ(ReadBytes(dir / "2016-03-05.QRNLog"), "[Printed]\r\n\xC9t\xE9=5\r\nTotal= 5 \r\n");
}

TEST(CreateReportFile, OnlyTotalForAnEmptyTable) {
  TempDir dir;
  CreateReportFile(StartupOrdersTable(), " 00000 ", 2024, 1, 15, dir.str());
  EXPECT_EQ(ReadBytes(dir / "2024-01-15.QRNLog"), "[Printed]\r\nTotal= 00000 \r\n");
}

TEST(CreateReportFile, AnUnwritableFolderFailsNamingTheFile) {
  TempDir dir;
  try {
    CreateReportFile(StartupOrdersTable(), " 0 ", 2024, 1, 15, dir.str() + "missing/");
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
    const std::filesystem::path target = dir / "outside" / (dangling ? "planted.ini" : "victim.ini");
    std::filesystem::create_symlink(target, dir / "work" / "2024-01-15.QRNLog");
    try {
      CreateReportFile(StartupOrdersTable(), " 0 ", 2024, 1, 15, dir.str() + "work/");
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
  const OrdersTable changed = Table({{"1", "F", "A4", "3", "3"}, {"2", "F", "B5", "9", "9"}, kBlank});

  EXPECT_TRUE(timer.Timer1Timer(first, " 3 ", 2024, 1, 15, dir.str()));  // LastTotalText starts empty
  EXPECT_EQ(timer.LastTotalText(), " 3 ");
  const std::string written = ReadBytes(file);

  // Same total text: nothing is written, even though the formats changed.
  EXPECT_FALSE(timer.Timer1Timer(changed, " 3 ", 2024, 1, 15, dir.str()));
  EXPECT_EQ(ReadBytes(file), written);

  EXPECT_TRUE(timer.Timer1Timer(changed, "3", 2024, 1, 15, dir.str()));  // blanks count
  EXPECT_NE(ReadBytes(file), written);
}

TEST(ReportTimer, AFailedWriteIsNotRetriedUntilTheTextChanges) {
  TempDir dir;
  ReportTimer timer;
  const std::string missing = dir.str() + "missing/";
  EXPECT_THROW(timer.Timer1Timer(StartupOrdersTable(), " 1 ", 2024, 1, 15, missing), FileError);
  EXPECT_EQ(timer.LastTotalText(), " 1 ");
  EXPECT_FALSE(timer.Timer1Timer(StartupOrdersTable(), " 1 ", 2024, 1, 15, missing));
}

}  // namespace
}  // namespace tovane
