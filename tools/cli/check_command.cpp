// tovane check: for people at the shop, not for scripts. Says where every
// configured path leads on this machine and what is wrong there, since the
// window itself never shows an error.
#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "cli_run.h"
#include "common/dir_listing.h"
#include "common/file_access.h"
#include "common/ini_file.h"
#include "common/paths.h"
#include "common/text_file.h"
#include "monitoring/watch_backend.h"
#include "orders/print_log.h"
#include "orders/storage_update.h"
#include "printer_state/comma_text.h"
#include "printer_state/printer_state_panel.h"
#include "printer_state/status_record.h"

namespace tovane::cli {

namespace {

struct CheckReport {
  std::ostream& out;
  int problems = 0;

  void Problem(const std::string& line) {
    ++problems;
    out << "  PROBLEM: " << line << '\n';
  }
};

struct ConfigKey {
  const char* section;
  const char* key;
  bool integer;
};

constexpr ConfigKey kConfigKeys[] = {
    {"Window", "Left", true},        {"Window", "Top", true},
    {"Window", "Width", true},       {"Window", "Height", true},
    {"Window", "Splitter", true},    {"Path", "Order", false},
    {"Path", "Storage", false},      {"Path", "MachineNetworkName", false},
#if !defined(_WIN32)
    {"Path", "NetworkRoot", false},
#endif
    {"ColWidth", "Col0", true},      {"ColWidth", "Col1", true},
    {"ColWidth", "Col2", true},      {"ColWidth", "Col3", true},
    {"ColWidth", "Col4", true},      {"TotalColWidth", "Col0", true},
    {"TotalColWidth", "Col1", true}, {"TotalColWidth", "Col2", true},
};

void CheckConfig(const CliWorld& world, CheckReport& report) {
  report.out << "Config.ini: " << world.config_path;
  if (!world.config_found) {
    report.out << " (not found: every setting takes its default)\n";
    return;
  }
  report.out << '\n';
  const IniFile ini(world.config_path);
  std::vector<std::string> missing;
  for (const ConfigKey& k : kConfigKeys) {
    const std::string name = std::string(k.section) + "." + k.key;
    if (!ini.KeyExists(k.section, k.key)) {
      missing.push_back(name);
      continue;
    }
    if (k.integer) {
      const std::string value = ini.ReadString(k.section, k.key, "");
      // The window silently takes the default for such a value.
      if (!ParseIniInteger(value)) report.Problem(name + " is not a number: '" + value + "' (default used)");
    }
  }
  if (missing.empty()) {
    report.out << "  every key present\n";
  } else {
    report.out << "  missing (defaults used):";
    for (const std::string& name : missing) report.out << ' ' << name;
    report.out << '\n';
  }
}

std::string StateFolder(const Settings& s) { return "\\\\" + s.machine_network_name + "\\QDWatch\\"; }

void CheckPaths(const CliWorld& world, CheckReport& report) {
  const Settings& s = world.settings;
  report.out << "Paths (as stored -> on this machine):\n";
  report.out << "  Order               " << s.order_path << " -> " << ToSystemPath(s.order_path) << '\n';
  report.out << "  Storage             " << s.storage_path << " -> " << ToSystemPath(s.storage_path) << '\n';
  report.out << "  MachineNetworkName  " << s.machine_network_name << '\n';
#if !defined(_WIN32)
  report.out << "  NetworkRoot         " << s.network_root << '\n';
#endif
  report.out << "  status folder       " << StateFolder(s) << " -> " << ToSystemPath(StateFolder(s)) << '\n';
  for (StatusFile file : {StatusFile::kRDStatus, StatusFile::kPTable, StatusFile::kPCh, StatusFile::kMCh}) {
    const std::string path = StatusFilePath(s.machine_network_name, file);
    report.out << "  " << StatusFileName(file) << std::string(20 - StatusFileName(file).size(), ' ') << path
               << " -> " << ToSystemPath(path) << '\n';
  }
  report.out << "  reports             " << world.app_dir << '\n';
}

void CheckWatchedFolders(const CliWorld& world, CheckReport& report) {
  const Settings& s = world.settings;
  report.out << "Watched folders:\n";
  const struct {
    const char* name;
    std::string path;
  } folders[] = {{"orders", s.order_path}, {"storage", s.storage_path}, {"state", StateFolder(s)}};
  for (const auto& f : folders) {
    const std::string label = std::string("  ") + f.name + std::string(9 - std::string(f.name).size(), ' ');
    if (FolderExists(f.path)) {
      report.out << label << ToSystemPath(f.path) << ": exists, watcher backend " << WatcherBackendFor(f.path)
                 << '\n';
    } else {
      report.Problem(std::string(f.name) + " folder " + ToSystemPath(f.path) +
                     " does not exist (its lamp stays red, the table is never rebuilt)");
    }
  }
}

void CheckStatusFiles(const CliWorld& world, CheckReport& report) {
  report.out << "Status files:\n";
  for (StatusFile file : {StatusFile::kRDStatus, StatusFile::kPTable, StatusFile::kPCh, StatusFile::kMCh}) {
    const std::string path = StatusFilePath(world.settings.machine_network_name, file);
    try {
      const std::vector<std::string> lines = LoadTextLines(path);
      report.out << "  " << StatusFileName(file) << ": readable, " << lines.size() << " lines";
      if (file == StatusFile::kRDStatus) {
        const unsigned channel = ChannelFromField(GetValue(lines, "", 0, "Pch_A", 1));
        if (channel == 0 || channel == 255) {
          report.out << " (no active channel: the panel stays empty)";
        } else {
          report.out << " (channel " << channel << ")";
        }
      }
      report.out << '\n';
    } catch (const FileError& e) {
      report.Problem(std::string(StatusFileName(file)) + " unreadable: " + e.what());
    }
  }
}

// Returns whether the log is fit for the table (absent counts as fit).
bool CheckPrintLog(const CliWorld& world, CheckReport& report) {
  const std::string path = PrintLogPath(world.settings.order_path, world.date_text);
  report.out << "Print log:\n";
  if (!FileExists(path)) {
    report.out << "  none for the day (" << ToSystemPath(world.settings.order_path + world.date_text + ".csv")
               << " or .csv1): no printed copies will show\n";
    return true;
  }
  report.out << "  " << ToSystemPath(path) << '\n';
  std::vector<std::string> lines;
  try {
    lines = LoadTextLines(path);
  } catch (const FileError& e) {
    report.Problem(std::string("the print log is unreadable: ") + e.what());
    return false;
  }
  report.out << "  " << lines.size() << " lines";
  try {
    const std::vector<TSortFormatCopies> records = ParsePrintLogLines(lines, path);
    report.out << ", " << records.size() << " records\n";
  } catch (const PrintLogError& e) {
    report.out << '\n';
    report.Problem(std::string("the print log is malformed (lines count from 0): ") + e.what() +
                   "; the table cannot be built");
    return false;
  }
  // Lines of six to fifteen fields are dropped without a word by the window;
  // worth a note, not a failure.
  size_t skipped = 0;
  size_t first_skipped = 0;
  for (size_t i = 2; i < lines.size(); ++i) {
    if (SplitCommaText(lines[i]).size() < 16 && skipped++ == 0) first_skipped = i;
  }
  if (skipped > 0) {
    report.out << "  note: " << skipped << " line(s) of fewer than 16 fields left out, the first is line "
               << first_skipped << " (counting from 0)\n";
  }
  return true;
}

void CheckOrders(const CliWorld& world, bool print_log_fit, CheckReport& report) {
  const OrdersContext ctx = OrdersContextOf(world);
  const std::string prefix = ctx.StorageDirPrefix + ctx.DateText;
  size_t folders = 0;
  for (const DirEntry& entry : ListFolder(ctx.StoragePath)) {
    if (entry.is_dir && !entry.name.starts_with(".") && MatchesPattern(entry.name, prefix + "*")) ++folders;
  }
  report.out << "Order folders:\n  " << folders << " folder(s) " << ToSystemPath(ctx.StoragePath) << prefix
             << "*\n";

  const StorageUpdateResult built = StorageUpdate(ctx, StartupOrdersTable(), 1, 1);
  if (built.outcome == StorageUpdateOutcome::kSuccess) {
    report.out << "  the table builds: " << built.table.RowCount() - 2 << " order and splitter row(s), total"
               << built.total_text.value_or("") << '\n';
  } else if (!print_log_fit && built.outcome == StorageUpdateOutcome::kBuildError) {
    report.out << "  the table cannot be built: the print log above\n";
  } else {
    report.Problem("the table cannot be built (the window keeps its old table): " + BuildErrorText(built));
  }
}

}  // namespace

int RunCheck(const CliWorld& world, std::ostream& out, std::ostream& /*err*/) {
  CheckReport report{out};
  out << "Working directory: " << world.app_dir << '\n';
  out << "Day: " << world.date_text << '\n';
  CheckConfig(world, report);
  CheckPaths(world, report);
  CheckWatchedFolders(world, report);
  const bool print_log_fit = CheckPrintLog(world, report);
  CheckOrders(world, print_log_fit, report);
  CheckStatusFiles(world, report);
  if (report.problems == 0) {
    out << "All is well.\n";
    return kExitOk;
  }
  out << report.problems << (report.problems == 1 ? " problem" : " problems") << " found.\n";
  return kExitFailed;
}

}  // namespace tovane::cli
