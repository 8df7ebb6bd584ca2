#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/statfs.h>

#include <cstdio>

#include "common/file_system_identity.h"

namespace tovane {

namespace {

std::string FsKindName(uint64_t magic) {
  switch (magic) {
    case 0xFF534D42: return "cifs";
    case 0xFE534D42: return "smb3";
    case 0x6969: return "nfs";
    case 0x65735546: return "fuse";
    case 0xEF53: return "ext4";
    case 0x01021994: return "tmpfs";
    case 0x794C7630: return "overlayfs";
    case 0x9123683E: return "btrfs";
    case 0x58465342: return "xfs";
    default: break;
  }
  char text[32];
  std::snprintf(text, sizeof text, "file system 0x%llX", static_cast<unsigned long long>(magic));
  return text;
}

}  // namespace

std::string FileSystemIdentity::Describe() const { return FsKindName(kind) + " at " + mount_root; }

std::optional<FileSystemIdentity> FileSystemIdentityOf(const std::string& system_path) {
  char resolved[PATH_MAX];
  if (realpath(system_path.c_str(), resolved) == nullptr) return std::nullopt;
  std::string path = resolved;
  struct stat st;
  struct statfs fs;
  if (stat(path.c_str(), &st) != 0 || statfs(path.c_str(), &fs) != 0) return std::nullopt;
  // Up the resolved path while the parent lies on the same device: the last
  // folder before the device changes is the mount point.
  while (path != "/") {
    const size_t cut = path.find_last_of('/');
    const std::string parent = cut == 0 ? "/" : path.substr(0, cut);
    struct stat pst;
    if (stat(parent.c_str(), &pst) != 0 || pst.st_dev != st.st_dev) break;
    path = parent;
  }
  FileSystemIdentity id;
  id.mount_root = path;
  // Magic numbers are 32-bit; f_type is a signed word, so mask before widening.
  id.kind = static_cast<uint32_t>(fs.f_type);
  return id;
}

}  // namespace tovane
