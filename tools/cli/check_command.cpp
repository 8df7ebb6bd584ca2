// tovane check: for people at the shop, not for scripts. Says where every
// configured path leads on this machine and what is wrong there, since the
// window itself never shows an error.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cli_run.h"
#include "common/dir_listing.h"
#include "common/file_access.h"
#include "common/code_page.h"
#include "common/ini_file.h"
#include "common/paths.h"
#include "common/text_file.h"
#include "monitoring/watch_backend.h"
#include "orders/daily_report.h"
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

// A FileError's text with the file as this machine reaches it.
std::string SystemText(const FileError& e) {
  std::string text = e.what();
  if (const size_t at = text.find(e.path()); at != std::string::npos && !e.path().empty()) {
    text.replace(at, e.path().size(), ToSystemPath(e.path()));
  }
  return text;
}

#if !defined(_WIN32)
// Text with bytes above ASCII, no byte-order mark, and valid as UTF-8: an
// editor's UTF-8, which Windows-1252 reading turns into two letters per
// accented one. (Windows-1252 text of real words is almost never valid UTF-8.)
bool HoldsUtf8WithoutMark(const std::string& bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF") || bytes.starts_with("\xFF\xFE")) return false;
  if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
    return false;
  return EncodeUtf8(DecodeUtf8(bytes)) == bytes;
}
#endif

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
  // The window reads an unreadable Config.ini as empty: every setting takes
  // its default and nothing can be saved on closing.
  std::string bytes;
  try {
    bytes = ReadWholeFile(world.config_path);
  } catch (const FileError& e) {
    report.Problem("Config.ini cannot be read (" + SystemText(e) +
                   "): the window takes every default and cannot save its settings; make it readable and "
                   "writable for the user running the window");
    return;
  }
#if !defined(_WIN32)
  if (HoldsUtf8WithoutMark(bytes)) {
    report.Problem(
        "Config.ini holds UTF-8 text without a byte-order mark; it is read as Windows-1252, so a path or name "
        "with a letter like \xC3\x9C reads as \xC3\x83\xC5\x93 and leads nowhere. Save it as UTF-8 with a "
        "byte-order mark (or as Windows-1252)");
  }
#endif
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
  // File names are appended to these as they stand: "D:\Order" + "20160305.csv"
  // is "D:\Order20160305.csv", so nothing is ever found while every lamp is green.
  const struct {
    const char* key;
    const std::string& path;
  } folders[] = {{"Order", s.order_path}, {"Storage", s.storage_path}};
  for (const auto& f : folders) {
    if (f.path.empty() || f.path.back() == '\\' || f.path.back() == '/') continue;
    report.Problem(std::string("Path.") + f.key + " '" + f.path +
                   "' does not end with a path separator: file names are appended to it as they stand, so "
                   "nothing in that folder is found; add '\\' (or '/') at its end in Config.ini");
  }
}

void CheckWatchedFolders(const CliWorld& world, CheckReport& report) {
  const Settings& s = world.settings;
  report.out << "Watched folders:\n";
  [[maybe_unused]] uint64_t inotify_watches = 0;
  // The storage watcher, as the window sets it up, goes inside the folders
  // of the selected day only.
  const OrdersContext ctx = OrdersContextOf(world);
  const struct {
    const char* name;
    std::string path;
    std::string subfolder_prefix;
  } folders[] = {{"orders", s.order_path, ""},
                 {"storage", s.storage_path, ctx.StorageDirPrefix + ctx.DateText},
                 {"state", StateFolder(s), ""}};
  for (const auto& f : folders) {
    const std::string label = std::string("  ") + f.name + std::string(9 - std::string(f.name).size(), ' ');
    const PathProbe probe = ProbePath(f.path);
    if (probe.kind == PathKind::kFolder) {
      const std::string backend = WatcherBackendFor(f.path);
      report.out << label << ToSystemPath(f.path) << ": exists, watcher backend " << backend << '\n';
#if !defined(_WIN32)
      if (backend == "inotify") {
        inotify_watches += InotifyWatchesNeeded(ToSystemPath(f.path), WatchScope{f.subfolder_prefix});
      }
#endif
    } else if (probe.kind == PathKind::kError) {
      report.Problem(std::string(f.name) + " folder " + ToSystemPath(f.path) + " cannot be reached (" +
                     probe.reason + "; its lamp stays red, the table is never rebuilt)");
    } else {
      report.Problem(std::string(f.name) + " folder " + ToSystemPath(f.path) +
                     (probe.kind == PathKind::kFile ? " is a file, not a folder" : " does not exist") +
                     " (its lamp stays red, the table is never rebuilt)");
    }
  }
#if !defined(_WIN32)
  // Every watcher on a local file system takes one inotify watch per folder
  // of its tree, from a limit shared by every program of the user. Beyond it
  // the watcher polls the tree instead: its lamp stays green, but changes
  // are seen a pass later and every pass lists the tree.
  const uint64_t limit = InotifyWatchLimit();
  if (inotify_watches > 0 && limit > 0) {
    if (inotify_watches > limit) {
      report.Problem("the watchers need " + std::to_string(inotify_watches) +
                     " inotify watches (one per folder) but fs.inotify.max_user_watches allows " +
                     std::to_string(limit) +
                     ": the watchers fall back to polling those folders (a pass every second or more, so "
                     "changes show later); raise the limit, e.g. sysctl fs.inotify.max_user_watches=" +
                     std::to_string(std::max<uint64_t>(inotify_watches * 2, 65536)) +
                     " (and put it in /etc/sysctl.d/ to keep it)");
    } else {
      report.out << "  inotify watches: " << inotify_watches << " needed, the limit is " << limit << '\n';
    }
  }
#endif
}

void CheckStatusFiles(const CliWorld& world, CheckReport& report) {
  report.out << "Status files:\n";
  for (StatusFile file : {StatusFile::kRDStatus, StatusFile::kPTable, StatusFile::kPCh, StatusFile::kMCh}) {
    // Found as the window's state read finds it: in any letter case.
    const std::string path = FindStatusFile(world.settings.machine_network_name, file);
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
  report.out << "Print log:\n";
  std::optional<std::string> found;
  try {
    found = FindPrintLog(world.settings.order_path, world.date_text);
  } catch (const FileError& e) {
    report.Problem("the print log cannot be read: " + SystemText(e) + "; the table cannot be built");
    return false;
  }
  if (!found) {
    // The window takes a folder of the log's name for no log at all, and
    // shows the day without printed copies.
    for (const std::string ext : {".csv", ".csv1"}) {
      const std::string name = world.settings.order_path + world.date_text + ext;
      if (ProbePath(name).kind == PathKind::kFolder) {
        report.Problem("a folder stands where the print log should be: " + ToSystemPath(name) +
                       "; the table shows no printed copies");
        return true;
      }
    }
    report.out << "  none for the day (" << ToSystemPath(world.settings.order_path + world.date_text + ".csv")
               << " or .csv1): no printed copies will show\n";
    return true;
  }
  const std::string& path = *found;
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
  report.out << "Order folders:\n";
  const FolderListing listing = TryListFolder(ctx.StoragePath);
  if (listing.status == FolderListing::Status::kError) {
    report.Problem("the storage folder " + ToSystemPath(ctx.StoragePath) + " cannot be listed (" + listing.reason +
                   "): the table cannot be built and the window keeps its old table");
    return;
  }
  if (const std::optional<StorageRootFault> fault = CheckStorageRoot(ctx, std::nullopt)) {
    report.Problem(StorageRootFaultText(*fault) +
                   ": the table cannot be built, the window keeps its old table and no report is written");
    return;
  }
  for (const DirEntry& entry : listing.entries) {
    if (entry.is_dir && !entry.name.starts_with(".") && MatchesPattern(entry.name, prefix + "*")) ++folders;
  }
  report.out << "  " << folders << " folder(s) " << ToSystemPath(ctx.StoragePath) << prefix << "*\n";

  const StorageUpdateResult built = StorageUpdate(ctx, StartupOrdersTable());
  if (built.outcome == StorageUpdateOutcome::kSuccess) {
    report.out << "  the table builds: " << built.table.RowCount() - 2 << " order and splitter row(s), total"
               << built.total_text.value_or("") << '\n';
    // What `tovane report` and the window would refuse to write.
    const std::string day_report =
        ReportFilePath(world.app_dir, world.day.year, world.day.month, world.day.day);
    if (const std::optional<std::string> why = WhyReportIsKept(built.table, day_report)) {
      report.Problem(*why + "; no report is written");
    }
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
