#pragma once
// The simulated printer's day: its paper channels, the orders it has taken in
// and what it has printed of them, and the two things it does with them:
// lay out a complete world (InitWorld) and go on with the day one step at a
// time (RunStep). Every file it writes goes through the encoders of
// printer_files.h; what it knows between runs lives in sim-state.ini.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "printer_files.h"

namespace tovane::sim {

namespace fs = std::filesystem;

// Where everything lives below the world folder DIR. The monitor reaches the
// controller's share "\\HOST\QDWatch\..." as NetworkRoot + "HOST/QDWatch/...",
// so NetworkRoot is DIR/net/.
struct WorldLayout {
  fs::path dir;
  fs::path network_root;  // DIR/net
  fs::path qdwatch;       // DIR/net/HOST/QDWatch
  fs::path chan;          // DIR/net/HOST/RDIF/Read/chan
  fs::path order;         // DIR/order: the daily print logs
  fs::path storage;       // DIR/storage: the order storage folders
  fs::path staging;       // DIR/.sim-tmp: files are finished here, then renamed into place
  fs::path state_file;    // DIR/sim-state.ini
  fs::path config;        // DIR/Config.ini

  WorldLayout(const fs::path& world_dir, const std::string& host);
  fs::path LogFile(const std::string& date) const;
  fs::path OrderFolder(const std::string& date, int sort) const;
};

// One print format of an order, as far as printing it goes.
struct OrderFormat {
  std::string name;
  int ordered = 0;    // copies ordered, the sum over the format's images
  int images = 0;     // images of this format in the order
  int logged = -1;    // copies of the format's first log record; -1: not in the log yet
  bool reprinted = false;  // the shortfall of a partial print was printed again
};

struct Order {
  int sort = 0;
  char media = 'F';
  std::string station;
  std::vector<OrderFormat> formats;  // in paper collection order
};

struct World {
  std::string date;  // YYYYMMDD
  std::uint64_t seed = 0;
  std::string host;
  int step = 0;           // run steps done so far
  int clock = 0;          // time of day of the last log line, in seconds
  int next_job = 1;       // job number of the next log line
  PrinterStatus printer;  // channels, active channel, prints of the day
  std::vector<Order> orders;  // ascending sort numbers

  // The day's printed total as the monitor counts it: per order and format of
  // the order, the copies of the first log record for that sort and format;
  // later records of the same pair (reprints) and records of formats the order
  // does not have (index prints) count nothing.
  long long Total() const;
};

struct InitOptions {
  std::string date;  // YYYYMMDD
  int orders = 24;
  std::uint64_t seed = 1;
  std::string host = "MINILAB-PC";
  // Windows: Config.ini leads the monitor to the controller's folders in the
  // world itself, through the local path \\?\DIR\net\HOST, instead of
  // through the share \\HOST, so no share is needed.
  bool no_share = false;
  // Days laid out, the current one the last: the days before it hold their
  // order folders and print logs only (the printer's state is the current
  // day's).
  int days = 1;
};

// A day before the current one, as InitWorld laid it out.
struct PastDay {
  std::string date;  // YYYYMMDD
  int orders = 0;
  long long total = 0;  // printed copies, as World::Total counts them
};

// Lays out a new world in layout.dir, which must be empty or missing; returns
// the days before the current one, oldest first.
std::vector<PastDay> InitWorld(const WorldLayout& layout, const InitOptions& options);

// One step of the day; returns the line that says what it did. The files are
// complete and the state saved when it returns. A paused printer prints
// nothing: the counter still takes in orders now and then, which then wait.
std::string RunStep(World& world, const WorldLayout& layout, bool paused = false);

// sim-state.ini.
void SaveWorld(const World& world, const WorldLayout& layout);
World LoadWorld(const fs::path& world_dir);

}  // namespace tovane::sim
