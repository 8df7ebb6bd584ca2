#include "orders/splitters.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/dir_listing.h"
#include "common/file_access.h"
#include "orders/order_world.h"
#include "orders/storage_update.h"
#include "support/temp_dir.h"

namespace tovane {
namespace {

using testing::OrderWorld;
using testing::ReadBytes;
using testing::WriteBytes;

// Rows: 1 order 3, 2 its continuation, 3 splitter, 4 order 12, 5 continuation,
// 6 splitter with no number below, 7 splitter, 8 order 40, 9 closing row.
OrdersTable SampleTable() {
  OrdersTable t = StartupOrdersTable();
  t.rows = {
      {"SRT", "SRV", "FORMAT", "cPRN", "cSRT"},
      {"3", "F", "A4", "1", "2"},
      {" ", " ", "B5", " ", "1"},
      {"*Evening", " ", " ", " ", " "},
      {"12", "M", "A4", "4", "4"},
      {" ", " ", "10x15", "0", "3"},
      {"*Empty", " ", " ", " ", " "},
      {"*", " ", " ", " ", " "},
      {"40", "F", "A4", " ", "2"},
      {" ", " ", " ", " ", " "},
  };
  return t;
}

TEST(GetCurrentSortFromRow, Rows) {
  const OrdersTable t = SampleTable();
  struct Case {
    int row;
    int want;
  } cases[] = {
      {1, 3},  {2, 3},   // a continuation row walks up to its order
      {3, 12},           // a splitter row stands for the order below
      {4, 12}, {5, 12},
      {6, -1},           // a splitter above another splitter: no number below
      {7, 40}, {8, 40},
      {9, 40},           // the closing row belongs to the last order
      {0, -1}, {10, -1}, {-3, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    EXPECT_EQ(GetCurrentSortFromRow(t, c.row), c.want);
  }
}

TEST(GetCurrentSortFromRow, SplitterRowsDoNotStopTheWalkAndNothingAboveGivesMinusOne) {
  OrdersTable t = StartupOrdersTable();
  t.rows = {{"SRT", "SRV", "FORMAT", "cPRN", "cSRT"},
            {"5", "F", "A4", " ", "1"},
            {"*S", " ", " ", " ", " "},
            {"x", " ", "A4", " ", "1"},  // no number: the walk goes on past the splitter
            {"", "", "", "", ""}};
  EXPECT_EQ(GetCurrentSortFromRow(t, 3), 5);
  EXPECT_EQ(GetCurrentSortFromRow(t, 4), 5);
  EXPECT_EQ(GetCurrentSortFromRow(StartupOrdersTable(), 1), -1);
  t.rows[1][0] = "0";
  EXPECT_EQ(GetCurrentSortFromRow(t, 4), -1);
  EXPECT_EQ(GetCurrentSortFromRow(t, 2), -1);  // "x" is no number
}

TEST(BreakSort, WritesRenamesAndDeletes) {
  OrderWorld world;
  world.AddOrder(12, 2, {"A4"}, {{1, 1}});
  const auto file = world.Folder(12) / "Break.txt";

  const BreakResult written = BreakSort(world.ctx(), 12, "Evening", false);
  EXPECT_EQ(written.action, BreakResult::Action::kWritten);
  // The stored path ends the folder with a backslash, as the printer's world writes it.
  EXPECT_EQ(written.path, world.ctx().StoragePath + "01202401150012\\Break.txt");
  EXPECT_EQ(ReadBytes(file), "[Main]\r\nName=Evening\r\n");

  // A rename changes only the name and keeps whatever else is in the file.
  WriteBytes(file, "; kept\r\n[Main]\r\nName=Old\r\nColour=red\r\n[Other]\r\nx=1\r\n");
  BreakSort(world.ctx(), 12, "New name", false);
  EXPECT_EQ(ReadBytes(file), "; kept\r\n[Main]\r\nName=New name\r\nColour=red\r\n[Other]\r\nx=1\r\n");

  const BreakResult deleted = BreakSort(world.ctx(), 12, "ignored", true);
  EXPECT_EQ(deleted.action, BreakResult::Action::kDeleted);
  EXPECT_TRUE(deleted.deleted);
  EXPECT_FALSE(std::filesystem::exists(file));

  // Deleting again is silent.
  const BreakResult again = BreakSort(world.ctx(), 12, "", true);
  EXPECT_EQ(again.action, BreakResult::Action::kDeleted);
  EXPECT_FALSE(again.deleted);
}

TEST(BreakSort, AnExistingFileInAnotherCaseIsTheSplitter) {
  OrderWorld world;
  world.AddOrder(7, 2, {"A4"}, {{1, 1}});
  WriteBytes(world.Folder(7) / "break.TXT", "[Main]\r\nName=Old\r\n");
  BreakSort(world.ctx(), 7, "New", false);
  EXPECT_EQ(ReadBytes(world.Folder(7) / "break.TXT"), "[Main]\r\nName=New\r\n");
  // No second file in the program's own case (on Windows, where names ignore
  // case, "Break.txt" would find the file itself: the listing tells).
  std::vector<std::string> splitters;
  for (const auto& entry : std::filesystem::directory_iterator(world.Folder(7)))
    if (MatchesPattern(entry.path().filename().string(), "break.txt"))
      splitters.push_back(entry.path().filename().string());
  EXPECT_EQ(splitters, std::vector<std::string>{"break.TXT"});
  EXPECT_TRUE(BreakSort(world.ctx(), 7, "", true).deleted);
  EXPECT_FALSE(std::filesystem::exists(world.Folder(7) / "break.TXT"));
}

TEST(BreakSort, AWriteIntoAMissingFolderFailsNamingTheFile) {
  OrderWorld world;
  try {
    BreakSort(world.ctx(), 99, "x", false);
    ADD_FAILURE() << "no error";
  } catch (const FileError& e) {
    EXPECT_EQ(e.path(), world.ctx().StoragePath + "01202401150099\\Break.txt");
  }
}

#if !defined(_WIN32)
// Break.txt lies on the printer's share, which others can write: a link
// planted there (as Break.txt, or as the order folder itself) never makes
// SPLIT write, nor DEL delete, anything outside the storage folder. Both say
// why; the link and what it leads to stay as they were.
TEST(BreakSort, NeverWritesNorDeletesThroughALink) {
  struct Case {
    const char* name;
    void (*plant)(const OrderWorld& world, const std::filesystem::path& outside);
  };
  const Case cases[] = {
      {"Break.txt is a link to a file outside",
       [](const OrderWorld& w, const std::filesystem::path& outside) {
         std::filesystem::create_directories(w.Folder(12));
         std::filesystem::create_symlink(outside / "Break.txt", w.Folder(12) / "Break.txt");
       }},
      {"Break.txt is a link to nothing yet",
       [](const OrderWorld& w, const std::filesystem::path& outside) {
         std::filesystem::create_directories(w.Folder(12));
         std::filesystem::create_symlink(outside / "planted.txt", w.Folder(12) / "Break.txt");
       }},
      {"the order folder is a link to a folder outside",
       [](const OrderWorld& w, const std::filesystem::path& outside) {
         std::filesystem::create_directory_symlink(outside, w.Folder(12));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OrderWorld world;
    const std::filesystem::path outside = world.dir() / "outside";
    WriteBytes(outside / "Break.txt", "[Main]\r\nName=Someone else's\r\n");
    c.plant(world, outside);
    try {
      BreakSort(world.ctx(), 12, "Evening", false);
      ADD_FAILURE() << "SPLIT wrote through the link";
    } catch (const FileError& e) {
      EXPECT_NE(std::string(e.what()).find("refusing to write"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("symbolic link"), std::string::npos) << e.what();
    }
    const BreakResult deleted = BreakSort(world.ctx(), 12, "", true);
    EXPECT_EQ(deleted.action, BreakResult::Action::kDeleted);
    EXPECT_FALSE(deleted.deleted);
    EXPECT_NE(deleted.error.find("refusing to delete"), std::string::npos) << deleted.error;
    EXPECT_EQ(ReadBytes(outside / "Break.txt"), "[Main]\r\nName=Someone else's\r\n");
    EXPECT_FALSE(std::filesystem::exists(outside / "planted.txt"));
    EXPECT_TRUE(std::filesystem::is_symlink(world.Folder(12)) ||
                std::filesystem::is_symlink(world.Folder(12) / "Break.txt"));
  }
}
#endif

TEST(CreateBreak, ActsOnTheOrderOfTheCurrentRow) {
  struct Case {
    const char* name;
    int row;
    int sort;  // whose folder gets the file; 0: none
  } cases[] = {
      {"an order row", 1, 3},
      {"a later format row of the first order", 2, 3},
      {"a splitter row renames its own splitter", 3, 12},
      {"the closing row acts on the last order", 9, 40},
      {"a splitter with no order below writes nothing", 6, 0},
      {"the header writes nothing", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OrderWorld world;
    for (int sort : {3, 12, 40}) std::filesystem::create_directories(world.Folder(sort));
    const BreakResult r = CreateBreak(world.ctx(), SampleTable(), c.row, "Name");
    for (int sort : {3, 12, 40}) {
      EXPECT_EQ(std::filesystem::exists(world.Folder(sort) / "Break.txt"), sort == c.sort) << sort;
    }
    EXPECT_EQ(r.action, c.sort == 0 ? BreakResult::Action::kNothing : BreakResult::Action::kWritten);
  }
}

TEST(DeleteBreak, DeletesOnlyFromASplitterRow) {
  OrderWorld world;
  for (int sort : {3, 12, 40}) WriteBytes(world.Folder(sort) / "Break.txt", "[Main]\r\nName=x\r\n");
  for (int row : {1, 2, 4, 5, 9}) {
    SCOPED_TRACE(row);
    EXPECT_EQ(DeleteBreak(world.ctx(), SampleTable(), row).action, BreakResult::Action::kNothing);
  }
  EXPECT_EQ(DeleteBreak(world.ctx(), SampleTable(), 6).action, BreakResult::Action::kNothing);
  for (int sort : {3, 12, 40}) EXPECT_TRUE(std::filesystem::exists(world.Folder(sort) / "Break.txt"));

  const BreakResult r = DeleteBreak(world.ctx(), SampleTable(), 3);
  EXPECT_EQ(r.action, BreakResult::Action::kDeleted);
  EXPECT_TRUE(r.deleted);
  EXPECT_FALSE(std::filesystem::exists(world.Folder(12) / "Break.txt"));
  EXPECT_TRUE(std::filesystem::exists(world.Folder(3) / "Break.txt"));
}

// SPLIT then a rebuild shows the splitter; DEL on it then a rebuild removes it.
TEST(Splitters, RoundTripThroughTheRebuild) {
  OrderWorld world;
  world.AddOrder(1, 2, {"A4", "B5"}, {{1, 1}, {2, 1}});
  world.AddOrder(2, 2, {"A4"}, {{1, 1}});
  OrdersTable table = StorageUpdate(world.ctx(), StartupOrdersTable()).table;
  ASSERT_EQ(table.RowCount(), 5);

  CreateBreak(world.ctx(), table, 3, "");  // the second order, after Esc emptied the box
  table = StorageUpdate(world.ctx(), table).table;
  ASSERT_EQ(table.RowCount(), 6);
  EXPECT_EQ(table.Cell(0, 3), "*");
  EXPECT_EQ(table.Cell(0, 4), "2");

  CreateBreak(world.ctx(), table, 4, "Evening");  // a rename, not a second splitter
  table = StorageUpdate(world.ctx(), table).table;
  ASSERT_EQ(table.RowCount(), 6);
  EXPECT_EQ(table.Cell(0, 3), "*Evening");

  DeleteBreak(world.ctx(), table, 3);
  table = StorageUpdate(world.ctx(), table).table;
  EXPECT_EQ(table.RowCount(), 5);
  EXPECT_FALSE(IsSplitterRow(table, 3));
}

}  // namespace
}  // namespace tovane
