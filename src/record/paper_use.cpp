/*
 * Sums a print log's records into one entry per format, counting every record's copies and,
 * separately, those that repeat an order.
 */
#include "record/paper_use.h"

#include <algorithm>
#include <set>
#include <string>
#include <utility>

#include "orders/format_names.h"

namespace tovane {

std::vector<PaperUse> PaperUseOfLog(const std::vector<TSortFormatCopies>& records) {
  std::vector<PaperUse> use;
  std::set<std::pair<uint16_t, std::string>> seen;
  for (const TSortFormatCopies& record : records) {
    auto entry = std::find_if(use.begin(), use.end(),
                              [&](const PaperUse& u) { return FormatNamesEqual(u.format, record.FormatName); });
    if (entry == use.end()) {
      use.push_back(PaperUse{record.FormatName, 0, 0, 0});
      entry = use.end() - 1;
    }
    entry->copies += record.TotalCopies;
    ++entry->records;
    // The insertion fails when this sort and exact name were seen before. Two records of sort 5 in
    // one format, with 3 and 2 copies, give copies 5, records 2, reprints 2.
    if (!seen.emplace(record.Sort, record.FormatName).second) entry->reprints += record.TotalCopies;
  }
  return use;
}

}  // namespace tovane
