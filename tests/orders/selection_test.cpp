#include "orders/selection.h"

#include <gtest/gtest.h>

#include "orders/table_rows.h"

#include "orders/format_names.h"

namespace tovane {
namespace {


// Rows: 1 order 42, 2 continuation, 3 splitter Evening, 4 order 43, 5
// continuation, 6 order 44, 7 splitter Night, 8 order 45, 9 closing.
OrdersTable Sample() {
  return Table({
      {"42", "F", "A4", "12", "15"},
      {" ", " ", "10x15", " ", "3"},
      {"*Evening", " ", " ", " ", " "},
      {"43", "M", "10x15", "2", "2"},
      {" ", " ", "A4", "x", "4"},
      {"44", "F", "10X15", "5", "6"},
      {"*Night", " ", " ", " ", " "},
      {"45", "F", "A4", "1", "1"},
      kBlank,
  });
}

GridSelection Rows(int top, int bottom) { return GridSelection{top, bottom}; }

TEST(UpdateSelectedCount, LabelsAndButtons) {
  struct Case {
    const char* name;
    int current;
    GridSelection selection;
    const char* sort_label;
    bool split;
    bool del;
    const char* count_label;
  } cases[] = {
      {"one order row", 1, Rows(1, 1), " s42 ", true, false, " 12/15 "},
      {"a blank printed cell counts 0", 2, Rows(2, 2), " s42 ", true, false, " 0/3 "},
      {"a splitter row: the order below, both buttons", 3, Rows(3, 3), " s43 ", true, true, " 0/0 "},
      {"a range over splitters sums only order rows; the sort follows the current row", 8, Rows(1, 8), " s45 ",
       true, false, " 20/31 "},
      {"the closing row belongs to the last order", 9, Rows(9, 9), " s45 ", true, false, " 0/0 "},
  };
  const OrdersTable t = Sample();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const SelectedCount r = UpdateSelectedCount(t, c.current, c.selection);
    EXPECT_EQ(r.sort_label, c.sort_label);
    EXPECT_EQ(r.split_enabled, c.split);
    EXPECT_EQ(r.delete_enabled, c.del);
    EXPECT_EQ(r.count_label, c.count_label);
  }
}

TEST(UpdateSelectedCount, TableWithoutOrders) {
  for (const OrdersTable& t : {StartupOrdersTable(), Table({kBlank})}) {
    const SelectedCount r = UpdateSelectedCount(t, 1, Rows(1, 1));
    EXPECT_EQ(r.sort_label, " s ");
    EXPECT_FALSE(r.split_enabled);
    EXPECT_FALSE(r.delete_enabled);
    EXPECT_EQ(r.count_label, " 0/0 ");
  }
}

TEST(UpdateSelectedCount, SumsDoNotWrap) {
  const OrdersTable t = Table({{"1", "F", "A", "2147483647", "2147483647"}, {" ", " ", "B", "2147483647", "1"}, kBlank});
  EXPECT_EQ(UpdateSelectedCount(t, 1, Rows(1, 2)).count_label, " 4294967294/2147483648 ");
}

TEST(CalcTotalInSelectedSplitter, Groups) {
  using Totals = std::vector<TotalsRow>;
  struct Case {
    const char* name;
    int current;
    const char* group;
    Totals rows;
  } cases[] = {
      {"above the first splitter: a group without a name", 2, "", {{"A4", "12", "15"}, {"10x15", " ", "3"}}},
      {"on the splitter row itself", 3, "Evening", {{"10x15", "7", "8"}, {"A4", "x", "4"}}},
      {"inside the group; 10x15 and 10X15 merge under the first spelling", 5, "Evening",
       {{"10x15", "7", "8"}, {"A4", "x", "4"}}},
      {"the last group ends before the closing row", 9, "Night", {{"A4", "1", "1"}}},
  };
  const OrdersTable t = Sample();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const SplitterTotals r = CalcTotalInSelectedSplitter(t, c.current);
    EXPECT_EQ(r.group_name, c.group);
    EXPECT_EQ(r.rows, c.rows);
  }
}

TEST(CalcTotalInSelectedSplitter, EdgeCases) {
  using Totals = std::vector<TotalsRow>;
  // No splitter at all: rows 1 to the last order.
  EXPECT_EQ(CalcTotalInSelectedSplitter(Table({{"1", "F", "A4", "1", "2"}, {"2", "F", "a4", " ", "3"}, kBlank}), 2).rows,
            (Totals{{"A4", "1", "5"}}));
  // A format in three orders adds up the three counts.
  EXPECT_EQ(CalcTotalInSelectedSplitter(
                Table({{"1", "F", "A4", "1", "2"}, {"2", "F", "A4", "3", "4"}, {"3", "F", "A4", "5", "6"}, kBlank}), 1)
                .rows,
            (Totals{{"A4", "9", "12"}}));
  // A group without formats, and an empty table: one empty row.
  EXPECT_EQ(CalcTotalInSelectedSplitter(Table({{"*Empty", " ", " ", " ", " "}, kBlank}), 1).rows, (Totals{{"", "", ""}}));
  EXPECT_EQ(CalcTotalInSelectedSplitter(StartupOrdersTable(), 1).rows, (Totals{{"", "", ""}}));
  // A single blank is a format name here; the empty text is not.
  EXPECT_EQ(CalcTotalInSelectedSplitter(Table({{"1", "F", " ", "1", "2"}, {"", "", "", "3", "4"}, kBlank}), 1).rows,
            (Totals{{" ", "1", "2"}}));
  // The closing row is never read, even when it holds text.
  EXPECT_EQ(CalcTotalInSelectedSplitter(Table({{"1", "F", "A4", "1", "2"}, {"x", "x", "B5", "9", "9"}}), 1).rows,
            (Totals{{"A4", "1", "2"}}));
  // The empty splitter name.
  EXPECT_EQ(CalcTotalInSelectedSplitter(Table({{"*", " ", " ", " ", " "}, {"1", "F", "A4", "1", "2"}, kBlank}), 2)
                .group_name,
            "");
}

// The totals grid: the column designs' headers over the group's rows; a
// group not yet computed (the window at start) still shows one empty row.
TEST(TotalsGridRows, HeaderOverTheGroupsRows) {
  using Totals = std::vector<TotalsRow>;
  const TotalsRow header{"FORMAT", "cPRN", "cSRT"};
  const SplitterTotals group =
      CalcTotalInSelectedSplitter(Table({{"1", "F", "A4", "1", "2"}, {"2", "F", "B5", "3", "4"}, kBlank}), 1);
  EXPECT_EQ(TotalsGridRows(group), (Totals{header, {"A4", "1", "2"}, {"B5", "3", "4"}}));
  EXPECT_EQ(TotalsGridRows(SplitterTotals{}), (Totals{header, {"", "", ""}}));
}

TEST(FormatNamesEqual, FoldsTheCodePagesLetters) {
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  } cases[] = {
      {"10x15", "10X15", true},
      {"Mat\xC3\xA9", "MAT\xC3\x89", true},    // e-acute / E-acute
      {"\xC5\xA0", "\xC5\xA1", true},          // S-caron
      {"\xC5\xB8", "\xC3\xBF", true},          // Y-diaeresis
      {"\xC3\x97", "\xC3\xB7", false},         // multiplication and division signs are no letters
      {"A4", "A4 ", false},
      {"a\xFF", "A\xFF", true},                // a stray byte compares as itself
      {"a\xFF", "a\xFE", false},
      {"", "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    EXPECT_EQ(FormatNamesEqual(c.a, c.b), c.equal);
    EXPECT_EQ(FormatNamesEqual(c.b, c.a), c.equal);
  }
}

TEST(SelectionTracker, ActsOnlyWhenTopOrBottomMove) {
  SelectionTracker tracker;
  // LastSelection starts as zeros, so the first drawing counts as a move.
  EXPECT_TRUE(tracker.TestAndSelected(GridSelection{1, 1}));
  EXPECT_FALSE(tracker.TestAndSelected(GridSelection{1, 1}));
  EXPECT_TRUE(tracker.TestAndSelected(GridSelection{2, 2}));
  EXPECT_TRUE(tracker.TestAndSelected(GridSelection{2, 5}));
  EXPECT_EQ(tracker.LastSelection().top, 2);
  EXPECT_EQ(tracker.LastSelection().bottom, 5);

  SelectionTracker fresh;
  EXPECT_FALSE(fresh.TestAndSelected(GridSelection{0, 0}));  // equal to the zeros in top and bottom
}

}  // namespace
}  // namespace tovane
