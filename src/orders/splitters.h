#pragma once
// Splitters: named group markers in front of an order. A splitter is the file
// Break.txt in the order's storage folder (section "Main", key "Name"); its
// presence makes the splitter, its content only names it. The table shows a
// change after the next rebuild, so every action here is followed by a rebuild
// request from the caller.
#include <cstdint>
#include <string>
#include <string_view>

#include "orders/orders_context.h"
#include "orders/orders_table.h"

namespace tovane {

// The sort number of the order that `row` belongs to, or -1. A splitter row
// stands for the order directly below it; any other row walks upward to the
// first row whose column 0 reads as a number above 0 (splitter rows on the way
// give nothing and do not stop the walk). Rows outside 1..RowCount-1 give -1.
int GetCurrentSortFromRow(const OrdersTable& table, int row);

// What a splitter action did, for the command-line tool to print.
struct BreakResult {
  enum class Action { kNothing, kWritten, kDeleted };
  Action action = Action::kNothing;
  std::string path;      // the Break.txt written or deleted
  bool deleted = false;  // kDeleted: whether a file was actually removed
  std::string error;     // kDeleted: why a file that is there could not be removed
};

// The splitter file of order `sort`: OrderStorageFolder(ctx, sort) + "Break.txt".
// When the folder holds that name in another letter case, that file is the one
// meant, as on the printer's volumes.
std::string BreakFilePath(const OrdersContext& ctx, uint16_t sort);

// Delete false: writes Rem as key "Name" of section "Main", creating the file
// when needed and keeping everything else in it; throws FileError naming the
// file when it cannot be written. Delete true: deletes the file; a missing or
// undeletable file is no error (BreakResult::deleted says which, and
// BreakResult::error why a file that is there stayed).
// Neither goes through a symbolic link: a Break.txt, or an order folder, that
// is a link is refused (a write throws FileError, a delete leaves it with
// BreakResult::error saying so), and so is a Break.txt that is no regular file.
BreakResult BreakSort(const OrdersContext& ctx, uint16_t Sort, std::string_view Rem, bool Delete);

// SPLIT: creates or renames the splitter of the current row's order with
// `name` (the name box's text, UTF-8). Writes nothing when the row has no
// current sort. Throws FileError when the file cannot be written.
BreakResult CreateBreak(const OrdersContext& ctx, const OrdersTable& table, int current_row,
                        std::string_view name);

// DEL: deletes the splitter whose row is `current_row`; on any other row it
// deletes nothing.
BreakResult DeleteBreak(const OrdersContext& ctx, const OrdersTable& table, int current_row);

}  // namespace tovane
