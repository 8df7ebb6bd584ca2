#include "orders/storage_table_builder.h"

#include <algorithm>
#include <exception>
#include <future>
#include <string_view>
#include <utility>
#include <vector>

#include "common/dir_listing.h"
#include "common/file_access.h"
#include "common/ini_file.h"
#include "common/numbers.h"
#include "common/text_file.h"
#include "orders/order_folder.h"
#include "orders/print_log.h"

namespace tovane {

namespace {

constexpr size_t kOrdValueOffset = 24;  // .ord: the media code, u16 LE; the file needs 26 bytes
constexpr uint16_t kOrdMediaF = 2;
constexpr uint16_t kOrdMediaM = 6;

// A folder of the day whose name gives no sort number: the rebuild stops
// without touching anything.
struct BadFolder {
  std::string folder;
};

// The rows being built. Its last row is always the open row, the one being
// filled; committing adds a new empty row after it. An order without formats
// writes its sort and media into the open row without committing, so the next
// splitter or order overwrites only what it writes itself; that is how the
// printer shop's table has always looked, and the rows below depend on it.
class ScratchTable {
 public:
  ScratchTable() : rows_(1) {}
  std::string& Open(int col) { return rows_.back()[static_cast<size_t>(col)]; }
  void Commit() { rows_.emplace_back(); }
  const std::vector<OrdersRow>& rows() const { return rows_; }

 private:
  std::vector<OrdersRow> rows_;
};

// The first record of the sort's low 16 bits with exactly this format name;
// later records of the same sort and format are never used.
const TSortFormatCopies* FindRecord(const std::vector<TSortFormatCopies>& records, int sort,
                                    const std::string& format) {
  const auto low16 = static_cast<uint16_t>(sort);
  for (const TSortFormatCopies& record : records) {
    if (record.Sort == low16 && record.FormatName == format) return &record;
  }
  return nullptr;
}

// The media code at offset 24 of the order's .ord file. Looked up without
// regard to case in the folder's listing, as the printer's volumes do.
uint16_t ReadOrdValue(const std::string& folder, const std::string& name,
                      const std::vector<DirEntry>& listing) {
  const std::string wanted = name + ".ord";
  const DirEntry* entry = FindName(listing, wanted);
  if (entry == nullptr || entry->is_dir) {
    // An order folder that exists but cannot be listed lists as empty; say
    // so rather than blame its .ord file.
    if (listing.empty()) {
      const FolderListing again = TryListFolder(folder);
      if (again.status == FolderListing::Status::kError) {
        throw FileError(folder, "cannot list the folder (" + again.reason + ")");
      }
    }
    throw FileError(folder + wanted, "the order file is missing");
  }
  const std::string path = folder + entry->name;
  std::optional<std::string> bytes = ReadFileRange(path, kOrdValueOffset, 2);
  if (!bytes) throw FileError(path, "the order file cannot be opened");
  if (bytes->size() < 2) throw FileError(path, "the order file is shorter than 26 bytes");
  return static_cast<uint16_t>(static_cast<unsigned char>((*bytes)[0]) |
                               (static_cast<unsigned char>((*bytes)[1]) << 8));
}

const char* MediaLetter(uint16_t value) {
  if (value == kOrdMediaF) return "F";
  if (value == kOrdMediaM) return "M";
  return "?";
}

// The folders of the day: the search StoragePath + prefix + DateText + "*" over
// one listing of the folder that text names, directories only, none beginning
// with '.', in the printer's order.
std::vector<std::string> DayFolderNames(const OrdersContext& ctx, const OrderFolderSource& source) {
  const std::string search = ctx.StoragePath + ctx.StorageDirPrefix + ctx.DateText + "*";
  const size_t cut = search.find_last_of("\\/");
  const std::string folder = cut == std::string::npos ? "." : search.substr(0, cut + 1);
  const std::string pattern = cut == std::string::npos ? search : search.substr(cut + 1);
  // A storage folder that exists but cannot be listed fails the rebuild (the
  // old table stays) rather than pass for a day without orders; one that
  // does not exist is a day without orders.
  FolderListing listing = source.list_search_folder ? source.list_search_folder(folder) : TryListFolder(folder);
  if (listing.status == FolderListing::Status::kError) {
    throw FileError(folder, "cannot list the folder (" + listing.reason + ")");
  }
  std::vector<std::string> names;
  for (DirEntry& entry : listing.entries) {
    if (!entry.is_dir || entry.name.empty() || entry.name[0] == '.') continue;
    if (MatchesPattern(entry.name, pattern)) names.push_back(std::move(entry.name));
  }
  return names;
}

// The sort number of a folder of the day: its last four characters; when one
// of them is not ASCII the bytes hold a non-digit, so reading bytes gives the
// same "no number". Below 1: none.
int FolderSort(const std::string& name) {
  const std::string_view tail = std::string_view(name).substr(name.size() >= 4 ? name.size() - 4 : 0);
  return DecimalIntOr(tail, -1);
}

class Builder {
 public:
  Builder(const OrdersContext& ctx, const OrderFolderSource& source, const CancelCheck& cancelled,
          int64_t& total)
      : ctx_(ctx), source_(source), cancelled_(cancelled), total_(total) {}

  // Throws BadFolder, WorkCancelled, or whatever the log, the .ord files or
  // anything else throws; total_ holds what was added before.
  ScratchTable Build() {
    if (ctx_.ShareRequests <= 1) {
      BuildOneAtATime();
    } else {
      BuildInParallel();
    }
    return std::move(scratch_);
  }

 private:
  void StopIfCancelled() const {
    if (IsCancelled(cancelled_)) throw WorkCancelled{};
  }

  void BuildOneAtATime() {
    StopIfCancelled();
    records_ = LoadPrintLog(ctx_.OrderPath, ctx_.DateText);
    StopIfCancelled();
    for (const std::string& name : DayFolderNames(ctx_, source_)) {
      StopIfCancelled();
      const int sort = FolderSort(name);
      if (sort < 1) throw BadFolder{FolderOf(name)};
      if (source_.used) source_.used(name);
      AddFolder(source_.read(FolderOf(name), name), sort);
    }
  }

  void BuildInParallel() {
    // Declared first, so that it is stopped (pending reads dropped, running
    // ones waited for) after the futures below and before anything here
    // returns or throws.
    TaskPool pool(ctx_.ShareRequests);
    std::future<std::vector<TSortFormatCopies>> log = pool.Submit([this] {
      if (IsCancelled(cancelled_)) throw WorkCancelled{};
      return LoadPrintLog(ctx_.OrderPath, ctx_.DateText);
    });
    std::vector<std::string> names;
    std::exception_ptr root_error;
    try {
      names = DayFolderNames(ctx_, source_);
    } catch (...) {
      root_error = std::current_exception();
    }
    // No folder after the first without a sort number is ever taken.
    size_t readable = 0;
    while (readable < names.size() && FolderSort(names[readable]) >= 1) ++readable;
    std::vector<std::future<OrderFolderFacts>> facts;
    facts.reserve(readable);
    for (size_t i = 0; i < readable; ++i) {
      facts.push_back(pool.Submit([this, name = names[i]] {
        if (IsCancelled(cancelled_)) throw WorkCancelled{};
        return source_.read(FolderOf(name), name);
      }));
    }
    // The log's error comes first, as when it is read first.
    records_ = WaitUnlessCancelled(log, cancelled_);
    if (root_error) std::rethrow_exception(root_error);
    for (size_t i = 0; i < readable; ++i) {
      StopIfCancelled();
      if (source_.used) source_.used(names[i]);
      AddFolder(WaitUnlessCancelled(facts[i], cancelled_), FolderSort(names[i]));
    }
    StopIfCancelled();
    if (readable < names.size()) throw BadFolder{FolderOf(names[readable])};
  }

  std::string FolderOf(const std::string& name) const { return ctx_.StoragePath + name + "\\"; }

  void AddFolder(const OrderFolderFacts& facts, int sort) {
    if (facts.splitter) {
      scratch_.Open(kColSort) = "*" + *facts.splitter;
      scratch_.Commit();
    }
    AddOrderRows(facts.formats, sort, facts.ord_value);
  }

  void AddOrderRows(const std::vector<TFormatAndCopies>& formats, int sort, uint16_t ord_value) {
    scratch_.Open(kColSort) = std::to_string(sort);
    if (!formats.empty()) {
      // Only the first format decides the media letter.
      if (const TSortFormatCopies* first = FindRecord(records_, sort, formats.front().FormatName)) {
        scratch_.Open(kColService) = first->MediaType;
      }
    }
    if (scratch_.Open(kColService).empty()) scratch_.Open(kColService) = MediaLetter(ord_value);
    for (const TFormatAndCopies& format : formats) {
      scratch_.Open(kColFormat) = format.FormatName;
      if (const TSortFormatCopies* record = FindRecord(records_, sort, format.FormatName)) {
        scratch_.Open(kColPrinted) = std::to_string(record->TotalCopies);
        total_ += record->TotalCopies;
      }
      scratch_.Open(kColOrdered) = std::to_string(format.TotalCopies);
      scratch_.Commit();
    }
  }

  const OrdersContext& ctx_;
  const OrderFolderSource& source_;
  const CancelCheck& cancelled_;
  int64_t& total_;
  std::vector<TSortFormatCopies> records_;
  ScratchTable scratch_;
};

// The grid's rows replaced by the scratch rows below the kept header, each
// empty cell becoming a single space.
OrdersTable ReplaceRows(const OrdersTable& table, const ScratchTable& scratch) {
  OrdersTable result;
  result.rows.reserve(scratch.rows().size() + 1);
  result.rows.push_back(table.rows.empty() ? StartupOrdersTable().rows[0] : table.rows[0]);
  for (const OrdersRow& row : scratch.rows()) {
    OrdersRow copy = row;
    for (std::string& cell : copy) {
      if (cell.empty()) cell = " ";
    }
    result.rows.push_back(std::move(copy));
  }
  return result;
}

std::string TotalText(int64_t total) { return " " + std::to_string(total) + " "; }

}  // namespace

OrderFolderFacts ReadOrderFolderFacts(const std::string& folder, const std::string& name,
                                      const std::vector<DirEntry>& listing) {
  OrderFolderFacts facts;
  const DirEntry* splitter = FindName(listing, "Break.txt");
  if (splitter != nullptr && !splitter->is_dir) {
    // Read as IniFile reads it (an unreadable file reads as empty), but
    // knowing when it was unreadable.
    std::vector<std::string> lines;
    try {
      lines = LoadTextLines(folder + splitter->name);
    } catch (const FileError&) {
      facts.complete = false;
    }
    facts.splitter = IniReadString(lines, "Main", "Name", "");
  }
  facts.ord_value = ReadOrdValue(folder, name, listing);
  TOrder order(folder, listing);
  facts.formats = std::move(order.FormatAndCountList);
  if (order.SkippedUnreadable) facts.complete = false;
  return facts;
}

StorageUpdateResult BuildStorageUpdate(const OrdersContext& ctx, const OrdersTable& table, const OrderFolderSource& source,
                                       const CancelCheck& cancelled) {
  StorageUpdateResult result;
  int64_t total = 0;
  try {
    Builder builder(ctx, source, cancelled, total);
    ScratchTable scratch = builder.Build();
    result.table = ReplaceRows(table, scratch);
    result.outcome = StorageUpdateOutcome::kSuccess;
  } catch (const BadFolder& bad) {
    result.outcome = StorageUpdateOutcome::kBadFolder;
    result.table = table;
    result.total = total;
    result.error_cause = "a folder of the day without a sort number of at least 1";
    result.error_file = bad.folder;
    return result;
  } catch (const WorkCancelled&) {
    result.outcome = StorageUpdateOutcome::kCancelled;
    result.table = table;
    result.total = total;
    return result;
  } catch (const FileError& e) {
    result.outcome = StorageUpdateOutcome::kBuildError;
    result.error_cause = e.what();
    result.error_file = e.path();
  } catch (const PrintLogError& e) {
    result.outcome = StorageUpdateOutcome::kBuildError;
    result.error_cause = e.what();
    result.error_file = e.path();
  } catch (const std::exception& e) {
    result.outcome = StorageUpdateOutcome::kBuildError;
    result.error_cause = e.what();
  } catch (...) {
    result.outcome = StorageUpdateOutcome::kBuildError;
    result.error_cause = "unknown error while building the orders table";
  }
  if (result.outcome != StorageUpdateOutcome::kSuccess) result.table = table;

  result.total = total;
  result.total_text = TotalText(total);

  return result;
}

}  // namespace tovane
