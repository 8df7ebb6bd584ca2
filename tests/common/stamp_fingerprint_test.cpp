/*
 * Checks that a list of names and stamps gives the same fingerprint while nothing changes and a
 * different one after a change to a name, a stamp field, the order or the number of entries.
 */
#include "common/stamp_fingerprint.h"

#include <gtest/gtest.h>

namespace tovane {
namespace {

using Entries = std::vector<std::pair<std::string, EntryStamp>>;

TEST(StampFingerprint, ChangesWithEveryNameAndFieldAndOnlyThen) {
  const EntryStamp stamp{true, 040755, 4096, 1'700'000'000'000'000'001, 1'700'000'000'000'000'002, 77, 2049};
  const Entries base{{"storage/0120240115A0001", stamp}, {"log/20240115.csv", stamp}};
  const std::string print = StampFingerprint(base);
  // The print starts with the entry count and a colon, here 2:, followed by 32 characters of hash.
  EXPECT_EQ(print.substr(0, 2), "2:");
  EXPECT_EQ(print.size(), 2u + 32u);
  EXPECT_EQ(StampFingerprint(Entries(base)), print);

  struct Change {
    const char* name;
    void (*apply)(Entries& entries);
  };
  // The last row moves a 1 from the end of the first name to the start of the second. Joined, the
  // names read the same, so the boundary between them has to count.
  const Change changes[] = {
      {"a name", [](Entries& e) { e[0].first += "x"; }},
      {"unknown", [](Entries& e) { e[1].second.known = false; }},
      {"mode", [](Entries& e) { e[1].second.mode ^= 1; }},
      {"size", [](Entries& e) { ++e[1].second.size; }},
      {"write time", [](Entries& e) { ++e[0].second.write_ns; }},
      {"change time", [](Entries& e) { ++e[0].second.change_ns; }},
      {"file id", [](Entries& e) { ++e[0].second.file_id; }},
      {"device", [](Entries& e) { ++e[0].second.device; }},
      {"order", [](Entries& e) { std::swap(e[0], e[1]); }},
      {"an entry gone", [](Entries& e) { e.pop_back(); }},
      {"name boundary", [](Entries& e) { e[0].first = "storage/0120240115A000"; e[1].first = "1log/20240115.csv"; }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    // Each change starts from a fresh copy, so changes cannot mask one another.
    Entries changed = base;
    change.apply(changed);
    EXPECT_NE(StampFingerprint(changed), print);
  }
  EXPECT_EQ(StampFingerprint({}), "0:6c62272e07bb014262b821756295c58d");
}

}  // namespace
}  // namespace tovane
