// The monitor's file work over a network share: the latency file system
// (bench/latency_fs) mounted by this benchmark over a printer's folders, each
// request answered after a 1 ms round trip, with a cifs mount's caching. The
// world is a busy day (300 orders) with ten older days (3,000 folders) beside
// it in the same storage root, and the same day alone in a second world.
//
// Figures, each with the requests it made (the share counts them):
//  - one full rebuild (StorageUpdate) over the share reading 1, 4, 16 and 64
//    requests at a time, each against its wire floor; 16 at a time over the
//    same share answering at once; and on the local disk;
//  - the floor of a rebuild after one new order: the storage root and every
//    folder of the day listed, the new order's files and the print log read;
//  - the rebuild after one new order with the rebuild cache, against that
//    floor;
//  - the three watchers idle over the share (storage root, print log folder,
//    printer status folder; the storage watcher scoped to the day's folders,
//    as the window makes it), requests per second, with and without the
//    older days, against one listing pass of what the rebuild reads; and how
//    long they take to start, which holds back the first table.
// Where FUSE cannot be mounted, nothing is registered and a note says why.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "common/dir_listing.h"
#include "latency_fs/latency_fs.h"
#include "monitoring/mon_dir_thread.h"
#include "monitoring/ui_dispatcher.h"
#include "orders/orders_table.h"
#include "orders/storage_rebuild_cache.h"
#include "orders/storage_update.h"
#include "support/bench_support.h"
#include "support/day_writer.h"

namespace tovane::bench {

namespace {

using latency_fs::Counts;
using latency_fs::Share;
using Steady = std::chrono::steady_clock;

constexpr const char* kToday = "20160305";
constexpr const char* kHost = "MINILAB-PC";

// A printer's world on the "server": order/, storage/ and the controller's
// status folder, the day `kToday` and `older_days` days before it.
struct World {
  Day today;                // paths on the server (the backing folder)
  std::string status_path;  // net/HOST/QDWatch/
  int older_folders = 0;
};

DayShape TodayShape(bool small) { return BusyDayShape(kToday, small); }

World WriteWorld(const std::string& root, bool small, int older_days) {
  World world;
  const int older_orders = small ? 5 : 300;
  for (int d = older_days; d >= 1; --d) {
    DayShape shape = TodayShape(small);
    char date[16];
    std::snprintf(date, sizeof date, "201602%02d", 29 - d);  // the ten days up to 28 February
    shape.date = date;
    shape.orders = older_orders;
    WriteDay(root, shape);
    world.older_folders += older_orders;
  }
  world.today = WriteDay(root, TodayShape(small));
  world.status_path = world.today.root + "net/" + kHost + "/QDWatch/";
  std::filesystem::create_directories(world.status_path);
  WriteFileBytes(world.status_path + "RDStatus.sts", "[Status]\r\nState=1\r\n");
  return world;
}

// The same path seen through the share.
std::string Through(const std::string& path, const std::string& server, const std::string& mount) {
  return mount + path.substr(server.size());
}

Day Through(const Day& day, const std::string& server, const std::string& mount) {
  Day shared = day;
  shared.root = Through(day.root, server, mount);
  shared.order_path = Through(day.order_path, server, mount);
  shared.storage_path = Through(day.storage_path, server, mount);
  return shared;
}

// Every entry of a folder read, nothing else.
size_t ListOnce(const std::string& folder) {
  size_t entries = 0;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return 0;
  while (::readdir(dir) != nullptr) ++entries;
  ::closedir(dir);
  return entries;
}

size_t ReadWhole(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  char buffer[1 << 16];
  size_t got = 0;
  ssize_t n = 0;
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0) got += static_cast<size_t>(n);
  ::close(fd);
  return got;
}

// The least a rebuild after one new order must do over the share: list the
// storage root and every folder of the day (to see which changed), read the
// new order's files that the table needs, and the print log.
size_t IncrementalFloor(const Day& day, const std::string& new_folder) {
  size_t touched = ListOnce(day.storage_path);
  for (const DirEntry& folder : ListFolder(day.storage_path)) {
    if (folder.is_dir && MatchesPattern(folder.name, "01" + day.date + "*"))
      touched += ListOnce(day.storage_path + folder.name);
  }
  for (const DirEntry& file : ListFolder(new_folder)) {
    if (file.is_dir || MatchesPattern(file.name, "*Thm.bmp")) continue;  // thumbnails are only listed
    touched += ReadWhole(new_folder + file.name);
  }
  return touched + ReadWhole(day.order_path + day.date + ".csv");
}

// One listing pass over what the rebuild reads (the storage root and the
// day's folders) and the two small folders the other watchers watch: what a
// watcher that watches only that would cost per pass.
size_t WatchFloor(const Day& day, const std::string& status_path) {
  size_t touched = ListOnce(day.storage_path) + ListOnce(day.order_path) + ListOnce(status_path);
  for (const DirEntry& folder : ListFolder(day.storage_path)) {
    if (folder.is_dir && MatchesPattern(folder.name, "01" + day.date + "*"))
      touched += ListOnce(day.storage_path + folder.name);
  }
  return touched;
}

std::string PerSecond(double rate) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.1f requests/s", rate);
  return buf;
}

std::string Seconds(double s) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f s", s);
  return buf;
}

// A share mounted for the whole run, over the server folder.
struct Mounted {
  std::unique_ptr<Share> share;
  std::string server;
  std::string mount;
};

// The three watchers of the window over the share, idle, listing as many
// folders at once as the window's default: how long until all three watch,
// then their requests per second over `idle` seconds. The
// requests per second are set as the iteration's manual time so that the
// table can put them over the floor's requests per pass.
struct WatchersFigure {
  double startup_s = 0;
  double per_second = 0;
  Counts idle;
};

struct StateWait {
  std::mutex mutex;
  std::condition_variable changed;
  int settled = 0;  // watchers past "starting"
  int failed = 0;
};

WatchersFigure RunIdleWatchers(const Mounted& m, const Day& day, const std::string& status_path, double idle,
                               std::string* failure) {
  auto dispatcher = std::make_shared<TInlineUiDispatcher>();
  auto wait = std::make_shared<StateWait>();
  const std::vector<std::string> folders = {Through(day.storage_path, m.server, m.mount),
                                            Through(day.order_path, m.server, m.mount),
                                            Through(status_path, m.server, m.mount)};
  std::vector<std::shared_ptr<TMonDirThread>> watchers;
  const auto started = Steady::now();
  for (const std::string& folder : folders) {
    // As the window makes them: the storage watcher only enters the selected
    // day's folders.
    WatchScope scope;
    if (folder == folders.front()) scope.subfolder_prefix = "01" + day.date;
    watchers.push_back(TMonDirThread::Create(
        folder, nullptr,
        [wait](TMonDirThread*, uint8_t state) {
          if (state == kMonStarting) return;
          std::lock_guard<std::mutex> lock(wait->mutex);
          if (state == kMonWatching) ++wait->settled;
          if (state == kMonFailed) {
            ++wait->failed;
            ++wait->settled;
          }
          wait->changed.notify_all();
        },
        dispatcher, WatchBackendKind::kAuto, scope, {}, kDefaultShareRequests));
  }
  WatchersFigure figure;
  {
    std::unique_lock<std::mutex> lock(wait->mutex);
    wait->changed.wait(lock, [&] { return wait->settled >= 3; });
  }
  figure.startup_s = std::chrono::duration<double>(Steady::now() - started).count();
  if (wait->failed > 0) {
    for (const auto& w : watchers)
      if (!w->FailureText().empty()) *failure = w->FailureText();
  } else {
    for (const auto& w : watchers)
      if (w->BackendName() != "polling") *failure = "the watcher chose " + w->BackendName() + " on the share";
  }
  if (failure->empty()) {
    const Counts before = m.share->Requests();
    const auto from = Steady::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(idle));
    figure.idle = m.share->Requests() - before;
    figure.per_second = static_cast<double>(figure.idle.Total()) /
                        std::chrono::duration<double>(Steady::now() - from).count();
  }
  for (const auto& w : watchers) {
    w->Detach();
    w->Terminate();
  }
  for (const auto& w : watchers)
    while (!w->Finished()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return figure;
}

void RegisterShare(const Options& options, std::shared_ptr<Mounted> m, const World& full,
                   const World& alone) {
  const bool small = options.small;
  const Day& today = full.today;
  const Day shared_today{Through(today.root, m->server, m->mount),
                         Through(today.order_path, m->server, m->mount),
                         Through(today.storage_path, m->server, m->mount),
                         today.date,
                         today.orders,
                         today.images,
                         today.log_lines};
  const std::string label = std::to_string(today.orders) + " orders + " + std::to_string(full.older_folders) +
                            " older folders over a 1 ms share";
  AddNote("share data", std::to_string(today.orders) + " orders today (" + std::to_string(today.images) +
                            " images), " + std::to_string(full.older_folders) +
                            " folders of older days beside them; round trip 1 ms, attributes cached 1 s");

  // Once untimed: the day must build, over the share as on the disk.
  {
    const StorageUpdateResult local = StorageUpdate(ContextOf(today), StartupOrdersTable());
    const StorageUpdateResult shared = StorageUpdate(ContextOf(shared_today), StartupOrdersTable());
    if (local.outcome != StorageUpdateOutcome::kSuccess || shared.outcome != StorageUpdateOutcome::kSuccess)
      throw std::runtime_error("the share's day does not build: " + shared.error_cause + " " +
                               local.error_cause);
    if (shared.table.RowCount() != local.table.RowCount())
      throw std::runtime_error("the day over the share gives another table than on the disk");
  }

  // The full rebuild reading 1, 4, 16 and 64 requests at a time. Its wire
  // floor is the requests it made, one round trip each, spread over that
  // many in flight: what a reader that never waits for anything else takes.
  struct FullRuns {
    std::mutex mutex;
    std::map<int, uint64_t> requests;  // by requests in flight, the last run's
  };
  auto runs = std::make_shared<FullRuns>();
  for (int n : {1, 4, 16, 64}) {
    const std::string name = "share/full_rebuild/requests:" + std::to_string(n);
    benchmark::RegisterBenchmark(name.c_str(), [m, shared_today, label, n, runs](benchmark::State& state) {
      OrdersContext ctx = ContextOf(shared_today);
      ctx.ShareRequests = n;
      const OrdersTable startup = StartupOrdersTable();
      for (auto _ : state) {
        state.PauseTiming();
        m->share->WaitForCacheExpiry();  // rebuilds come seconds apart
        const Counts before = m->share->Requests();
        const auto start = Steady::now();
        state.ResumeTiming();
        StorageUpdateResult result = StorageUpdate(ctx, startup);
        benchmark::DoNotOptimize(result);
        state.PauseTiming();
        const double took = std::chrono::duration<double>(Steady::now() - start).count();
        const Counts made = m->share->Requests() - before;
        const double floor = static_cast<double>(made.Total()) * 0.001 / n;
        std::lock_guard<std::mutex> lock(runs->mutex);
        runs->requests[n] = made.Total();
        char text[256];
        std::snprintf(text, sizeof text, "; %s, wire floor (requests x 1 ms / %d) %s: %.2f x the floor", Seconds(took).c_str(),
                      n, Seconds(floor).c_str(), took / floor);
        std::string verdict;
        if (runs->requests.count(1) != 0 && n > 1) {
          const double more = static_cast<double>(made.Total()) / static_cast<double>(runs->requests[1]);
          char buf[128];
          std::snprintf(buf, sizeof buf, "; %.3f x the requests of one at a time", more);
          verdict += buf;
          if (n == 16) {
            std::snprintf(buf, sizeof buf, " (goal <= 2 s %s, <= 1.6 x floor %s, <= 1.02 x requests %s)",
                          took <= 2.0 ? "met" : "MISSED", took <= 1.6 * floor ? "met" : "MISSED",
                          more <= 1.02 ? "met" : "MISSED");
            verdict += buf;
          }
        }
        AddNote("share: full rebuild reading " + std::to_string(n) + " at a time, " + label,
                made.Describe() + text + verdict);
        state.ResumeTiming();
      }
    })->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1)->Repetitions(small || n == 1 ? 1 : 3);
  }
  // The same 16 at a time over a share that answers at once: what the
  // latency file system itself costs on this machine, beside the floor.
  benchmark::RegisterBenchmark("share/full_rebuild_zero_delay", [m, shared_today, today, label](benchmark::State& state) {
    const std::string zero_mount = m->mount + "-zero";
    std::filesystem::create_directories(zero_mount);
    latency_fs::Options zero;
    zero.round_trip = std::chrono::microseconds(0);
    std::unique_ptr<Share> share = Share::Mount(m->server, zero_mount, zero);
    OrdersContext ctx = ContextOf(Through(today, m->server, zero_mount));
    const OrdersTable startup = StartupOrdersTable();
    for (auto _ : state) {
      state.PauseTiming();
      share->WaitForCacheExpiry();
      const Counts before = share->Requests();
      const auto start = Steady::now();
      state.ResumeTiming();
      StorageUpdateResult result = StorageUpdate(ctx, startup);
      benchmark::DoNotOptimize(result);
      state.PauseTiming();
      const double took = std::chrono::duration<double>(Steady::now() - start).count();
      AddNote("share: full rebuild reading 16 at a time over the same share answering at once (the instrument's own cost)",
              (share->Requests() - before).Describe() + "; " + Seconds(took));
      state.ResumeTiming();
    }
  })->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1)->Repetitions(small ? 1 : 3);
  benchmark::RegisterBenchmark("share/full_rebuild_local", [today](benchmark::State& state) {
    const OrdersContext ctx = ContextOf(today);
    const OrdersTable startup = StartupOrdersTable();
    for (auto _ : state) {
      StorageUpdateResult result = StorageUpdate(ctx, startup);
      benchmark::DoNotOptimize(result);
    }
  })->Unit(benchmark::kMillisecond)->UseRealTime();
  AddRatio("full rebuild of " + std::to_string(today.orders) + " orders over the share, against the local disk",
           "share/full_rebuild/requests:16", "share/full_rebuild_local", 0, Goal::kNone, Clock::kReal);

  // The floor of the rebuild after one new order, with the order of the
  // first figure's day that has the most files standing in for the new one.
  const std::string new_folder = shared_today.storage_path + "01" + today.date + "0001/";
  benchmark::RegisterBenchmark("share/floor_after_new_order",
                               [m, shared_today, new_folder](benchmark::State& state) {
                                 for (auto _ : state) {
                                   state.PauseTiming();
                                   m->share->WaitForCacheExpiry();
                                   const Counts before = m->share->Requests();
                                   state.ResumeTiming();
                                   benchmark::DoNotOptimize(IncrementalFloor(shared_today, new_folder));
                                   state.PauseTiming();
                                   AddNote(
                                       "share: floor after one new order (root and each folder of the day "
                                       "listed, the new order's files "
                                       "and the log read)",
                                       (m->share->Requests() - before).Describe());
                                   state.ResumeTiming();
                                 }
                               })
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->Iterations(1)
      ->Repetitions(small ? 1 : 3);

  // The rebuild after one new order, with the rebuild cache: the printer
  // writes a new order folder (as many images as the floor's stand-in) and a
  // log record on the server; the share's cache expires; the rebuild runs.
  // The cache reads a folder again until its times lie some seconds in the
  // past (they could hide a rewrite within one tick of the server's clock),
  // so each new order comes after the last has settled, as orders come in a
  // shop, not several within one tick.
  struct Incremental {
    std::mutex mutex;
    StorageRebuildCache cache;
    Day server_day;
    DayShape shape;
    OrdersTable table = StartupOrdersTable();
    bool warm = false;
  };
  auto incremental = std::make_shared<Incremental>();
  incremental->server_day = today;
  incremental->shape = TodayShape(small);
  benchmark::RegisterBenchmark("share/incremental_after_new_order", [m, incremental](benchmark::State& state) {
    std::lock_guard<std::mutex> lock(incremental->mutex);
    Incremental& inc = *incremental;
    const auto settle = StorageRebuildCache::kDefaultSettleWindow + std::chrono::milliseconds(200);
    Day shared = inc.server_day;
    for (auto _ : state) {
      state.PauseTiming();
      if (!inc.warm) {  // the day as the window had it before the new order
        std::this_thread::sleep_for(settle);
        inc.table = inc.cache.Update(ContextOf(Through(inc.server_day, m->server, m->mount)), inc.table, true).table;
        inc.warm = true;
      }
      std::this_thread::sleep_for(settle);
      AddOrder(inc.server_day, inc.shape, 7);
      shared = Through(inc.server_day, m->server, m->mount);
      m->share->WaitForCacheExpiry();
      const Counts before = m->share->Requests();
      const auto start = Steady::now();
      state.ResumeTiming();
      StorageUpdateResult result = inc.cache.Update(ContextOf(shared), inc.table, false);
      state.PauseTiming();
      const double took = std::chrono::duration<double>(Steady::now() - start).count();
      const Counts made = m->share->Requests() - before;
      const StorageRebuildCache::Stats stats = inc.cache.LastStats();
      if (result.outcome != StorageUpdateOutcome::kSuccess) {
        state.SkipWithError(("the rebuild failed: " + result.error_cause).c_str());
        break;
      }
      // The table must be the one a full rebuild gives (checked on the
      // server's side, where it costs nothing).
      const StorageUpdateResult whole = StorageUpdate(ContextOf(inc.server_day), inc.table);
      if (whole.table.RowCount() != result.table.RowCount()) {
        state.SkipWithError("the incremental rebuild's table differs from a full rebuild's");
        break;
      }
      inc.table = std::move(result.table);
      char verdict[160];
      std::snprintf(verdict, sizeof verdict, "goal <= 1,000 requests %s, <= 0.3 s %s",
                    made.Total() <= 1000 ? "met" : "MISSED", took <= 0.3 ? "met" : "MISSED");
      AddNote("share: rebuild after one new order, rebuild cache, 16 at a time",
              made.Describe() + "; " + Seconds(took) + " (" + verdict + "); folders read " +
                  std::to_string(stats.folders_read) + ", reused " + std::to_string(stats.folders_reused));
      state.ResumeTiming();
    }
  })->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(small ? 1 : 3);
  AddRatio("rebuild after one new order over the share (rebuild cache), against its floor",
           "share/incremental_after_new_order", "share/floor_after_new_order", 0, Goal::kNone, Clock::kReal);

  // The watchers, idle, with and without the older days.
  // A polling pass over the older days takes many seconds and the watcher
  // waits a multiple of it before the next: the window must hold whole cycles.
  const char* idle_env = std::getenv("TOVANE_BENCH_SHARE_IDLE_SECONDS");
  const double idle = small ? 1.5 : idle_env != nullptr ? std::atof(idle_env) : 60;
  struct Case {
    const char* name;
    const World* world;
  };
  // Requests per second of each case, for the comparison once both ran.
  struct IdleRates {
    std::mutex mutex;
    double with_older = -1;
    double alone = -1;
  };
  auto rates = std::make_shared<IdleRates>();
  for (const Case c : {Case{"with_older_days", &full}, Case{"today_only", &alone}}) {
    const std::string name = std::string("share/idle_watchers/") + c.name;
    const World world = *c.world;
    const std::string what = c.world->older_folders > 0
                                 ? std::to_string(world.today.orders) + " folders today + " +
                                       std::to_string(world.older_folders) + " older"
                                 : std::to_string(world.today.orders) + " folders today, no older days";
    const bool older = c.world->older_folders > 0;
    benchmark::RegisterBenchmark(
        name.c_str(),
        [m, world, idle, what, rates, older](benchmark::State& state) {
          for (auto _ : state) {
            m->share->WaitForCacheExpiry();
            const Counts before = m->share->Requests();
            WatchFloor(Day{Through(world.today.root, m->server, m->mount),
                           Through(world.today.order_path, m->server, m->mount),
                           Through(world.today.storage_path, m->server, m->mount), world.today.date, 0, 0, 0},
                       Through(world.status_path, m->server, m->mount));
            const uint64_t pass = (m->share->Requests() - before).Total();
            m->share->WaitForCacheExpiry();

            std::string failure;
            const WatchersFigure figure = RunIdleWatchers(*m, world.today, world.status_path, idle, &failure);
            if (!failure.empty()) {
              state.SkipWithError(failure.c_str());
              break;
            }
            state.SetIterationTime(figure.startup_s);
            char ratio[96];
            std::snprintf(ratio, sizeof ratio, "%.2f listing passes/s (goal <= 1) %s",
                          figure.per_second / static_cast<double>(pass),
                          figure.per_second <= static_cast<double>(pass) ? "met" : "MISSED");
            AddNote("share: three watchers idle, " + what,
                    PerSecond(figure.per_second) + " (" + figure.idle.Describe() + " in " + Seconds(idle) +
                        "); one listing pass of the root, " +
                        "today's folders, the log and status folders: " + std::to_string(pass) +
                        " requests; " + ratio + "; all three watching after " + Seconds(figure.startup_s));
            std::lock_guard<std::mutex> lock(rates->mutex);
            (older ? rates->with_older : rates->alone) = figure.per_second;
            if (rates->with_older >= 0 && rates->alone > 0) {
              // "The same with or without the older folders": within a tenth.
              const double times = rates->with_older / rates->alone;
              char text[128];
              std::snprintf(text, sizeof text,
                            "%.2f times the requests per second without them (goal <= 1.10) %s", times,
                            times <= 1.10 ? "met" : "MISSED");
              AddNote("share: three watchers idle, with the older days", text);
            }
          }
        })
        ->Unit(benchmark::kSecond)
        ->UseManualTime()
        ->Iterations(1)
        ->Repetitions(1);
  }
}

}  // namespace

void RegisterBenchmarks(const Options& options) {
  const std::string server = options.scratch + "/server";
  const std::string mount = options.scratch + "/share";
  std::filesystem::create_directories(server + "/full");
  std::filesystem::create_directories(server + "/alone");
  std::filesystem::create_directories(mount);
  const World full = WriteWorld(server + "/full", options.small, options.small ? 2 : 10);
  const World alone = WriteWorld(server + "/alone", options.small, 0);

  auto m = std::make_shared<Mounted>();
  m->server = server;
  m->mount = mount;
  try {
    m->share = Share::Mount(server, mount);
  } catch (const latency_fs::Unavailable& e) {
    AddNote("share", std::string("NOT RUN: ") + e.what());
    return;
  }
  AtFinish([m] { m->share.reset(); });
  RegisterShare(options, m, full, alone);
}

}  // namespace tovane::bench
