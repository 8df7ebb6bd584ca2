/*
 * Holds a table of set-up faults, each pairing the expected check result and message fragments
 * with a function that damages a world on disk. A test walks SetupFaults(), asks
 * WhyCaseCannotRunHere whether the case applies, then calls spoil on a healthy world. Cases that
 * alter a setting in place go through EditConfig.
 */
#include "support/setup_faults.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#if !defined(_WIN32)
#include <unistd.h>
#endif

namespace tovane::testing {

namespace fs = std::filesystem;

void EditConfig(const SetupWorld& world, const std::string& from, const std::string& to) {
  const std::string path = world.work_dir + "/Config.ini";
  std::string bytes;
  {
    // The inner block closes the reader before the same file is reopened and truncated below.
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  const size_t at = bytes.find(from);
  // Throwing keeps a case from running on an unspoiled world when the text it looks for is absent.
  // Only the first match is replaced.
  if (at == std::string::npos) throw std::runtime_error("Config.ini holds no '" + from + "'");
  bytes.replace(at, from.size(), to);
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

namespace {

// The two flags before each function are needs_non_root and needs_low_watch_limit, in that order.
// The last case has an empty spoil, as its fault lies in a kernel limit and not in the world's
// files.
const SetupFault kFaults[] = {
    {"storage folder missing", CheckSubject::kStorage, CheckState::kMissing, "storage folder ", "does not exist",
     false, false, [](const SetupWorld& w) { fs::remove_all(w.storage_dir); }},
    {"order folder missing", CheckSubject::kOrder, CheckState::kMissing, "orders folder ", "does not exist", false,
     false, [](const SetupWorld& w) { fs::remove_all(w.order_dir); }},
    {"status share missing", CheckSubject::kMachineNetworkName, CheckState::kMissing, "state folder ",
     "does not exist", false, false, [](const SetupWorld& w) { fs::remove_all(w.net_root + "/" + w.machine); }},
    {"a file where the storage folder should be", CheckSubject::kStorage, CheckState::kMissing,
     "is a file, not a folder", "is a file, not a folder", false, false,
     [](const SetupWorld& w) {
       // The folder has to go first, since a file cannot be opened for writing where a directory
       // stands.
       fs::remove_all(w.storage_dir);
       std::ofstream(w.storage_dir) << "not a folder";
     }},
    {"storage folder unreadable", CheckSubject::kStorage, CheckState::kUnreadable,
     "cannot be listed (Permission denied)", "cannot be listed (Permission denied)", true, false,
     [](const SetupWorld& w) { fs::permissions(w.storage_dir, fs::perms::none); }},
    {"storage path without its separator", CheckSubject::kStorage, CheckState::kWarning, "Path.Storage '",
     "does not end with a separator", false, false,
     [](const SetupWorld& w) { EditConfig(w, "Storage=" + w.storage_dir + "/", "Storage=" + w.storage_dir); }},
    {"Config.ini in UTF-8 without a byte-order mark", CheckSubject::kConfig, CheckState::kWarning,
     "Config.ini holds UTF-8 text without a byte-order mark", "saved as UTF-8", false, false,
     [](const SetupWorld& w) {
       // Appending keeps the healthy settings above intact. C3 BC is one letter in UTF-8, which
       // makes the file more than plain ASCII.
       std::ofstream(w.work_dir + "/Config.ini", std::ios::binary | std::ios::app) << "[Extra]\r\nShop=M\xC3\xBCller\r\n";
     }},
    {"watch limit below the folders watched", CheckSubject::kWatchLimit, CheckState::kWarning,
     "inotify watches (one per folder) but fs.inotify.max_user_watches allows", "raise the limit", false, true,
     [](const SetupWorld&) {}},
};

}  // namespace

std::span<const SetupFault> SetupFaults() { return kFaults; }

std::string WhyCaseCannotRunHere(const SetupFault& fault) {
  // Tested before the platform split, so this case is turned down on every system.
  if (fault.needs_low_watch_limit) return "the watch limit is lowered only for a tool run in a user namespace";
#if defined(_WIN32)
  if (fault.needs_non_root) return "permissions are POSIX ones";
  if (fault.subject == CheckSubject::kConfig) return "Windows reads Config.ini in its own code page";
  if (fault.subject == CheckSubject::kMachineNetworkName) return "the status folder is a real share on Windows";
#else
  // Root passes the permission check, so a folder with mode 000 would still list and the fault
  // would not show.
  if (fault.needs_non_root && geteuid() == 0) return "running as root, who reads every folder";
#endif
  return {};
}

}  // namespace tovane::testing
