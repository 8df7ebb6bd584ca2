#pragma once
// What is wrong with a set-up, and what to do about it: every configured path
// followed to where it leads on this machine, whether it is there and can be
// read, the day's print log and order folders, the status files, the watch
// limit, and Config.ini's encoding and keys. One set of checks with three
// faces: `tovane check` prints the findings line by line, the settings
// window shows each path's verdict under its field, and a red lamp's tooltip
// shows its folder's verdict.
//
// Everything here reads files and may wait on a slow share: run it off the UI
// thread. Paths resolve with the NetworkRoot of the settings given, never
// the process's, so a root being typed into the settings window is checked
// before it is stored.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/calendar_date.h"
#include "common/config.h"
#include "orders/storage_root_check.h"
#include "orders/storage_update.h"

namespace tovane {

enum class CheckState { kFine, kMissing, kUnreadable, kWarning };

// What a finding is about: one of the settings of the [Path] section, or
// something no setting changes.
enum class CheckSubject { kOther, kConfig, kOrder, kStorage, kMachineNetworkName, kNetworkRoot, kWatchLimit };

struct Finding {
  CheckState state = CheckState::kFine;
  CheckSubject subject = CheckSubject::kOther;
  // A heading (0) or a line under it (1); problems are always lines.
  int depth = 1;
  // The line as `tovane check` prints it, without its indent or "PROBLEM: ".
  std::string text;
  // One sentence for a window: what was found and, unless fine, what to do.
  // Empty for lines that only inform.
  std::string advice;
};

struct Diagnosis {
  std::vector<Finding> findings;
  int Problems() const;
};

struct DiagnosisInput {
  Settings settings;        // the paths to check, NetworkRoot among them
  std::string app_dir;      // the working folder, ending in its separator
  bool config_found = false;
  std::string config_path;  // app_dir + "Config.ini"
  CalendarDate day;         // the day whose print log and folders count
};

// How far a check goes.
struct CheckBounds {
  // A check no longer wanted (its text was edited since) stops its walks.
  std::function<bool()> cancelled;
  // The most folders whose inotify watches are counted: a folder typed as
  // "/" holds the whole file system. Beyond it the count says "more than".
  size_t most_folders_counted = 100000;
};

// Every check `tovane check` makes, in its order.
Diagnosis Diagnose(const DiagnosisInput& input, const CheckBounds& bounds = {});

// Only the checks about one setting, cheap enough to run as it is typed: its
// folder (with its separator), and what is read straight from it (the day's
// print log is looked up, the storage folder listed, the status files read).
// kConfig checks Config.ini, kWatchLimit the three folders' watches.
Diagnosis DiagnoseSetting(CheckSubject subject, const DiagnosisInput& input, const CheckBounds& bounds = {});

// A setting's verdict: the worst of its findings (unreadable, missing, then a
// warning) with its sentence, or fine with the sentence of its first finding.
struct Verdict {
  CheckState state = CheckState::kFine;
  std::string sentence;
};
Verdict VerdictFor(const Diagnosis& diagnosis, CheckSubject subject);

// The folder a monitor watches, as stored: the state folder is the printer
// controller's QDWatch share.
std::string StateFolderOf(const std::string& machine_network_name);

// One line naming why StorageUpdate failed and the file, as this machine
// reaches it.
std::string BuildErrorText(const StorageUpdateResult& result);
// The same from a cause and the file it names (as stored; may be empty).
std::string BuildErrorText(const std::string& cause, const std::string& file);
// A storage folder fault in one line, the folder as this machine reaches it.
std::string StorageRootFaultText(const StorageRootFault& fault);

}  // namespace tovane
