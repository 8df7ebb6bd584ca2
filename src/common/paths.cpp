/*
 * Turns stored Windows-style paths into the form the system calls take, and holds the process-wide
 * network root. SetNetworkRoot and GetNetworkRoot share one mutex.
 */
#include "common/paths.h"

#include <mutex>

namespace tovane {

namespace {

std::mutex& RootMutex() {
  static std::mutex m;
  return m;
}

// A local static is built on first use, so the root is ready even for a caller that runs during
// static initialisation.
std::string& RootValue() {
  static std::string root(kDefaultNetworkRoot);
  return root;
}

}  // namespace

void SetNetworkRoot(std::string_view root) {
  std::string value(root);
  if (!value.empty() && value.back() != '/' && value.back() != '\\') value.push_back('/');
  std::lock_guard<std::mutex> lock(RootMutex());
  RootValue() = value;
}

std::string GetNetworkRoot() {
  std::lock_guard<std::mutex> lock(RootMutex());
  // The copy is made while the lock is held, so a later SetNetworkRoot cannot change it.
  return RootValue();
}

std::string ToSystemPath(std::string_view stored, std::string_view network_root) {
#if defined(_WIN32)
  (void)network_root;
  return std::string(stored);
#else
  std::string out;
  if (stored.size() >= 2 && stored[0] == '\\' && stored[1] == '\\') {
    // \\HOST\SHARE\rest -> NetworkRoot + HOST/SHARE/rest
    out.assign(network_root);
    for (char& c : out)
      if (c == '\\') c = '/';
    if (!out.empty() && out.back() != '/') out.push_back('/');
    stored.remove_prefix(2);
  }
  // With the root "/mnt", "\\HOST\SHARE\a" becomes "/mnt/HOST/SHARE/a".
  const size_t base = out.size();
  out.append(stored);
  for (size_t i = base; i < out.size(); ++i)
    if (out[i] == '\\') out[i] = '/';
  return out;
#endif
}

std::string ToSystemPath(std::string_view stored) {
#if defined(_WIN32)
  return std::string(stored);
#else
  if (stored.size() >= 2 && stored[0] == '\\' && stored[1] == '\\') return ToSystemPath(stored, GetNetworkRoot());
  return ToSystemPath(stored, std::string_view{});
#endif
}

}  // namespace tovane
