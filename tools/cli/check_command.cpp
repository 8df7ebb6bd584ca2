// tovane check: for people at the shop, not for scripts. Says where every
// configured path leads on this machine and what is wrong there, since the
// window itself never shows an error.
#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "cli_run.h"
#include "common/file_access.h"
#include "common/ini_file.h"
#include "common/paths.h"
#include "common/text_file.h"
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
      report.out << label << ToSystemPath(f.path) << ": exists, watcher backend unknown\n";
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

}  // namespace

int RunCheck(const CliWorld& world, std::ostream& out, std::ostream& /*err*/) {
  CheckReport report{out};
  out << "Working directory: " << world.app_dir << '\n';
  out << "Day: " << world.date_text << '\n';
  CheckConfig(world, report);
  CheckPaths(world, report);
  CheckWatchedFolders(world, report);
  CheckStatusFiles(world, report);
  if (report.problems == 0) {
    out << "All is well.\n";
    return kExitOk;
  }
  out << report.problems << (report.problems == 1 ? " problem" : " problems") << " found.\n";
  return kExitFailed;
}

}  // namespace tovane::cli
