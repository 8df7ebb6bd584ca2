// tovane-sim init: the world it lays out, read back byte by byte.
#include <algorithm>
#include <fstream>
#include <set>
#include <tuple>

#include <gtest/gtest.h>

#include "sim_support.h"

namespace tovane::test {
namespace {

constexpr const char* kDay = "2024-05-15";
constexpr const char* kDate = "20240515";

TEST(SimInit, LaysOutACompleteRealisticDay) {
  TempFolder tmp;
  const fs::path dir = tmp.path() / "world";
  const SimResult r = RunSim({"init", dir.string(), "--date", kDay, "--seed", "7"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const WorldSeen world = ReadWorld(dir, kDate);
  ASSERT_FALSE(::testing::Test::HasFailure());
  EXPECT_EQ(world.orders.size(), 24u) << "the default number of orders";
  EXPECT_EQ(world.host, "MINILAB-PC");

  // A morning's mix: orders printed in full, in part and not at all.
  int full = 0, partly = 0, waiting = 0, cancelled = 0, short_printed = 0;
  for (const OrderSeen& order : world.orders) {
    int with_record = 0;
    for (const std::string& format : order.formats) {
      auto it = std::find_if(world.log.begin(), world.log.end(),
                             [&](const LogRecordSeen& rec) { return rec.sort == order.sort && rec.format == format; });
      if (it == world.log.end()) continue;
      ++with_record;
      // The log's ordered copies agree with the folder's .out files read
      // through the case-insensitive numbering of the paper collections.
      EXPECT_EQ(it->ordered, order.ordered.at(format)) << "sort " << order.sort << " " << format;
      if (it->copies == 0) ++cancelled;
      if (it->copies > 0 && it->copies < order.ordered.at(format)) ++short_printed;
    }
    if (with_record == 0)
      ++waiting;
    else if (with_record == static_cast<int>(order.formats.size()))
      ++full;
    else
      ++partly;
  }
  EXPECT_GT(full, 0);
  EXPECT_GT(waiting, 0);
  EXPECT_GT(partly + short_printed, 0);
  EXPECT_GT(cancelled, 0) << "one job cancelled with a 0-copies record";

  // Media letters of both kinds, continuation lines, a quoted format name.
  std::set<std::string> media, formats;
  bool carried = false;
  for (const LogRecordSeen& rec : world.log) {
    media.insert(rec.media);
    formats.insert(rec.format);
    carried = carried || rec.carried;
  }
  EXPECT_EQ(media, (std::set<std::string>{"F", "M"}));
  EXPECT_TRUE(carried);
  EXPECT_TRUE(formats.count("10x15 Glossy")) << "a format name with a blank, kept one field by its quotes";

  // Splitters, and thumbnails of several sizes and both orientations.
  ASSERT_FALSE(world.orders.empty());
  EXPECT_TRUE(world.orders.front().has_splitter);
  EXPECT_EQ(world.orders.front().splitter, "Morning");
  std::set<std::pair<int, int>> sizes;
  for (const OrderSeen& order : world.orders) sizes.insert(order.thumb_sizes.begin(), order.thumb_sizes.end());
  EXPECT_GE(sizes.size(), 4u);
  EXPECT_TRUE(std::any_of(sizes.begin(), sizes.end(), [](auto s) { return s.first > s.second; }));
  EXPECT_TRUE(std::any_of(sizes.begin(), sizes.end(), [](auto s) { return s.first < s.second; }));
  EXPECT_TRUE(sizes.count({100, 100})) << "a square one too";
}

TEST(SimInit, TotalIsTheFirstRecordOfEachOrderAndFormat) {
  TempFolder tmp;
  const fs::path dir = tmp.path() / "world";
  ASSERT_EQ(RunSim({"init", dir.string(), "--date", kDay, "--seed", "7"}).exit_code, 0);
  const WorldSeen world = ReadWorld(dir, kDate);

  // The log holds records that the count must leave out: a second record of a
  // sort and format (a reprint), or a format the order does not have (an
  // index print). Without them this test would not tell the rules apart.
  int left_out = 0;
  std::set<std::pair<int, std::string>> seen;
  for (const LogRecordSeen& rec : world.log) {
    const bool repeat = !seen.insert({rec.sort, rec.format}).second;
    const auto order = std::find_if(world.orders.begin(), world.orders.end(),
                                    [&](const OrderSeen& o) { return o.sort == rec.sort; });
    const bool foreign = order == world.orders.end() || !order->ordered.count(rec.format);
    if (repeat || foreign) ++left_out;
  }
  EXPECT_GT(left_out, 0);

  const SimResult total = RunSim({"total", dir.string()});
  ASSERT_EQ(total.exit_code, 0) << total.err;
  EXPECT_EQ(total.out, std::to_string(MonitorTotal(world)) + "\n");
  EXPECT_GT(MonitorTotal(world), 0);
}

TEST(SimInit, SameSeedGivesTheSameBytesAnotherSeedDoesNot) {
  TempFolder tmp;
  const fs::path a = tmp.path() / "a", b = tmp.path() / "b", c = tmp.path() / "c";
  for (const auto& [dir, seed] : {std::pair{a, "42"}, std::pair{b, "42"}, std::pair{c, "43"}})
    ASSERT_EQ(RunSim({"init", dir.string(), "--date", kDay, "--seed", seed, "--orders", "10"}).exit_code, 0);

  const auto files_a = Normalised(a), files_b = Normalised(b), files_c = Normalised(c);
  ASSERT_GT(files_a.size(), 40u);
  ASSERT_EQ(files_a.size(), files_b.size());
  for (const auto& [name, bytes] : files_a) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(files_b.count(name));
    EXPECT_TRUE(bytes == files_b.at(name));
  }

  const std::string log = std::string("order/") + kDate + ".csv";
  EXPECT_NE(files_a.at(log), files_c.at(log));
  EXPECT_NE(files_a, files_c);
}

TEST(SimInit, SmallDaysAreCompleteToo) {
  for (int orders : {0, 1, 3}) {
    SCOPED_TRACE("orders " + std::to_string(orders));
    TempFolder tmp;
    const fs::path dir = tmp.path() / "world";
    const SimResult r =
        RunSim({"init", dir.string(), "--date", "2024-02-29", "--orders", std::to_string(orders), "--seed", "5"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const WorldSeen world = ReadWorld(dir, "20240229");
    EXPECT_EQ(world.orders.size(), static_cast<std::size_t>(orders));
    EXPECT_EQ(RunSim({"total", dir.string()}).out, std::to_string(MonitorTotal(world)) + "\n");
  }
}

TEST(SimInit, DaysBeforeAreCompleteDaysAndLeaveTheDayAsItWas) {
  TempFolder tmp;
  const fs::path one = tmp.path() / "one";
  const fs::path three = tmp.path() / "three";
  ASSERT_EQ(RunSim({"init", one.string(), "--date", "2024-03-01", "--seed", "5"}).exit_code, 0);
  const SimResult r = RunSim({"init", three.string(), "--date", "2024-03-01", "--seed", "5", "--days", "3"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // 28 and 29 February (a leap year) before 1 March, each read back whole,
  // its printed copies what the line for it says.
  const std::vector<std::string> lines = Lines(r.out);
  ASSERT_GE(lines.size(), 3u);
  for (const auto& [day, date, line] : {std::tuple{"2024-02-28", "20240228", lines[0]},
                                        std::tuple{"2024-02-29", "20240229", lines[1]}}) {
    SCOPED_TRACE(day);
    const WorldSeen world = ReadWorld(three, date);
    ASSERT_FALSE(::testing::Test::HasFailure());
    EXPECT_EQ(world.orders.size(), 24u);
    EXPECT_EQ(line, std::string(day) + ": 24 orders, " + std::to_string(MonitorTotal(world)) + " copies printed");
  }
  // The simulated day is the one a world without days before has, byte for byte.
  std::map<std::string, std::string> days_before = Normalised(three);
  const std::map<std::string, std::string> alone = Normalised(one);
  for (auto it = days_before.begin(); it != days_before.end();) {
    it = it->first.find("2024022") != std::string::npos ? days_before.erase(it) : std::next(it);
  }
  EXPECT_EQ(days_before, alone);
}

TEST(SimInit, ForceReplacesAnEarlierWorldAndNothingElse) {
  TempFolder tmp;
  const fs::path dir = tmp.path() / "world", fresh = tmp.path() / "fresh";
  ASSERT_EQ(RunSim({"init", dir.string(), "--date", kDay, "--seed", "1", "--orders", "5"}).exit_code, 0);
  // The monitor keeps its daily reports beside Config.ini; they must survive.
  const fs::path report = dir / "2024-05-15.QRNLog";
  { std::ofstream(report) << "10x15 12\n"; }

  const SimResult refused = RunSim({"init", dir.string(), "--date", kDay, "--seed", "2", "--orders", "3"});
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_EQ(std::count(refused.err.begin(), refused.err.end(), '\n'), 1) << refused.err;

  const SimResult forced = RunSim({"init", dir.string(), "--date", kDay, "--seed", "2", "--orders", "3", "--force"});
  ASSERT_EQ(forced.exit_code, 0) << forced.err;
  ASSERT_EQ(RunSim({"init", fresh.string(), "--date", kDay, "--seed", "2", "--orders", "3"}).exit_code, 0);
  auto replaced = Normalised(dir);
  EXPECT_EQ(replaced.erase("2024-05-15.QRNLog"), 1u) << "the monitor's report was removed";
  EXPECT_EQ(replaced, Normalised(fresh));
}

}  // namespace
}  // namespace tovane::test
