#include "orders/splitters.h"

#include "common/dir_listing.h"
#include "common/file_access.h"
#include "common/ini_file.h"
#include "common/numbers.h"

namespace tovane {

namespace {

constexpr const char* kBreakFileName = "Break.txt";

int CellAsSort(const OrdersTable& table, int row) {
  if (row < 1 || row >= table.RowCount()) return -1;
  return DecimalIntOr(table.Cell(kColSort, row), -1);
}

}  // namespace

int GetCurrentSortFromRow(const OrdersTable& table, int row) {
  if (row < 1 || row >= table.RowCount()) return -1;
  if (IsSplitterRow(table, row)) return CellAsSort(table, row + 1);
  for (int r = row; r >= 1; --r) {
    const int value = DecimalIntOr(table.Cell(kColSort, r), -1);
    if (value > 0) return value;
  }
  return -1;
}

std::string BreakFilePath(const OrdersContext& ctx, uint16_t sort) {
  const std::string folder = OrderStorageFolder(ctx, sort);
  // One listing of the order folder finds the file in whatever case the
  // printer's side or an earlier program wrote it.
  const std::vector<DirEntry> listing = ListFolder(folder);
  const DirEntry* existing = FindName(listing, kBreakFileName);
  if (existing != nullptr && !existing->is_dir) return folder + existing->name;
  return folder + kBreakFileName;
}

namespace {

// Why the splitter file at `path` in `folder` must not be written or deleted:
// the order folder lies on the printer's share, which others can write, so a
// link there (the order folder itself, or Break.txt) could make us write or
// delete a file anywhere the monitor's user may. Empty when all is plain.
std::string WhyLinkRefused(const std::string& folder, const std::string& path) {
  const std::string bare = folder.substr(0, folder.size() - 1);  // without its closing separator
  if (IsSymbolicLink(bare)) return "the order folder " + bare + " is a symbolic link";
  if (IsSymbolicLink(path)) return "the file is a symbolic link";
  return {};
}

}  // namespace

BreakResult BreakSort(const OrdersContext& ctx, uint16_t Sort, std::string_view Rem, bool Delete) {
  BreakResult result;
  result.path = BreakFilePath(ctx, Sort);
  const std::string refused = WhyLinkRefused(OrderStorageFolder(ctx, Sort), result.path);
  if (Delete) {
    result.action = BreakResult::Action::kDeleted;
    if (!refused.empty()) {
      result.error = "refusing to delete: " + refused;
      return result;
    }
    result.deleted = DeleteFileAt(result.path, result.error) == DeleteOutcome::kDeleted;
    return result;
  }
  if (!refused.empty()) throw FileError(result.path, "refusing to write: " + refused);
  IniFile ini(result.path, WriteTarget::kPlainFile);
  ini.WriteString("Main", "Name", Rem);
  result.action = BreakResult::Action::kWritten;
  return result;
}

BreakResult CreateBreak(const OrdersContext& ctx, const OrdersTable& table, int current_row,
                        std::string_view name) {
  const int sort = GetCurrentSortFromRow(table, current_row);
  if (sort <= 0) return {};
  return BreakSort(ctx, static_cast<uint16_t>(sort), name, false);
}

BreakResult DeleteBreak(const OrdersContext& ctx, const OrdersTable& table, int current_row) {
  if (!IsSplitterRow(table, current_row)) return {};
  const int sort = CellAsSort(table, current_row + 1);
  if (sort <= 0) return {};
  return BreakSort(ctx, static_cast<uint16_t>(sort), "", true);
}

}  // namespace tovane
