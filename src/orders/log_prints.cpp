#include "orders/log_prints.h"

#include <algorithm>
#include <set>
#include <string_view>
#include <utility>

#include "common/numbers.h"
#include "orders/format_names.h"

namespace tovane {

namespace {

constexpr uint16_t kHighestSort = 9999;  // four digits of a folder's name

}  // namespace

LogPrints SumLogPrints(const std::vector<TSortFormatCopies>& records) {
  LogPrints prints;
  prints.found = true;
  // The table looks a record up by its sort and its exact format name (case
  // counts there); the first one it meets is the one it shows.
  std::set<std::pair<uint16_t, std::string_view>> seen;
  for (const TSortFormatCopies& record : records) {
    if (record.Sort < 1 || record.Sort > kHighestSort) continue;
    ++prints.records;
    const bool first = seen.emplace(record.Sort, record.FormatName).second;
    auto format = std::find_if(prints.formats.begin(), prints.formats.end(), [&](const LogFormatPrints& f) {
      return FormatNamesEqual(f.name, record.FormatName);
    });
    if (format == prints.formats.end()) {
      prints.formats.push_back(LogFormatPrints{record.FormatName, 0, 0});
      format = prints.formats.end() - 1;
    }
    // A day's records are 32-bit copies each; their sums fit 64 bits for any
    // log a disk can hold, but saturate rather than wrap all the same.
    if (first) {
      format->printed = SaturatingAdd(format->printed, record.TotalCopies);
      prints.printed = SaturatingAdd(prints.printed, record.TotalCopies);
    } else {
      format->reprinted = SaturatingAdd(format->reprinted, record.TotalCopies);
      prints.reprinted = SaturatingAdd(prints.reprinted, record.TotalCopies);
    }
  }
  return prints;
}

}  // namespace tovane
