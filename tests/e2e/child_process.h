#pragma once
// Child processes for the end-to-end tests: the programs under test run as
// real executables, started, watched and stopped from outside. POSIX only.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tovane::test {

namespace fs = std::filesystem;

using Clock = std::chrono::steady_clock;

// How a child ended: its exit status, or the signal that killed it.
struct ChildEnd {
  int exit_status = -1;  // -1 when it did not exit normally
  int signal = 0;        // the terminating signal, 0 when it exited
};

// A started child. Its standard output and error go to the given files. The
// destructor kills and reaps a child that is still running, so a failing test
// never leaves a window behind.
class ChildProcess {
 public:
  // argv[0] is the executable's path. `env` entries ("NAME=value") replace
  // those of the test's own environment. Throws std::runtime_error when the
  // child cannot be started.
  ChildProcess(const std::vector<std::string>& argv, const fs::path& cwd, const std::vector<std::string>& env,
               const fs::path& out_file, const fs::path& err_file);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }

  // Sends a signal, unless the child has been reaped already.
  void Signal(int signal_number);
  // The child's end if it has ended by the deadline (polling); nullopt if it
  // is still running then.
  std::optional<ChildEnd> WaitUntil(Clock::time_point deadline);
  // Whether the child has ended, without waiting.
  std::optional<ChildEnd> Poll();

 private:
  pid_t pid_ = -1;
  std::optional<ChildEnd> end_;
};

struct RunResult {
  ChildEnd end;
  std::string out;
  std::string err;
};

// Runs a short-lived program to its end in `cwd` and captures what it says.
// A program still running at the deadline is killed and the result says so
// (signal SIGKILL).
RunResult RunToEnd(const std::vector<std::string>& argv, const fs::path& cwd, Clock::duration limit);

// Calls `done` every `period` until it is true (result true) or the deadline
// has passed (result false).
template <class Predicate>
bool PollUntil(Clock::time_point deadline, Predicate done,
               std::chrono::milliseconds period = std::chrono::milliseconds(100));

std::string ReadFileBytes(const fs::path& path);

// A fresh folder under the system's temporary folder, removed with everything
// in it when the object goes.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

void SleepFor(std::chrono::milliseconds period);

template <class Predicate>
bool PollUntil(Clock::time_point deadline, Predicate done, std::chrono::milliseconds period) {
  for (;;) {
    if (done()) return true;
    if (Clock::now() >= deadline) return false;
    SleepFor(period);
  }
}

}  // namespace tovane::test
