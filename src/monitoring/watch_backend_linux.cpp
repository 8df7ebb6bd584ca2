// Backend choice and thread services on Linux.
#include <sys/resource.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "common/paths.h"
#include "monitoring/watch_backend.h"

namespace tovane {

namespace {

WatchBackendKind AutoKindFor(const std::string& system_path) {
  struct statfs fs;
  if (statfs(system_path.c_str(), &fs) != 0) return WatchBackendKind::kInotify;
  // Magic numbers are 32-bit; f_type is a signed word, so mask before widening.
  return ChooseBackendForFsType(static_cast<uint32_t>(fs.f_type));
}

}  // namespace

std::unique_ptr<WatchBackend> MakeWatchBackend(WatchBackendKind kind, const std::string& system_path,
                                               const WatchScope& scope, int requests) {
  if (kind == WatchBackendKind::kAuto) {
    if (AutoKindFor(system_path) == WatchBackendKind::kPolling) return MakePollWatch(system_path, scope, requests);
    return MakeInotifyOrPollWatch(system_path, scope, requests);
  }
  if (kind == WatchBackendKind::kPolling) return MakePollWatch(system_path, scope, requests);
  return MakeInotifyWatch(system_path, scope);
}

std::string WatcherBackendFor(std::string_view stored_path) {
  return AutoKindFor(ToSystemPath(stored_path)) == WatchBackendKind::kPolling ? "polling" : "inotify";
}

void StartDetachedThread(std::function<void()> body) {
  try {
    std::thread(std::move(body)).detach();
  } catch (const std::system_error& e) {
    throw std::runtime_error(std::string("cannot start a watcher thread: ") + e.what());
  }
}

void LowerCurrentThreadPriority() {
  // Linux threads of the normal policy have no priority of their own, only a
  // nice value per thread; two steps nicer than the process matches Windows'
  // THREAD_PRIORITY_LOWEST (two below normal). Failing is harmless.
  pid_t tid = gettid();
  errno = 0;
  int nice_value = getpriority(PRIO_PROCESS, static_cast<id_t>(tid));
  if (nice_value == -1 && errno != 0) return;
  setpriority(PRIO_PROCESS, static_cast<id_t>(tid), nice_value + 2 > 19 ? 19 : nice_value + 2);
}

}  // namespace tovane
