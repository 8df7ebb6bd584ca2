#pragma once
// Support for the simulator tests: a scratch folder, running tovane-sim as a
// subprocess, and an independent reading of the world it writes. The reading
// follows the monitor's rules (keys at the second character, comma-text
// fields, fixed byte offsets, case-insensitive names) but shares no code with
// the simulator or the monitor.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "support/child_process.h"
#include "support/temp_dir.h"

namespace tovane::test {

namespace fs = std::filesystem;

// A fresh folder under the system's temporary folder, removed with everything
// in it when the object goes.
using TempFolder = tovane::testing::TempDir;

struct SimResult {
  int exit_code = -1;  // the exit status, or -signal when killed
  std::string out;
  std::string err;
};

// Runs tovane-sim with the arguments and waits for it.
SimResult RunSim(const std::vector<std::string>& args);
// Starts tovane-sim with standard output and error going to files.
std::unique_ptr<testing::ChildProcess> StartSim(const std::vector<std::string>& args, const fs::path& out_file,
                                                const fs::path& err_file);
// Waits (up to a minute) for a started tovane-sim; its exit status, or
// -signal when killed, -1000 when it is still running.
int WaitSim(testing::ChildProcess& sim);

using testing::ReadBytes;
// Lines ended by CR LF, LF or CR; a break at the very end adds no empty line.
std::vector<std::string> Lines(std::string_view text);
// Comma-text fields: commas and, outside double quotes, blanks separate;
// a pair of double quotes inside a quoted field stands for one.
std::vector<std::string> CommaFields(std::string_view line);
unsigned U16(std::string_view bytes, std::size_t offset);
std::uint32_t U32(std::string_view bytes, std::size_t offset);
// The text before the first zero byte.
std::string ZeroTerminated(std::string_view bytes);

// Fields of the first line from line 2 on whose key begins at its second character.
std::vector<std::string> FindRecord(const std::vector<std::string>& lines, std::string_view key,
                                    std::size_t and_index = 0, std::string_view and_prefix = {});

struct LogRecordSeen {
  int sort = -1;
  std::string media;  // after carrying continuation lines
  bool carried = false;
  std::string format;
  int ordered = 0;  // field 14: the copies the order holds of the format
  int copies = 0;   // field 15: the copies printed
  std::string status;  // field 16
};

struct OrderSeen {
  int sort = 0;
  std::string folder;
  unsigned media_code = 0;
  std::vector<std::string> formats;  // in the order the images first name them
  std::map<std::string, int> ordered;
  int images = 0;
  bool has_splitter = false;
  std::string splitter;
  std::vector<std::pair<int, int>> thumb_sizes;
};

struct WorldSeen {
  std::string host;
  fs::path order_dir, storage_dir, network_root;
  int active_channel = 0;
  std::vector<LogRecordSeen> log;
  std::vector<OrderSeen> orders;
};

// Reads the world under dir for the day (YYYYMMDD) and checks the layout of
// every file with gtest expectations as it goes.
WorldSeen ReadWorld(const fs::path& dir, const std::string& date);

// The day's printed total as the monitor counts it: per order and each format
// the order's images name, the copies of the first log record for that sort
// and format.
long long MonitorTotal(const WorldSeen& world);

// Every regular file below dir (relative path -> bytes), leaving out the run
// lock, which only marks a running simulator.
std::map<std::string, std::string> AllFiles(const fs::path& dir);

// AllFiles with the world's own folder replaced by "DIR" in Config.ini, which
// holds absolute paths: two worlds in different folders then compare byte for
// byte.
std::map<std::string, std::string> Normalised(const fs::path& dir);

}  // namespace tovane::test
