#pragma once
// Which file system a folder lies on, told in a way that survives the file
// system being unmounted and mounted again at the same place. An order
// storage folder that is the mount point of a share shows, once the share is
// gone, the empty folder underneath: a folder that exists, lists without
// error and holds nothing. Only its file system tells it from a day without
// orders.
#include <cstdint>
#include <optional>
#include <string>

namespace tovane {

struct FileSystemIdentity {
  // POSIX: the folder at the top of the file system the path lies on (the
  // mount point, links resolved) and the file system's kind (statfs magic).
  // Windows: the volume's root path and its serial number.
  std::string mount_root;
  uint64_t kind = 0;
  bool operator==(const FileSystemIdentity&) const = default;
  // "cifs at /mnt/lab" or "the volume C:\ (serial 1234ABCD)", for messages.
  std::string Describe() const;
};

// The identity of the file system holding `system_path` (this machine's
// form), or nullopt when the path cannot be examined. Costs a few stat calls:
// one per folder from the path up to its mount point.
std::optional<FileSystemIdentity> FileSystemIdentityOf(const std::string& system_path);

}  // namespace tovane
