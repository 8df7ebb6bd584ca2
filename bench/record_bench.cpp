// The shop's record (Tovane.db) behind the history, over the 1 ms share
// (bench/latency_fs) with the record itself on the local disk, as the
// working folder is:
//  - a month of 31 days of 300 orders (the history benchmark's month), read
//    cold from the record: a new reader and a newly opened record, the
//    share's caches expired. Goal: at most 0.3 s (the month read cold from
//    the files took 19.6 s on this share);
//  - the same month read cold from the files, once, which is what fills the
//    record (the peer);
//  - a year of busy days (365 days of 300 order folders, so that the storage
//    root holds a year's 109,500 folders as a shop's would) read from the
//    record. Goal: at most 2 s. Its days' figures are recorded from the
//    month's, with the fingerprints of the year's own folders;
//  - the record's size after a busy year: each day's figures, its paper use,
//    and 450 print log growths and 450 state changes a day (about one for
//    every print job of a 300-order day). Goal: under 30 MB.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "latency_fs/latency_fs.h"
#include "orders/history_reader.h"
#include "record/history_record.h"
#include "record/shop_record.h"
#include "support/bench_support.h"
#include "support/day_writer.h"

namespace tovane::bench {

namespace {

using Steady = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr CalendarDate kMonthFirst{2016, 3, 1};
constexpr CalendarDate kYearFirst{2015, 1, 1};
constexpr CalendarDate kToday{2016, 4, 1};

std::string Seconds(double s) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f s", s);
  return text;
}

struct World {
  std::string server;  // the share's own folder
  std::string mount;   // where it is mounted
  std::string work;    // the working folder (local), with a trailing '/'
  int month_days = 31;
  int year_days = 365;
  int orders = 300;
  std::unique_ptr<latency_fs::Share> share;
};

HistoryPlace PlaceOn(const World& w, const std::string& root_name) {
  HistoryPlace place;
  place.orders.StorageDirPrefix = "01";
  place.orders.StoragePath = w.mount + "/" + root_name + "/storage/";
  place.orders.OrderPath = w.mount + "/" + root_name + "/order/";
  place.app_dir = w.work;
  return place;
}

CalendarDate MonthLast(const World& w) { return AddDays(kMonthFirst, w.month_days - 1); }
CalendarDate YearLast(const World& w) { return AddDays(kYearFirst, w.year_days - 1); }

// A year of order folders as the storage root holds them after a busy year:
// the folders and each day's print log. Their content is never read (the
// year is read from the record), only their stamps.
void WriteBareYear(const World& w) {
  const std::string root = w.server + "/year";
  fs::create_directories(root + "/storage");
  fs::create_directories(root + "/order");
  for (int d = 0; d < w.year_days; ++d) {
    const std::string date = DateTextOf(AddDays(kYearFirst, d));
    for (int sort = 1; sort <= w.orders; ++sort) {
      char name[32];
      std::snprintf(name, sizeof name, "01%s%04d", date.c_str(), sort);
      fs::create_directory(root + "/storage/" + name);
    }
    WriteFileBytes(root + "/order/" + date + ".csv", "Printer log\r\nJob,a,b,c\r\n");
  }
}

int64_t FileSize(const std::string& path) {
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  return ec ? 0 : static_cast<int64_t>(size);
}

void RegisterAll(std::shared_ptr<World> w, bool small) {
  const HistoryPlace month = PlaceOn(*w, "month");
  const HistoryPlace year = PlaceOn(*w, "year");
  const std::string record_path = w->work + "Tovane.db";

  // The peer, and what fills the record: the month read cold from the files.
  benchmark::RegisterBenchmark("record/share_month_from_files", [w, month, record_path](benchmark::State& state) {
    for (auto _ : state) {
      w->share->WaitForCacheExpiry();
      const latency_fs::Counts before = w->share->Requests();
      const auto start = Steady::now();
      HistoryReader reader;
      reader.UseRecord(std::make_shared<HistoryRecord>(record_path, "history"));
      const std::vector<DayFigures> days = reader.Read(month, kMonthFirst, MonthLast(*w), kToday);
      const double took = std::chrono::duration<double>(Steady::now() - start).count();
      state.SetIterationTime(took);
      for (const DayFigures& day : days) {
        if (day.source != DaySource::kBuilt) state.SkipWithError(("a day did not build: " + day.error_cause).c_str());
      }
      AddNote("record: share, month cold from the files (fills the record)",
              (w->share->Requests() - before).Describe() + "; " + Seconds(took) + "; days recorded " +
                  std::to_string(reader.LastStats().days_recorded));
    }
  })->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(1);

  // Each repetition runs the function anew: the slowest is kept across them.
  auto month_slowest = std::make_shared<double>(0);
  benchmark::RegisterBenchmark("record/share_month_from_record", [w, month, record_path, small,
                                                                  month_slowest](benchmark::State& state) {
    double& slowest = *month_slowest;
    for (auto _ : state) {
      w->share->WaitForCacheExpiry();
      const latency_fs::Counts before = w->share->Requests();
      const auto start = Steady::now();
      HistoryReader reader;
      reader.UseRecord(std::make_shared<HistoryRecord>(record_path, "history"));
      const std::vector<DayFigures> days = reader.Read(month, kMonthFirst, MonthLast(*w), kToday);
      const double took = std::chrono::duration<double>(Steady::now() - start).count();
      state.SetIterationTime(took);
      slowest = std::max(slowest, took);
      if (reader.LastStats().days_from_record != days.size()) {
        state.SkipWithError("the month was not read from the record");
        break;
      }
      AddNote("record: share, month cold from the record", (w->share->Requests() - before).Describe() + "; " +
                                                               Seconds(took));
    }
    AddNote("record: share, month cold from the record, slowest so far",
            Seconds(slowest) + (small ? "" : slowest <= 0.3 ? " (goal <= 0.3 s met)" : " (goal <= 0.3 s MISSED)"));
  })->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(small ? 1 : 5);
  AddRatio("record: month cold from the record, against the month cold from the files (over the 1 ms share)",
           "record/share_month_from_record", "record/share_month_from_files", 0, Goal::kNone, Clock::kReal);

  auto year_slowest = std::make_shared<double>(0);
  benchmark::RegisterBenchmark("record/share_year_from_record", [w, month, year, record_path, small,
                                                                 year_slowest](benchmark::State& state) {
    // The year's days recorded once, untimed: the month's figures in turn,
    // with the fingerprints of the year's own folders as the share shows them.
    if (*year_slowest == 0) {
      ShopRecord record(record_path);
      const std::map<CalendarDate, RecordedDay> month_days = record.Days(kMonthFirst, MonthLast(*w));
      const std::map<CalendarDate, std::string> prints = DayFingerprints(year, kYearFirst, YearLast(*w));
      std::vector<RecordedDay> days;
      auto from = month_days.begin();
      for (const auto& [date, print] : prints) {
        RecordedDay day = from->second;
        day.figures.day = date;
        day.fingerprint = print;
        day.place = RecordPlaceOf(year.orders);
        days.push_back(day);
        if (++from == month_days.end()) from = month_days.begin();
      }
      record.RecordDays(days);
      if (static_cast<int>(days.size()) != w->year_days) {
        state.SkipWithError("the year's days are not all settled");
        return;
      }
    }
    double& slowest = *year_slowest;
    for (auto _ : state) {
      w->share->WaitForCacheExpiry();
      const latency_fs::Counts before = w->share->Requests();
      const auto start = Steady::now();
      HistoryReader reader;
      reader.UseRecord(std::make_shared<HistoryRecord>(record_path, "history"));
      const std::vector<DayFigures> days = reader.Read(year, kYearFirst, YearLast(*w), kToday);
      const double took = std::chrono::duration<double>(Steady::now() - start).count();
      state.SetIterationTime(took);
      slowest = std::max(slowest, took);
      if (reader.LastStats().days_from_record != days.size()) {
        state.SkipWithError("the year was not read from the record");
        break;
      }
      AddNote("record: share, year cold from the record", (w->share->Requests() - before).Describe() + "; " +
                                                              Seconds(took));
    }
    AddNote("record: share, year cold from the record, slowest so far",
            Seconds(slowest) + (small ? "" : slowest <= 2.0 ? " (goal <= 2 s met)" : " (goal <= 2 s MISSED)"));
  })->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(small ? 1 : 3);

  // A busy year's record, on a memory file system where one is (the size
  // is the point, and a year of commits each reaching a disk would take
  // most of an hour).
  benchmark::RegisterBenchmark("record/busy_year_size", [w, record_path, small](benchmark::State& state) {
    const std::string folder = fs::exists("/dev/shm") ? "/dev/shm/tovane-record-bench-" + std::to_string(::getpid())
                                                      : w->work + "busy-year";
    fs::create_directories(folder);
    const std::string path = folder + "/Tovane.db";
    const int per_day = small ? 5 : 450;
    for (auto _ : state) {
      fs::remove(path);
      ShopRecord source(record_path);
      const std::map<CalendarDate, RecordedDay> month_days = source.Days(kMonthFirst, MonthLast(*w));
      ShopRecord record(path);
      const auto start = Steady::now();
      auto from = month_days.begin();
      int64_t t = 1'450'000'000;
      for (int d = 0; d < w->year_days; ++d) {
        const CalendarDate date = AddDays(kYearFirst, d);
        RecordedDay day = from->second;
        day.figures.day = date;
        record.RecordDays({day});
        if (++from == month_days.end()) from = month_days.begin();
        std::vector<PaperUse> use;
        for (const FormatFigures& format : day.figures.formats)
          use.push_back(PaperUse{format.name, format.printed + 3, 3, per_day / 4});
        double remaining = 175.0;
        for (int i = 0; i < per_day; ++i) {
          t += 60;
          record.RecordPrintLog(date, use, 1000 + 120 * i, i + 1, t);
          remaining -= 0.35;
          if (remaining < 5) remaining = 175.0;
          char text[16];
          std::snprintf(text, sizeof text, "%.2f", remaining);
          std::string shown = text;
          shown[shown.find('.')] = ',';
          record.RecordStateReading(StateReading{t, "MINILAB-PC", "3", shown, remaining, "152", "E123", "GLOSSY"});
        }
      }
      const double took = std::chrono::duration<double>(Steady::now() - start).count();
      state.SetIterationTime(took);
      const int64_t bytes = FileSize(path) + FileSize(path + "-wal");
      const double mb = static_cast<double>(bytes) / 1e6;
      char text[200];
      std::snprintf(text, sizeof text, "%.1f MB (%lld bytes with its WAL) for %d days, %d growths and %d states a day%s",
                    mb, static_cast<long long>(bytes), w->year_days, per_day, per_day,
                    small ? "" : bytes < 30'000'000 ? " (goal < 30 MB met)" : " (goal < 30 MB MISSED)");
      AddNote("record: size after a busy year", text);
    }
    fs::remove_all(folder);
  })->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(1);
}

}  // namespace

void RegisterBenchmarks(const Options& options) {
  auto w = std::make_shared<World>();
  w->server = options.scratch + "/server";
  w->mount = options.scratch + "/share";
  w->work = options.scratch + "/work/";
  if (options.small) {
    w->month_days = 3;
    w->year_days = 8;
    w->orders = 5;
  }
  fs::create_directories(w->server + "/month");
  fs::create_directories(w->mount);
  fs::create_directories(w->work);
  for (int d = 0; d < w->month_days; ++d) {
    WriteDay(w->server + "/month", BusyDayShape(DateTextOf(AddDays(kMonthFirst, d)), options.small));
  }
  WriteBareYear(*w);
  // Today's folders come last, seconds after the rest: the month's and the
  // year's stamps then lie in the settled past, as a past month's do.
  std::this_thread::sleep_for(HistoryReader::kDefaultSettleWindow + std::chrono::milliseconds(300));
  WriteDay(w->server + "/month", BusyDayShape(DateTextOf(kToday), true));
  WriteFileBytes(w->server + "/year/order/" + DateTextOf(kToday) + ".csv", "Printer log\r\nJob,a,b,c\r\n");
  AddNote("record data", std::to_string(w->month_days) + " days of " + std::to_string(w->orders) +
                             " orders over the share; a year of " + std::to_string(w->year_days) + " days of " +
                             std::to_string(w->orders) + " order folders; the record on the local disk");
  try {
    w->share = latency_fs::Share::Mount(w->server, w->mount);
  } catch (const latency_fs::Unavailable& e) {
    AddNote("record over the share", std::string("NOT RUN: ") + e.what());
    return;
  }
  AtFinish([w] { w->share.reset(); });
  RegisterAll(w, options.small);
}

}  // namespace tovane::bench
