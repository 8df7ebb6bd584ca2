/*
 * Turns a day on disk into a list of accesses, then replays that list with bare system calls. All
 * name matching and pairing happens while planning, so the replay does none of it. A plan is a
 * snapshot: orders added to the day afterwards are not in it until it is made again.
 */
#include "support/rebuild_plan.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/dir_listing.h"

namespace tovane::bench {

std::vector<Access> PlanRebuildReads(const Day& day) {
  std::vector<Access> plan;
  plan.push_back({false, day.order_path + day.date + ".csv", 0, 0});
  plan.push_back({true, day.storage_path, 0, 0});
  for (const DirEntry& folder : ListFolder(day.storage_path)) {
    if (!folder.is_dir || !MatchesPattern(folder.name, "01" + day.date + "*")) continue;
    const std::string path = day.storage_path + folder.name + "/";
    plan.push_back({true, path, 0, 0});
    const std::vector<DirEntry> listing = ListFolder(path);
    if (const DirEntry* brk = FindName(listing, "Break.txt")) plan.push_back({false, path + brk->name, 0, 0});
    if (const DirEntry* ord = FindName(listing, folder.name + ".ord"))
      plan.push_back({false, path + ord->name, 24, 2});
    for (const DirEntry& e : listing)
      if (!e.is_dir && MatchesPattern(e.name, "*.ppc")) plan.push_back({false, path + e.name, 0, 256});
    for (const DirEntry& e : listing) {
      if (e.is_dir || !MatchesPattern(e.name, "*.src")) continue;
      // Swaps the four characters of the extension, so 0001.src looks for 0001.out; an image
      // without that partner adds no reads at all.
      const DirEntry* out = FindName(listing, e.name.substr(0, e.name.size() - 4) + ".out");
      if (out == nullptr) continue;
      plan.push_back({false, path + out->name, 18, 4});
      plan.push_back({false, path + e.name, 24, 255});
    }
  }
  return plan;
}

size_t RunPlan(const std::vector<Access>& plan, std::vector<char>& buffer, bool check_type) {
  size_t touched = 0;
  for (const Access& a : plan) {
    if (a.listing) {
      DIR* dir = ::opendir(a.path.c_str());
      if (dir == nullptr) continue;
      while (const dirent* d = ::readdir(dir)) touched += d->d_name[0] != '\0';
      ::closedir(dir);
      continue;
    }
    const int fd = ::open(a.path.c_str(), O_RDONLY | O_CLOEXEC);
    // A file that cannot be opened is skipped and merely lowers the returned total.
    if (fd < 0) continue;
    if (check_type) {
      struct stat st {};
      touched += ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? 0 : 1;
    }
    if (a.count == 0) {
      struct stat st {};
      ::fstat(fd, &st);
      // The buffer only grows, so later calls can reuse it. Once it is full, the next read asks
      // for zero bytes and ends the loop.
      if (buffer.size() < static_cast<size_t>(st.st_size)) buffer.resize(static_cast<size_t>(st.st_size));
      ssize_t n = 0;
      size_t got = 0;
      while ((n = ::read(fd, buffer.data() + got, buffer.size() - got)) > 0) got += static_cast<size_t>(n);
      touched += got;
    } else {
      // Ranged reads never enlarge the buffer, so it must already hold `a.count` bytes, at most
      // 256 in plans made above.
      const ssize_t n = ::pread(fd, buffer.data(), a.count, static_cast<off_t>(a.offset));
      touched += n > 0 ? static_cast<size_t>(n) : 0;
    }
    ::close(fd);
  }
  return touched;
}

}  // namespace tovane::bench
