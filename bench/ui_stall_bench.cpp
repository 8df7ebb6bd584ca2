// How long the monitor window's UI thread stays away from its event loop while
// the printer works: the real window (offscreen), the simulator printing into
// its world every few seconds, and a probe timer on the UI thread that
// notes the longest gap between its own firings. A gap is time in which the
// window neither repaints nor answers the operator.
//
//   tovane_bench_ui_stall --sim=PATH [--orders=N] [--older-days=N] [--share]
//                         [--seconds=S] [--small] [--ratio_out=FILE] [--requests=N]
//
// --requests=N writes [Share] Requests=N into the window's Config.ini (the
// default otherwise). --share mounts the latency file system (1 ms round trip, cifs caching) over
// the world and points the window at the mount, as a shop's window looks at
// the controller PC's shares. Also reported: the time from start to the first
// table and to the third green lamp, and how long one full rebuild of the same
// day takes on its own (the first table cannot come sooner than the
// scheduler's first tick, at 3 s, plus that).
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "app/main_window.h"
#include "app/monitor_application.h"
#include "latency_fs/latency_fs.h"
#include "orders/storage_update.h"

namespace {

namespace fs = std::filesystem;

struct Args {
  std::string sim;
  std::string ratio_out;
  int orders = 300;
  int older_days = 10;
  int seconds = 30;
  bool share = false;
  bool small = false;
  int requests = 0;  // 0: Config.ini leaves the key out
};

std::optional<std::string> Value(const std::string& arg, const std::string& name) {
  const std::string prefix = "--" + name + "=";
  if (arg.rfind(prefix, 0) == 0) return arg.substr(prefix.size());
  return std::nullopt;
}

bool Run(const std::string& program, const QStringList& args) {
  QProcess p;
  p.start(QString::fromStdString(program), args);
  if (!p.waitForFinished(600000) || p.exitCode() != 0) {
    std::fprintf(stderr, "ui_stall: %s %s failed: %s\n", program.c_str(),
                 args.join(' ').toLocal8Bit().constData(), p.readAllStandardError().constData());
    return false;
  }
  return true;
}

void Report(const Args& args, const std::string& label, const std::string& text) {
  std::printf("%s: %s\n", label.c_str(), text.c_str());
  if (args.ratio_out.empty()) return;
  std::ofstream out(args.ratio_out, std::ios::app);
  out << "count\t" << label << "\t" << text << "\n";
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  Args args;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (auto v = Value(a, "sim")) args.sim = *v;
    else if (auto v2 = Value(a, "ratio_out")) args.ratio_out = *v2;
    else if (auto v3 = Value(a, "orders")) args.orders = std::stoi(*v3);
    else if (auto v4 = Value(a, "older-days")) args.older_days = std::stoi(*v4);
    else if (auto v5 = Value(a, "seconds")) args.seconds = std::stoi(*v5);
    else if (auto v6 = Value(a, "requests")) args.requests = std::stoi(*v6);
    else if (a == "--share") args.share = true;
    else if (a == "--small") args.small = true;
  }
  if (args.small) {
    args.orders = 5;
    args.older_days = 1;
    args.seconds = 8;
  }
  if (args.sim.empty()) {
    std::fprintf(stderr, "ui_stall: --sim=PATH of tovane-sim is required\n");
    return 2;
  }
  tovane::app::MonitorApplication app(argc, argv);
  const fs::path work =
      fs::temp_directory_path() / ("tovane-ui-stall-" + std::to_string(QCoreApplication::applicationPid()));
  fs::create_directories(work);
  struct Cleanup {
    fs::path dir;
    ~Cleanup() {
      std::error_code ec;
      fs::remove_all(dir, ec);
    }
  } cleanup{work};

  // Today's world, and the older days' order folders moved in beside it.
  const fs::path world = work / "world";
  const QString orders = QString::number(args.orders);
  if (!Run(args.sim, {"init", QString::fromStdString(world.string()), "--orders", orders, "--seed", "3"}))
    return 1;
  for (int d = 1; d <= args.older_days; ++d) {
    const fs::path old = work / ("old" + std::to_string(d));
    const QString date = QDate::currentDate().addDays(-d).toString("yyyy-MM-dd");
    if (!Run(args.sim, {"init", QString::fromStdString(old.string()), "--date", date, "--orders", orders}))
      return 1;
    for (const auto& entry : fs::directory_iterator(old / "storage")) {
      fs::rename(entry.path(), world / "storage" / entry.path().filename());
    }
    fs::remove_all(old);
  }

  // The window's own folder, its Config.ini pointing at the world directly
  // or at the share mounted over it.
  std::unique_ptr<tovane::latency_fs::Share> share;
  fs::path seen = world;
  if (args.share) {
    try {
      share = tovane::latency_fs::Share::Mount(world.string(), (work / "mnt").string());
    } catch (const std::exception& e) {
      Report(args, "ui stall over the share", std::string("NOT RUN: ") + e.what());
      return 0;
    }
    seen = work / "mnt";
  }
  const fs::path app_dir = work / "app";
  fs::create_directories(app_dir);
  {
    std::ofstream ini(app_dir / "Config.ini", std::ios::binary);
    ini << "[Path]\r\nOrder=" << (seen / "order").string() << "/\r\nStorage=" << (seen / "storage").string()
        << "/\r\nMachineNetworkName=MINILAB-PC\r\nNetworkRoot=" << (seen / "net").string() << "/\r\n";
    if (args.requests > 0) ini << "[Share]\r\nRequests=" << args.requests << "\r\n";
  }
  QDir::setCurrent(QString::fromStdString(app_dir.string()));

  // One full rebuild alone, the share's caches expired: the first table's
  // own cost.
  double rebuild_ms = 0;
  {
    if (share) share->WaitForCacheExpiry();
    tovane::OrdersContext ctx;
    ctx.StoragePath = (seen / "storage").string() + "/";
    ctx.OrderPath = (seen / "order").string() + "/";
    ctx.DateText = QDate::currentDate().toString("yyyyMMdd").toStdString();
    QElapsedTimer t;
    t.start();
    const auto r = tovane::StorageUpdate(ctx, tovane::StartupOrdersTable());
    rebuild_ms = static_cast<double>(t.nsecsElapsed()) / 1e6;
    if (r.outcome != tovane::StorageUpdateOutcome::kSuccess) {
      std::fprintf(stderr, "ui_stall: the day does not build: %s\n", r.error_cause.c_str());
      return 1;
    }
    if (share) share->WaitForCacheExpiry();
  }

  QElapsedTimer clock;
  clock.start();
  auto window = std::make_unique<tovane::app::TMF>();
  window->show();
  double green_ms = -1, table_ms = -1;
  qint64 last_ns = clock.nsecsElapsed();
  qint64 longest_ns = 0;
  qint64 longest_at_ns = 0;
  QTimer probe;
  probe.setTimerType(Qt::PreciseTimer);
  probe.setInterval(1);
  QObject::connect(&probe, &QTimer::timeout, [&] {
    const qint64 now = clock.nsecsElapsed();
    if (now - last_ns > longest_ns) {
      longest_ns = now - last_ns;
      longest_at_ns = now;
    }
    last_ns = now;
    if (green_ms < 0 && window->TestOnline()) green_ms = static_cast<double>(now) / 1e6;
    if (table_ms < 0 && window->Table().RowCount() > 2) table_ms = static_cast<double>(now) / 1e6;
  });
  probe.start();

  // The simulator prints every three seconds for the whole run.
  QProcess sim;
  sim.start(QString::fromStdString(args.sim), {"run", QString::fromStdString(world.string()), "--interval-ms",
                                               "3000", "--steps", QString::number(args.seconds / 3 + 1)});
  QTimer::singleShot(args.seconds * 1000, &app, &QCoreApplication::quit);
  app.exec();
  probe.stop();
  sim.terminate();
  sim.waitForFinished(5000);
  const auto requests = share ? share->Requests().Total() : 0;
  window.reset();

  const std::string where = args.share ? std::to_string(args.orders) + " orders + " +
                                             std::to_string(args.orders * args.older_days) +
                                             " older folders over a 1 ms share"
                                       : std::to_string(args.orders) + " orders on the local disk";
  char text[512];
  const double longest_ms = static_cast<double>(longest_ns) / 1e6;
  std::snprintf(text, sizeof text, "%.1f ms (at %.1f s of %d s; goal <= 50 ms: ratio %.2f) %s", longest_ms,
                static_cast<double>(longest_at_ns) / 1e9, args.seconds, longest_ms / 50.0,
                longest_ms <= 50.0 ? "met" : "MISSED");
  Report(args, "longest UI-thread stall while the simulator prints, " + where, text);
  // The scheduler's first tick, at 3 s, creates the watchers; the third green
  // lamp asks for the first rebuild, which the tick after it starts.
  std::snprintf(text, sizeof text,
                "three lamps green after %.2f s (the first tick, at 3 s, creates the watchers), first table after "
                "%.2f s (goal <= 5 s: %s); one full rebuild alone takes %.2f s (goal < 2 s: %s)",
                green_ms / 1000, table_ms / 1000,
                table_ms >= 0 && table_ms <= 5000 ? "met" : "MISSED", rebuild_ms / 1000,
                rebuild_ms < 2000 ? "met" : "MISSED");
  Report(args, "first table after start, " + where, text);
  if (share) Report(args, "share requests during the run, " + where, std::to_string(requests));
  return 0;
}
