#include "controller/diagnosis.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "common/code_page.h"
#include "common/dir_listing.h"
#include "common/file_access.h"
#include "common/file_lookup.h"
#include "common/ini_file.h"
#include "common/paths.h"
#include "common/text_file.h"
#include "monitoring/watch_backend.h"
#include "orders/daily_report.h"
#include "orders/print_log.h"
#include "printer_state/comma_text.h"
#include "printer_state/printer_state_panel.h"
#include "printer_state/status_record.h"
#include "record/record_keeper.h"
#include "record/shop_record.h"

namespace tovane {

int Diagnosis::Problems() const {
  return static_cast<int>(
      std::count_if(findings.begin(), findings.end(), [](const Finding& f) { return f.state != CheckState::kFine; }));
}

std::string StateFolderOf(const std::string& machine_network_name) {
  return "\\\\" + machine_network_name + "\\QDWatch\\";
}

std::string BuildErrorText(const StorageUpdateResult& result) {
  return BuildErrorText(result.error_cause, result.error_file);
}

std::string BuildErrorText(const std::string& cause, const std::string& file) {
  // The cause names the file as stored ("D:\Storage\...\x.ord"); the
  // operator needs it as this machine reaches it.
  std::string message = cause.empty() ? "the orders table could not be built" : cause;
  if (!file.empty()) {
    const std::string local = ToSystemPath(file);
    if (const size_t at = message.find(file); at != std::string::npos) {
      message.replace(at, file.size(), local);
    } else {
      message += ": " + local;
    }
  }
  return message;
}

std::string StorageRootFaultText(const StorageRootFault& fault) {
  std::string text = fault.cause;
  for (size_t at = 0; (at = text.find(fault.folder, at)) != std::string::npos;) {
    const std::string local = ToSystemPath(fault.folder);
    text.replace(at, fault.folder.size(), local);
    at += local.size();
  }
  return text;
}

namespace {

// The findings of one run, with the paths of its settings resolved the way
// the window would resolve them with those settings stored.
class Checker {
 public:
  Checker(const DiagnosisInput& input, const CheckBounds& bounds) : in_(input), bounds_(bounds), s_(input.settings) {}

  Diagnosis Take() { return std::move(d_); }

  // The stored path as this machine reaches it, with the settings' root.
  std::string Resolve(const std::string& stored) const {
#if defined(_WIN32)
    return stored;
#else
    return ToSystemPath(stored, s_.network_root);
#endif
  }

  void Line(const std::string& text, int depth = 1, CheckSubject subject = CheckSubject::kOther,
            std::string advice = {}) {
    d_.findings.push_back(Finding{CheckState::kFine, subject, depth, text, std::move(advice)});
  }
  void Problem(CheckState state, CheckSubject subject, const std::string& text, std::string advice) {
    d_.findings.push_back(Finding{state, subject, 1, text, std::move(advice)});
  }

  void Config();
  void Paths();
  void Separator(CheckSubject subject, const char* key, const std::string& path);
  // Returns whether every folder asked for is there. `count_watches`: the
  // folders' trees are walked for the inotify watches they need, against
  // the limit (the walk is bounded, and stops when the check is cancelled).
  bool WatchedFolders(bool orders, bool storage, bool state, bool count_watches);
  bool PrintLog(bool lookup_only);
  bool StorageListing();
  void Orders(bool print_log_fit);
  void StatusFiles();
  void NetworkRoot();
  void Record();

 private:
  OrdersContext Context() const {
    OrdersContext ctx;
    ctx.StorageDirPrefix = "01";
    ctx.StoragePath = Resolve(s_.storage_path);
    ctx.OrderPath = Resolve(s_.order_path);
    ctx.DateText = DateTextOf(in_.day);
    ctx.ShareRequests = s_.share_requests;
    return ctx;
  }

  const DiagnosisInput& in_;
  const CheckBounds& bounds_;
  const Settings& s_;
  Diagnosis d_;
};

// A FileError's text with the file as this machine reaches it.
std::string SystemText(const FileError& e) {
  std::string text = e.what();
  if (const size_t at = text.find(e.path()); at != std::string::npos && !e.path().empty()) {
    text.replace(at, e.path().size(), ToSystemPath(e.path()));
  }
  return text;
}

// `text` with a file found under the resolved folder named as stored again,
// as the lines that name a stored file always have.
std::string WithStoredName(std::string text, const std::string& found, const std::string& resolved_folder,
                           const std::string& stored_folder) {
  if (!found.starts_with(resolved_folder) || resolved_folder == stored_folder) return text;
  const std::string stored = stored_folder + found.substr(resolved_folder.size());
  if (const size_t at = text.find(found); at != std::string::npos) text.replace(at, found.size(), stored);
  return text;
}

// What stands at a folder's path. A file named with the closing separator
// reads as missing to the system ("not a directory"); it is a file where the
// folder should be, and saying so points at the fault.
PathProbe ProbeFolder(const std::string& path) {
  PathProbe probe = ProbePath(path);
  if (probe.kind == PathKind::kMissing && path.size() > 1 && (path.back() == '/' || path.back() == '\\') &&
      ProbePath(path.substr(0, path.size() - 1)).kind == PathKind::kFile) {
    probe.kind = PathKind::kFile;
  }
  return probe;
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

// How a watcher of that kind sees changes, in the shop's words.
std::string HowWatched(const std::string& backend) {
  if (backend == "polling") return "it is looked through for changes about every second, as a network folder is";
  return "changes in it show at once";
}

// What to do about a folder that cannot be reached, fitting the kind of
// trouble the system reported; `choose` is the sentence for picking another
// folder.
std::string AdviceFor(FaultKind kind, const std::string& choose) {
  switch (kind) {
    case FaultKind::kNoAccess:
      return "let the user running the monitor read it, or " + choose;
    case FaultKind::kNetwork:
      return "the PC that shares it cannot be reached over the network: check that it is switched on and "
             "connected, and that it shares this folder";
    case FaultKind::kNotFolder:
      return "a part of the path is a file, not a folder: " + choose;
    case FaultKind::kNotFound:
      return "it is not there: " + choose;
    case FaultKind::kOther:
      break;
  }
  return "check the disk or the share it lies on, or " + choose;
}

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

void Checker::Config() {
  if (!in_.config_found) {
    Line("Config.ini: " + in_.config_path + " (not found: every setting takes its default)", 0,
         CheckSubject::kConfig, "There is no Config.ini yet: the settings are the defaults until you press OK.");
    return;
  }
  Line("Config.ini: " + in_.config_path, 0, CheckSubject::kConfig, "Config.ini is read from the working folder.");
  // The window reads an unreadable Config.ini as empty: every setting takes
  // its default and nothing can be saved on closing.
  std::string bytes;
  try {
    bytes = ReadWholeFile(in_.config_path, Sharing::kShareRead, kMaxIniFileBytes);
  } catch (const FileError& e) {
    Problem(CheckState::kUnreadable, CheckSubject::kConfig,
            "Config.ini cannot be read (" + SystemText(e) +
                "): the window takes every default and cannot save its settings; make it readable and "
                "writable for the user running the window",
            "Config.ini cannot be read (" + SystemText(e) +
                "): make it readable and writable for the user running the window.");
    return;
  }
#if !defined(_WIN32)
  if (HoldsUtf8WithoutMark(bytes)) {
    Problem(CheckState::kWarning, CheckSubject::kConfig,
            "Config.ini holds UTF-8 text without a byte-order mark; it is read as Windows-1252, so a path or name "
            "with a letter like \xC3\x9C reads as \xC3\x83\xC5\x93 and leads nowhere. Save it as UTF-8 with a "
            "byte-order mark (or as Windows-1252)",
            "Config.ini was saved as UTF-8, which is read as Windows-1252: set the paths here, or save it as "
            "Windows-1252 or as UTF-8 with a byte-order mark.");
  }
#endif
  // The keys from the bytes already read: one read of the file, not one per key.
  const std::vector<std::string> lines = SplitLines(DecodeText(bytes));
  std::vector<std::string> missing;
  for (const ConfigKey& k : kConfigKeys) {
    const std::string name = std::string(k.section) + "." + k.key;
    bool found = false;
    const std::string value = IniReadString(lines, k.section, k.key, "", &found);
    if (!found) {
      missing.push_back(name);
      continue;
    }
    // The window silently takes the default for such a value.
    if (k.integer && !ParseIniInteger(value)) {
      Problem(CheckState::kWarning, CheckSubject::kConfig, name + " is not a number: '" + value + "' (default used)",
              name + " in Config.ini is not a number, so its default is used: write a whole number there.");
    }
  }
  // How many requests the share gets at once: the window takes what it can
  // use and says nothing, so say it here.
  bool requests_found = false;
  const std::string requests = IniReadString(lines, "Share", "Requests", "", &requests_found);
  const ShareRequestsValue taken = ShareRequestsOf(requests);
  if (requests_found && (taken.fault != ShareRequestsValue::Fault::kNone || requests.empty())) {
    const std::string used = std::to_string(taken.used);
    std::string why;
    if (taken.fault == ShareRequestsValue::Fault::kBelowOne) {
      why = "is below 1";
    } else if (taken.fault == ShareRequestsValue::Fault::kAboveMaximum) {
      why = "is above " + std::to_string(Settings::kMaxRequests);
    } else {
      why = "is not a number";
    }
    Problem(CheckState::kWarning, CheckSubject::kConfig,
            "Share.Requests " + why + ": '" + requests + "' (" + used + " used)",
            "Share.Requests in Config.ini " + why + ", so " + used + " is used: write a whole number from 1 to " +
                std::to_string(Settings::kMaxRequests) + " there.");
  }
  if (missing.empty()) {
    Line("every key present");
  } else {
    std::string text = "missing (defaults used):";
    for (const std::string& name : missing) text += ' ' + name;
    Line(text);
  }
}

void Checker::Paths() {
  Line("Paths (as stored -> on this machine):", 0);
  Line("Order               " + s_.order_path + " -> " + Resolve(s_.order_path));
  Line("Storage             " + s_.storage_path + " -> " + Resolve(s_.storage_path));
  Line("MachineNetworkName  " + s_.machine_network_name);
#if !defined(_WIN32)
  Line("NetworkRoot         " + s_.network_root);
#endif
  const std::string state = StateFolderOf(s_.machine_network_name);
  Line("status folder       " + state + " -> " + Resolve(state));
  for (StatusFile file : {StatusFile::kRDStatus, StatusFile::kPTable, StatusFile::kPCh, StatusFile::kMCh}) {
    const std::string path = StatusFilePath(s_.machine_network_name, file);
    Line(std::string(StatusFileName(file)) + std::string(20 - StatusFileName(file).size(), ' ') + path + " -> " +
         Resolve(path));
  }
  Line("reports             " + in_.app_dir);
  Separator(CheckSubject::kOrder, "Order", s_.order_path);
  Separator(CheckSubject::kStorage, "Storage", s_.storage_path);
}

// File names are appended to these as they stand: "D:\Order" + "20160305.csv"
// is "D:\Order20160305.csv", so nothing is ever found while every lamp is green.
void Checker::Separator(CheckSubject subject, const char* key, const std::string& path) {
  if (path.empty() || path.back() == '\\' || path.back() == '/') return;
  Problem(CheckState::kWarning, subject,
          std::string("Path.") + key + " '" + path +
              "' does not end with a path separator: file names are appended to it as they stand, so "
              "nothing in that folder is found; add '\\' (or '/') at its end in Config.ini",
          "The path does not end with a separator, so nothing inside the folder is found: add '\\' (or '/') at "
          "its end.");
}

bool Checker::WatchedFolders(bool orders, bool storage, bool state, [[maybe_unused]] bool count_watches) {
  Line("Watched folders:", 0);
  bool all_there = true;
  [[maybe_unused]] uint64_t inotify_watches = 0;
#if !defined(_WIN32)
  const uint64_t limit = InotifyWatchLimit();
  // Counting stops at the bound: a folder given as "/" holds the whole file
  // system.
  const uint64_t bound = bounds_.most_folders_counted;
  bool cut = false;
#endif
  // The storage watcher, as the window sets it up, goes inside the folders
  // of the selected day only.
  const OrdersContext ctx = Context();
  const struct {
    bool wanted;
    const char* name;
    CheckSubject subject;
    std::string path;
    std::string subfolder_prefix;
    const char* holds;  // what the printer keeps there
  } folders[] = {{orders, "orders", CheckSubject::kOrder, s_.order_path, "", "its print logs"},
                 {storage, "storage", CheckSubject::kStorage, s_.storage_path, ctx.StorageDirPrefix + ctx.DateText,
                  "the order folders"},
                 {state, "state", CheckSubject::kMachineNetworkName, StateFolderOf(s_.machine_network_name), "",
                  "its status files"}};
  for (const auto& f : folders) {
    if (!f.wanted) continue;
    const std::string label = f.name + std::string(9 - std::string(f.name).size(), ' ');
    const std::string local = Resolve(f.path);
    const PathProbe probe = ProbeFolder(local);
    if (probe.kind == PathKind::kFolder) {
      const std::string backend = WatcherBackendFor(local);
      Line(label + local + ": exists, watcher backend " + backend, 1, f.subject,
           local + " is there and is watched: " + HowWatched(backend) + ".");
#if !defined(_WIN32)
      if (count_watches && backend == "inotify" && !cut) {
        inotify_watches += InotifyWatchesNeeded(local, WatchScope{f.subfolder_prefix},
                                                static_cast<size_t>(bound + 1 - inotify_watches), bounds_.cancelled);
        cut = inotify_watches > bound;
      }
#endif
    } else if (probe.kind == PathKind::kError) {
      all_there = false;
      Problem(CheckState::kUnreadable, f.subject,
              std::string(f.name) + " folder " + local + " cannot be reached (" + probe.reason +
                  "; its lamp stays red, the table is never rebuilt)",
              local + " cannot be reached (" + probe.reason + "): " +
                  AdviceFor(probe.fault, std::string("choose the folder where the printer keeps ") + f.holds) + ".");
    } else {
      const bool file = probe.kind == PathKind::kFile;
      all_there = false;
      Problem(CheckState::kMissing, f.subject,
              std::string(f.name) + " folder " + local + (file ? " is a file, not a folder" : " does not exist") +
                  " (its lamp stays red, the table is never rebuilt)",
              local + (file ? " is a file, not a folder" : " does not exist") +
                  ": choose the folder where the printer keeps " + f.holds + ".");
    }
  }
#if !defined(_WIN32)
  // Every watcher on a local file system takes one inotify watch per folder
  // of its tree, from a limit shared by every program of the user. Beyond it
  // the watcher polls the tree instead: its lamp stays green, but changes
  // are seen a pass later and every pass lists the tree.
  if (bounds_.cancelled && bounds_.cancelled()) return all_there;
  // "more than N" where the walk stopped at its bound.
  const std::string needed = (cut ? "more than " : "") + std::to_string(cut ? bound : inotify_watches);
  if (inotify_watches > 0 && cut && limit > 0 && bound < limit) {
    Line("inotify watches: " + needed + " needed (not counted further), the limit is " + std::to_string(limit));
  } else if (inotify_watches > 0 && limit > 0) {
    if (inotify_watches > limit) {
      const std::string raise = "sysctl fs.inotify.max_user_watches=" +
                                std::to_string(std::max<uint64_t>(inotify_watches * 2, 65536));
      Problem(CheckState::kWarning, CheckSubject::kWatchLimit,
              "the watchers need " + needed +
                  " inotify watches (one per folder) but fs.inotify.max_user_watches allows " +
                  std::to_string(limit) +
                  ": the watchers fall back to polling those folders (a pass every second or more, so "
                  "changes show later); raise the limit, e.g. " +
                  raise + " (and put it in /etc/sysctl.d/ to keep it)",
              "The watchers need " + needed + " inotify watches but the system allows " +
                  std::to_string(limit) + ", so changes show later: raise the limit, e.g. " + raise + ".");
    } else {
      Line("inotify watches: " + std::to_string(inotify_watches) + " needed, the limit is " + std::to_string(limit));
    }
  }
#endif
  return all_there;
}

// Returns whether the log is fit for the table (absent counts as fit).
// `lookup_only`: whether the folder can be searched for it, not what it holds.
bool Checker::PrintLog(bool lookup_only) {
  Line("Print log:", 0);
  const std::string folder = Resolve(s_.order_path);
  const std::string date_text = DateTextOf(in_.day);
  std::optional<std::string> found;
  try {
    found = FindPrintLog(folder, date_text);
  } catch (const FileError& e) {
    Problem(CheckState::kUnreadable, CheckSubject::kOrder,
            "the print log cannot be read: " + SystemText(e) + "; the table cannot be built",
            "The day's print log cannot be looked up in " + folder +
                ": let this user read and search that folder.");
    return false;
  }
  if (!found) {
    // The window takes a folder of the log's name for no log at all, and
    // shows the day without printed copies.
    for (const std::string ext : {".csv", ".csv1"}) {
      const std::string name = folder + date_text + ext;
      if (ProbePath(name).kind == PathKind::kFolder) {
        Problem(CheckState::kWarning, CheckSubject::kOther,
                "a folder stands where the print log should be: " + name + "; the table shows no printed copies",
                "A folder stands where the day's print log should be: " + name + ".");
        return true;
      }
    }
    Line("none for the day (" + folder + date_text + ".csv or .csv1): no printed copies will show");
    return true;
  }
  const std::string& path = *found;
  Line(path);
  if (lookup_only) return true;
  std::vector<std::string> lines;
  try {
    lines = LoadTextLines(path);
  } catch (const FileError& e) {
    Problem(CheckState::kUnreadable, CheckSubject::kOther,
            WithStoredName(std::string("the print log is unreadable: ") + e.what(), path, folder, s_.order_path),
            "The day's print log " + path + " cannot be read: let this user read it.");
    return false;
  }
  try {
    const std::vector<TSortFormatCopies> records = ParsePrintLogLines(lines, path);
    Line(std::to_string(lines.size()) + " lines, " + std::to_string(records.size()) + " records");
  } catch (const PrintLogError& e) {
    Line(std::to_string(lines.size()) + " lines");
    Problem(CheckState::kWarning, CheckSubject::kOther,
            WithStoredName(std::string("the print log is malformed (lines count from 0): ") + e.what(), path, folder,
                           s_.order_path) +
                "; the table cannot be built",
            "The day's print log is malformed, so the table cannot be built.");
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
    Line("note: " + std::to_string(skipped) + " line(s) of fewer than 16 fields left out, the first is line " +
         std::to_string(first_skipped) + " (counting from 0)");
  }
  return true;
}

// Returns whether the day's order folders can be searched for.
bool Checker::StorageListing() {
  const OrdersContext ctx = Context();
  const std::string prefix = ctx.StorageDirPrefix + ctx.DateText;
  Line("Order folders:", 0);
  const FolderListing listing = TryListFolder(ctx.StoragePath);
  if (listing.status == FolderListing::Status::kError) {
    Problem(CheckState::kUnreadable, CheckSubject::kStorage,
            "the storage folder " + ctx.StoragePath + " cannot be listed (" + listing.reason +
                "): the table cannot be built and the window keeps its old table",
            ctx.StoragePath + " cannot be listed (" + listing.reason + "): " +
                AdviceFor(listing.fault, "choose the folder where the printer keeps the order folders") + ".");
    return false;
  }
  if (const std::optional<StorageRootFault> fault = CheckStorageRoot(ctx, std::nullopt)) {
    Problem(CheckState::kMissing, CheckSubject::kStorage,
            StorageRootFaultText(*fault) +
                ": the table cannot be built, the window keeps its old table and no report is written",
            StorageRootFaultText(*fault) + ": choose the folder where the printer keeps the order folders.");
    return false;
  }
  size_t folders = 0;
  for (const DirEntry& entry : listing.entries) {
    if (entry.is_dir && !entry.name.starts_with(".") && MatchesPattern(entry.name, prefix + "*")) ++folders;
  }
  Line(std::to_string(folders) + " folder(s) " + ctx.StoragePath + prefix + "*", 1, CheckSubject::kStorage,
       std::to_string(folders) + " order folder(s) of the day in " + ctx.StoragePath + ".");
  return true;
}

void Checker::Orders(bool print_log_fit) {
  if (!StorageListing()) return;
  const OrdersContext ctx = Context();
  const StorageUpdateResult built = StorageUpdate(ctx, StartupOrdersTable());
  if (built.outcome == StorageUpdateOutcome::kSuccess) {
    Line("the table builds: " + std::to_string(built.table.RowCount() - 2) + " order and splitter row(s), total" +
         built.total_text.value_or(""));
    // What `tovane report` and the window would refuse to write.
    const std::string day_report = ReportFilePath(in_.app_dir, in_.day.year, in_.day.month, in_.day.day);
    if (const std::optional<std::string> why = WhyReportIsKept(built.table, day_report, built.log)) {
      Problem(CheckState::kWarning, CheckSubject::kOther, *why + "; no report is written", *why + ".");
    }
  } else if (!print_log_fit && built.outcome == StorageUpdateOutcome::kBuildError) {
    Line("the table cannot be built: the print log above");
  } else {
    Problem(CheckState::kWarning, CheckSubject::kOther,
            "the table cannot be built (the window keeps its old table): " + BuildErrorText(built),
            "The table cannot be built: " + BuildErrorText(built) + ".");
  }
}

void Checker::StatusFiles() {
  Line("Status files:", 0);
  for (StatusFile file : {StatusFile::kRDStatus, StatusFile::kPTable, StatusFile::kPCh, StatusFile::kMCh}) {
    // Found as the window's state read finds it: in any letter case.
    const std::string stored = StatusFilePath(s_.machine_network_name, file);
    const std::string path = FindFileIgnoringCase(Resolve(stored));
    const std::string name(StatusFileName(file));
    try {
      const std::vector<std::string> lines = LoadTextLines(path);
      std::string text = name + ": readable, " + std::to_string(lines.size()) + " lines";
      if (file == StatusFile::kRDStatus) {
        const unsigned channel = ChannelFromField(GetValue(lines, "", 0, "Pch_A", 1));
        if (channel == 0 || channel == 255) {
          text += " (no active channel: the panel stays empty)";
        } else {
          text += " (channel " + std::to_string(channel) + ")";
        }
      }
      Line(text, 1, CheckSubject::kMachineNetworkName, "The printer's status files can be read.");
    } catch (const FileError& e) {
      const bool missing = ProbePath(path).kind == PathKind::kMissing;
      Problem(missing ? CheckState::kMissing : CheckState::kUnreadable, CheckSubject::kMachineNetworkName,
              name + " unreadable: " +
                  WithStoredName(e.what(), path, Resolve(stored).substr(0, Resolve(stored).size() - name.size()),
                                 stored.substr(0, stored.size() - name.size())),
              path + (missing ? " is not there" : " cannot be read") +
                  ": check that the printer controller shares its QDWatch folder and that it is its name above.");
    }
  }
}

// Where \\HOST\SHARE paths lead on Linux; nothing to check on Windows.
void Checker::NetworkRoot() {
#if !defined(_WIN32)
  const std::string root = ToSystemPath(s_.network_root);
  const PathProbe probe = ProbeFolder(root);
  if (probe.kind == PathKind::kFolder) {
    Line("NetworkRoot " + root, 1, CheckSubject::kNetworkRoot,
         "The printer controller's shares are looked for under " + root + ".");
  } else if (probe.kind == PathKind::kError) {
    Problem(CheckState::kUnreadable, CheckSubject::kNetworkRoot, root + " cannot be reached (" + probe.reason + ")",
            root + " cannot be reached (" + probe.reason + "): " +
                AdviceFor(probe.fault, "choose the folder the printer controller's shares are mounted under") + ".");
  } else {
    Problem(CheckState::kMissing, CheckSubject::kNetworkRoot, root + " is not a folder",
            root + (probe.kind == PathKind::kFile ? " is a file, not a folder" : " does not exist") +
                ": choose the folder the printer controller's shares are mounted under.");
  }
#endif
}

// The shop's record: there, a database of ours, and writable. A record that
// is not kept is a warning: the monitor works without it.
void Checker::Record() {
  const std::string path = ShopRecord::PathIn(in_.app_dir);
  if (!FileExists(in_.app_dir + kShopRecordFileName)) {
    Line("Record: " + path + " (none yet: the window makes it when it builds a day's table)", 0);
    return;
  }
  Line("Record: " + path, 0);
  try {
    ShopRecord record(path, SqliteDb::Mode::kReadWrite, 2000);
    record.CheckWritable();
    const int64_t days = record.DayCount();
    Line(std::to_string(days) + (days == 1 ? " day" : " days") + " recorded");
  } catch (const SqliteError& e) {
    const std::string text = RecordNotKeptText(path, e.what());
    Problem(CheckState::kWarning, CheckSubject::kOther, text,
            text + " The monitor works without it; `tovane record --check` tells more.");
  }
}

int Severity(CheckState state) {
  switch (state) {
    case CheckState::kUnreadable:
      return 3;
    case CheckState::kMissing:
      return 2;
    case CheckState::kWarning:
      return 1;
    case CheckState::kFine:
      break;
  }
  return 0;
}

}  // namespace

Diagnosis Diagnose(const DiagnosisInput& input, const CheckBounds& bounds) {
  Checker c(input, bounds);
  c.Line("Working directory: " + input.app_dir, 0);
  c.Line("Day: " + DateTextOf(input.day), 0);
  c.Config();
  c.Paths();
  c.WatchedFolders(true, true, true, true);
  const bool print_log_fit = c.PrintLog(false);
  c.Orders(print_log_fit);
  c.StatusFiles();
  c.Record();
  return c.Take();
}

Diagnosis DiagnoseSetting(CheckSubject subject, const DiagnosisInput& input, const CheckBounds& bounds) {
  Checker c(input, bounds);
  switch (subject) {
    case CheckSubject::kOrder:
      // What is read inside a folder counts only once the folder is there:
      // its own fault is the one to mend first.
      c.Separator(subject, "Order", input.settings.order_path);
      if (c.WatchedFolders(true, false, false, false)) c.PrintLog(true);
      break;
    case CheckSubject::kStorage:
      c.Separator(subject, "Storage", input.settings.storage_path);
      if (c.WatchedFolders(false, true, false, false)) c.StorageListing();
      break;
    case CheckSubject::kMachineNetworkName:
      if (c.WatchedFolders(false, false, true, false)) c.StatusFiles();
      break;
    case CheckSubject::kNetworkRoot:
      c.NetworkRoot();
      break;
    case CheckSubject::kConfig:
      c.Config();
      break;
    case CheckSubject::kWatchLimit:
      // The watches the three watchers take, against the limit.
      c.WatchedFolders(true, true, true, true);
      break;
    case CheckSubject::kOther:
      return Diagnose(input, bounds);
  }
  return c.Take();
}

Verdict VerdictFor(const Diagnosis& diagnosis, CheckSubject subject) {
  const Finding* worst = nullptr;
  const Finding* first = nullptr;
  for (const Finding& f : diagnosis.findings) {
    if (f.subject != subject) continue;
    if (!first && !f.advice.empty()) first = &f;
    if (f.state != CheckState::kFine && (!worst || Severity(f.state) > Severity(worst->state))) worst = &f;
  }
  if (worst) return Verdict{worst->state, worst->advice};
  return Verdict{CheckState::kFine, first ? first->advice : std::string()};
}

}  // namespace tovane
