#include "common/dir_stamps.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "support/temp_dir.h"

namespace tovane {
namespace {

using namespace std::chrono_literals;
using testing::TempDir;
using testing::WriteBytes;

std::vector<std::string> Names(const std::vector<DirEntry>& entries) {
  std::vector<std::string> out;
  for (const DirEntry& e : entries) out.push_back(e.name + (e.is_dir ? "/" : ""));
  return out;
}

TEST(ListFolderStamped, SameEntriesAsListFolderEachWithItsStamp) {
  TempDir dir;
  WriteBytes(dir / "b.out", "12345");
  WriteBytes(dir / "A.src", "1");
  WriteBytes(dir / "sub" / "x", "");
  WriteBytes(dir / ".hidden", "");
  const StampedListing listing = ListFolderStamped(dir.str());
  EXPECT_EQ(Names(listing.entries), Names(ListFolder(dir.str())));
  ASSERT_EQ(listing.stamps.size(), listing.entries.size());
  for (size_t i = 0; i < listing.entries.size(); ++i) {
    SCOPED_TRACE(listing.entries[i].name);
    EXPECT_TRUE(listing.stamps[i].known);
    EXPECT_NE(listing.stamps[i].write_ns, 0);
    if (listing.entries[i].name == "b.out") {
      EXPECT_EQ(listing.stamps[i].size, 5u);
    }
  }
  EXPECT_TRUE(ListFolderStamped(dir.str() + "missing/").entries.empty());
}

// The case the rebuild cache lives on: a file rewritten in place with the
// same size, one clock tick later, has another stamp.
TEST(ListFolderStamped, ASameSizeRewriteMovesTheStamp) {
  TempDir dir;
  WriteBytes(dir / "a.out", "first");
  const StampedListing before = ListFolderStamped(dir.str());
  std::this_thread::sleep_for(30ms);  // past any file system clock tick we run on
  WriteBytes(dir / "a.out", "other");
  const StampedListing after = ListFolderStamped(dir.str());
  ASSERT_EQ(before.stamps.size(), 1u);
  ASSERT_EQ(after.stamps.size(), 1u);
  EXPECT_EQ(before.stamps[0].size, after.stamps[0].size);
  EXPECT_NE(before.stamps[0], after.stamps[0]);
  // And the clock the stamps are compared with is the files' clock.
  const int64_t now = FileClockNowNs();
  EXPECT_LE(after.stamps[0].write_ns, now);
  EXPECT_GT(after.stamps[0].write_ns, now - int64_t{60} * 1000000000);
}

}  // namespace
}  // namespace tovane
