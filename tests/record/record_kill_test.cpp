// A process killed while it writes the record (a power button, the task
// manager, a crash) must leave a record that SQLite finds whole and that
// holds every write it committed. A child process of this binary writes in a
// loop and says after each commit which write it was; the test kills it with
// SIGKILL at random moments, many times over, and checks the file each time.
#ifndef _WIN32

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include "record/shop_record.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

extern char** environ;

namespace tovane {
namespace {

constexpr int kDaySlots = 40;

// Write n's day: the slot it falls in, with figures that tell n and whose
// parts must agree.
RecordedDay WriteOf(int64_t n) {
  RecordedDay day;
  day.figures.day = AddDays(CalendarDate{2026, 1, 1}, static_cast<int>(n % kDaySlots));
  day.figures.source = DaySource::kBuilt;
  for (int f = 0; f < 1 + static_cast<int>(n % 5); ++f) {
    day.figures.formats.push_back(FormatFigures{"F" + std::to_string(f), n + f, n + f + 1});
    day.figures.printed += n + f;
    *day.figures.ordered += n + f + 1;
  }
  day.orders = n;
  day.total_text = " " + std::to_string(day.figures.printed) + " ";
  day.built_at = n;
  day.built_by = "test";
  day.fingerprint = "write " + std::to_string(n);
  return day;
}

TEST(RecordWriterChild, DISABLED_WritesUntilKilled) {
  const char* path = std::getenv("TOVANE_RECORD");
  const char* start = std::getenv("TOVANE_FIRST_WRITE");
  ASSERT_TRUE(path && start);
  ShopRecord record(path);
  for (int64_t n = std::atoll(start);; ++n) {
    record.RecordDays({WriteOf(n)});
    record.RecordStateReading(StateReading{n, "LAB", "1", std::to_string(n), static_cast<double>(n), "254", "1",
                                           "GLOSSY"});
    std::cout << "committed " << n << std::endl;
  }
}

// Starts the child writer; its standard output comes through `out_fd`.
std::unique_ptr<testing::ChildProcess> StartWriter(const testing::TempDir& dir, int64_t first, int* out_fd) {
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return nullptr;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return nullptr;
  std::unique_ptr<testing::ChildProcess> child;
  try {
    child = std::make_unique<testing::ChildProcess>(testing::ChildLaunch{
        .argv = {std::string(self, static_cast<size_t>(n)), "--gtest_also_run_disabled_tests",
                 "--gtest_filter=RecordWriterChild.DISABLED_WritesUntilKilled"},
        .env = {"TOVANE_RECORD=" + (dir / "Tovane.db").string(), "TOVANE_FIRST_WRITE=" + std::to_string(first)},
        .err_file = dir / "writer.err",
        .out_fd = fds[1]});
  } catch (const std::exception&) {
    child.reset();
  }
  close(fds[1]);
  if (!child) {
    close(fds[0]);
    return nullptr;
  }
  *out_fd = fds[0];
  return child;
}

// The last "committed N" line the child wrote, or -1.
int64_t LastCommitted(const std::string& output) {
  const size_t at = output.rfind("committed ");
  if (at == std::string::npos) return -1;
  const size_t end = output.find('\n', at);
  if (end == std::string::npos) {
    // A line cut by the kill: the one before it is whole.
    return LastCommitted(output.substr(0, at));
  }
  return std::atoll(output.substr(at + 10, end - at - 10).c_str());
}

TEST(RecordKill, AProcessKilledWhileWritingLeavesAWholeRecordWithEveryCommit) {
  testing::TempDir dir;
  const std::string path = (dir / "Tovane.db").string();
  std::mt19937 random(20261218);
  std::uniform_int_distribution<int> delay_us(0, 40'000);
  int64_t next = 1;
  int killed_after_commits = 0;
  constexpr int kKills = 200;
  for (int round = 0; round < kKills; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int out = -1;
    const std::unique_ptr<testing::ChildProcess> writer = StartWriter(dir, next, &out);
    ASSERT_TRUE(writer);
    // One round in ten kills at a random moment of the start (opening,
    // creating, migrating); the others once the writes are under way.
    std::string output;
    char buffer[4096];
    ssize_t n;
    if (round % 10 != 0) {
      while (output.find("committed ") == std::string::npos && (n = read(out, buffer, sizeof buffer)) > 0)
        output.append(buffer, static_cast<size_t>(n));
    }
    std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
    writer->Signal(SIGKILL);
    const std::optional<testing::ChildEnd> end = writer->WaitUntil(testing::Clock::now() + std::chrono::minutes(1));
    ASSERT_TRUE(end.has_value()) << "the writer outlived SIGKILL";
    ASSERT_EQ(end->signal, SIGKILL) << "the writer ended on its own: " << end->exit_status << "\n"
                                    << testing::ReadBytes(dir / "writer.err");
    while ((n = read(out, buffer, sizeof buffer)) > 0) output.append(buffer, static_cast<size_t>(n));
    close(out);

    ShopRecord record(path);
    ASSERT_EQ(record.IntegrityCheck(), std::vector<std::string>{"ok"});
    const int64_t committed = LastCommitted(output);
    if (committed >= 0) {
      ++killed_after_commits;
      // The last write it said was committed is there whole, or a later
      // write of the same day (committed before the kill, not yet said).
      const std::optional<RecordedDay> day = record.Day(WriteOf(committed).figures.day);
      ASSERT_TRUE(day);
      ASSERT_GE(*day->orders, committed);
      EXPECT_EQ(*day, WriteOf(*day->orders));
      EXPECT_FALSE(record.StateReadings(committed, committed).empty());
      next = committed + 1;
    }
    // Every day in the record is one whole write, never parts of two.
    for (const auto& [date, recorded] : record.Days({2026, 1, 1}, {2026, 12, 31})) {
      ASSERT_TRUE(recorded.orders);
      EXPECT_EQ(recorded, WriteOf(*recorded.orders));
    }
  }
  // Most kills must have come after some writes, or the test proved little.
  EXPECT_GT(killed_after_commits, kKills / 2);
  std::cout << "kills after at least one commit: " << killed_after_commits << " of " << kKills
            << ", writes committed: " << next - 1 << std::endl;
}

}  // namespace
}  // namespace tovane

#endif  // _WIN32
