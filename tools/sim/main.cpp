// tovane-sim: a stand-in for the minilab printer's control software, for the
// demo and the end-to-end tests of the monitor.
//
//   tovane-sim init DIR [--date YYYY-MM-DD] [--orders N] [--days N] [--seed S] [--host NAME] [--force] [--no-share]
//   tovane-sim run DIR [--interval-ms N] [--steps N] [--pause-after N]
//   tovane-sim pause DIR | resume DIR
//   tovane-sim stop DIR
//   tovane-sim total DIR
//   tovane-sim --help | --version
//
// Failures print one line on standard error: exit code 2 for bad arguments,
// 1 for everything that goes wrong with the files.
#include <signal.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "file_output.h"
#include "sim_error.h"
#include "world.h"

namespace tovane::sim {
namespace {

// The adjacent literals join into one string, and the no-share lines are part of it in a Windows
// build only, as Init refuses that flag elsewhere. The defaults are plain text here: the interval
// of 3000 is set separately in Run, so the two must be changed together.
constexpr const char* kUsage =
    "usage:\n"
    "  tovane-sim init DIR [--date YYYY-MM-DD] [--orders N] [--days N] [--seed S] [--host NAME] [--force]\n"
    "      lays out a printer's day under DIR: the controller's share (net/HOST/), the print log\n"
    "      folder (order/), the order storage folders (storage/) and Config.ini for the monitor.\n"
    "      --days N also lays out the N-1 days before it (their order folders and print logs,\n"
    "      N orders each), one line each with its printed copies.\n"
    "      Defaults: today, 24 orders, 1 day, seed 1, host MINILAB-PC. DIR must be empty or new;\n"
    "      --force replaces an earlier simulator world in DIR.\n"
#if defined(_WIN32)
    "      --no-share: Config.ini leads the monitor to the controller's folders in DIR itself\n"
    "      (MachineNetworkName=?\\DIR\\net\\HOST), so that no share \\\\HOST is needed.\n"
#endif
    "  tovane-sim run DIR [--interval-ms N] [--steps N] [--pause-after N]\n"
    "      goes on with the day: prints, takes in orders, changes paper channels. One line per\n"
    "      step; stops after N steps, on Ctrl-C or on 'tovane-sim stop DIR', with every file\n"
    "      complete. Default interval 3000. --pause-after N pauses the printer after N steps\n"
    "      (as 'tovane-sim pause' does).\n"
    "  tovane-sim pause DIR\n"
    "      the printer stops printing (a jam, the operator away); the counter still takes in\n"
    "      orders, which wait. The simulator running on DIR, or the next one, keeps to it.\n"
    "  tovane-sim resume DIR\n"
    "      the printer prints again.\n"
    "  tovane-sim stop DIR\n"
    "      asks the simulator running on DIR to finish its step and end, and waits for it.\n"
    "  tovane-sim total DIR\n"
    "      prints the day's printed copies as the monitor counts them.\n"
    "  tovane-sim --version\n"
    "      prints the version.\n";

// Raised by OnSignal and StopRequested and not lowered again. volatile sig_atomic_t is the type
// that a signal handler may write while ordinary code reads it.
volatile sig_atomic_t g_stop = 0;

void OnSignal(int) { g_stop = 1; }

struct Args {
  std::string command;
  std::string dir;
  std::vector<std::pair<std::string, std::string>> options;  // name without dashes, value
  std::vector<std::string> flags;
};

// A new flag must be named here as well as in its command's list in Main; otherwise ParseArgs
// would take the next argument as its value.
bool IsFlag(const std::string& name) { return name == "force" || name == "no-share"; }

// Options may stand before or after DIR. The allowed list belongs to one command, so --steps is
// refused for init. The caller must have checked that argv[1] exists.
Args ParseArgs(int argc, char** argv, const std::vector<std::string>& allowed) {
  Args args;
  args.command = argv[1];
  for (int i = 2; i < argc; ++i) {
    std::string a = argv[i];
    if (a.rfind("--", 0) == 0 && a.size() > 2) {
      std::string name = a.substr(2), value;
      // The first "=" divides name and value: "--host=a=b" gives "host" and "a=b", and "--seed="
      // gives an empty value, which ParseNumber then refuses.
      const std::size_t eq = name.find('=');
      const bool inline_value = eq != std::string::npos;
      if (inline_value) {
        value = name.substr(eq + 1);
        name.resize(eq);
      }
      bool known = false;
      for (const std::string& n : allowed) known = known || n == name;
      if (!known) throw UsageError("unknown option '--" + name + "' for '" + args.command + "'");
      if (IsFlag(name)) {
        if (inline_value) throw UsageError("option '--" + name + "' takes no value");
        args.flags.push_back(name);
        continue;
      }
      if (!inline_value) {
        if (i + 1 >= argc) throw UsageError("option '--" + name + "' needs a value");
        // Takes the next argument even if it begins with dashes, and steps past it so that the
        // loop does not read it again as DIR.
        value = argv[++i];
      }
      for (const auto& [n, v] : args.options)
        if (n == name) throw UsageError("option '--" + name + "' given twice");
      args.options.emplace_back(name, value);
    } else {
      if (!args.dir.empty()) throw UsageError("unexpected argument '" + a + "'");
      if (a.empty()) throw UsageError("DIR must not be empty");
      args.dir = a;
    }
  }
  if (args.dir.empty()) throw UsageError("'" + args.command + "' needs a folder DIR");
  return args;
}

std::optional<std::string> Option(const Args& args, const std::string& name) {
  for (const auto& [n, v] : args.options)
    if (n == name) return v;
  return std::nullopt;
}

bool Flag(const Args& args, const std::string& name) {
  for (const std::string& f : args.flags)
    if (f == name) return true;
  return false;
}

// from_chars takes no leading blank or plus sign and reports a value too large for T; p != end
// refuses a tail, so "12x" fails at the x. Both bounds are themselves allowed.
template <class T>
T ParseNumber(const std::string& name, const std::string& text, T lo, T hi) {
  T value{};
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || p != end || value < lo || value > hi)
    throw UsageError("--" + name + " needs a whole number from " + std::to_string(lo) + " to " +
                     std::to_string(hi) + ", not '" + text + "'");
  return value;
}

// "YYYY-MM-DD" -> "YYYYMMDD", a real calendar day.
std::string ParseDate(const std::string& text) {
  auto bad = [&]() -> std::string { throw UsageError("--date needs a day as YYYY-MM-DD, not '" + text + "'"); };
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return bad();
  // Checking the digit places first keeps signs and blanks, which stoi would accept, out of the
  // conversion below.
  for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (text[i] < '0' || text[i] > '9') return bad();
  const int y = std::stoi(text.substr(0, 4)), m = std::stoi(text.substr(5, 2)), d = std::stoi(text.substr(8, 2));
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // 2000 is a leap year and 1900 is not. The extra day is added in the comparison below:
  // 2024-02-29 passes with 28 + 1 = 29, while 2023-02-29 is refused.
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  if (y < 1900 || m < 1 || m > 12 || d < 1 || d > kDays[m - 1] + (m == 2 && leap ? 1 : 0)) return bad();
  return text.substr(0, 4) + text.substr(5, 2) + text.substr(8, 2);
}

// Gives the local calendar day in the YYYYMMDD form that ParseDate returns, so Init can use either
// result.
std::string Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
#if defined(_WIN32)
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  char buf[16];
  std::strftime(buf, sizeof buf, "%Y%m%d", &local);
  return buf;
}

std::string DashDate(const std::string& date) {
  return date.substr(0, 4) + "-" + date.substr(4, 2) + "-" + date.substr(6, 2);
}

// The folder need not exist yet: lexically_normal drops "." and ".." by text alone, without
// looking at the disk.
fs::path Absolute(const std::string& dir) {
  std::error_code ec;
  fs::path p = fs::absolute(dir, ec);
  if (ec) throw IoError("cannot resolve '" + dir + "': " + ec.message());
  return p.lexically_normal();
}

bool RunLockHeld(const WorldLayout& layout);

// Clears what an earlier init put into dir, and nothing else.
void ClearWorld(const fs::path& dir, const std::string& host) {
  const WorldLayout layout(dir, host);
  for (const fs::path& p : {layout.network_root, layout.order, layout.storage, layout.staging, layout.state_file,
                            layout.config}) {
    // remove_all counts a missing path as success, so a partly cleared world can be cleared again.
    // The state file stands after the folders in the list: if a folder cannot be removed, the
    // exception leaves the state file in place.
    std::error_code ec;
    fs::remove_all(p, ec);
    if (ec) throw IoError("cannot remove '" + p.string() + "': " + ec.message());
  }
}

// The options are checked before the folder is touched, so a bad value leaves the disk as it was.
int Init(const Args& args) {
  InitOptions options;
  options.date = Option(args, "date") ? ParseDate(*Option(args, "date")) : Today();
  if (auto v = Option(args, "orders")) options.orders = ParseNumber<int>("orders", *v, 0, 1000);
  if (auto v = Option(args, "days")) options.days = ParseNumber<int>("days", *v, 1, 400);
  if (auto v = Option(args, "seed"))
    options.seed = ParseNumber<std::uint64_t>("seed", *v, 0, std::numeric_limits<std::uint64_t>::max());
  if (auto v = Option(args, "host")) {
    bool ok = !v->empty() && v->size() <= 63;
    // The cast is needed because isalnum is undefined for a negative char. The name becomes a
    // folder under net/, so dots and separators, which could lead elsewhere, are refused.
    for (char c : *v) ok = ok && (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_');
    if (!ok) throw UsageError("--host needs a plain host name (letters, digits, '-', '_'), not '" + *v + "'");
    options.host = *v;
  }

  if (Flag(args, "no-share")) {
#if defined(_WIN32)
    options.no_share = true;
#else
    throw UsageError("--no-share is for Windows; on Linux NetworkRoot in Config.ini already leads into DIR");
#endif
  }

  const fs::path dir = Absolute(args.dir);
  std::error_code ec;
  if (fs::exists(dir, ec)) {
    if (!fs::is_directory(dir, ec)) throw IoError("'" + dir.string() + "' exists and is not a folder");
    // is_empty gives false when it fails, so an unreadable folder also enters this branch, and its
    // error is reported before anything else is decided.
    if (!fs::is_empty(dir, ec)) {
      if (ec) throw IoError("cannot read folder '" + dir.string() + "': " + ec.message());
      if (!Flag(args, "force"))
        throw IoError("'" + dir.string() + "' is not empty; give an empty or new folder, or --force to replace a "
                      "simulator world");
      if (!fs::exists(dir / "sim-state.ini"))
        throw IoError("'" + dir.string() + "' is not empty and holds no simulator world; refusing to clear it");
      // A simulator still printing into this world (a demo left open) would
      // lose its folders under a running monitor: refuse before anything is
      // removed.
      if (RunLockHeld(WorldLayout(dir, LoadWorld(dir).host)))
        throw IoError("a simulator is running on '" + dir.string() + "' (a demo still open?); close its monitor or "
                      "run 'tovane-sim stop " + dir.string() + "' first");
      // The host comes from the world on disk, not from options.host: when a world for host A is
      // replaced with --host B, it is A's layout that must go. It has to be read before the
      // clearing starts.
      ClearWorld(dir, LoadWorld(dir).host);
    }
  }
  MakeFolders(dir);
  const WorldLayout layout(dir, options.host);
  const std::vector<PastDay> past = InitWorld(layout, options);
  for (const PastDay& day : past)
    std::cout << DashDate(day.date) << ": " << day.orders << " orders, " << day.total << " copies printed\n";
  // The summary is taken from the world read back from disk, so a state that cannot be loaded
  // shows up here and not at the first run.
  const World world = LoadWorld(dir);
  std::cout << "world for " << DashDate(world.date) << " in " << dir.string() << ": " << world.orders.size()
            << " orders, " << world.Total() << " copies printed so far\n";
  return 0;
}

// The request of 'tovane-sim stop': a file in the staging area, which only
// the running simulator removes.
fs::path StopRequest(const WorldLayout& layout) { return layout.staging / "stop"; }

// The printer paused: a file in the staging area, made by 'pause' (or by
// --pause-after) and removed by 'resume'; each step looks for it.
fs::path PauseFile(const WorldLayout& layout) { return layout.staging / "pause"; }

// An error while looking counts as not paused.
bool Paused(const WorldLayout& layout) {
  std::error_code ec;
  return fs::exists(PauseFile(layout), ec);
}

// Turns the request file into the same flag that a signal raises, so the loops have one thing to
// test. Once seen, the stop stands even if the file disappears.
bool StopRequested(const fs::path& request) {
  std::error_code ec;
  if (fs::exists(request, ec)) g_stop = 1;
  return g_stop != 0;
}

void SleepMs(long ms, const fs::path& stop_request) {
  // Sleeps in short slices so that Ctrl-C or a stop request ends the wait at
  // once.
  while (ms > 0 && !StopRequested(stop_request)) {
    // 250 ms becomes slices of 100, 100 and 50, and the request is looked for before each of them.
    const long slice = ms < 100 ? ms : 100;
    std::this_thread::sleep_for(std::chrono::milliseconds(slice));
    ms -= slice;
  }
}

// Takes the lock, drops an old stop request and installs the handlers before the first step. The
// world is loaded once and passed from step to step in memory.
int Run(const Args& args) {
  const long interval = Option(args, "interval-ms")
                            ? ParseNumber<long>("interval-ms", *Option(args, "interval-ms"), 0, 3600000)
                            : 3000;
  std::optional<long long> steps;
  if (auto v = Option(args, "steps")) steps = ParseNumber<long long>("steps", *v, 0, 1000000000LL);
  std::optional<long long> pause_after;
  if (auto v = Option(args, "pause-after"))
    pause_after = ParseNumber<long long>("pause-after", *v, 0, 1000000000LL);

  const fs::path dir = Absolute(args.dir);
  World world = LoadWorld(dir);
  const WorldLayout layout(dir, world.host);
  // Opening the lock file can create the file but not its folder, so this must come first.
  MakeFolders(layout.staging);
  // Held until Run returns, by an exception too. Because it is taken before the removal below, a
  // second run fails here and cannot delete a stop request meant for the first.
  const ExclusiveLock lock(layout.staging / "run.lock");
  // A request left by a stop that found nobody running is not for this run.
  const fs::path stop_request = StopRequest(layout);
  std::error_code ignored;
  fs::remove(stop_request, ignored);

  // A signal only raises the flag: the step under way finishes, so every file
  // is complete when the program ends.
#if defined(_WIN32)
  // Ctrl-C in a console arrives as SIGINT through the C runtime.
  signal(SIGINT, OnSignal);
  signal(SIGTERM, OnSignal);
#else
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
#endif

  for (long long i = 0; !g_stop && (!steps || i < *steps); ++i) {
    // The wait stands before every step but the first, so three steps wait twice and nothing is
    // waited for after the last.
    if (i > 0) SleepMs(interval, stop_request);
    // Needed besides the check in SleepMs, which ends early on a stop and is not called before the
    // first step.
    if (StopRequested(stop_request)) break;
    // i counts the steps already done: --pause-after 2 writes the file before the third step, and
    // that step already runs paused because Paused is asked afterwards.
    if (pause_after && i == *pause_after) {
      WriteFile(PauseFile(layout), "");
      std::cout << "paused the printer after " << i << " steps" << std::endl;
    }
    std::cout << RunStep(world, layout, Paused(layout)) << std::endl;
  }
  // Removed while the lock is still held. Stop waits for the lock, so by the time it sees the lock
  // free this removal has been tried; a file left by a failure is dealt with at the start of the
  // next run.
  fs::remove(stop_request, ignored);
  std::cout << "total printed copies of " << DashDate(world.date) << ": " << world.Total() << std::endl;
  return 0;
}

// Whether a simulator runs on the world: its lock is held. Without the lock
// file nobody can hold it (and probing must not create the staging folder).
bool RunLockHeld(const WorldLayout& layout) {
  std::error_code ec;
  if (!fs::exists(layout.staging / "run.lock", ec)) return false;
  try {
    const ExclusiveLock probe(layout.staging / "run.lock");
    // The probe is closed on return, so asking leaves the lock free.
    return false;
  } catch (const IoError&) {
    // An IoError from the lock counts as held whatever its cause, so in doubt Init refuses to
    // clear and Stop goes on waiting.
    return true;
  }
}

int Stop(const Args& args) {
  const fs::path dir = Absolute(args.dir);
  const WorldLayout layout(dir, LoadWorld(dir).host);
  MakeFolders(layout.staging);
  // Asked before the request is written, since with no simulator running nobody would take the
  // file away.
  if (!RunLockHeld(layout)) {
    std::cout << "no simulator is running on " << dir.string() << "\n";
    return 0;
  }
  WriteFile(StopRequest(layout), "");
  // A step takes well under a second; the wait is bounded all the same.
  for (int i = 0; i < 300 && RunLockHeld(layout); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  // 300 waits of 100 ms make the 30 s. The loop ends on a free lock or on the count, so the lock
  // is asked once more to tell which. After a timeout the request file stays.
  if (RunLockHeld(layout)) throw IoError("the simulator on '" + dir.string() + "' did not stop within 30 s");
  std::cout << "stopped the simulator on " << dir.string() << "\n";
  return 0;
}

// Needs no running simulator and takes no lock: whether the file exists is the whole state.
// Pausing twice just writes the empty file again, and resuming without a pause succeeds because
// remove reports no error for a missing file.
int PauseOrResume(const Args& args, bool pause) {
  const fs::path dir = Absolute(args.dir);
  const WorldLayout layout(dir, LoadWorld(dir).host);
  MakeFolders(layout.staging);
  if (pause) {
    WriteFile(PauseFile(layout), "");
    std::cout << "the printer on " << dir.string() << " is paused\n";
  } else {
    std::error_code ec;
    fs::remove(PauseFile(layout), ec);
    if (ec) throw IoError("cannot resume the printer on '" + dir.string() + "': " + ec.message());
    std::cout << "the printer on " << dir.string() << " prints again\n";
  }
  return 0;
}

int Total(const Args& args) {
  const World world = LoadWorld(Absolute(args.dir));
  std::cout << world.Total() << "\n";
  return 0;
}

// Help and version are answered before ParseArgs, which insists on a DIR.
int Main(int argc, char** argv) {
  if (argc < 2) throw UsageError("no command given");
  const std::string command = argv[1];
  if (command == "--help" || command == "-h" || command == "help") {
    std::cout << kUsage;
    return 0;
  }
  if (command == "--version") {
    // TOVANE_VERSION is the project's version, given by the build.
    std::cout << "tovane-sim " TOVANE_VERSION "\n";
    return 0;
  }
  if (command == "init")
    return Init(ParseArgs(argc, argv, {"date", "orders", "days", "seed", "host", "force", "no-share"}));
  if (command == "stop") return Stop(ParseArgs(argc, argv, {}));
  if (command == "run") return Run(ParseArgs(argc, argv, {"interval-ms", "steps", "pause-after"}));
  if (command == "pause") return PauseOrResume(ParseArgs(argc, argv, {}), true);
  if (command == "resume") return PauseOrResume(ParseArgs(argc, argv, {}), false);
  if (command == "total") return Total(ParseArgs(argc, argv, {}));
  throw UsageError("unknown command '" + command + "'");
}

}  // namespace
}  // namespace tovane::sim

int main(int argc, char** argv) {
  using namespace tovane::sim;
  // Handlers are tried in order, so the one for UsageError stands before the general one; only it
  // points the user to the help.
  try {
    return Main(argc, argv);
  } catch (const UsageError& e) {
    std::cerr << "tovane-sim: " << e.what() << " (see tovane-sim --help)" << std::endl;
    return 2;
  } catch (const std::exception& e) {
    std::cerr << "tovane-sim: " << e.what() << std::endl;
    return 1;
  }
}
