#include "monitoring/watch_backend.h"

#include <array>

#include "common/dir_listing.h"

namespace tovane {

namespace {
// statfs magic numbers of the file systems whose changes can happen behind
// the local kernel's back (on a server or another client). SMB2/3 mounts
// report 0xFE534D42, not the cifs number; forgetting it would hand a modern
// share to inotify, which would then never fire.
constexpr std::array<uint64_t, 8> kRemoteFsMagic = {
    0xFF534D42,  // cifs
    0xFE534D42,  // smb2 / smb3
    0x517B,      // smb (old smbfs)
    0x6969,      // nfs (v2 to v4)
    0x65735546,  // fuse (sshfs and other remote fuse file systems)
    0x00C36400,  // ceph
    0x01021997,  // 9p (also WSL's drive mounts)
    0x5346414F,  // afs
};
}  // namespace

bool WatchScope::EntersRootFolder(std::string_view name) const {
  if (subfolder_prefix.empty() || subfolder_prefix.find_first_of("/\\") != std::string::npos) return true;
  return MatchesPattern(name, subfolder_prefix + "*");
}

WatchBackendKind ChooseBackendForFsType(uint64_t statfs_magic) {
  for (uint64_t magic : kRemoteFsMagic)
    if (magic == statfs_magic) return WatchBackendKind::kPolling;
  return WatchBackendKind::kInotify;
}

}  // namespace tovane
