#include "orders/storage_update.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

#include "orders/order_world.h"
#include "orders/storage_table_builder.h"
#include "orders/table_rows.h"
#include "support/temp_dir.h"

namespace tovane {
namespace {

using testing::LogRecord;
using testing::MakeUnopenableFile;
using testing::OrderImage;
using testing::OrderWorld;
using testing::WriteBytes;

using Rows = std::vector<OrdersRow>;

StorageUpdateResult Rebuild(const OrderWorld& world, const OrdersTable& table = StartupOrdersTable()) {
  return StorageUpdate(world.ctx(), table);
}

// A table that no rebuild would produce, to see that failures keep it.
OrdersTable OldTable() {
  OrdersTable t;
  t.rows = {kHeader, {"9", "F", "Old", "1", "2"}, {" ", " ", "Older", " ", "3"}, kBlank};
  return t;
}

TEST(StorageUpdate, NoFolderOfTheDay) {
  OrderWorld world;
  world.AddOrder(1, 2, {"A4"}, {{1, 1}});
  std::filesystem::rename(world.Folder(1), world.Storage() / "0120240116 0001");  // another day
  const StorageUpdateResult r = Rebuild(world);
  EXPECT_EQ(r.outcome, StorageUpdateOutcome::kSuccess);
  EXPECT_EQ(r.table.rows, (Rows{kHeader, kBlank}));
  EXPECT_EQ(r.total_text, " 0 ");

  std::filesystem::remove_all(world.Storage());  // no storage root at all
  EXPECT_EQ(Rebuild(world).table.rows, (Rows{kHeader, kBlank}));
}

TEST(StorageUpdate, TwoOrdersTheSecondWithASplitter) {
  OrderWorld world;
  world.AddOrder(1, 2, {"A4", "10x15"}, {{1, 3}, {2, 4}, {1, 2}});
  world.AddOrder(12, 2, {"A4"}, {{1, 6}});
  world.AddSplitter(12, "Evening");
  world.WriteLog({LogRecord("1", "M", "A4", "5"), LogRecord("1", "M", "10x15", "0")});
  // Things that look like order folders but are not.
  WriteBytes(world.Storage() / "0120240115 file0005", "a plain file");
  std::filesystem::create_directories(world.Storage() / "0220240115 0006");

  const StorageUpdateResult r = Rebuild(world);
  ASSERT_EQ(r.outcome, StorageUpdateOutcome::kSuccess) << r.error_cause;
  EXPECT_EQ(r.table.rows, (Rows{kHeader,
                                {"1", "M", "A4", "5", "5"},
                                {" ", " ", "10x15", "0", "4"},
                                {"*Evening", " ", " ", " ", " "},
                                {"12", "F", "A4", " ", "6"},
                                kBlank}));
  EXPECT_EQ(r.total_text, " 5 ");
  EXPECT_EQ(r.total, 5);
  EXPECT_TRUE(r.error_cause.empty());
}

TEST(StorageUpdate, SplitterFiles) {
  struct Case {
    const char* name;
    const char* file_name;
    const char* bytes;  // nullptr: a folder
    const char* cell;   // nullptr: no splitter row
  } cases[] = {
      {"named", "Break.txt", "[Main]\r\nName=Morning\r\n", "*Morning"},
      {"without key Name", "Break.txt", "[Main]\r\nOther=x\r\n", "*"},
      {"with an empty name", "Break.txt", "[Main]\r\nName=\r\n", "*"},
      {"empty file", "Break.txt", "", "*"},
      {"in another letter case", "BREAK.TXT", "[main]\r\nname=Upper\r\n", "*Upper"},
      {"a folder named Break.txt", "Break.txt", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OrderWorld world;
    world.AddOrder(3, 2, {"A4"}, {{1, 1}});
    if (c.bytes != nullptr) {
      WriteBytes(world.Folder(3) / c.file_name, c.bytes);
    } else {
      std::filesystem::create_directories(world.Folder(3) / c.file_name);
    }
    const StorageUpdateResult r = Rebuild(world);
    ASSERT_EQ(r.outcome, StorageUpdateOutcome::kSuccess) << r.error_cause;
    Rows want{kHeader};
    if (c.cell != nullptr) want.push_back({c.cell, " ", " ", " ", " "});
    want.push_back({"3", "F", "A4", " ", "1"});
    want.push_back(kBlank);
    EXPECT_EQ(r.table.rows, want);
  }
}

// The media letter: the first format's log record, else the .ord code.
TEST(StorageUpdate, MediaLetter) {
  struct Case {
    const char* name;
    uint16_t ord;
    std::vector<std::string> log;
    const char* want;
  } cases[] = {
      {"no log, code 2", 2, {}, "F"},
      {"no log, code 6", 6, {}, "M"},
      {"no log, another code", 3, {}, "?"},
      {"the first format's record", 2, {LogRecord("5", "X", "A4", "1")}, "X"},
      {"a record with an empty media", 6, {LogRecord("5", "", "A4", "1")}, "M"},
      {"only a later format has a record", 2, {LogRecord("5", "X", "B5", "1")}, "F"},
      {"a record of another sort", 2, {LogRecord("6", "X", "A4", "1")}, "F"},
      {"the sort's low 16 bits match", 2, {LogRecord("65541", "X", "A4", "1")}, "X"},
      {"format names match exactly", 2, {LogRecord("5", "X", "a4", "1")}, "F"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OrderWorld world;
    world.AddOrder(5, c.ord, {"A4", "B5"}, {{1, 1}, {2, 1}});
    if (!c.log.empty()) world.WriteLog(c.log);
    const StorageUpdateResult r = Rebuild(world);
    ASSERT_EQ(r.outcome, StorageUpdateOutcome::kSuccess) << r.error_cause;
    ASSERT_EQ(r.table.RowCount(), 4);
    EXPECT_EQ(r.table.Cell(1, 1), c.want);
  }
}

TEST(StorageUpdate, OnlyTheFirstRecordOfASortAndFormatCounts) {
  OrderWorld world;
  world.AddOrder(1, 2, {"A4"}, {{1, 2}});
  world.WriteLog({LogRecord("1", "F", "A4", "3"), LogRecord("1", "M", "A4", "100"),
                  LogRecord("1", "F", "NotInOrder", "50"), LogRecord("2", "F", "A4", "70")});
  const StorageUpdateResult r = Rebuild(world);
  EXPECT_EQ(r.table.rows, (Rows{kHeader, {"1", "F", "A4", "3", "2"}, kBlank}));
  EXPECT_EQ(r.total_text, " 3 ");
}

// An order without formats leaves its sort and letter in the open row.
TEST(StorageUpdate, AnOrderWithoutFormatsLeavesTheOpenRow) {
  {
    SCOPED_TRACE("the next splitter overwrites column 0 only");
    OrderWorld world;
    world.AddOrder(1, 6, {}, {});
    world.AddOrder(2, 2, {"A4"}, {{1, 1}});
    world.AddSplitter(2, "S");
    EXPECT_EQ(Rebuild(world).table.rows,
              (Rows{kHeader, {"*S", "M", " ", " ", " "}, {"2", "F", "A4", " ", "1"}, kBlank}));
  }
  {
    SCOPED_TRACE("the next order keeps the letter when its first format has no record");
    OrderWorld world;
    world.AddOrder(1, 6, {}, {});
    world.AddOrder(2, 2, {"A4"}, {{1, 1}});
    EXPECT_EQ(Rebuild(world).table.rows, (Rows{kHeader, {"2", "M", "A4", " ", "1"}, kBlank}));
  }
  {
    SCOPED_TRACE("the next order's record replaces the letter");
    OrderWorld world;
    world.AddOrder(1, 6, {}, {});
    world.AddOrder(2, 2, {"A4"}, {{1, 1}});
    world.WriteLog({LogRecord("2", "X", "A4", "1")});
    EXPECT_EQ(Rebuild(world).table.rows, (Rows{kHeader, {"2", "X", "A4", "1", "1"}, kBlank}));
  }
  {
    SCOPED_TRACE("after the last folder the last row is not empty");
    OrderWorld world;
    world.AddOrder(1, 2, {"A4"}, {{1, 1}});
    world.AddOrder(2, 3, {"B5"}, {});  // a .ppc but no image: no format
    EXPECT_EQ(Rebuild(world).table.rows,
              (Rows{kHeader, {"1", "F", "A4", " ", "1"}, {"2", "?", " ", " ", " "}}));
  }
}

TEST(StorageUpdate, AFolderWithoutASortNumberChangesNothing) {
  std::vector<const char*> tails = {"0000", "abcd", "-001"};
#if !defined(_WIN32)
  tails.push_back(" 12 ");  // Windows drops trailing spaces from names: no such folder there
#endif
  for (const char* tail : tails) {
    SCOPED_TRACE(tail);
    OrderWorld world;
    world.AddOrder(1, 2, {"A4"}, {{1, 1}});
    std::filesystem::create_directories(world.Storage() / ("0120240115" + std::string("x") + tail));
    const StorageUpdateResult r = Rebuild(world, OldTable());
    EXPECT_EQ(r.outcome, StorageUpdateOutcome::kBadFolder);
    EXPECT_EQ(r.table.rows, OldTable().rows);
    EXPECT_FALSE(r.total_text.has_value());
    EXPECT_NE(r.error_file.find(tail), std::string::npos);
  }
}

#if !defined(_WIN32)
// On Linux a backslash in a stored path is a separator, so a name from the
// share that holds one (no Windows volume can) would lead elsewhere: here
// "01202401150001\..\..\outside\0002" would be order 2 read from a
// folder outside the storage folder. Such a day folder stops the rebuild,
// naming it, as a folder without a sort number does; such a file in an order
// folder is no file of the order.
TEST(StorageUpdate, ANameWithABackslashNeverLeadsOutsideTheStorageFolder) {
  OrderWorld world;
  world.AddOrder(1, 2, {"A4"}, {{1, 1}});
  // What the name leads to: a complete order folder outside, its .ord named
  // as the folder's name + ".ord" would look it up.
  const std::string sneaky = "01202401150001\\..\\..\\outside\\0002";
  world.AddOrder(2, 2, {"Outside"}, {{1, 5}});
  const std::filesystem::path outside = world.dir() / "outside" / "0002";
  std::filesystem::create_directories(outside.parent_path());
  std::filesystem::rename(world.Folder(2), outside);
  std::filesystem::rename(outside / (world.FolderName(2) + ".ord"), outside / (sneaky + ".ord"));
  std::filesystem::create_directories(world.Storage() / sneaky);
  const StorageUpdateResult r = Rebuild(world, OldTable());
  EXPECT_EQ(r.outcome, StorageUpdateOutcome::kBadFolder);
  EXPECT_NE(r.error_cause.find("backslash"), std::string::npos) << r.error_cause;
  EXPECT_NE(r.error_file.find(sneaky), std::string::npos) << r.error_file;
  EXPECT_EQ(r.table.rows, OldTable().rows);

  // A file of an order whose name leads out is left out; the order reads as
  // its own files say.
  std::filesystem::remove(world.Storage() / sneaky);
  WriteBytes(world.Folder(1) / "..\\..\\outside\\0002\\P01.ppc", "");
  const StorageUpdateResult ok = Rebuild(world);
  ASSERT_EQ(ok.outcome, StorageUpdateOutcome::kSuccess) << ok.error_cause;
  EXPECT_EQ(ok.table.rows, (Rows{kHeader, {"1", "F", "A4", " ", "1"}, kBlank}));
}

// The bytes this process has read from files so far (/proc/self/io).
uint64_t BytesReadSoFar() {
  std::ifstream io("/proc/self/io");
  for (std::string name; io >> name;) {
    uint64_t value = 0;
    io >> value;
    if (name == "rchar:") return value;
  }
  return 0;
}

// A Break.txt of 100 MB (sparse, as anyone may plant on the share) is read
// only as far as a splitter's name can reach: the rebuild reads kilobytes,
// not its size, and the name at its head still counts.
TEST(StorageUpdate, AHugeSplitterFileIsReadOnlyAsFarAsANameReaches) {
  OrderWorld world;
  world.AddOrder(3, 2, {"A4"}, {{1, 1}});
  WriteBytes(world.Folder(3) / "Break.txt", "[Main]\r\nName=Morning\r\n");
  std::filesystem::resize_file(world.Folder(3) / "Break.txt", 100u << 20);
  const uint64_t before = BytesReadSoFar();
  const StorageUpdateResult r = Rebuild(world);
  const uint64_t read = BytesReadSoFar() - before;
  ASSERT_EQ(r.outcome, StorageUpdateOutcome::kSuccess) << r.error_cause;
  EXPECT_EQ(r.table.rows, (Rows{kHeader, {"*Morning", " ", " ", " ", " "}, {"3", "F", "A4", " ", "1"}, kBlank}));
  EXPECT_LT(read, kMaxSplitterBytes + (1u << 20)) << "the rebuild read " << read << " bytes";
  std::printf("a rebuild over a 100 MB Break.txt read %llu bytes\n", static_cast<unsigned long long>(read));
}
#endif

TEST(StorageUpdate, FolderNameGivesTheSort) {
  OrderWorld world;
  world.AddOrder(12, 2, {"A4"}, {{1, 1}});
  // The sort is the last four characters read as a number, a sign allowed.
  const std::string odd = "0120240115-x+007";
  const auto folder = world.Storage() / odd;
  WriteBytes(folder / (odd + ".ord"), testing::OrdBytes(6));
  WriteBytes(folder / "p.ppc", testing::PpcBytes("B5"));
  WriteBytes(folder / "i.src", testing::SrcBytes("i"));
  WriteBytes(folder / "i.out", testing::OutBytes(2, 1));
  const StorageUpdateResult r = Rebuild(world);
  ASSERT_EQ(r.outcome, StorageUpdateOutcome::kSuccess) << r.error_cause;
  // '-' lists before '0', so the odd folder comes first.
  EXPECT_EQ(r.table.rows, (Rows{kHeader, {"7", "M", "B5", " ", "2"}, {"12", "F", "A4", " ", "1"}, kBlank}));
}

TEST(StorageUpdate, OrdFileFailuresFailTheBuild) {
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path& folder, const std::string& ord)> spoil;
  } cases[] = {
      {"missing", [](const auto& f, const auto& ord) { std::filesystem::remove(f / ord); }},
      {"25 bytes", [](const auto& f, const auto& ord) { WriteBytes(f / ord, std::string(25, 'r')); }},
      {"a folder",
       [](const auto& f, const auto& ord) {
         std::filesystem::remove(f / ord);
         std::filesystem::create_directories(f / ord);
       }},
      {"cannot be opened",
       [](const auto& f, const auto& ord) {
         std::filesystem::remove(f / ord);
         MakeUnopenableFile(f / ord);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OrderWorld world;
    world.AddOrder(1, 2, {"A4", "B5"}, {{1, 1}, {2, 1}});
    world.AddOrder(2, 2, {"A4"}, {{1, 1}});
    world.AddOrder(3, 2, {"A4"}, {{1, 1}});
    world.WriteLog(
        {LogRecord("1", "F", "A4", "4"), LogRecord("1", "F", "B5", "3"), LogRecord("3", "F", "A4", "9")});
    c.spoil(world.Folder(2), world.FolderName(2) + ".ord");
    const StorageUpdateResult r = Rebuild(world, OldTable());
    EXPECT_EQ(r.outcome, StorageUpdateOutcome::kBuildError);
    EXPECT_EQ(r.table.rows, OldTable().rows);
    EXPECT_EQ(r.total_text, " 7 ");  // the first order's printed copies, added before the error
    EXPECT_NE(r.error_file.find(world.FolderName(2) + ".ord"), std::string::npos) << r.error_file;
    EXPECT_FALSE(r.error_cause.empty());
  }
}

TEST(StorageUpdate, OrdFileInAnotherCase) {
  OrderWorld world;
  world.AddOrder(1, 6, {"A4"}, {{1, 1}});
  std::filesystem::rename(world.Folder(1) / (world.FolderName(1) + ".ord"),
                          world.Folder(1) / (world.FolderName(1) + ".ORD"));
  const StorageUpdateResult r = Rebuild(world);
  ASSERT_EQ(r.outcome, StorageUpdateOutcome::kSuccess) << r.error_cause;
  EXPECT_EQ(r.table.Cell(1, 1), "M");
}

TEST(StorageUpdate, ABadPrintLogFailsTheBuildWithNoTotal) {
  OrderWorld world;
  world.AddOrder(1, 2, {"A4"}, {{1, 1}});
  world.WriteLog({LogRecord("1", "F", "A4", "4"), "too,short"});
  const StorageUpdateResult r = Rebuild(world, OldTable());
  EXPECT_EQ(r.outcome, StorageUpdateOutcome::kBuildError);
  EXPECT_EQ(r.table.rows, OldTable().rows);
  EXPECT_EQ(r.total_text, " 0 ");
  EXPECT_EQ(r.error_file, world.ctx().OrderPath + world.ctx().DateText + ".csv");
}

#if !defined(_WIN32)
// A folder or log that exists but cannot be read fails the build and keeps the
// old table: taken for an empty folder or a day without a log it would show
// (and the report would record) a day without prints. Permissions are
// covered where the tool runs as an unprivileged user (tests/cli); symbolic
// link loops and a file where a folder should be fail for anyone.
TEST(StorageUpdate, WhatCannotBeReadFailsTheBuild) {
  namespace fs = std::filesystem;
  const struct {
    const char* name;
    std::function<std::string(const OrderWorld&)> spoil;  // returns the path named
  } cases[] = {
      {"storage root a symbolic link loop",
       [](const OrderWorld& w) {
         fs::remove_all(w.Storage());
         fs::create_directory_symlink(w.Storage(), w.Storage());
         return w.ctx().StoragePath;
       }},
      {"storage root a file",
       [](const OrderWorld& w) {
         fs::remove_all(w.Storage());
         WriteBytes(w.Storage(), "not a folder");
         return w.ctx().StoragePath;
       }},
      {"print log a symbolic link loop",
       [](const OrderWorld& w) {
         const fs::path log = w.ctx().OrderPath + w.ctx().DateText + ".csv";
         fs::create_symlink(log, log);
         return log.string();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OrderWorld world;
    world.AddOrder(1, 2, {"A4"}, {{1, 1}});
    const std::string named = c.spoil(world);
    const StorageUpdateResult r = Rebuild(world, OldTable());
    EXPECT_EQ(r.outcome, StorageUpdateOutcome::kBuildError);
    EXPECT_EQ(r.table.rows, OldTable().rows);
    EXPECT_EQ(r.error_file, named);
    EXPECT_NE(r.error_cause.find(named), std::string::npos) << r.error_cause;
  }
}
#endif

TEST(StorageUpdate, TheDaysTotalDoesNotWrapAt32Bits) {
  OrderWorld world;
  world.AddOrder(1, 2, {"A4", "B5"}, {{1, 1}, {2, 1}});
  world.WriteLog({LogRecord("1", "F", "A4", "2000000000"), LogRecord("1", "F", "B5", "2000000000")});
  const StorageUpdateResult r = Rebuild(world);
  EXPECT_EQ(r.total, 4000000000);
  EXPECT_EQ(r.total_text, " 4000000000 ");
}

TEST(StorageUpdate, KeepsTheGridsHeader) {
  OrderWorld world;
  OrdersTable table = StartupOrdersTable();
  table.rows[0] = {"h0", "h1", "h2", "h3", "h4"};
  EXPECT_EQ(Rebuild(world, table).table.rows[0], table.rows[0]);
}

}  // namespace
}  // namespace tovane
