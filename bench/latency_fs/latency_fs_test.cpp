// The latency file system mounted for real: what the benchmarks' figures rest
// on. It must show the backing folder faithfully, write through it whole,
// count the round trips a cifs mount would make (and no others), take at
// least its round trip per request, and let changes made on the "server"
// through once the cached attributes expire. Skipped, with the reason, where
// FUSE cannot be mounted.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "latency_fs/latency_fs.h"
#include "monitoring/watch_backend.h"

namespace tovane::latency_fs {
namespace {

namespace fs = std::filesystem;

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  ASSERT_TRUE(out.good()) << path;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class LatencyFsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tovane-latency-fs-test-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root_ = pattern;
    fs::create_directory(Server());
    fs::create_directory(Mount());
    fs::create_directory(Server() / "order");
    for (int i = 0; i < 5; ++i) WriteFile(Server() / "order" / ("f" + std::to_string(i) + ".txt"), "record " + std::to_string(i));
  }

  void TearDown() override {
    share_.reset();
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  // Mounts the server folder, or skips the test with the reason.
  bool MountShare(std::chrono::microseconds round_trip = std::chrono::microseconds(1000)) {
    Options options;
    options.round_trip = round_trip;
    try {
      share_ = Share::Mount(Server().string(), Mount().string(), options);
    } catch (const Unavailable& e) {
      skipped_ = e.what();
      return false;
    }
    return true;
  }

  // The requests that `action` made.
  Counts Made(const std::function<void()>& action) {
    const Counts before = share_->Requests();
    action();
    return share_->Requests() - before;
  }

  fs::path Server() const { return root_ / "server"; }
  fs::path Mount() const { return root_ / "mnt"; }

  fs::path root_;
  std::unique_ptr<Share> share_;
  std::string skipped_;
};

#define MOUNT_OR_SKIP(...)                                        \
  do {                                                            \
    if (!MountShare(__VA_ARGS__)) GTEST_SKIP() << skipped_;       \
  } while (0)

TEST_F(LatencyFsTest, ShowsTheServerFolderAndWritesThroughWhole) {
  MOUNT_OR_SKIP();
  EXPECT_EQ(ReadFile(Mount() / "order" / "f3.txt"), "record 3");
  size_t listed = 0;
  for (const auto& entry : fs::directory_iterator(Mount() / "order")) listed += entry.is_regular_file() ? 1 : 0;
  EXPECT_EQ(listed, 5u);

  // A file written as the shop's records are: a temporary file, flushed, then
  // renamed over the old one.
  const fs::path temp = Mount() / "order" / "f1.tmp";
  WriteFile(temp, "replaced");
  fs::rename(temp, Mount() / "order" / "f1.txt");
  EXPECT_EQ(ReadFile(Server() / "order" / "f1.txt"), "replaced");
  EXPECT_FALSE(fs::exists(Server() / "order" / "f1.tmp"));
  EXPECT_EQ(ReadFile(Mount() / "order" / "f1.txt"), "replaced");

  fs::create_directory(Mount() / "new");
  fs::remove(Mount() / "order" / "f0.txt");
  EXPECT_TRUE(fs::is_directory(Server() / "new"));
  EXPECT_FALSE(fs::exists(Server() / "order" / "f0.txt"));

  // The watcher must take it for a network share and poll it.
  struct statfs st {};
  ASSERT_EQ(::statfs(Mount().c_str(), &st), 0);
  EXPECT_EQ(ChooseBackendForFsType(static_cast<uint64_t>(st.f_type)), WatchBackendKind::kPolling);
}

TEST_F(LatencyFsTest, CountsTheRoundTripsOfACifsMount) {
  MOUNT_OR_SKIP();
  const fs::path folder = Mount() / "order";

  // A listing brings every entry's attributes along.
  const Counts listing = Made([&] {
    for (const auto& entry : fs::directory_iterator(folder)) (void)entry;
  });
  EXPECT_EQ(listing[Op::kOpendir], 1u) << listing.Describe();
  EXPECT_GE(listing[Op::kReaddir], 1u) << listing.Describe();
  const Counts stats = Made([&] {
    for (int i = 0; i < 5; ++i) {
      struct stat st {};
      ASSERT_EQ(::stat((folder / ("f" + std::to_string(i) + ".txt")).c_str(), &st), 0);
    }
  });
  EXPECT_EQ(stats.Total(), 0u) << "stat right after a listing should be answered from the cache: " << stats.Describe();

  // Opening, reading and closing a file: a round trip each.
  const Counts read = Made([&] {
    const int fd = ::open((folder / "f2.txt").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    char buf[4];
    EXPECT_EQ(::pread(fd, buf, sizeof buf, 2), 4);
    ::close(fd);
  });
  EXPECT_EQ(read[Op::kOpen], 1u) << read.Describe();
  EXPECT_EQ(read[Op::kRead], 1u) << read.Describe();
  EXPECT_EQ(read[Op::kFlush], 1u) << read.Describe();
  EXPECT_EQ(read.Total(), 3u) << read.Describe();
  // No data is kept from one open to the next.
  const Counts again = Made([&] { EXPECT_EQ(ReadFile(folder / "f2.txt"), "record 2"); });
  EXPECT_EQ(again[Op::kRead], 1u) << again.Describe();

  // After the attribute timeout the names are looked up again.
  share_->WaitForCacheExpiry();
  const Counts expired = Made([&] {
    struct stat st {};
    ASSERT_EQ(::stat((folder / "f4.txt").c_str(), &st), 0);
  });
  EXPECT_GE(expired[Op::kLookup] + expired[Op::kGetattr], 1u) << expired.Describe();
}

TEST_F(LatencyFsTest, ChangesOnTheServerShowOnceTheCacheExpires) {
  MOUNT_OR_SKIP();
  const fs::path file = Mount() / "order" / "f1.txt";
  ASSERT_EQ(fs::file_size(file), 8u);
  WriteFile(Server() / "order" / "f1.txt", "record 1, and more");
  WriteFile(Server() / "order" / "late.txt", "new");
  share_->WaitForCacheExpiry();
  EXPECT_EQ(fs::file_size(file), 18u);
  EXPECT_EQ(ReadFile(file), "record 1, and more");
  EXPECT_EQ(ReadFile(Mount() / "order" / "late.txt"), "new");

  // Renamed on the server: gone under its old name, as on a cifs mount.
  fs::rename(Server() / "order" / "late.txt", Server() / "order" / "later.txt");
  share_->WaitForCacheExpiry();
  EXPECT_FALSE(fs::exists(Mount() / "order" / "late.txt"));
  EXPECT_EQ(ReadFile(Mount() / "order" / "later.txt"), "new");
}

TEST_F(LatencyFsTest, EveryRequestTakesItsRoundTrip) {
  const auto round_trip = std::chrono::milliseconds(5);
  MOUNT_OR_SKIP(round_trip);
  const fs::path folder = Mount() / "order";
  for (const auto& entry : fs::directory_iterator(folder)) (void)entry;  // names cached
  const auto start = std::chrono::steady_clock::now();
  const Counts made = Made([&] {
    for (int i = 0; i < 10; ++i) ReadFile(folder / "f3.txt");
  });
  const auto took = std::chrono::steady_clock::now() - start;
  ASSERT_GE(made.Total(), 30u) << made.Describe();
  // open and read wait for their answer, and so does close (the flush).
  EXPECT_GE(took, 30 * round_trip) << made.Describe();
}

}  // namespace
}  // namespace tovane::latency_fs
