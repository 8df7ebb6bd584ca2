#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

#include "common/dir_listing.h"
#include "common/paths.h"

namespace tovane {

std::vector<DirEntry> ListFolder(const std::string& folder) {
  std::vector<DirEntry> entries;
  const std::string sys = ToSystemPath(folder);
  DIR* dir = ::opendir(sys.empty() ? "." : sys.c_str());
  if (dir == nullptr) return entries;
  const std::string prefix = (sys.empty() || sys.back() == '/') ? sys : sys + "/";
  while (const dirent* d = ::readdir(dir)) {
    const std::string_view name(d->d_name);
    if (name == "." || name == "..") continue;
    DirEntry e;
    e.name = std::string(name);
    if (d->d_type == DT_DIR) {
      e.is_dir = true;
    } else if (d->d_type == DT_UNKNOWN || d->d_type == DT_LNK) {
      // Some file systems (and links) do not say; ask, following links as the
      // printer's Windows search would see their targets.
      struct stat st {};
      e.is_dir = ::stat((prefix + e.name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    }
    entries.push_back(std::move(e));
  }
  ::closedir(dir);
  std::sort(entries.begin(), entries.end(),
            [](const DirEntry& a, const DirEntry& b) { return PrinterNameLess(a.name, b.name); });
  return entries;
}

}  // namespace tovane
